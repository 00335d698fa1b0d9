/*
 * Checks the headless interface on its own. Calls on controls that were never added leave their
 * outputs empty or at defaults. List selections exist only within the items a list holds. Numbers
 * are parsed from a control's text, and window bounds keep the last non-empty rectangle.
 */
#include <gtest/gtest.h>

#include "app/XHeadlessInterface.h"

namespace {

// Neither 2510 nor 2210 was added: writes are dropped, reads clear the output they are given
// rather than keep it, a selection reads 0 and enabled reads false.
TEST(XHeadlessInterface, UnknownControlsAreQuiet) {
    XHeadlessInterface ui;
    ui.SetControlText(2510, "x");
    XString text("kept?");
    ui.GetControlText(2510, text);
    EXPECT_TRUE(text.IsEmpty());
    std::vector<XString> items{"a"};
    ui.GetControlItems(2210, items);
    EXPECT_TRUE(items.empty());
    EXPECT_FALSE(ui.IsControlEnabled(2510));
    EXPECT_EQ(ui.GetControlSelection(2210), 0);
}

// A list with no items starts at -1; index 2 of two items falls back to -1, and replacing the
// items drops even a valid selection.
TEST(XHeadlessInterface, ListsKeepOnlySelectionsTheyHold) {
    XHeadlessInterface ui;
    ui.AddControl(2210);
    EXPECT_EQ(ui.GetControlSelection(2210), -1);
    ui.SetControlItems(2210, {"a", "b"});
    ui.SetControlSelection(2210, 1);
    EXPECT_EQ(ui.GetControlSelection(2210), 1);
    ui.SetControlSelection(2210, 2);
    EXPECT_EQ(ui.GetControlSelection(2210), -1);
    ui.SetControlSelection(2210, 0);
    ui.SetControlItems(2210, {"c"});
    EXPECT_EQ(ui.GetControlSelection(2210), -1) << "new items clear the selection";
}

TEST(XHeadlessInterface, ValuesReadTheTextAsADialogDoes) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Surrounding spaces are accepted, while trailing letters, a lone sign, an empty text and a
    // number beyond int32 all read as 0.
    const Case cases[] = {{"40", 40}, {"-7", -7}, {" 12 ", 12},      {"5a", 0},
                          {"", 0},    {"-", 0},   {"99999999999", 0}};
    XHeadlessInterface ui;
    ui.AddControl(2620);
    for (const Case& c : cases) {
        ui.SetControlText(2620, c.text);
        EXPECT_EQ(ui.GetControlValue(2620), c.value) << c.text;
    }
    // Setting a value writes its decimal text back, sign included.
    ui.SetControlValue(2620, -12);
    XString text;
    ui.GetControlText(2620, text);
    EXPECT_STREQ(text.CStr(), "-12");
}

TEST(XHeadlessInterface, WindowBoundsIgnoreAnEmptyRectangle) {
    XHeadlessInterface ui;
    // The second call passes an empty rectangle, and neither the bounds nor the maximized flag set
    // by the first call change.
    ui.SetWindowBounds(XRect(10, 20, 500, 400), true);
    ui.SetWindowBounds(XRect(), false);
    XRect rect;
    bool maximized = false;
    ui.GetWindowBounds(rect, maximized);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.bottom, 400);
    EXPECT_TRUE(maximized);
}

}  // namespace
