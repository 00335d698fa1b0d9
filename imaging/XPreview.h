#pragma once

#include <cstdint>
#include <vector>

#include "framework/XRect.h"
#include "imaging/XControl.h"
#include "imaging/XImage.h"

class XString;
class XTool;

// What lies around the image in the view: a one-pixel outline just outside
// the image wherever the view has room, and the rectangles that cover the
// rest of the view. All in view coordinates.
struct XBackground {
    // A horizontal segment runs from (x0, y) to (x1, y) with x1 excluded; a
    // vertical one from (x, y0) to (x, y1) with both ends included.
    struct Segment {
        bool vertical;
        int32_t x0, y0, x1, y1;
    };

    Segment segments[4];
    int32_t segmentCount = 0;
    XRect rects[4];
    int32_t rectCount = 0;
};

// The platform-free half of an image preview: the geometry of zoom, scroll and
// image placement, a cache of scaled pixels, painting in bounded pieces and
// the routing of mouse input to the current tool. The window side supplies the
// screen output, the cache allocation, the cursor and the choice of tool by
// overriding the virtual operations.
//
// View coordinates are pixels of the view area with (0, 0) at its top-left;
// the zoom is a 16.16 count of image pixels per view pixel.
class XPreview : public XControl {
  public:
    // The zoom table, from 5 % to 800 %.
    static constexpr int32_t kZoomStepCount = 13;
    static const int32_t kZoomSteps[kZoomStepCount];
    static constexpr int32_t kFullSize = 0x10000;  // 100 %
    // Most pixels rendered in one paint while the cache is missing or incomplete.
    static constexpr int32_t kBandPixels = 65536;
    // Largest piece rendered at once; matches the cache tiles.
    static constexpr int32_t kPieceSize = 256;

    XPreview();
    // Deletes the tools and frees the cache.
    ~XPreview() override;

    // A spare notification for subclasses; the preview never calls it.
    virtual void Notify(int32_t code, int32_t value);
    // Clamps the scroll position, places the image in the view and keeps the
    // cache in step (builds one when there is none).
    virtual void Layout();
    // Called when cursorId changed; the window side shows the new cursor.
    virtual void CursorChanged();
    // The index of the tool to use for the modifier state; values past the
    // last tool pick the last one.
    virtual int32_t ToolIndexFor(int32_t modifiers);
    // Puts the area rect of raster (view coordinates) on the screen.
    virtual void Present(const XRaster& raster, const XRect& rect);
    // Draws the view area rect into raster, whose bounds are in view
    // coordinates. rect lies inside imageRect and inside raster's bounds.
    virtual void Render(XRaster& raster, const XRect& rect);
    // Drops the cache and tries to allocate a new one, covering the whole
    // scaled image if possible, else the visible part.
    virtual void RebuildCache();
    virtual void DiscardCache();
    // May Create image over rect with one byte per pixel; leaving it empty
    // declines. force is set when the image is needed for one piece only.
    virtual void AllocateCache(XImage& image, const XRect& rect, bool force);

    void SetViewSize(int32_t width, int32_t height);
    void SetImageSize(int32_t width, int32_t height);
    void SetStep(int32_t newStep);
    void SetScroll(int32_t x, int32_t y);
    // Changes the zoom and brings the image pixel under view point (x, y) to
    // the centre of the view.
    void ZoomAt(int32_t newStep, int32_t x, int32_t y);
    void ZoomCentred(int32_t newStep);

    // Adopts the tool (null is ignored); the first tool added has index 0.
    void AddTool(XTool* tool);
    // One mouse event in view coordinates; down is the button state after the
    // event and bit 0 of flags is Shift.
    void MouseEvent(int32_t x, int32_t y, bool down, int32_t flags);
    // Picks the current tool for the modifiers, unless a button is held.
    void SelectTool();
    void UpdateCursor();

    // Draws part of the view area rect and leaves in rect what is still to be
    // drawn (empty when done).
    void PaintRegion(XRect& rect);
    // Fills one more tile of a whole-image cache; nothing is presented.
    void RenderNextTile();
    void BackgroundGeometry(XBackground& out) const;

    // The table index of a step, or -1.
    static int32_t ZoomIndex(int32_t step);
    // The next table step that magnifies more than step (the first entry
    // below it), or step itself when the table ends there.
    static int32_t StepIn(int32_t step);
    // The next table step that magnifies less than step, or step itself.
    static int32_t StepOut(int32_t step);
    // The labels of the zoom table in order ("5%" ... "800%").
    static void ZoomLabels(XString (&labels)[kZoomStepCount]);
    // The view pixels needed for count image pixels at step, rounded up.
    static int32_t ScaledSize(int32_t count, int32_t step);
    // value clamped to the int32 range.
    static int32_t Saturate(int64_t value);

    int32_t Modifiers() const { return modifiers; }
    void SetModifiers(int32_t value) { modifiers = value; }
    XTool* CurrentTool() const { return currentTool; }
    int32_t ToolCount() const { return static_cast<int32_t>(tools.size()); }
    XTool* Tool(int32_t index) const { return tools[static_cast<size_t>(index)]; }
    bool IsDragging() const { return dragging; }
    int32_t CursorId() const { return cursorId; }
    int32_t ViewWidth() const { return viewWidth; }
    int32_t ViewHeight() const { return viewHeight; }
    int32_t ImageWidth() const { return imageWidth; }
    int32_t ImageHeight() const { return imageHeight; }
    const XRect& ImageRect() const { return imageRect; }
    int32_t Step() const { return step; }
    int32_t ScrollX() const { return scrollX; }
    int32_t ScrollY() const { return scrollY; }
    uint8_t CacheState() const { return cacheState; }
    const XOffscreen& Cache() const { return cache; }

    // Values of cacheState.
    static constexpr uint8_t kNoCache = 0;
    static constexpr uint8_t kWholeCache = 1;    // covers the whole scaled image
    static constexpr uint8_t kVisibleCache = 2;  // covers only the part visible when made

  protected:
    // The view area (0, 0, viewWidth, viewHeight).
    XRect ViewBounds() const { return XRect(0, 0, viewWidth, viewHeight); }

    int32_t modifiers = 0;
    XTool* currentTool = nullptr;  // one of tools, or null
    std::vector<XTool*> tools;     // owned
    bool dragging = false;
    int32_t cursorId = -1;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    XRect imageRect;  // the scaled image in view coordinates
    int32_t step = kFullSize;
    int32_t scrollX = 0;
    int32_t scrollY = 0;
    uint8_t cacheState = kNoCache;
    XOffscreen cache;  // scaled pixels; bounds in view coordinates
};
