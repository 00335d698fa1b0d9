/*
 * Exercises WImagePreview, a bordered, scrollable and zoomable image view, through its window
 * messages and accessors: layout, scroll bars, tool choice, cursor, banded painting, dragging,
 * background erase, the compact palette, and wheel and key input. Every test makes its previews as
 * children of one shown parent, which the suite creates once and deletes at its end, and TearDown
 * destroys those children after each test. The fixture's image is refilled by GreyImage and handed
 * to a preview again with SetImage each time, so the preview takes up the new size.
 */
#include <gtest/gtest.h>

#include "WinTestSupport.h"
#include "framework/win/WScrollBar.h"
#include "framework/win/WWindow.h"
#include "imaging/XImage.h"
#include "imaging/XImagePreview.h"
#include "imaging/XTool.h"
#include "imaging/win/WImagePreview.h"

namespace {

// A preview that declines every cache, so that painting renders piece by
// piece, and counts the pixels it renders.
class CountingPreview : public WImagePreview {
  public:
    using WImagePreview::WImagePreview;

    // Only a forced request reaches the base class, so the cache the preview would set up on its
    // own is never made and CacheState stays kNoCache, which the paint test asserts before it
    // counts.
    void AllocateCache(XImage& image, const XRect& rect, bool force) override {
        if (force) WImagePreview::AllocateCache(image, rect, force);
    }
    // Adds each rendered rectangle's area before drawing it; the 64-bit product avoids int
    // overflow on large rectangles, and a 183 by 133 piece adds 24339.
    void Render(XRaster& raster, const XRect& rect) override {
        rendered += int64_t(rect.Width()) * rect.Height();
        WImagePreview::Render(raster, rect);
    }

    // Running total of rendered pixels; the paint test zeroes it right before the paint it
    // measures.
    int64_t rendered = 0;
};

// The previews of each test live in one shown window shared by the suite
// (taking a shown top-level window down is slow under Wine); each test
// removes its own previews.
class ImagePreviewTest : public testing::Test {
  protected:
    // The parent is shown and its messages drained once, so each test starts with a visible window
    // whose pending show work is done.
    static void SetUpTestSuite() {
        parent = new TestWindow(0, 0, 700, 500);
        ShowWindow(parent->Handle(), SW_SHOW);
        DrainMessages();
    }
    // Runs after every TearDown has removed the children; draining afterwards lets the destruction
    // messages be handled.
    static void TearDownTestSuite() {
        delete parent;
        parent = nullptr;
        DrainMessages();
    }
    // Destroys the first child until none is left, which ends because DestroyWindow takes each
    // child off the parent's list.
    void TearDown() override {
        while (HWND child = GetWindow(parent->Handle(), GW_CHILD)) DestroyWindow(child);
        DrainMessages();
    }

    // Places the preview at (10, 10) in the parent's client area; compact selects the thumbnail
    // layout, which the tests show has no horizontal bar, no outline and no scroll or zoom input.
    WImagePreview* Make(int width, int height, bool compact) {
        return new WImagePreview(parent->Handle(), 10, 10, width, height, 7, 0, 0, 0, compact);
    }

    // Fills every byte of the buffer, row padding included, with its index cut to 8 bits, so byte
    // 300 holds 44; a preview only sees the new size after the next SetImage.
    void GreyImage(XImage& image, int32_t width, int32_t height) {
        image.Create(XRect(0, 0, width, height), 1);
        for (int32_t i = 0; i < XImage::RowBytes(width, 1) * height; ++i) {
            image.Pixels()[i] = static_cast<uint8_t>(i);
        }
    }

    static TestWindow* parent;
    XImage image;  // shown by the previews; outlives them
};

TestWindow* ImagePreviewTest::parent = nullptr;

TEST_F(ImagePreviewTest, ContentLeavesRoomForBorderAndBars) {
    WImagePreview* preview = Make(200, 150, false);
    XRect content;
    preview->GetContentBounds(content);
    // A 1-pixel border and 15-pixel bars: the content's right edge is 200 - 1 - 15 = 184 and its
    // bottom 150 - 1 - 15 = 134, and the view is 184 - 1 = 183 wide and 134 - 1 = 133 high.
    EXPECT_EQ(content, XRect(1, 1, 184, 134));
    EXPECT_EQ(preview->ViewWidth(), 183);
    EXPECT_EQ(preview->ViewHeight(), 133);
    // Each bar lies against the far border: the horizontal one spans rows 134 to 149 and the
    // vertical one columns 184 to 199.
    RECT h = ChildRect(preview->HorizontalBar()->Handle());
    EXPECT_EQ(h.left, 1);
    EXPECT_EQ(h.top, 134);
    EXPECT_EQ(h.right, 185);
    EXPECT_EQ(h.bottom, 149);
    RECT v = ChildRect(preview->VerticalBar()->Handle());
    EXPECT_EQ(v.left, 184);
    EXPECT_EQ(v.top, 1);
    EXPECT_EQ(v.right, 199);
    EXPECT_EQ(v.bottom, 135);

    WImagePreview* compact = Make(68, 68, true);
    compact->GetContentBounds(content);
    // The compact 68 by 68 preview keeps only the border, so its content reaches 67 on both axes.
    EXPECT_EQ(content, XRect(1, 1, 67, 67));
    EXPECT_EQ(compact->HorizontalBar(), nullptr);
    // Two previews in one parent must not share a timer id.
    EXPECT_NE(compact->TimerId(), preview->TimerId());

    // Resizing the control resizes the view.
    preview->SetBounds(XRect(10, 10, 310, 210));
    // The same sums at 300 by 200: 300 - 17 = 283 and 200 - 17 = 183.
    EXPECT_EQ(preview->ViewWidth(), 283);
    EXPECT_EQ(preview->ViewHeight(), 183);
}

TEST_F(ImagePreviewTest, BarsOpenOnlyWhereTheImageIsLarger) {
    WImagePreview* preview = Make(200, 150, false);
    struct Case {
        int32_t width, height;
        bool horizontal, vertical;
    };
    // The view is 183 by 133, so an image of exactly that size enables no bar and one pixel more
    // on each axis enables both; the trace value packs the size, 184134 for the last case.
    const Case cases[] = {{100, 50, false, false},
                          {500, 50, true, false},
                          {100, 500, false, true},
                          {183, 133, false, false},
                          {184, 134, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width * 1000 + c.height);
        GreyImage(image, c.width, c.height);
        preview->SetImage(&image);
        EXPECT_EQ(IsWindowEnabled(preview->HorizontalBar()->Handle()) != 0, c.horizontal);
        EXPECT_EQ(IsWindowEnabled(preview->VerticalBar()->Handle()) != 0, c.vertical);
    }

    // Moving a bar scrolls the image.
    GreyImage(image, 1000, 1000);
    preview->SetImage(&image);
    // One line down moves both the scroll and the bar's position by 10 pixels.
    SendMessageA(preview->Handle(), WM_HSCROLL, SB_LINEDOWN,
                 reinterpret_cast<LPARAM>(preview->HorizontalBar()->Handle()));
    EXPECT_EQ(preview->ScrollX(), 10);
    EXPECT_EQ(preview->HorizontalBar()->GetPosition(), 10);
}

TEST_F(ImagePreviewTest, ModifierKeysChooseTheTool) {
    WImagePreview* preview = Make(200, 150, false);
    // Tools are indexed in the order added: 0 hand, 1 zoom in, 2 zoom out.
    preview->AddTool(new XHandTool(1110, 1120));
    preview->AddTool(new XZoomInTool(1220, 1210));
    preview->AddTool(new XZoomOutTool(1230, 1210));
    // SetKeyboardState changes this thread's key state, which later tests also read, so the state
    // is saved here and put back at the end.
    BYTE saved[256];
    GetKeyboardState(saved);
    auto hold = [&](bool space, bool control, bool alt) {
        BYTE keys[256] = {};
        // 0x80 is the high bit that marks a key as down; every other key is left up.
        keys[VK_SPACE] = space ? 0x80 : 0;
        keys[VK_CONTROL] = control ? 0x80 : 0;
        keys[VK_MENU] = alt ? 0x80 : 0;
        SetKeyboardState(keys);
    };
    struct Case {
        bool space, control, alt;
        int32_t tool;
    };
    // Space alone keeps the hand, Ctrl gives zoom in, and Alt gives zoom out whatever Ctrl and
    // Space do, so Alt outranks Ctrl.
    const Case cases[] = {{false, false, false, 0}, {true, false, false, 0},
                          {false, true, false, 1},  {true, true, false, 1},
                          {false, false, true, 2},  {false, true, true, 2},
                          {true, true, true, 2}};
    for (const Case& c : cases) {
        hold(c.space, c.control, c.alt);
        EXPECT_EQ(preview->ToolIndexFor(0), c.tool) << c.space << c.control << c.alt;
    }

    // While the button is held the tool stays; the release lets Ctrl choose.
    hold(false, false, false);
    // The tool chosen with no keys is pressed; choosing again with Ctrl held must not swap tools
    // mid-press, while the button-up MouseEvent lets zoom in take over.
    preview->SelectTool();
    preview->MouseEvent(5, 5, true, 0);
    hold(false, true, false);
    preview->SelectTool();
    EXPECT_EQ(preview->CurrentTool(), preview->Tool(0));
    preview->MouseEvent(5, 5, false, 0);
    EXPECT_EQ(preview->CurrentTool(), preview->Tool(1));
    SetKeyboardState(saved);
}

TEST_F(ImagePreviewTest, TheToolCursorShowsOnlyOverTheContentOfAnActiveWindow) {
    WImagePreview* preview = Make(200, 150, false);
    preview->AddTool(new XHandTool(1110, 1120));
    // The tool cursor is expected only over an active window, so the parent is made foreground and
    // active first.
    SetForegroundWindow(parent->Handle());
    SetActiveWindow(parent->Handle());
    // 1110 is the cursor id the hand tool was made with, loaded the same way for comparison.
    const HCURSOR hand = WWindow::LoadCursor(1110);
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    struct Case {
        int x, y;  // client coordinates of the preview
        HCURSOR expected;
    };
    // (0, 0) is the border and (190, 50) the vertical bar, columns 184 to 199; (183, 133) is the
    // last pixel of the content and still shows the hand.
    const Case cases[] = {{50, 50, hand}, {0, 0, arrow}, {190, 50, arrow}, {183, 133, hand}};
    for (const Case& c : cases) {
        POINT point{c.x, c.y};
        ClientToScreen(preview->Handle(), &point);
        SetCursorPos(point.x, point.y);
        preview->SelectTool();
        preview->CursorChanged();
        EXPECT_EQ(GetCursor(), c.expected) << c.x << "," << c.y;
    }
}

TEST_F(ImagePreviewTest, OnePaintRendersOneBandAndLeavesTheRest) {
    // The 1000 by 1000 image is larger than the 583 by 383 view, so the whole view needs
    // rendering.
    auto* preview = new CountingPreview(parent->Handle(), 10, 10, 600, 400, 7, 0, 0, 0, false);
    GreyImage(image, 1000, 1000);
    preview->SetImage(&image);
    ASSERT_EQ(preview->CacheState(), XPreview::kNoCache);
    // Clearing the update region and then invalidating all of it makes the next UpdateWindow one
    // full-window paint; rendered is zeroed after this so earlier rendering does not count.
    ValidateRect(preview->Handle(), nullptr);
    InvalidateRect(preview->Handle(), nullptr, TRUE);
    preview->rendered = 0;
    UpdateWindow(preview->Handle());
    EXPECT_GT(preview->rendered, 0);
    EXPECT_LE(preview->rendered, XPreview::kBandPixels);
    RECT rest;
    // One paint stops after a band and leaves part of the window invalid.
    EXPECT_TRUE(GetUpdateRect(preview->Handle(), &rest, FALSE));

    // Further paints finish the view.
    for (int i = 0; i < 20 && GetUpdateRect(preview->Handle(), &rest, FALSE); ++i) {
        UpdateWindow(preview->Handle());
    }
    // The loop stops after 20 paints, so a paint that never validates fails here instead of
    // hanging the test.
    EXPECT_FALSE(GetUpdateRect(preview->Handle(), &rest, FALSE));
    // The total over all paints equals the view's area, 583 times 383 = 223289.
    EXPECT_EQ(preview->rendered, int64_t(preview->ViewWidth()) * preview->ViewHeight());
}

// A hidden parent that keeps the codes its previews send.
class NotedWindow : public TestWindow {
  public:
    NotedWindow() : TestWindow(0, 0, 400, 300) {}
    void OnControlCommand(HWND, int, int notification) override {
        // Layout notices are dropped so the list holds only the button codes the drag test
        // compares.
        if (notification != WImagePreview::kLayoutChanged) codes.push_back(notification);
    }
    std::vector<int> codes;
};

TEST_F(ImagePreviewTest, TheLeftButtonInsideTheContentCapturesAndDrags) {
    NotedWindow owner;
    // Made a child of NotedWindow rather than the shared parent so that its notifications reach
    // owner; TearDown therefore will not find it, and it is destroyed at the end of the test,
    // before owner leaves scope.
    auto* preview =
        new WImagePreview(owner.Handle(), 10, 10, 200, 150, 7, 0, 0, 0, /*compact=*/false);
    preview->AddTool(new XHandTool(1110, 1120));
    GreyImage(image, 1000, 1000);
    preview->SetImage(&image);
    BYTE saved[256];
    GetKeyboardState(saved);
    BYTE none[256] = {};
    // With no keys down, SelectTool picks tool 0, the hand.
    SetKeyboardState(none);
    preview->SelectTool();
    auto send = [&](UINT message, int x, int y) {
        // Client coordinates go in lParam; only a right-button press carries a key flag.
        SendMessageA(preview->Handle(), message, message == WM_RBUTTONDOWN ? MK_RBUTTON : 0,
                     MAKELPARAM(x, y));
    };

    // The border is outside the content: nothing happens.
    send(WM_LBUTTONDOWN, 0, 50);
    EXPECT_TRUE(owner.codes.empty());
    EXPECT_NE(GetCapture(), preview->Handle());
    EXPECT_FALSE(preview->IsDragging());

    // Client (101, 101) is view (100, 100); the hand follows the pointer.
    send(WM_LBUTTONDOWN, 101, 101);
    EXPECT_EQ(owner.codes, std::vector<int>{WPaintControl::kLeftPressed});
    EXPECT_EQ(GetCapture(), preview->Handle());
    EXPECT_TRUE(preview->IsDragging());
    // The pointer moves 40 left and 10 up from (101, 101) and the hand drags the image with it, so
    // the scroll grows from 0 to 40 and 10.
    send(WM_MOUSEMOVE, 61, 91);
    EXPECT_EQ(preview->ScrollX(), 40);
    EXPECT_EQ(preview->ScrollY(), 10);

    // With the pointer moved and no mouse message, the timer carries the drag on.
    POINT point{41, 91};
    ClientToScreen(preview->Handle(), &point);
    SetCursorPos(point.x, point.y);
    // The timer reads the cursor, now 20 further left, and scrolls to 40 + 20 = 60.
    SendMessageA(preview->Handle(), WM_TIMER, preview->TimerId(), 0);
    EXPECT_EQ(preview->ScrollX(), 60);
    // Handles what the scroll queued before the release is sent.
    DrainMessages();

    send(WM_LBUTTONUP, 41, 91);
    EXPECT_EQ(owner.codes,
              (std::vector<int>{WPaintControl::kLeftPressed, WPaintControl::kLeftReleased}));
    EXPECT_NE(GetCapture(), preview->Handle());
    EXPECT_FALSE(preview->IsDragging());

    // The right button captures the mouse but reaches no tool.
    send(WM_RBUTTONDOWN, 101, 101);
    EXPECT_EQ(GetCapture(), preview->Handle());
    EXPECT_FALSE(preview->IsDragging());
    send(WM_RBUTTONUP, 101, 101);
    EXPECT_NE(GetCapture(), preview->Handle());
    // Still only the two left-button codes.
    EXPECT_EQ(owner.codes.size(), 2u);
    SetKeyboardState(saved);
    DestroyWindow(preview->Handle());
}

TEST_F(ImagePreviewTest, TheBackgroundOutlinesTheImageInsideASunkenBorder) {
    WImagePreview* preview = Make(200, 150, false);
    GreyImage(image, 50, 40);
    preview->SetImage(&image);
    XBackground around;
    // segments outline the image and rects cover the background around it, both in view
    // coordinates.
    preview->BackgroundGeometry(around);
    ASSERT_GT(around.segmentCount, 0);
    ASSERT_GT(around.rectCount, 0);

    // A white memory bitmap the size of the control, so anything the erase does not paint stays
    // white.
    MemoryCanvas canvas(200, 150, WHITE_BRUSH);
    HDC dc = canvas.dc;
    SendMessageA(preview->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);

    // View coordinates are client coordinates less the 1-pixel border.
    const COLORREF face = GetNearestColor(dc, GetSysColor(COLOR_BTNFACE));
    for (int32_t i = 0; i < around.segmentCount; ++i) {
        const XBackground::Segment& s = around.segments[i];
        SCOPED_TRACE(i);
        // Both ends of a vertical segment are drawn; a horizontal one ends before x1.
        const int32_t endX = s.vertical ? s.x0 : s.x1 - 1;
        EXPECT_EQ(GetPixel(dc, s.x0 + 1, s.y0 + 1), RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(dc, endX + 1, s.y1 + 1), RGB(0, 0, 0));
    }
    for (int32_t i = 0; i < around.rectCount; ++i) {
        const XRect& r = around.rects[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(GetPixel(dc, r.left + 1, r.top + 1), face);
        // In view terms this pixel is right - 1, bottom - 1, so a rect's far edges are exclusive.
        EXPECT_EQ(GetPixel(dc, r.right, r.bottom), face);
    }
    // The image itself is left to painting, and a sunken edge frames the client.
    EXPECT_EQ(GetPixel(dc, 100, 75), RGB(255, 255, 255));
    // Column 0 is the shadow side and column 199 the highlight side of the sunken edge.
    EXPECT_EQ(GetPixel(dc, 0, 75), GetNearestColor(dc, GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(GetPixel(dc, 199, 75), GetNearestColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT)));

    // A compact preview fills its whole content, image included, and draws no outline.
    WImagePreview* compact = Make(68, 68, true);
    GreyImage(image, 20, 20);
    compact->SetImage(&image);
    compact->BackgroundGeometry(around);
    ASSERT_GT(around.segmentCount, 0);
    MemoryCanvas small(68, 68, WHITE_BRUSH);
    SendMessageA(compact->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(small.dc), 0);
    // The start of the first outline segment and the centre are both face colour, so the compact
    // erase draws no outline and leaves nothing white.
    const XBackground::Segment& s = around.segments[0];
    EXPECT_EQ(GetPixel(small.dc, s.x0 + 1, s.y0 + 1), face);
    EXPECT_EQ(GetPixel(small.dc, 34, 34), face);
    EXPECT_EQ(GetPixel(small.dc, 0, 34), GetNearestColor(dc, GetSysColor(COLOR_BTNSHADOW)));
}

TEST_F(ImagePreviewTest, CompactPaletteTakesTheFaceColourWithBlackAsWhite) {
    WImagePreview* preview = Make(68, 68, true);
    // SetSysColors changes the colour for the whole session, so the old value is saved here and
    // restored at the end.
    const INT element = COLOR_BTNFACE;
    const COLORREF saved = GetSysColor(COLOR_BTNFACE);
    struct Case {
        COLORREF face;
        uint8_t red0, blue0, red128;
    };
    // Entry 128 is the face scaled by 127/255, 200 * 127 / 255 = 99 for red, and entry 255 is
    // black; a black face instead gives white in entry 0 and 127 in entry 128.
    const Case cases[] = {{RGB(200, 100, 50), 200, 50, 200 * 127 / 255},
                          {RGB(0, 0, 0), 255, 255, 127}};
    for (const Case& c : cases) {
        SetSysColors(1, &element, &c.face);
        // Repaints before the palette is read, so that it reflects the new face colour.
        InvalidateRect(preview->Handle(), nullptr, TRUE);
        UpdateWindow(preview->Handle());
        const uint8_t* palette = preview->Palette();
        // Three bytes per entry in red, green, blue order, so [2] is entry 0's blue and [3 * 128]
        // is entry 128's red.
        EXPECT_EQ(palette[0], c.red0);
        EXPECT_EQ(palette[2], c.blue0);
        EXPECT_EQ(palette[3 * 128], c.red128);
        EXPECT_EQ(palette[3 * 255], 0);
    }
    SetSysColors(1, &element, &saved);
}

}  // namespace

namespace {

// A wheel message as the system sends it: keys and turn in wParam, the
// pointer in screen coordinates in lParam.
LPARAM ScreenPoint(HWND window, int x, int y) {
    POINT point{x, y};
    ClientToScreen(window, &point);
    // Each coordinate is cut to 16 bits, so a negative screen coordinate is packed as its two's
    // complement.
    return MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
}

// The signed turn goes in the high word of wParam and the key flags in the low word; -WHEEL_DELTA
// is one notch toward the user.
void Wheel(HWND window, UINT message, WORD keys, int16_t delta, int x, int y) {
    SendMessageA(window, message, MAKEWPARAM(keys, static_cast<WORD>(delta)),
                 ScreenPoint(window, x, y));
}

TEST_F(ImagePreviewTest, WheelAndKeysScrollAndZoomTheImageAndTheBarsFollow) {
    WImagePreview* preview = Make(200, 150, false);
    GreyImage(image, 1000, 800);
    preview->SetImage(&image);
    HWND hwnd = preview->Handle();
    // The preview asks for the arrow keys, so dialog navigation leaves them to it.
    EXPECT_EQ(SendMessageA(hwnd, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);

    Wheel(hwnd, WM_MOUSEWHEEL, 0, -WHEEL_DELTA, 50, 50);
    EXPECT_EQ(preview->ScrollY(), 30);  // three lines of 10
    EXPECT_EQ(preview->VerticalBar()->GetPosition(), 30);
    // Shift turns the vertical wheel into horizontal scrolling.
    Wheel(hwnd, WM_MOUSEWHEEL, MK_SHIFT, -WHEEL_DELTA, 50, 50);
    EXPECT_EQ(preview->ScrollX(), 30);
    EXPECT_EQ(preview->HorizontalBar()->GetPosition(), 30);
    Wheel(hwnd, WM_MOUSEHWHEEL, 0, WHEEL_DELTA, 50, 50);  // tilted right
    EXPECT_EQ(preview->ScrollX(), 60);

    struct Press {
        WPARAM key;
        int32_t x, y;
    };
    // From (60, 30): arrows move 10; Page Down adds the view height 133 to reach 163; End goes to
    // 800 - 133 = 667, the last scroll that still fills the view; Page Up takes 133 off; Home goes
    // to 0. No page key moves x.
    const Press presses[] = {
        {VK_DOWN, 60, 40},  {VK_RIGHT, 70, 40},      {VK_UP, 70, 30},           {VK_LEFT, 60, 30},
        {VK_NEXT, 60, 163}, {VK_END, 60, 800 - 133}, {VK_PRIOR, 60, 800 - 266}, {VK_HOME, 60, 0},
    };
    for (const Press& press : presses) {
        SendMessageA(hwnd, WM_KEYDOWN, press.key, 0);
        EXPECT_EQ(preview->ScrollX(), press.x) << press.key;
        EXPECT_EQ(preview->ScrollY(), press.y) << press.key;
    }

    // Ctrl and the wheel zoom about the pointer, as the zoom tool does.
    XImagePreview reference;
    reference.SetViewSize(preview->ViewWidth(), preview->ViewHeight());
    reference.SetImageSize(1000, 800);
    reference.SetScroll(preview->ScrollX(), preview->ScrollY());
    reference.ZoomAt(0x8000, 40 - 1, 20 - 1);  // client (40, 20) is view (39, 19)
    Wheel(hwnd, WM_MOUSEWHEEL, MK_CONTROL, WHEEL_DELTA, 40, 20);
    EXPECT_EQ(preview->Step(), 0x8000);
    EXPECT_EQ(preview->ImageRect(), reference.ImageRect());
    // Minus and plus move between steps 0x8000 and 0x10000.
    SendMessageA(hwnd, WM_KEYDOWN, VK_SUBTRACT, 0);
    EXPECT_EQ(preview->Step(), 0x10000);
    SendMessageA(hwnd, WM_KEYDOWN, VK_OEM_PLUS, 0);
    EXPECT_EQ(preview->Step(), 0x8000);

    // The thumbnail has nothing to scroll and leaves the keys to others.
    WImagePreview* compact = Make(68, 68, true);
    compact->SetImage(&image);
    // The compact preview asks for no keys, and neither Ctrl with the wheel nor the plus key
    // changes its step.
    EXPECT_EQ(SendMessageA(compact->Handle(), WM_GETDLGCODE, 0, 0), 0);
    Wheel(compact->Handle(), WM_MOUSEWHEEL, MK_CONTROL, WHEEL_DELTA, 10, 10);
    SendMessageA(compact->Handle(), WM_KEYDOWN, VK_ADD, 0);
    EXPECT_EQ(compact->Step(), 0x10000);
}

}  // namespace
