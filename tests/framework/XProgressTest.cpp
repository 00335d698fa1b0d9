/*
 * Tests XProgress through a subclass whose clock the test sets and whose window hooks only count
 * calls. Constructing a progress makes it the current one, and destroying it restores the one
 * before. The free functions ProgressBegin, ProgressStep, ProgressUpdate and ProgressUpdates act
 * on that current object and do nothing when there is none. The tests fix how steps count toward a
 * total, when the display opens under each mode, and how a cancellation thrown from a hook travels
 * out as XError::kCancelled.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/XError.h"
#include "framework/XProgress.h"

namespace {

// A progress with a clock the test sets and a log of what it was asked.
class TestProgress : public XProgress {
  public:
    // Defaults to kAuto so that most tests go through the timed show decision.
    explicit TestProgress(uint8_t mode = kAuto) : XProgress("test", mode, true) {}

    int32_t Now() override { return clock; }
    void Open() override { ++opens; }
    void Refresh() override {
        ++refreshes;
        // Throwing once the inherited count reaches cancelAt is how the tests stand for the user
        // cancelling from the window.
        if (cancelAt >= 0 && count >= cancelAt) throw XError(XError::kCancelled);
    }
    void Poll() override {
        ++polls;
        if (cancelAt >= 0 && count >= cancelAt) throw XError(XError::kCancelled);
    }

    int32_t clock = 0;
    // -1 turns the simulated cancel off; 0 cancels at the first hook call.
    int32_t cancelAt = -1;
    int opens = 0;
    int refreshes = 0;
    int polls = 0;
};

TEST(XProgress, FreeFunctionsDoNothingWithoutAProgress) {
    ASSERT_EQ(XProgress::Current(), nullptr);
    EXPECT_NO_THROW(ProgressBegin(10));
    EXPECT_NO_THROW(ProgressStep());
    EXPECT_NO_THROW(ProgressUpdate());
    EXPECT_NO_THROW(ProgressUpdates(5));
}

TEST(XProgress, RunOfUpdatesIsThatManyUpdatesAndStopsAtACancel) {
    TestProgress progress(XProgress::kNever);
    ProgressBegin(4);
    // Begin itself may poll, so later poll counts are measured from this baseline.
    const int begun = progress.polls;
    ProgressUpdates(0);
    ProgressUpdates(-3);
    // Zero and negative runs make no update at all.
    EXPECT_EQ(progress.polls, begun);
    ProgressUpdates(7);
    EXPECT_EQ(progress.polls, begun + 7);
    progress.cancelAt = 0;
    EXPECT_THROW(ProgressUpdates(7), XError);
    // The run stops at the first poll that throws, so only one more poll is counted, not seven.
    EXPECT_EQ(progress.polls, begun + 8);
}

TEST(XProgress, HolderDeletesItsProgressAlsoWhenAnErrorUnwinds) {
    try {
        // The holder owns the progress, so when the throw unwinds, its destructor deletes it and
        // Current returns to null.
        StProgress holder(new TestProgress);
        EXPECT_NE(XProgress::Current(), nullptr);
        XError::Throw(XError::kGeneric);
    } catch (const XError&) {
    }
    EXPECT_EQ(XProgress::Current(), nullptr);
    // A holder of null must be destroyed without any effect.
    StProgress empty(nullptr);
}

TEST(XProgress, ProgressObjectsStack) {
    TestProgress outer;
    EXPECT_EQ(XProgress::Current(), &outer);
    {
        TestProgress inner;
        EXPECT_EQ(XProgress::Current(), &inner);
        ProgressBegin(3);
        EXPECT_EQ(inner.Total(), 3);
        // Begin reached only the innermost progress.
        EXPECT_EQ(outer.Total(), 0);
    }
    EXPECT_EQ(XProgress::Current(), &outer);
}

TEST(XProgress, StepsCountUpToTotalAndReportMovement) {
    TestProgress progress;
    progress.Begin(0);
    // A total of 0 is raised to 1, so the single step completes it; a second Step then reports no
    // movement and the count stays at 1.
    EXPECT_EQ(progress.Total(), 1);
    EXPECT_TRUE(progress.Step());
    EXPECT_FALSE(progress.Step());
    EXPECT_EQ(progress.Count(), 1);

    // With 200,000 steps the displayed position moves only every few steps.
    progress.Begin(200000);
    EXPECT_FALSE(progress.Step());
    EXPECT_FALSE(progress.Step());
    EXPECT_FALSE(progress.Step());
    // Only the fourth step reports movement, so with this total three steps fall within one unit
    // of the displayed position.
    EXPECT_TRUE(progress.Step());
    EXPECT_EQ(progress.Count(), 4);
}

TEST(XProgress, ShowDecision) {
    struct Case {
        uint8_t mode;
        int32_t total, count, elapsed;
        bool shown;
    };
    // In kAuto the window opens when more than 10000 ms have passed with some work done, or when
    // elapsed times total over count exceeds 10000 at 0.3 or 0.5 done; for example, 5 of 10 after
    // 5001 ms projects 10002 ms.
    const Case cases[] = {
        {XProgress::kNever, 10, 5, 50000, false}, {XProgress::kAlways, 10, 0, 0, true},
        {XProgress::kAuto, 10, 0, 20000, false},  // nothing done yet
        {XProgress::kAuto, 10, 1, 10001, true},   // still running after 10 s
        {XProgress::kAuto, 10, 1, 10000, false},  // exactly 10 s is not yet
        {XProgress::kAuto, 10, 5, 5001, true},    // half done, projected 10.002 s
        {XProgress::kAuto, 10, 5, 5000, false},   // projected exactly 10 s
        {XProgress::kAuto, 10, 2, 9000, false},   // 0.2 is not consulted
        {XProgress::kAuto, 10, 8, 9000, false},   // 0.8 is not consulted
        {XProgress::kAuto, 10, 3, 3001, true},    // 0.3, projected 10.003 s
        {XProgress::kAuto, 10, 1, 9000, false},   // 0.1: too early to project
        {XProgress::kAuto, 10, 9, 9999, false},   // nearly done in time
    };
    for (const Case& c : cases) {
        TestProgress progress(c.mode);
        progress.clock = 1000;
        progress.Begin(c.total);
        for (int32_t i = 0; i < c.count; ++i) progress.Step();
        progress.clock = 1000 + c.elapsed;
        progress.Update();
        EXPECT_EQ(progress.IsShown(), c.shown) << int(c.mode) << " " << c.count << " " << c.elapsed;
        EXPECT_EQ(progress.opens, c.shown ? 1 : 0);
        // Every Update makes exactly one hook call: Refresh when the window is shown, Poll
        // otherwise.
        EXPECT_EQ(progress.refreshes + progress.polls, 1);
        EXPECT_EQ(progress.refreshes, c.shown ? 1 : 0);
        EXPECT_FALSE(progress.IsChanged());
    }
}

TEST(XProgress, OnceShownStaysShownAndCancellationTravels) {
    TestProgress progress;
    ProgressBegin(10);
    // With 1 of 10 steps done after 20000 ms, this step opens the window.
    progress.clock = 20000;
    ProgressStep();
    EXPECT_TRUE(progress.IsShown());
    // Turning the clock back would fail every show test, yet the window stays open and is not
    // opened a second time.
    progress.clock = 0;
    ProgressStep();
    EXPECT_TRUE(progress.IsShown());
    EXPECT_EQ(progress.opens, 1);

    // The count is already 2, so the third step's hook throws.
    progress.cancelAt = 3;
    try {
        ProgressStep();
        FAIL() << "not cancelled";
    } catch (const XError& error) {
        EXPECT_EQ(error.code, XError::kCancelled);
    }
}

}  // namespace
