/*
 * Tests the zoom and hand tools through a RecordingPreview, and XTool's entry points through a
 * RecordingTool that logs each call. SetUpLarge puts a view in the middle of a large image so that
 * zooms and drags rarely reach a scroll limit. The zoom tests walk the kZoomSteps table and check
 * the cursor at both ends, how steps outside the table snap, and which pixel ends up centred. The
 * remaining tests cover hand dragging with clamping, the press, drag and release order, the
 * inactive state, and the Shift constraint.
 */
#include <gtest/gtest.h>

#include "PreviewTestSupport.h"
#include "imaging/XTool.h"

namespace {

// A 30000-pixel image in a 640 by 480 view, scrolled to the middle, so that
// zooming and panning are rarely clamped.
void SetUpLarge(XPreview& preview, int32_t step) {
    preview.SetViewSize(640, 480);
    preview.SetImageSize(30000, 30000);
    preview.SetStep(step);
    // Half the scaled size scrolls to the centre of the image as drawn at this step.
    preview.SetScroll(XPreview::ScaledSize(30000, step) / 2, XPreview::ScaledSize(30000, step) / 2);
}

TEST(XTool, ZoomToolsMoveOneTableStepAndStopAtTheEnds) {
    const int32_t last = XPreview::kZoomStepCount - 1;
    for (int32_t i = 0; i <= last; ++i) {
        const int32_t from = XPreview::kZoomSteps[i];
        for (bool in : {true, false}) {
            RecordingPreview preview;
            // Each tool takes its zooming cursor id and the id for when it cannot zoom further;
            // the cast lets both share one pointer.
            XZoomTool* tool = in ? static_cast<XZoomTool*>(new XZoomInTool(1220, 1210))
                                 : static_cast<XZoomTool*>(new XZoomOutTool(1230, 1210));
            preview.AddTool(tool);
            SetUpLarge(preview, from);
            preview.SelectTool();
            // Zooming in is possible below the last table entry, zooming out above the first; the
            // cursor shows the second id where it is not.
            const bool canZoom = in ? i < last : i > 0;
            EXPECT_EQ(preview.CursorId(), canZoom ? (in ? 1220 : 1230) : 1210) << i << " " << in;

            const XRect before = preview.ImageRect();
            // A press and its release at one point must move the step once, not once per event.
            preview.MouseEvent(100, 50, true, 0);
            preview.MouseEvent(100, 50, false, 0);
            const int32_t expected = !canZoom ? from : XPreview::kZoomSteps[in ? i + 1 : i - 1];
            EXPECT_EQ(preview.Step(), expected) << i << " " << in;
            // At an end, the click must leave the image rect itself unchanged, not only the step.
            if (!canZoom) {
                EXPECT_EQ(preview.ImageRect(), before) << i << " " << in;
            }
        }
    }
}

TEST(XTool, ZoomToolsLeaveStepsOutsideTheTableForTheNearestEntry) {
    struct Case {
        int32_t from;
        bool in;
        int32_t to;
    };
    // From 0x18000, zooming in gives 0x10000 and zooming out 0x20000; 0x1000 zooming in and
    // 0x200000 zooming out stay where they are.
    const Case cases[] = {
        {0x18000, true, 0x10000}, {0x18000, false, 0x20000},   {0x5000, true, 0x4000},
        {0x5000, false, 0x5555},  {0x1000, false, 0x2000},     {0x200000, true, 0x140000},
        {0x1000, true, 0x1000},   {0x200000, false, 0x200000},
    };
    for (const Case& c : cases) {
        RecordingPreview preview;
        if (c.in) {
            preview.AddTool(new XZoomInTool(1220, 1210));
        } else {
            preview.AddTool(new XZoomOutTool(1230, 1210));
        }
        SetUpLarge(preview, c.from);
        // Only a press is sent, so the step must already change on the press.
        preview.MouseEvent(10, 10, true, 0);
        EXPECT_EQ(preview.Step(), c.to) << c.from << " " << c.in;
    }
}

TEST(XTool, ZoomInBringsThePressedPixelToTheCentre) {
    RecordingPreview preview;
    preview.AddTool(new XZoomInTool(1220, 1210));
    SetUpLarge(preview, 0x10000);
    const int32_t x = 500, y = 100;
    // ix and iy are the pressed point's offset into the image at 100 %.
    const int32_t ix = x - preview.ImageRect().left;
    const int32_t iy = y - preview.ImageRect().top;
    preview.MouseEvent(x, y, true, 0);
    EXPECT_EQ(preview.Step(), 0x8000);
    // At 0x8000 each image pixel spans two view pixels, so the view centre's offset into the
    // image, halved, must equal the offset pressed: the pressed pixel is now at the centre of the
    // 640 x 480 view.
    EXPECT_EQ((320 - preview.ImageRect().left) / 2, ix);
    EXPECT_EQ((240 - preview.ImageRect().top) / 2, iy);
}

TEST(XTool, HandDragsTheImageWithThePointer) {
    RecordingPreview preview;
    preview.AddTool(new XHandTool(1110, 1120));
    preview.SetViewSize(300, 200);
    preview.SetImageSize(1000, 800);
    preview.SelectTool();
    EXPECT_EQ(preview.CursorId(), 1110);
    preview.MouseEvent(100, 100, true, 0);
    EXPECT_EQ(preview.CursorId(), 1120);
    // The pointer moved by (-40, -10) from the press, so the scroll grows by (40, 10) and the
    // image follows the pointer.
    preview.MouseEvent(60, 90, true, 1);  // Shift does not constrain the hand
    EXPECT_EQ(preview.ScrollX(), 40);
    EXPECT_EQ(preview.ScrollY(), 10);
    // Moving by (+400, -1000) would scroll to (-400, 1000); this is clamped to 0 and to 800 - 200
    // = 600.
    preview.MouseEvent(500, -900, true, 0);  // clamped
    EXPECT_EQ(preview.ScrollX(), 0);
    EXPECT_EQ(preview.ScrollY(), 600);
    // The scroll is measured from the press point, not from the last event: (100 - 90, 100 - 95)
    // gives (10, 5).
    preview.MouseEvent(90, 95, true, 0);
    EXPECT_EQ(preview.ScrollX(), 10);
    EXPECT_EQ(preview.ScrollY(), 5);
    preview.MouseEvent(0, 0, false, 0);  // the release does not pan
    EXPECT_EQ(preview.ScrollX(), 10);
    EXPECT_EQ(preview.CursorId(), 1110);
}

TEST(XTool, EntryPointsFollowPressedAndInactiveStates) {
    std::string log;
    RecordingTool tool(log, "", 42);
    // A release with no press logs nothing, and a move with no press logs as a hover.
    tool.OnRelease(1, 1, 0);  // no press before: nothing
    tool.OnMove(2, 2, 0);
    tool.OnPress(3, 3);
    tool.OnMove(4, 4, 0);
    tool.OnRelease(5, 5, 0);
    EXPECT_EQ(log, "hover 2,2; press 3,3; drag 4,4; release 5,5; ");

    // The inactive cursor is static and shared by all tools, so the test resets it to 0 at its
    // end.
    XTool::SetInactiveCursor(1010);
    EXPECT_EQ(tool.CursorFor(), 42);
    // While inactive the tool shows the inactive cursor, logs none of the calls and does not
    // become pressed.
    tool.inactive = true;
    EXPECT_EQ(tool.CursorFor(), 1010);
    log.clear();
    tool.OnPress(6, 6);
    tool.OnMove(7, 7, 0);
    tool.OnRelease(8, 8, 0);
    EXPECT_EQ(log, "");
    EXPECT_FALSE(tool.IsPressed());
    XTool::SetInactiveCursor(0);
}

TEST(XTool, ShiftConstrainsADragToItsLongerAxis) {
    struct Case {
        int32_t x, y, flags;
        const char* drag;
    };
    // Pressed at (10, 10).
    const Case cases[] = {
        {15, 30, 1, "drag 10,30; "},  // mostly vertical
        {30, 15, 1, "drag 30,10; "},  // mostly horizontal
        {20, 20, 1, "drag 20,10; "},  // equal counts as horizontal
        {15, 30, 0, "drag 15,30; "},  // no Shift
    };
    for (const Case& c : cases) {
        std::string log;
        // This tool is built with a fourth argument of true; the tool built without it, below,
        // keeps a Shift release unchanged.
        RecordingTool tool(log, "", 42, true);
        tool.OnPress(10, 10);
        // The log is cleared so that only the drag entry is compared.
        log.clear();
        tool.OnMove(c.x, c.y, c.flags);
        EXPECT_EQ(log, c.drag) << c.x << "," << c.y;
    }
    std::string log;
    RecordingTool free(log, "", 42);
    free.OnPress(10, 10);
    log.clear();
    free.OnRelease(15, 30, 1);
    EXPECT_EQ(log, "release 15,30; ");
}

}  // namespace
