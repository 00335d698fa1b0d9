/*
 * Checks how XPreview lays a scaled image into its view, keeps a cache of drawn pixels, walks its
 * zoom table and passes mouse events to tools. A step is a 16.16 fixed-point count of image pixels
 * per view pixel, so 0x10000 is 100 % and 0x8000 is 200 %. ScaledSize gives the view size of an
 * image at a step. An image smaller than the view is centred; a larger one is offset by a scroll
 * that is clamped to its range. RecordingPreview counts layouts and cache discards, and lets the
 * tests set the cache budget.
 */
#include <gtest/gtest.h>

#include "PreviewTestSupport.h"
#include "tonefile/XString.h"

namespace {

// Prints a rectangle, so that a failed comparison shows all four coordinates.
std::string Text(const XRect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

struct LayoutCase {
    int32_t imageWidth, imageHeight, viewWidth, viewHeight, step;
    // The scroll asked for, which layout may clamp; scrollX and scrollY hold what the preview
    // keeps.
    int32_t askX, askY;  // scroll asked for
    XRect imageRect;
    int32_t scrollX, scrollY;
};

// 100 by 50 in 300 by 200 leaves 200 and 150 to spare, so the image sits at (100, 75). 1001 pixels
// at 50 % need 501 view pixels, and 501 - 300 = 201 is the furthest scroll. At 800 % 30000 pixels
// span 240000, so x clamps to 239500.
const LayoutCase kLayouts[] = {
    // Smaller than the view: centred, no scrolling.
    {100, 50, 300, 200, 0x10000, 10, 10, {100, 75, 200, 125}, 0, 0},
    // Odd free space rounds the offset down.
    {101, 51, 300, 200, 0x10000, 0, 0, {99, 74, 200, 125}, 0, 0},
    // The step of 300 % is rounded down, so the scaled size rounds up.
    {1000, 10, 300, 200, 0x5555, 0, 0, {0, 84, 3001, 115}, 0, 0},
    {1000, 800, 300, 200, 0x10000, 120, 30, {-120, -30, 880, 770}, 120, 30},
    {1000, 800, 300, 200, 0x10000, -5, -7, {0, 0, 1000, 800}, 0, 0},
    {1000, 800, 300, 200, 0x10000, 5000, 5000, {-700, -600, 300, 200}, 700, 600},
    // 50 %: 1001 pixels need 501 view pixels.
    {1001, 800, 300, 200, 0x20000, 5000, 5000, {-201, -200, 300, 200}, 201, 200},
    // 30000 pixels at 800 % and at 5 %.
    {30000, 30000, 500, 400, 0x2000, 1 << 30, 7, {-239500, -7, 500, 239993}, 239500, 7},
    {30000, 30000, 500, 400, 0x140000, 0, 0, {0, 0, 1500, 1500}, 0, 0},
};

TEST(XPreview, LayoutCentresOrScrollsTheScaledImage) {
    for (const LayoutCase& c : kLayouts) {
        RecordingPreview preview;
        preview.SetViewSize(c.viewWidth, c.viewHeight);
        preview.SetImageSize(c.imageWidth, c.imageHeight);
        preview.SetStep(c.step);
        preview.SetScroll(c.askX, c.askY);
        // Rectangles are compared as text, so a failure prints both of them.
        EXPECT_EQ(Text(preview.ImageRect()), Text(c.imageRect)) << c.imageWidth << " " << c.step;
        EXPECT_EQ(preview.ScrollX(), c.scrollX) << c.imageWidth << " " << c.step;
        EXPECT_EQ(preview.ScrollY(), c.scrollY) << c.imageWidth << " " << c.step;
    }
}

TEST(XPreview, ScaledSizeRoundsUpWithoutOverflowAtEveryStep) {
    // 1000 << 16 divided by 0x5555 is 3000.09, so the size rounds up to 3001. A zero size stays 0.
    EXPECT_EQ(XPreview::ScaledSize(1000, 0x5555), 3001);
    EXPECT_EQ(XPreview::ScaledSize(0, 0x10000), 0);
    for (int32_t step : XPreview::kZoomSteps) {
        const int32_t scaled = XPreview::ScaledSize(30000, step);
        // The smallest count of view pixels whose image span covers the image.
        EXPECT_GE(int64_t(scaled) * step, int64_t(30000) << 16) << step;
        EXPECT_LT(int64_t(scaled - 1) * step, int64_t(30000) << 16) << step;
    }
}

// What each setter does when it is given the value it already has, and when
// it is given a new one.
TEST(XPreview, SettersSkipUnchangedValuesExceptTheImageSize) {
    struct Case {
        const char* name;
        void (*change)(XPreview&);
        int32_t layouts;
    };
    // SetImageSize lays out even when the size has not changed. The scroll is compared after
    // clamping: (9999, 9999) clamps to (700, 600), and (800, 700) clamps to the same point, so
    // only one layout happens. A zero step is ignored.
    const Case cases[] = {
        {"same step", [](XPreview& p) { p.SetStep(0x10000); }, 0},
        {"new step", [](XPreview& p) { p.SetStep(0x8000); }, 1},
        {"same view", [](XPreview& p) { p.SetViewSize(300, 200); }, 0},
        {"new view", [](XPreview& p) { p.SetViewSize(301, 200); }, 1},
        {"same image size", [](XPreview& p) { p.SetImageSize(1000, 800); }, 1},
        {"same scroll", [](XPreview& p) { p.SetScroll(10, 20); }, 0},
        {"scroll partly clamped", [](XPreview& p) { p.SetScroll(10, -4); }, 1},
        {"past the end twice",
         [](XPreview& p) {
             p.SetScroll(9999, 9999);
             p.SetScroll(800, 700);
         },
         1},
        {"zero step", [](XPreview& p) { p.SetStep(0); }, 0},
    };
    for (const Case& c : cases) {
        RecordingPreview preview;
        preview.SetViewSize(300, 200);
        preview.SetImageSize(1000, 800);
        preview.SetScroll(10, 20);
        // The setup itself lays out, so the counter starts at zero only for the change under test.
        preview.layouts = 0;
        c.change(preview);
        EXPECT_EQ(preview.layouts, c.layouts) << c.name;
    }
}

// A budget that holds the whole scaled image (1000 * 800) caches all of it, placed in view
// coordinates by the scroll. A budget that holds only the view caches the view. One unit less than
// that gives no cache.
TEST(XPreview, CacheCoversTheWholeImageOrTheVisiblePartOrNothing) {
    struct Case {
        int64_t budget;
        uint8_t state;
        XRect bounds;
    };
    // A 1000 by 800 image in a 300 by 200 view, scrolled to (100, 50).
    const Case cases[] = {
        {1000 * 800, XPreview::kWholeCache, {-100, -50, 900, 750}},
        {300 * 200, XPreview::kVisibleCache, {0, 0, 300, 200}},
        {300 * 200 - 1, XPreview::kNoCache, {}},
    };
    for (const Case& c : cases) {
        RecordingPreview preview;
        preview.cacheBudget = c.budget;
        preview.SetViewSize(300, 200);
        preview.SetImageSize(1000, 800);
        preview.SetScroll(100, 50);
        EXPECT_EQ(preview.CacheState(), c.state) << c.budget;
        EXPECT_EQ(Text(preview.Cache().bounds), Text(c.bounds)) << c.budget;
    }
}

TEST(XPreview, MemoryRunningOutForTheCacheLeavesThePreviewWithoutOne) {
    RecordingPreview preview;
    // This preview fails to allocate past its budget. SetImageSize must swallow that failure and
    // still lay out the image.
    preview.failOverBudget = true;
    preview.SetViewSize(300, 200);
    EXPECT_NO_THROW(preview.SetImageSize(1000, 800));
    EXPECT_EQ(preview.CacheState(), XPreview::kNoCache);
    EXPECT_FALSE(preview.Cache().HasPixels());
    EXPECT_EQ(Text(preview.ImageRect()), Text(XRect(0, 0, 1000, 800)));

    // Every later change of geometry tries again.
    preview.cacheBudget = 1000 * 800;
    // Raising the budget alone does not build a cache; the next geometry change does.
    preview.SetScroll(10, 10);
    EXPECT_EQ(preview.CacheState(), XPreview::kWholeCache);
}

TEST(XPreview, ScrollingMovesAWholeCacheAndRebuildsAVisibleOne) {
    RecordingPreview preview;
    preview.cacheBudget = 1000 * 800;
    preview.SetViewSize(300, 200);
    preview.SetImageSize(1000, 800);
    const uint8_t* pixels = preview.Cache().Pixels();
    preview.discards = 0;
    // Scrolling reuses the whole cache: the same memory, no discards, and only its bounds move
    // with the scroll.
    preview.SetScroll(100, 50);
    EXPECT_EQ(preview.discards, 0);
    EXPECT_EQ(preview.Cache().Pixels(), pixels);
    EXPECT_EQ(Text(preview.Cache().bounds), Text(XRect(-100, -50, 900, 750)));

    // At 200 % the image is 2000 by 1600 = 3,200,000, over the 800,000 budget, so only the visible
    // part is cached. Each scroll has to discard and rebuild it, and its bounds stay the view
    // rectangle.
    preview.SetStep(0x8000);  // 2000 by 1600 no longer fits: only the visible part
    EXPECT_EQ(preview.CacheState(), XPreview::kVisibleCache);
    preview.discards = 0;
    preview.SetScroll(300, 60);
    EXPECT_GE(preview.discards, 1);
    EXPECT_EQ(preview.CacheState(), XPreview::kVisibleCache);
    EXPECT_EQ(Text(preview.Cache().bounds), Text(XRect(0, 0, 300, 200)));
}

TEST(XPreview, ZoomAtKeepsThePointedPixelAtTheCentre) {
    {
        // From 100 % to 200 % at (10, 10): the scroll asked for is (-80, -80).
        RecordingPreview preview;
        preview.SetViewSize(200, 200);
        preview.SetImageSize(400, 400);
        // Image pixel 10 lands at view x 20 at 200 %. Putting it at the centre (100) needs a
        // scroll of -80, which clamps to 0.
        preview.ZoomAt(0x8000, 10, 10);
        EXPECT_EQ(preview.Step(), 0x8000);
        EXPECT_EQ(preview.ScrollX(), 0);
        EXPECT_EQ(preview.ScrollY(), 0);
    }
    // A 30000-pixel image zoomed from each step to every step about a point
    // near its far corner: the pixel that was under the point ends up under
    // the view centre, with no 32-bit overflow on the way.
    for (int32_t from : XPreview::kZoomSteps) {
        for (int32_t to : XPreview::kZoomSteps) {
            RecordingPreview preview;
            preview.SetViewSize(640, 480);
            preview.SetImageSize(30000, 30000);
            preview.SetStep(from);
            // Scrolling to 1 << 30 clamps to the far corner at every step. ix and iy are then the
            // image pixel under the point (600, 20) before the zoom.
            preview.SetScroll(1 << 30, 1 << 30);
            const int32_t x = 600, y = 20;
            const int64_t ix = (x - int64_t(preview.ImageRect().left)) * from >> 16;
            const int64_t iy = (y - int64_t(preview.ImageRect().top)) * from >> 16;
            preview.ZoomAt(to, x, y);
            const int64_t cx = (320 - int64_t(preview.ImageRect().left)) * to >> 16;
            const int64_t cy = (240 - int64_t(preview.ImageRect().top)) * to >> 16;
            const int64_t scaled = XPreview::ScaledSize(30000, to);
            // The centre check applies only where the scroll is not clamped. It allows one view
            // pixel's span of image pixels plus one for rounding.
            if (scaled > 640 && preview.ScrollX() > 0 && preview.ScrollX() < scaled - 640) {
                EXPECT_NEAR(double(cx), double(ix), 1.0 + to / 65536.0) << from << " " << to;
            }
            if (scaled > 480 && preview.ScrollY() > 0 && preview.ScrollY() < scaled - 480) {
                EXPECT_NEAR(double(cy), double(iy), 1.0 + to / 65536.0) << from << " " << to;
            }
            EXPECT_EQ(preview.Step(), to);
            EXPECT_GE(preview.ScrollX(), 0);
            EXPECT_GE(preview.ScrollY(), 0);
        }
    }
}

TEST(XPreview, ZoomTableIndicesAndLabels) {
    struct Case {
        int32_t step;
        int32_t index;
    };
    const Case cases[] = {{0x140000, 0}, {0x10000, 7}, {0x5555, 9},  {0x2000, 12},
                          {0x5556, -1},  {0, -1},      {0x18000, -1}};
    // ZoomIndex finds only exact table entries: 0x5556, next to 0x5555, gives -1, and so do 0 and
    // 0x18000.
    for (const Case& c : cases) EXPECT_EQ(XPreview::ZoomIndex(c.step), c.index) << c.step;

    XString labels[XPreview::kZoomStepCount];
    XPreview::ZoomLabels(labels);
    // Labels are whole percentages, in table order from the smallest zoom: index 0 (0x140000) is 5
    // %, and 0x5555 shows as 300 %.
    const char* expected[] = {"5%",   "8%",   "12%",  "16%",  "25%",  "33%", "50%",
                              "100%", "200%", "300%", "400%", "600%", "800%"};
    for (int32_t i = 0; i < XPreview::kZoomStepCount; ++i) {
        EXPECT_STREQ(labels[i].CStr(), expected[i]) << i;
    }
}

TEST(XPreview, MouseEventsGoToTheToolChosenWhenNoButtonIsHeld) {
    std::string log;
    RecordingPreview preview;
    preview.AddTool(new RecordingTool(log, "a ", 500));
    // A null tool is not counted, so the tools a, b and c take indices 0, 1 and 2.
    preview.AddTool(nullptr);
    preview.AddTool(new RecordingTool(log, "b ", 600));
    preview.AddTool(new RecordingTool(log, "c ", 700));
    EXPECT_EQ(preview.ToolCount(), 3);

    // Before SelectTool no tool is chosen, so the hover reaches no tool. SelectTool with modifiers
    // 0 picks a, and the cursor follows the tool.
    preview.MouseEvent(1, 2, false, 0);  // no tool chosen yet
    EXPECT_EQ(log, "");
    preview.SelectTool();
    EXPECT_EQ(preview.CursorId(), 500);
    preview.MouseEvent(1, 2, false, 0);
    preview.SetModifiers(1);
    // The modifiers choose the tool by index when a button goes down. Changing them while the
    // button is held keeps b for the drag and the release. The next event with no button held
    // picks c.
    preview.MouseEvent(3, 4, true, 0);  // the press picks tool b
    preview.SetModifiers(2);
    preview.MouseEvent(5, 6, true, 0);  // held: still b
    preview.MouseEvent(7, 8, false, 0);
    preview.MouseEvent(9, 9, false, 0);  // after the release: c
    EXPECT_EQ(log, "a hover 1,2; b press 3,4; b drag 5,6; b release 7,8; c hover 9,9; ");
    EXPECT_EQ(preview.CursorId(), 700);

    // Indices past the end, negative ones included, pick the last tool.
    preview.SetModifiers(0);
    preview.SelectTool();
    // 3, 99 and -1 are all outside 0 to 2, and each picks the last tool.
    for (int32_t modifiers : {3, 99, -1}) {
        preview.SetModifiers(modifiers);
        preview.SelectTool();
        EXPECT_EQ(preview.CurrentTool(), preview.Tool(2)) << modifiers;
    }
}

TEST(XPreview, WithoutToolsMouseEventsOnlyTrackTheButton) {
    RecordingPreview preview;
    // With no tools the button state is still tracked for IsDragging, and the cursor stays -1 with
    // no changes.
    preview.MouseEvent(5, 5, true, 1);
    EXPECT_TRUE(preview.IsDragging());
    preview.MouseEvent(6, 6, true, 0);
    preview.MouseEvent(6, 6, false, 0);
    EXPECT_FALSE(preview.IsDragging());
    EXPECT_EQ(preview.CursorId(), -1);
    EXPECT_EQ(preview.cursorChanges, 0);
    EXPECT_EQ(preview.CurrentTool(), nullptr);
}

TEST(XPreview, BackgroundOutlinesTheImageAndCoversTheRest) {
    struct Case {
        const char* name;
        int32_t imageWidth, imageHeight;
        std::vector<XBackground::Segment> segments;
        std::vector<XRect> rects;
    };
    // A 300 by 200 view at 100 %.
    const Case cases[] = {
        {"inside",
         100,
         50,
         {{false, 100, 74, 200, 74},
          {false, 100, 125, 200, 125},
          {true, 99, 74, 99, 125},
          {true, 200, 74, 200, 125}},
         {{0, 0, 300, 74}, {0, 126, 300, 200}, {0, 74, 99, 126}, {201, 74, 300, 126}}},
        {"one pixel of room each side",
         298,
         198,
         {{false, 1, 0, 299, 0},
          {false, 1, 199, 299, 199},
          {true, 0, 0, 0, 199},
          {true, 299, 0, 299, 199}},
         {}},
        {"wider than the view",
         1000,
         50,
         {{false, 0, 74, 300, 74}, {false, 0, 125, 300, 125}},
         {{0, 0, 300, 74}, {0, 126, 300, 200}}},
        {"larger than the view", 1000, 800, {}, {}},
        {"no image", 0, 0, {}, {{0, 0, 300, 200}}},
    };
    for (const Case& c : cases) {
        RecordingPreview preview;
        preview.SetViewSize(300, 200);
        preview.SetImageSize(c.imageWidth, c.imageHeight);
        XBackground out;
        preview.BackgroundGeometry(out);
        ASSERT_EQ(size_t(out.segmentCount), c.segments.size()) << c.name;
        for (size_t i = 0; i < c.segments.size(); ++i) {
            const XBackground::Segment& s = out.segments[i];
            const XBackground::Segment& e = c.segments[i];
            EXPECT_TRUE(s.vertical == e.vertical && s.x0 == e.x0 && s.y0 == e.y0 && s.x1 == e.x1 &&
                        s.y1 == e.y1)
                << c.name << " segment " << i;
        }
        ASSERT_EQ(size_t(out.rectCount), c.rects.size()) << c.name;
        for (size_t i = 0; i < c.rects.size(); ++i) {
            EXPECT_EQ(Text(out.rects[i]), Text(c.rects[i])) << c.name << " rect " << i;
        }
    }
}

}  // namespace
