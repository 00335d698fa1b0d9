#pragma once

#include <cstdint>

class XPreview;

// Moves a preview from the mouse wheel and the keyboard: scrolling by lines,
// pages and to the ends, and zooming one step of the zoom table, about the
// pointer (wheel) or the view centre (keys). The scroll bars and the scale
// list follow through the preview's own layout.
class XPreviewNavigator {
  public:
    // What one wheel turns.
    enum WheelAction : int32_t { kScrollVertical, kScrollHorizontal, kZoom, kWheelActionCount };
    // The keys the preview answers.
    enum Key : int32_t {
        kLineUp,
        kLineDown,
        kLineLeft,
        kLineRight,
        kPageUp,
        kPageDown,
        kTop,
        kBottom,
        kZoomIn,
        kZoomOut,
    };

    // One notch of a wheel, in the units wheel messages count in.
    static constexpr int32_t kNotch = 120;
    // Lines scrolled per notch.
    static constexpr int32_t kLinesPerNotch = 3;

    // lineStep: the view pixels of one line, as the scroll bars use.
    XPreviewNavigator(XPreview& preview, int32_t lineStep);
    XPreviewNavigator(const XPreviewNavigator&) = delete;
    XPreviewNavigator& operator=(const XPreviewNavigator&) = delete;

    // A wheel turned by delta (positive: away from the user). Scrolling goes
    // up or left for positive turns; a zoom magnifies, one step per notch,
    // about view point (x, y). Parts of a notch add up until a whole one is
    // reached.
    void Wheel(WheelAction action, int32_t delta, int32_t x, int32_t y);
    void Press(Key key);

  private:
    void ScrollBy(int64_t dx, int64_t dy);
    // One zoom step in or out about (x, y); nothing at the end of the table.
    void ZoomStep(bool in, int32_t x, int32_t y);

    XPreview& preview;
    int32_t lineStep;
    int32_t pending[kWheelActionCount] = {};  // turned but not yet a whole notch
};
