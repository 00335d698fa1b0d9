/*
 * Checks that XPreviewNavigator turns wheel deltas and key presses into scroll and zoom changes on
 * a RecordingPreview. Every case starts from Place, and the results are read back from the
 * preview's scroll, step and image rectangle. With the 10 given to each navigator, a line moves
 * the view 10 pixels. A wheel notch is 120 units and scrolls three lines. Zooming by wheel or key
 * is checked against the zoom tools and ZoomCentred rather than against fixed numbers.
 */
#include <gtest/gtest.h>

#include "PreviewTestSupport.h"
#include "imaging/XPreviewNavigator.h"
#include "imaging/XTool.h"

namespace {

// A 3000 by 2000 image at 100 % in a 300 by 200 view, scrolled to (1000, 1000).
void Place(XPreview& preview, int32_t step = XPreview::kFullSize) {
    // The scroll is set last, so it is clamped against the final geometry: at 100 % the range is 0
    // to 2700 across and 0 to 1800 down.
    preview.SetViewSize(300, 200);
    preview.SetImageSize(3000, 2000);
    preview.SetStep(step);
    preview.SetScroll(1000, 1000);
}

TEST(XPreviewNavigator, WheelScrollsThreeLinesPerNotchAndAddsUpParts) {
    struct Case {
        XPreviewNavigator::WheelAction action;
        std::vector<int32_t> deltas;
        int32_t x, y;  // scroll afterwards
    };
    // A negative delta scrolls down or right. Parts add up, so -60, -60, -30 is one notch with -30
    // left over. A change of direction drops what was left over, so -100 then 100 does not move
    // the view. 240 across is two notches, 60 pixels, giving 940.
    const Case cases[] = {
        {XPreviewNavigator::kScrollVertical, {-120}, 1000, 1030},
        {XPreviewNavigator::kScrollVertical, {120}, 1000, 970},
        {XPreviewNavigator::kScrollVertical, {-360}, 1000, 1090},
        {XPreviewNavigator::kScrollVertical, {-60, -59}, 1000, 1000},  // not yet a notch
        {XPreviewNavigator::kScrollVertical, {-60, -60, -30}, 1000, 1030},
        // A turn back drops the part left over from the other way.
        {XPreviewNavigator::kScrollVertical, {-100, 100}, 1000, 1000},
        {XPreviewNavigator::kScrollVertical, {-100, 120}, 1000, 970},
        {XPreviewNavigator::kScrollHorizontal, {-120}, 1030, 1000},
        {XPreviewNavigator::kScrollHorizontal, {240}, 940, 1000},
        // Clamped at the ends of the scrollable range.
        {XPreviewNavigator::kScrollVertical, {120 * 1000}, 1000, 0},
        {XPreviewNavigator::kScrollVertical, {-120 * 1000}, 1000, 1800},
        {XPreviewNavigator::kScrollHorizontal, {-120 * 1000}, 2700, 1000},
    };
    for (const Case& c : cases) {
        RecordingPreview preview;
        Place(preview);
        XPreviewNavigator navigator(preview, 10);
        // The pointer position plays no part in scrolling.
        for (int32_t delta : c.deltas) navigator.Wheel(c.action, delta, 5, 5);
        EXPECT_EQ(preview.ScrollX(), c.x) << c.action << " " << c.deltas[0];
        EXPECT_EQ(preview.ScrollY(), c.y) << c.action << " " << c.deltas[0];
        EXPECT_EQ(preview.Step(), XPreview::kFullSize);
    }
}

TEST(XPreviewNavigator, WheelZoomsLikeTheZoomToolsAtThePointer) {
    for (int32_t i = 0; i < XPreview::kZoomStepCount; ++i) {
        for (bool in : {true, false}) {
            const int32_t from = XPreview::kZoomSteps[i];
            // The same click with the matching tool is the reference.
            RecordingPreview clicked;
            clicked.AddTool(in ? static_cast<XTool*>(new XZoomInTool(1220, 1210))
                               : static_cast<XTool*>(new XZoomOutTool(1230, 1210)));
            Place(clicked, from);
            // A press and a release at (70, 40) is one click of the tool, the reference the wheel
            // must match for every step in the table.
            clicked.MouseEvent(70, 40, true, 0);
            clicked.MouseEvent(70, 40, false, 0);

            RecordingPreview wheeled;
            Place(wheeled, from);
            XPreviewNavigator navigator(wheeled, 10);
            navigator.Wheel(XPreviewNavigator::kZoom, in ? 120 : -120, 70, 40);
            EXPECT_EQ(wheeled.Step(), clicked.Step()) << i << " " << in;
            EXPECT_EQ(wheeled.ImageRect(), clicked.ImageRect()) << i << " " << in;
        }
    }

    // Two notches at once are two steps.
    RecordingPreview preview;
    Place(preview);
    XPreviewNavigator navigator(preview, 10);
    // -240 is two notches out, so the step moves two table entries: 0x10000 to 0x20000 to 0x30000.
    navigator.Wheel(XPreviewNavigator::kZoom, -240, 150, 100);
    EXPECT_EQ(preview.Step(), 0x30000);  // 100 % -> 50 % -> 33 %
}

TEST(XPreviewNavigator, KeysScrollPageReachTheEndsAndZoomAboutTheCentre) {
    struct Case {
        XPreviewNavigator::Key key;
        int32_t x, y;
    };
    // A page is the view height of 200. Top and Bottom reach the ends of the vertical range, 0 and
    // 1800.
    const Case cases[] = {
        {XPreviewNavigator::kLineUp, 1000, 990},   {XPreviewNavigator::kLineDown, 1000, 1010},
        {XPreviewNavigator::kLineLeft, 990, 1000}, {XPreviewNavigator::kLineRight, 1010, 1000},
        {XPreviewNavigator::kPageUp, 1000, 800},   {XPreviewNavigator::kPageDown, 1000, 1200},
        {XPreviewNavigator::kTop, 1000, 0},        {XPreviewNavigator::kBottom, 1000, 1800},
    };
    for (const Case& c : cases) {
        RecordingPreview preview;
        Place(preview);
        XPreviewNavigator navigator(preview, 10);
        navigator.Press(c.key);
        EXPECT_EQ(preview.ScrollX(), c.x) << c.key;
        EXPECT_EQ(preview.ScrollY(), c.y) << c.key;
    }

    for (bool in : {true, false}) {
        RecordingPreview centred;
        Place(centred);
        // 0x8000 and 0x20000 are the table neighbours of 100 %, so one zoom key must land on the
        // same step and rectangle as centred zooming.
        centred.ZoomCentred(in ? 0x8000 : 0x20000);
        RecordingPreview pressed;
        Place(pressed);
        XPreviewNavigator navigator(pressed, 10);
        navigator.Press(in ? XPreviewNavigator::kZoomIn : XPreviewNavigator::kZoomOut);
        EXPECT_EQ(pressed.Step(), centred.Step());
        EXPECT_EQ(pressed.ImageRect(), centred.ImageRect());
    }

    // At the ends of the table a zoom key changes nothing.
    RecordingPreview preview;
    // 0x2000 is the last table entry (800 %), so there is no step further in.
    Place(preview, 0x2000);
    const XRect before = preview.ImageRect();
    XPreviewNavigator navigator(preview, 10);
    navigator.Press(XPreviewNavigator::kZoomIn);
    EXPECT_EQ(preview.Step(), 0x2000);
    EXPECT_EQ(preview.ImageRect(), before);
}

}  // namespace
