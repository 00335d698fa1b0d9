/*
 * Tests of how XCommand handles its interface. Commands reach DoCommand only while an interface is
 * attached. SetInterface deletes the interface it replaces or drops, and the destructor deletes
 * the last one. Without an interface, every tested query answers with an empty, false or zero
 * value. ReportError shows nothing for a cancellation but passes other errors to the interface as
 * messages.
 */
#include <gtest/gtest.h>

#include "app/XHeadlessInterface.h"
#include "framework/XCommand.h"
#include "framework/XError.h"

namespace {

// Counts what reaches the overridable handlers.
class CountingCommand : public XCommand {
  public:
    // Counts each OnAttach call and records, in order, the ids DoCommand receives.
    int attached = 0;
    std::vector<int32_t> commands;

  protected:
    void OnAttach() override { ++attached; }
    void DoCommand(int32_t id, void*) override { commands.push_back(id); }
};

// Tells when it goes away.
class WatchedInterface : public XHeadlessInterface {
  public:
    // deleted points to a flag the test owns. The destructor sets it, so the test can see when the
    // command deletes the interface.
    explicit WatchedInterface(bool* deleted) : deleted(deleted) {}
    ~WatchedInterface() override { *deleted = true; }

  private:
    bool* deleted;
};

TEST(XCommand, CommandsReachTheHandlerOnlyWhileAttached) {
    CountingCommand command;
    command.Command(910, nullptr);
    EXPECT_TRUE(command.commands.empty());

    bool firstDeleted = false;
    command.SetInterface(new WatchedInterface(&firstDeleted));
    EXPECT_EQ(command.attached, 1);
    command.Command(915, nullptr);
    EXPECT_EQ(command.commands, std::vector<int32_t>{915});

    bool secondDeleted = false;
    WatchedInterface* second = new WatchedInterface(&secondDeleted);
    command.SetInterface(second);
    EXPECT_TRUE(firstDeleted) << "attaching a second interface deletes the first";
    EXPECT_EQ(command.attached, 2);

    // Attaching the interface already held neither deletes it nor skips OnAttach, so the count
    // rises to 3.
    command.SetInterface(second);
    EXPECT_FALSE(secondDeleted) << "attaching the same interface again keeps it";
    command.Command(917, nullptr);
    EXPECT_EQ(command.attached, 3);

    // Detaching deletes the held interface, and command 920 sent afterwards is not recorded.
    command.SetInterface(nullptr);
    EXPECT_TRUE(secondDeleted);
    EXPECT_EQ(command.attached, 3) << "detaching does not attach";
    command.Command(920, nullptr);
    EXPECT_EQ(command.commands, (std::vector<int32_t>{915, 917}));
}

TEST(XCommand, DestructorDeletesTheInterface) {
    bool deleted = false;
    {
        CountingCommand command;
        command.SetInterface(new WatchedInterface(&deleted));
    }
    EXPECT_TRUE(deleted);
}

TEST(XCommand, ForwardersAnswerNeutrallyWithoutInterface) {
    CountingCommand command;
    XRect rect(1, 2, 3, 4);
    bool maximized = true;
    // With no interface, right and bottom come back as 0 and maximized as false, overwriting what
    // was passed in. The control text is emptied too.
    command.GetWindowBounds(rect, maximized);
    EXPECT_EQ(rect.right, 0);
    EXPECT_EQ(rect.bottom, 0);
    EXPECT_FALSE(maximized);

    XString text("kept?");
    command.GetControlText(2510, text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(command.GetControl(1010), nullptr);
    EXPECT_FALSE(command.IsControlEnabled(2310));
    EXPECT_FALSE(command.IsControlChecked(2630));
    EXPECT_EQ(command.GetControlValue(2610), 0);
    EXPECT_EQ(command.GetControlSelection(2210), 0);
    EXPECT_EQ(command.CreateProgress("t", 0, true), nullptr);
    command.ReportError("title", XError(2));  // no interface: nothing to show, no crash
}

TEST(XCommand, ReportErrorIsSilentForACancellation) {
    CountingCommand command;
    XHeadlessInterface* ui = new XHeadlessInterface;
    command.SetInterface(ui);

    command.ReportError("T", XError(XError::kCancelled));
    EXPECT_TRUE(ui->Messages().empty());

    command.ReportError("T", XError(XError::kNoMemory));
    ASSERT_EQ(ui->Messages().size(), 1u);
    // The title passes through unchanged, and the text must equal the no-memory message byte for
    // byte.
    EXPECT_STREQ(ui->Messages()[0].title.CStr(), "T");
    // メモリが足りません。
    EXPECT_STREQ(
        ui->Messages()[0].text.CStr(),
        "\x83\x81\x83\x82\x83\x8a\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42");
}

}  // namespace
