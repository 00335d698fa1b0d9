/*
 * Turns wheel turns and key presses into scroll and zoom calls on the preview. Wheel keeps the
 * part of a notch not yet used for each action in pending and turns whole notches into lines or
 * zoom steps. Press maps each key to a line, page, end or zoom move, with key zooms centred on the
 * view. All scrolling goes through ScrollBy, which saturates to int32 before SetScroll, and all
 * zooming goes through ZoomStep, which asks the zoom table for the neighbouring step.
 */
#include "imaging/XPreviewNavigator.h"

#include <limits>

#include "imaging/XPreview.h"

XPreviewNavigator::XPreviewNavigator(XPreview& preview, int32_t lineStep)
    : preview(preview), lineStep(lineStep) {}

void XPreviewNavigator::Wheel(WheelAction action, int32_t delta, int32_t x, int32_t y) {
    if (action < 0 || action >= kWheelActionCount) return;
    // A turn the other way drops what was left of the last one.
    int64_t total = pending[action];
    if ((total < 0) != (delta < 0)) total = 0;
    total += delta;
    // Division truncates toward zero, so the remainder keeps the sign of the turn: a total of 300
    // gives 2 notches and keeps 60, and a total of -130 gives -1 notch and keeps -10.
    const int64_t notches = total / kNotch;
    pending[action] = static_cast<int32_t>(total - notches * kNotch);
    if (notches == 0) return;
    // Computed in int64 so that a large notch count cannot overflow. For example, 2 notches with a
    // lineStep of 16 give -2 * 3 * 16 = -96, so the view scrolls up or left by 96 pixels.
    const int64_t lines = -notches * kLinesPerNotch * lineStep;
    switch (action) {
        case kScrollVertical:
            ScrollBy(0, lines);
            break;
        case kScrollHorizontal:
            ScrollBy(lines, 0);
            break;
        default:
            // Runs one table step per whole notch in either direction, zooming in for positive
            // notches.
            for (int64_t n = notches < 0 ? -notches : notches; n > 0; --n) {
                ZoomStep(notches > 0, x, y);
            }
            break;
    }
}

void XPreviewNavigator::Press(Key key) {
    const int32_t centreX = preview.ViewWidth() / 2;
    const int32_t centreY = preview.ViewHeight() / 2;
    switch (key) {
        case kLineUp:
            ScrollBy(0, -lineStep);
            break;
        case kLineDown:
            ScrollBy(0, lineStep);
            break;
        case kLineLeft:
            ScrollBy(-lineStep, 0);
            break;
        case kLineRight:
            ScrollBy(lineStep, 0);
            break;
        case kPageUp:
            // Widened to int64 before negating, so the page height is negated without int32
            // arithmetic.
            ScrollBy(0, -int64_t(preview.ViewHeight()));
            break;
        case kPageDown:
            ScrollBy(0, preview.ViewHeight());
            break;
        case kTop:
            preview.SetScroll(preview.ScrollX(), 0);
            break;
        case kBottom:
            // Asks for the largest int32, so the bottom is wherever SetScroll stops the scroll.
            preview.SetScroll(preview.ScrollX(), std::numeric_limits<int32_t>::max());
            break;
        case kZoomIn:
        case kZoomOut:
            ZoomStep(key == kZoomIn, centreX, centreY);
            break;
    }
}

void XPreviewNavigator::ScrollBy(int64_t dx, int64_t dy) {
    // SetScroll clamps to the scrollable range.
    preview.SetScroll(XPreview::Saturate(preview.ScrollX() + dx),
                      XPreview::Saturate(preview.ScrollY() + dy));
}

void XPreviewNavigator::ZoomStep(bool in, int32_t x, int32_t y) {
    const int32_t current = preview.Step();
    const int32_t next = in ? XPreview::StepIn(current) : XPreview::StepOut(current);
    // When the table gives back the same step, as at either end, ZoomAt is not called.
    if (next != current) preview.ZoomAt(next, x, y);
}
