/*
 * Implements the stack of live progress objects and the decision to show one. Each constructor
 * remembers the current progress in previous and takes its place, and the destructor restores it.
 * Progress objects must therefore be destroyed in reverse order of construction, or current is
 * left pointing at a deleted object. The free functions drive the current progress: Begin or Step,
 * then Update, which opens the display once ShouldShow agrees and afterwards refreshes it, or
 * polls while it stays hidden.
 */
#include "framework/XProgress.h"

XProgress* XProgress::current = nullptr;

XProgress::XProgress(const XString& title, uint8_t mode, bool cancellable)
    : title(title), mode(mode), cancellable(cancellable), previous(current) {
    current = this;
}

XProgress::~XProgress() {
    current = previous;
}

void XProgress::Begin(int32_t total) {
    // Treating 0 as 1 avoids a zero divisor and lets a single step reach the full position.
    this->total = total == 0 ? 1 : total;
    count = 0;
    startTime = Now();
}

namespace {

// The displayed position for a count: scale * count / total, truncated.
int32_t PositionFor(int32_t scale, int32_t count, int32_t total) {
    if (total <= 0) return 0;
    // The product is taken in double because scale times count can overflow int32: 65535 x 40000
    // exceeds it. With count 1 and total 3 the position is 21845.
    return static_cast<int32_t>(static_cast<double>(scale) * count / total);
}

}  // namespace

int32_t XProgress::Position() const {
    return PositionFor(scale, count, total);
}

bool XProgress::Step() {
    const int32_t before = PositionFor(scale, count, total);
    count = count < total ? count + 1 : total;
    const int32_t after = PositionFor(scale, count, total);
    // Positions are compared as 16-bit values; with a large total several steps can share one
    // position and report no change.
    changed = static_cast<uint16_t>(before) != static_cast<uint16_t>(after);
    return changed;
}

bool XProgress::ShouldShow() {
    switch (mode) {
        case kNever:
            return false;
        case kAlways:
            return true;
        default:
            break;
    }
    // Auto mode never shows before Begin or before the first step has been counted.
    if (total <= 0 || count <= 0) return false;
    // Unsigned subtraction keeps a clock that wrapped around meaningful.
    const int32_t elapsed =
        static_cast<int32_t>(static_cast<uint32_t>(Now()) - static_cast<uint32_t>(startTime));
    if (elapsed > kShowAfter) return true;
    const double fraction = static_cast<double>(count) / total;
    // The projection is only trusted between 20% and 80% done: 3000 ms at 25% projects 12000 ms
    // and shows, while 4000 ms at 50% projects 8000 ms and does not.
    if (!(0.2 < fraction && fraction < 0.8)) return false;
    const double projected = elapsed / fraction;
    return projected > kShowAfter;
}

void XProgress::Update() {
    // Once shown, the display stays shown, so Open runs at most once per object.
    if (!shown && ShouldShow()) {
        shown = true;
        Open();
    }
    if (shown) {
        Refresh();
    } else {
        Poll();
    }
    // Cleared after each update, so IsChanged read during Refresh reports the step just counted.
    changed = false;
}

void XProgress::RepeatUpdate(int32_t times) {
    for (int32_t i = 0; i < times; ++i) Update();
}

void ProgressBegin(int32_t total) {
    XProgress* progress = XProgress::Current();
    if (!progress) return;
    progress->Begin(total);
    ProgressUpdate();
}

void ProgressStep() {
    XProgress* progress = XProgress::Current();
    if (!progress) return;
    progress->Step();
    ProgressUpdate();
}

void ProgressUpdate() {
    XProgress* progress = XProgress::Current();
    if (progress) progress->Update();
}

void ProgressUpdates(int32_t times) {
    XProgress* progress = XProgress::Current();
    // Zero or negative counts do nothing.
    if (progress && times > 0) progress->RepeatUpdate(times);
}
