/*
 * Keeps the geometry of a zoomed, scrolled image within a view and paints it through a cache of
 * scaled pixels. The setters change view size, image size, step or scroll, discard the cache
 * wherever it no longer matches, and call Layout, which clamps the scroll, computes imageRect and
 * builds or moves the cache. PaintRegion renders view areas piece by piece, into throwaway images
 * when there is no cache or tile by tile into the cache, and hands each to Present, while
 * RenderNextTile fills a whole-image cache between paints. Mouse events go to the tool picked from
 * the modifiers, and cursor changes are reported through CursorChanged.
 */
#include "imaging/XPreview.h"

#include <cstdio>
#include <limits>

#include "framework/XError.h"
#include "imaging/XTool.h"
#include "imaging/XUpdateRect.h"
#include "tonefile/XString.h"

// Steps decrease from left to right, which StepIn and StepOut depend on. Each entry is kFullSize *
// 100 / percent: 0x20000 is 50 %, and 0x5555 is about 300 %.
const int32_t XPreview::kZoomSteps[XPreview::kZoomStepCount] = {
    0x140000, 0xC0000, 0x80000, 0x60000, 0x40000, 0x30000, 0x20000,  // 5 % to 50 %
    0x10000,                                                         // 100 %
    0x8000,   0x5555,  0x4000,  0x2AAA,  0x2000,                     // 200 % to 800 %
};

XPreview::XPreview() = default;

XPreview::~XPreview() {
    // The preview owns every tool passed to AddTool; currentTool is one of them and is not deleted
    // separately.
    for (XTool* tool : tools) delete tool;
}

void XPreview::Notify(int32_t, int32_t) {}

void XPreview::Layout() {
    const int32_t scaledWidth = ScaledSize(imageWidth, step);
    const int32_t scaledHeight = ScaledSize(imageHeight, step);
    // The excess is how far the scaled image outruns the view; a negative value means the view has
    // room to spare.
    const int64_t excessX = int64_t(scaledWidth) - viewWidth;
    const int64_t excessY = int64_t(scaledHeight) - viewHeight;
    if (scrollX < 0) scrollX = 0;
    if (scrollX > excessX) scrollX = excessX > 0 ? int32_t(excessX) : 0;
    if (scrollY < 0) scrollY = 0;
    if (scrollY > excessY) scrollY = excessY > 0 ? int32_t(excessY) : 0;

    // An image smaller than the view is centred (half the free space, rounded
    // down); a larger one is placed by the scroll position.
    const int32_t left = excessX < 0 ? int32_t(-excessX >> 1) : -scrollX;
    const int32_t top = excessY < 0 ? int32_t(-excessY >> 1) : -scrollY;
    imageRect = XRect(left, top, left + scaledWidth, top + scaledHeight);

    // A visible-part cache is left as it is; the setters that change what is visible discard it
    // before calling Layout.
    switch (cacheState) {
        case kNoCache:
            RebuildCache();
            break;
        case kWholeCache:
            // The cached pixels move with the image.
            cache.bounds.MoveTo(imageRect.left, imageRect.top);
            break;
        default:
            break;
    }
}

void XPreview::CursorChanged() {}

// Maps the modifier bits straight to an index; SelectTool clamps the result to the last tool.
int32_t XPreview::ToolIndexFor(int32_t modifiers) {
    return modifiers;
}

void XPreview::Present(const XRaster&, const XRect&) {}

void XPreview::Render(XRaster&, const XRect&) {}

void XPreview::RebuildCache() {
    DiscardCache();
    // The cache is only a help: memory that runs out while it is being made
    // leaves the preview without one instead of failing the change of view.
    try {
        // Tries the whole scaled image first; AllocateCache may decline by leaving the cache
        // empty.
        AllocateCache(cache, imageRect, false);
        if (cache.HasPixels()) {
            cacheState = kWholeCache;
            return;
        }
        // The fallback covers only what is visible now, which is why scrolling or resizing
        // discards a kVisibleCache.
        XRect visible = imageRect;
        if (visible.Intersect(ViewBounds())) {
            AllocateCache(cache, visible, false);
            if (cache.HasPixels()) cacheState = kVisibleCache;
        }
    } catch (const XError& error) {
        // Only running out of memory is absorbed; any other XError, or any other exception type,
        // passes on.
        if (error.code != XError::kNoMemory) throw;
        DiscardCache();
    }
}

// Resetting the offscreen frees its pixels and tile map and sets pending again.
void XPreview::DiscardCache() {
    cacheState = kNoCache;
    cache.Reset();
}

void XPreview::AllocateCache(XImage&, const XRect&, bool) {}

void XPreview::SetViewSize(int32_t width, int32_t height) {
    if (width == viewWidth && height == viewHeight) return;
    viewWidth = width;
    viewHeight = height;
    // A whole-image cache survives a resize, since it covers the image whatever the view.
    if (cacheState == kVisibleCache) DiscardCache();
    Layout();
}

void XPreview::SetImageSize(int32_t width, int32_t height) {
    // Always proceeds: a new image of the same size needs a fresh cache.
    imageWidth = width;
    imageHeight = height;
    DiscardCache();
    Layout();
}

void XPreview::SetStep(int32_t newStep) {
    // A step of zero or less has no meaning (and would divide by zero).
    if (newStep <= 0 || newStep == step) return;
    step = newStep;
    // The scaled pixels differ at every step, so any cache goes.
    DiscardCache();
    Layout();
}

void XPreview::SetScroll(int32_t x, int32_t y) {
    const int64_t maxX = int64_t(imageRect.Width()) - viewWidth;
    const int64_t maxY = int64_t(imageRect.Height()) - viewHeight;
    // The maximum is applied before zero, so an image smaller than the view always ends at scroll
    // 0.
    if (x > maxX) x = maxX > 0 ? int32_t(maxX) : 0;
    if (x < 0) x = 0;
    if (y > maxY) y = maxY > 0 ? int32_t(maxY) : 0;
    if (y < 0) y = 0;
    // An unchanged position skips Layout and keeps a visible-part cache.
    if (x == scrollX && y == scrollY) return;
    scrollX = x;
    scrollY = y;
    if (cacheState == kVisibleCache) DiscardCache();
    Layout();
}

void XPreview::ZoomAt(int32_t newStep, int32_t x, int32_t y) {
    if (newStep <= 0) return;
    // 64-bit products: a 30000-pixel image at 800 % is 240000 view pixels
    // wide, and the pointer may lie outside the image.
    const int64_t ix = (int64_t(x) - imageRect.left) * step >> 16;
    const int64_t iy = (int64_t(y) - imageRect.top) * step >> 16;
    // SetStep lays out first, so SetScroll clamps against imageRect at the new size.
    SetStep(newStep);
    // Rounding up ix * kFullSize / newStep gives that pixel's view offset at the new zoom;
    // subtracting half the view centres it: pixel 200 at 0x8000 (200 %) is 400, so a 600-wide view
    // scrolls to 100.
    SetScroll(Saturate((ix * kFullSize + newStep - 1) / newStep - (viewWidth >> 1)),
              Saturate((iy * kFullSize + newStep - 1) / newStep - (viewHeight >> 1)));
}

void XPreview::ZoomCentred(int32_t newStep) {
    ZoomAt(newStep, viewWidth / 2, viewHeight / 2);
}

void XPreview::AddTool(XTool* tool) {
    if (!tool) return;
    // The list doubles its room when full.
    if (tools.size() == tools.capacity()) tools.reserve(tools.empty() ? 1 : tools.size() * 2);
    // The tool gets a back pointer, and the destructor deletes it.
    tool->preview = this;
    tools.push_back(tool);
}

void XPreview::MouseEvent(int32_t x, int32_t y, bool down, int32_t flags) {
    // An unchanged button state is a move; up while dragging is a release, and down while not
    // dragging is a press. The tool is reselected before a press and after a release, because
    // SelectTool does nothing while dragging.
    if (down == dragging) {
        if (currentTool) currentTool->OnMove(x, y, flags);
    } else if (!down) {
        if (currentTool) currentTool->OnRelease(x, y, flags);
        dragging = false;
        SelectTool();
        // No UpdateCursor below is needed, since SelectTool has already called it.
        return;
    } else {
        SelectTool();
        dragging = true;
        if (currentTool) currentTool->OnPress(x, y);
    }
    UpdateCursor();
}

void XPreview::SelectTool() {
    // A held button keeps the tool chosen at the press.
    if (dragging) return;
    if (tools.empty()) {
        currentTool = nullptr;
    } else {
        uint32_t index = static_cast<uint32_t>(ToolIndexFor(modifiers));
        // A negative index becomes huge when cast to unsigned, so it too picks the last tool.
        if (index >= tools.size()) index = static_cast<uint32_t>(tools.size() - 1);
        currentTool = tools[index];
    }
    UpdateCursor();
}

void XPreview::UpdateCursor() {
    const int32_t id = currentTool ? currentTool->CursorFor() : -1;
    // CursorChanged runs only when the id differs; having no tool gives -1.
    if (id == cursorId) return;
    cursorId = id;
    CursorChanged();
}

void XPreview::PaintRegion(XRect& rect) {
    XRect area = ViewBounds();
    if (!area.Intersect(imageRect) || !area.Intersect(rect)) {
        rect = XRect();
        return;
    }
    if (cacheState == kNoCache || cache.IsPending()) {
        // One band of at most kBandPixels per call keeps the interface
        // responsive; the caller asks again for the rest. A band is at least
        // one row, so painting always makes progress.
        int32_t band = kBandPixels / area.Width();
        if (band < 1) band = 1;
        if (band > area.Height()) band = area.Height();
        // The part below the band goes back to the caller.
        rect = XRect(area.left, area.top + band, area.right, area.bottom);
        if (rect.IsEmpty()) rect = XRect();
        area.bottom = area.top + band;
    } else {
        // A complete cache is presented in one call.
        rect = XRect();
    }

    XUpdateRect pieces;
    pieces.Init(area);
    XRect piece;
    while (pieces.Next(piece, kPieceSize, kPieceSize)) {
        if (cacheState == kNoCache) {
            XImage temporary;
            // Without a cache, each piece gets its own image with force set, which is freed at the
            // end of the iteration; a declined allocation leaves that piece unpainted.
            AllocateCache(temporary, piece, true);
            if (temporary.HasPixels()) {
                Render(temporary, piece);
                Present(temporary, piece);
            }
            continue;
        }
        // Whole tiles are rendered, so later paints of this area only present.
        XRect inside = piece;
        // A visible-part cache may not cover the whole piece; only the overlap is rendered tile by
        // tile.
        if (inside.Intersect(cache.bounds)) {
            XRect tile;
            while (cache.TakeTileIn(inside, tile)) Render(cache, tile);
        }
        Present(cache, piece);
    }
    // The tiles drawn here may have been the last, so pending is rechecked before the next paint
    // decides on banding.
    cache.UpdatePending();
}

void XPreview::RenderNextTile() {
    // Only a whole-image cache is filled between paints; a visible-part one is filled only by
    // painting.
    if (cacheState != kWholeCache) return;
    XRect tile;
    if (cache.TakeAnyTile(tile)) Render(cache, tile);
}

void XPreview::BackgroundGeometry(XBackground& out) const {
    out.segmentCount = 0;
    out.rectCount = 0;
    const XRect view = ViewBounds();
    XRect r = imageRect;
    // With no overlap, the whole view is background.
    if (!r.Intersect(view)) {
        out.rects[out.rectCount++] = view;
        return;
    }
    // top and bottom widen to take in the horizontal outlines, so the side outlines and rectangles
    // close the corners.
    int32_t top = r.top;
    int32_t bottom = r.bottom - 1;
    if (r.top > view.top) {
        // Example: an image spanning rows 10 to 110 in a 200-high view gets outlines at rows 9 and
        // 110 and rectangles over rows 0 to 8 and 111 to 199.
        out.segments[out.segmentCount++] = {false, r.left, r.top - 1, r.right, r.top - 1};
        top = r.top - 1;
        if (r.top - view.top > 1) {
            out.rects[out.rectCount++] = XRect(view.left, view.top, view.right, r.top - 1);
        }
    }
    if (view.bottom > r.bottom) {
        out.segments[out.segmentCount++] = {false, r.left, r.bottom, r.right, r.bottom};
        bottom = r.bottom;
        if (view.bottom - r.bottom > 1) {
            out.rects[out.rectCount++] = XRect(view.left, r.bottom + 1, view.right, view.bottom);
        }
    }
    if (r.left > view.left) {
        out.segments[out.segmentCount++] = {true, r.left - 1, top, r.left - 1, bottom};
        if (r.left - view.left > 1) {
            out.rects[out.rectCount++] = XRect(view.left, top, r.left - 1, bottom + 1);
        }
    }
    if (view.right > r.right) {
        out.segments[out.segmentCount++] = {true, r.right, top, r.right, bottom};
        if (view.right - r.right > 1) {
            out.rects[out.rectCount++] = XRect(r.right + 1, top, view.right, bottom + 1);
        }
    }
}

int32_t XPreview::ZoomIndex(int32_t step) {
    for (int32_t i = 0; i < kZoomStepCount; ++i) {
        if (kZoomSteps[i] == step) return i;
    }
    return -1;
}

void XPreview::ZoomLabels(XString (&labels)[kZoomStepCount]) {
    for (int32_t i = 0; i < kZoomStepCount; ++i) {
        char text[16];
        // 100 * kFullSize / step is the percentage, truncated: 0x5555 gives 300.
        std::snprintf(text, sizeof text, "%d%%", int(100 * kFullSize / kZoomSteps[i]));
        labels[i] = text;
    }
}

int32_t XPreview::ScaledSize(int32_t count, int32_t step) {
    if (step <= 0 || count <= 0) return 0;
    // The ceiling of count * kFullSize / step in 64 bits, saturated: 301 pixels at 0x20000 (50 %)
    // gives 151.
    return Saturate((int64_t(step) + int64_t(count) * kFullSize - 1) / step);
}

int32_t XPreview::StepIn(int32_t step) {
    // The table descends, so the first entry below step is the nearest larger zoom: 0x10000 gives
    // 0x8000.
    for (int32_t entry : kZoomSteps) {
        if (entry < step) return entry;
    }
    return step;
}

int32_t XPreview::StepOut(int32_t step) {
    // Scanning from the end, the first entry above step is the nearest smaller zoom: 0x10000 gives
    // 0x20000.
    for (int32_t i = kZoomStepCount - 1; i >= 0; --i) {
        if (kZoomSteps[i] > step) return kZoomSteps[i];
    }
    return step;
}

int32_t XPreview::Saturate(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
