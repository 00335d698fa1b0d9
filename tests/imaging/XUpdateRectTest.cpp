/*
 * Tests XUpdateRect, which collects areas inside the limit that Init sets and hands them out as
 * pieces. Add lists only pixels not yet listed, clips them to the limit and merges neighbours that
 * share a whole edge. Past kMaxEntries entries the list collapses into its union. Drain calls Next
 * until it returns false. A randomised test checks that adding and then draining covers every
 * added pixel exactly once.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "imaging/XUpdateRect.h"

namespace {

// Next fills piece with at most maxWidth by maxHeight pixels, and returns false once nothing is
// left.
std::vector<XRect> Drain(XUpdateRect& update, int32_t maxWidth, int32_t maxHeight) {
    std::vector<XRect> pieces;
    XRect piece;
    while (update.Next(piece, maxWidth, maxHeight)) pieces.push_back(piece);
    return pieces;
}

void ExpectRects(const std::vector<XRect>& actual, const std::vector<XRect>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i], expected[i])
            << i << ": (" << actual[i].left << ", " << actual[i].top << ", " << actual[i].right
            << ", " << actual[i].bottom << ")";
    }
}

TEST(XUpdateRect, HandsOutBoundedPiecesRowByRow) {
    XUpdateRect update;
    // Without a Clear, the whole rect given to Init is handed out.
    update.Init(XRect(0, 0, 600, 300));
    // 600 x 300 cut at 256: the columns are 0-256, 256-512 and 512-600, and the rows 0-256 and
    // 256-300, taken left to right, then top to bottom.
    ExpectRects(Drain(update, 256, 256), {{0, 0, 256, 256},
                                          {256, 0, 512, 256},
                                          {512, 0, 600, 256},
                                          {0, 256, 256, 300},
                                          {256, 256, 512, 300},
                                          {512, 256, 600, 300}});
    EXPECT_TRUE(update.IsEmpty());
}

TEST(XUpdateRect, AddListsOnlyWhatIsNewAndClipsToTheLimit) {
    XUpdateRect update;
    update.Init(XRect(0, 0, 200, 200));
    // Clear empties the list, so only the areas added afterwards appear.
    update.Clear();
    update.Add(XRect(0, 0, 100, 100));
    update.Add(XRect(50, 50, 150, 150));
    // The second rect overlaps the first over (50, 50)-(100, 100); only its new L-shaped part is
    // listed, as a strip to the right of the first rect and a band below it.
    ExpectRects(update.Rects(), {{0, 0, 100, 100}, {100, 50, 150, 100}, {50, 100, 150, 150}});

    update.Add(XRect(20, 20, 60, 60));  // already listed
    // Clipped to the 200 x 200 limit, this leaves (190, 190, 200, 200).
    update.Add(XRect(190, 190, 400, 400));
    // This rect only touches the limit's edge at x = 0, so no pixels of it lie inside.
    update.Add(XRect(-50, -50, 0, 10));  // outside the limit
    ExpectRects(update.Rects(),
                {{0, 0, 100, 100}, {100, 50, 150, 100}, {50, 100, 150, 150}, {190, 190, 200, 200}});
}

TEST(XUpdateRect, MergesNeighboursWithCommonEdges) {
    XUpdateRect update;
    update.Init(XRect(0, 0, 1000, 1000));
    update.Clear();
    update.Add(XRect(100, 0, 200, 50));
    update.Add(XRect(0, 0, 100, 50));  // left of the first
    ExpectRects(update.Rects(), {{0, 0, 200, 50}});
    update.Add(XRect(0, 50, 200, 80));  // below, same width
    ExpectRects(update.Rects(), {{0, 0, 200, 80}});
    // The 80-90 gap means the two rects share no edge, so they do not merge.
    update.Add(XRect(0, 90, 150, 100));  // a gap stays a gap
    ExpectRects(update.Rects(), {{0, 0, 200, 80}, {0, 90, 150, 100}});
}

TEST(XUpdateRect, TooManyEntriesCollapseIntoTheirUnion) {
    XUpdateRect update;
    update.Init(XRect(0, 0, 1000, 10));
    update.Clear();
    // Single pixels one pixel apart share no edge, so none merge and the list fills to exactly
    // kMaxEntries.
    for (int32_t i = 0; i < int32_t(XUpdateRect::kMaxEntries); ++i) {
        update.Add(XRect(2 * i, 3, 2 * i + 1, 4));
    }
    EXPECT_EQ(update.Rects().size(), XUpdateRect::kMaxEntries);

    // One more entry collapses the list into the bounding box of all of them: left and top 0 from
    // the first pixel and this rect, right 510, bottom 4.
    update.Add(XRect(500, 0, 510, 1));
    ExpectRects(update.Rects(), {{0, 0, 510, 4}});
}

// Random areas on a small grid: the list must cover exactly the pixels added,
// each once, and drain into pieces that do the same.
TEST(XUpdateRect, CoversEveryAddedPixelExactlyOnce) {
    // A fixed seed makes every run the same, so a failing round number can be reproduced.
    std::mt19937 random(7);
    const XRect limit(0, 0, 40, 30);
    for (int round = 0; round < 200; ++round) {
        XUpdateRect update;
        update.Init(limit);
        update.Clear();
        std::vector<int> wanted(40 * 30, 0);
        const int adds = 1 + int(random() % 12);
        for (int a = 0; a < adds; ++a) {
            // Origins from -5 to 44 and -5 to 34 reach past the 40 x 30 limit on every side; sizes
            // from 0 to 19 and 0 to 14 include empty rects.
            const int32_t x = int32_t(random() % 50) - 5;
            const int32_t y = int32_t(random() % 40) - 5;
            XRect r(x, y, x + int32_t(random() % 20), y + int32_t(random() % 15));
            update.Add(r);
            // Intersect clips r to the limit and is false when nothing is left; wanted marks a
            // pixel once, however often it is added.
            if (r.Intersect(limit)) {
                for (int32_t py = r.top; py < r.bottom; ++py) {
                    for (int32_t px = r.left; px < r.right; ++px) wanted[py * 40 + px] = 1;
                }
            }
        }
        std::vector<int> listed(40 * 30, 0);
        for (const XRect& piece : Drain(update, 7, 5)) {
            ASSERT_LE(piece.Width(), 7);
            ASSERT_LE(piece.Height(), 5);
            for (int32_t py = piece.top; py < piece.bottom; ++py) {
                // listed counts, so a pixel handed out in two pieces shows as 2 and fails the
                // comparison.
                for (int32_t px = piece.left; px < piece.right; ++px) ++listed[py * 40 + px];
            }
        }
        ASSERT_EQ(listed, wanted) << "round " << round;
    }
}

}  // namespace
