#pragma once

#include <cstdint>

#include "imaging/XImagePreview.h"
#include "imaging/XPreviewNavigator.h"
#include "imaging/win/WPaintControl.h"
#include "tonefile/XString.h"

class WScrollBar;

// The program's image preview: the preview model on one side and a paint
// control on the other. It shows the model through device-independent
// bitmaps, keeps scroll bars in step with the model, shows the current tool's
// cursor, picks the tool from the modifier keys, checks memory before caching,
// keeps drags and background rendering going on a 4 ms timer and accepts one
// dropped file at a time.
//
// A compact preview (the thumbnail) has no scroll bars and no outline, shows
// paper in the button face colour and caches without asking about memory.
class WImagePreview : public XImagePreview, public WPaintControl {
  public:
    // Codes sent to the parent with WM_COMMAND, besides the paint control's.
    static const int kFileDropped = 1010;    // the path is in DroppedPath()
    static const int kLayoutChanged = 1020;  // zoom, scroll, view or image size

    // Thickness of the scroll bars and of the corner between them.
    static const int32_t kBarSize = 15;
    // Scroll distance of one line, in view pixels.
    static const int32_t kLineStep = 10;
    // The timer that keeps drags going and fills the cache.
    static const UINT kTimerInterval = 4;

    WImagePreview(HWND parent, int32_t x, int32_t y, int32_t width, int32_t height, int id,
                  int horizontalAnchor, int verticalAnchor, int tooltipTextId, bool compact);
    ~WImagePreview() override;

    // Both sides have an AddTool: the model's adopts a mouse tool, the
    // control's (private) registers a tooltip.
    using XImagePreview::AddTool;

    // Model side.
    // Lays the model out, then sets the bars, tells the parent and repaints.
    void Layout() override;
    // Shows the current tool's cursor while the pointer is over the content
    // of an active window, else the arrow.
    void CursorChanged() override;
    // Space or nothing: 0 (hand); Ctrl: 1 (zoom in); Alt: 2 (zoom out).
    int32_t ToolIndexFor(int32_t modifiers) override;
    // Puts the area of the raster on the screen; only while painting.
    void Present(const XRaster& raster, const XRect& rect) override;
    // Creates the cache when the image fits the memory budget; compact
    // previews and forced pieces always get one.
    void AllocateCache(XImage& image, const XRect& rect, bool force) override;

    // The area the image is shown in, in client coordinates: the client area
    // less the border and, with scroll bars, less the bars.
    virtual void GetContentBounds(XRect& rect) const;
    // Gives the model the content area's size.
    virtual void UpdateViewSize();

    // Window side.
    // The wheel and the keyboard's question, besides the paint control's messages.
    LRESULT HandleMessage(const WMessageRecord& record) override;
    // Arrows, Page Up and Down, Home, End, + and -: scroll and zoom.
    void OnKeyDown(WPARAM key, LPARAM flags) override;
    // The wheel over the preview: scrolls, Shift scrolls across, Ctrl zooms
    // about the pointer (screen coordinates).
    virtual void OnWheel(WPARAM keys, int delta, int x, int y, bool horizontal);
    // Answers the content rectangle.
    void GetClientBounds(XRect& rect) const override;
    void OnBoundsChanged() override;
    // Stops the timer.
    void OnDestroy() override;
    // One file: keeps its path and tells the parent; several: the
    // application's refusal; none: nothing.
    void OnDropFiles(HDROP drop) override;
    // Outline, background and sunken border around the image.
    void OnEraseBackground(HDC dc) override;
    // A bar moved: the model scrolls to the bars' positions.
    void OnScrolled(int code, int position, HWND window, int bar) override;
    void OnSetCursor(HWND window, LPARAM lParam, int mouseMessage) override;
    // Every 4 ms: tool selection, drag continuation, one more cache tile.
    void OnTimer(WPARAM id, LPARAM callback) override;
    void OnLButtonDown(WPARAM keys, int x, int y) override;
    void OnLButtonUp(WPARAM keys, int x, int y) override;
    // Draws one bounded piece of the damaged area and asks for another paint
    // for the rest.
    void Paint(PAINTSTRUCT& paint) override;
    void OnMouseMove(WPARAM keys, int x, int y) override;

    const XString& DroppedPath() const { return droppedPath; }
    bool IsCompact() const { return compact; }
    WScrollBar* HorizontalBar() const { return horizontalBar; }
    WScrollBar* VerticalBar() const { return verticalBar; }
    UINT_PTR TimerId() const { return timerId; }
    const uint8_t* Palette() const { return &palette[0][0]; }

    // What a drop of several files throws. The application installs its own
    // error ("several images cannot be set at once"); without one the
    // framework's generic error is thrown.
    typedef void (*Refusal)();
    static void SetSeveralFilesRefusal(Refusal refusal);

    // Reserved for the system and 2 MiB; at most 50 MiB of cache.
    static const int64_t kMemoryKeptFree = 0x200000;
    static const int64_t kMaxCacheBytes = 0x3200000;

  private:
    // Client coordinates from view coordinates and back.
    void ViewToClient(XRect& rect) const;
    void ClientToView(XRect& rect) const;
    // The palette in the button face colour (black replaced by white).
    void BuildFacePalette();

    bool compact;
    XPreviewNavigator navigator;
    WScrollBar* horizontalBar = nullptr;  // a child window; deleted with it
    WScrollBar* verticalBar = nullptr;
    UINT_PTR timerId = 0;
    XString droppedPath;
    HDC paintDC = nullptr;  // the paint context, only while painting
    uint8_t palette[256][3];
};
