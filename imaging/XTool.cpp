/*
 * Base mouse tool and its concrete tools. OnPress records the press point and the pressed state.
 * OnMove sends the pointer to Hover or, while pressed, to Drag after the optional Shift
 * constraint. OnRelease clears the pressed state before anything else. CursorFor picks the shared
 * inactive cursor or the tool's own. The hand pans by the scroll offset it saved at the press, and
 * the zoom tools move one step through the preview's zoom table at the pressed point.
 */
#include "imaging/XTool.h"

#include <cstdlib>

#include "imaging/XPreview.h"

namespace {
// Process-wide and shared by every tool; SetInactiveCursor sets it and CursorFor reads it.
int32_t inactiveCursor = 0;
}

XTool::XTool(bool constrain) : constrain(constrain) {}

XTool::~XTool() = default;

int32_t XTool::CursorId() {
    return 0;
}

bool XTool::IsInactive() {
    return false;
}

void XTool::Hover(int32_t, int32_t) {}

void XTool::Press(int32_t, int32_t) {}

void XTool::Drag(int32_t, int32_t) {}

void XTool::Release(int32_t, int32_t) {}

void XTool::Constrain(int32_t& x, int32_t& y) {
    // Equal distances count as a horizontal move.
    if (std::abs(int64_t(x) - startX) < std::abs(int64_t(y) - startY)) {
        x = startX;
    } else {
        y = startY;
    }
}

void XTool::ConstrainFor(int32_t flags, int32_t& x, int32_t& y) {
    // Applies only to tools built with constrain true; each tool constructed in this file passes
    // false.
    if (constrain && (flags & kShiftFlag)) Constrain(x, y);
}

void XTool::OnPress(int32_t x, int32_t y) {
    if (IsInactive()) return;
    pressed = true;
    startX = x;
    startY = y;
    Press(x, y);
}

void XTool::OnMove(int32_t x, int32_t y, int32_t flags) {
    if (IsInactive()) return;
    if (!pressed) {
        Hover(x, y);
        return;
    }
    ConstrainFor(flags, x, y);
    Drag(x, y);
}

void XTool::OnRelease(int32_t x, int32_t y, int32_t flags) {
    // The pressed state is cleared before the inactive check, so a tool that became inactive
    // during a drag does not stay pressed.
    if (!pressed) return;
    pressed = false;
    if (IsInactive()) return;
    ConstrainFor(flags, x, y);
    Release(x, y);
}

int32_t XTool::CursorFor() {
    return IsInactive() ? inactiveCursor : CursorId();
}

void XTool::SetInactiveCursor(int32_t id) {
    inactiveCursor = id;
}

int32_t XTool::InactiveCursor() {
    return inactiveCursor;
}

XDragTool::XDragTool(int32_t idleCursor, int32_t pressedCursor)
    : XTool(false), idleCursor(idleCursor), pressedCursor(pressedCursor) {}

XDragTool::~XDragTool() = default;

int32_t XDragTool::CursorId() {
    return pressed ? pressedCursor : idleCursor;
}

XHandTool::XHandTool(int32_t idleCursor, int32_t pressedCursor)
    : XDragTool(idleCursor, pressedCursor) {}

XHandTool::~XHandTool() = default;

void XHandTool::Press(int32_t, int32_t) {
    if (!preview) return;
    pressScrollX = preview->ScrollX();
    pressScrollY = preview->ScrollY();
}

void XHandTool::Drag(int32_t x, int32_t y) {
    if (!preview) return;
    // Saturating sums: SetScroll clamps to the scrollable range anyway.
    preview->SetScroll(XPreview::Saturate(int64_t(startX) - x + pressScrollX),
                       XPreview::Saturate(int64_t(startY) - y + pressScrollY));
}

XZoomTool::XZoomTool(int32_t enabledCursor, int32_t disabledCursor)
    : XTool(false), enabledCursor(enabledCursor), disabledCursor(disabledCursor) {}

XZoomTool::~XZoomTool() = default;

int32_t XZoomTool::CursorId() {
    return CanZoom() ? enabledCursor : disabledCursor;
}

void XZoomTool::ZoomTo(int32_t step, int32_t x, int32_t y) {
    if (preview && CanZoom()) preview->ZoomAt(step, x, y);
}

bool XZoomTool::CanZoom() {
    return true;
}

XZoomInTool::XZoomInTool(int32_t enabledCursor, int32_t disabledCursor)
    : XZoomTool(enabledCursor, disabledCursor) {}

XZoomInTool::~XZoomInTool() = default;

void XZoomInTool::Press(int32_t x, int32_t y) {
    if (!preview) return;
    // Does not test whether the step changes; ZoomTo's CanZoom check decides whether to zoom.
    ZoomTo(XPreview::StepIn(preview->Step()), x, y);
}

bool XZoomInTool::CanZoom() {
    return preview && preview->Step() > XPreview::kZoomSteps[XPreview::kZoomStepCount - 1];
}

XZoomOutTool::XZoomOutTool(int32_t enabledCursor, int32_t disabledCursor)
    : XZoomTool(enabledCursor, disabledCursor) {}

XZoomOutTool::~XZoomOutTool() = default;

void XZoomOutTool::Press(int32_t x, int32_t y) {
    if (!preview) return;
    const int32_t next = XPreview::StepOut(preview->Step());
    // Skips the zoom when StepOut returns the current step.
    if (next != preview->Step()) ZoomTo(next, x, y);
}

bool XZoomOutTool::CanZoom() {
    return preview && preview->Step() < XPreview::kZoomSteps[0];
}
