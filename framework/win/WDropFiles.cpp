#include "framework/win/WDropFiles.h"

#include "tonefile/XString.h"

namespace {
// The innermost WM_DROPFILES handler on the stack; drops nest only when a
// handler runs a modal loop.
WDropFiles::Guard* gInnermost = nullptr;
// DragQueryFileA's index that asks for the number of names.
const UINT kCountQuery = 0xFFFFFFFF;
}  // namespace

WDropFiles::Guard::Guard(HDROP drop) : drop(drop), outer(gInnermost) {
    gInnermost = this;
}

WDropFiles::Guard::~Guard() {
    gInnermost = outer;
    if (!released && drop) DragFinish(drop);
}

WDropFiles::Guard* WDropFiles::FindGuard(HDROP drop) {
    for (Guard* guard = gInnermost; guard; guard = guard->outer) {
        if (guard->drop == drop) return guard;
    }
    return nullptr;
}

WDropFiles::WDropFiles(HDROP drop) : drop(drop) {
    Guard* guard = FindGuard(drop);
    // A drop that an earlier object already released holds no names.
    if (drop && !(guard && guard->released)) {
        count = static_cast<int32_t>(DragQueryFileA(drop, kCountQuery, nullptr, 0));
    }
}

WDropFiles::~WDropFiles() {
    if (!drop) return;
    Guard* guard = FindGuard(drop);
    if (guard) {
        if (guard->released) return;
        guard->released = true;
    }
    DragFinish(drop);
}

void WDropFiles::GetName(int32_t index, XString& name) const {
    name.SetLength(0);
    if (index < 0 || index >= count) return;
    UINT length = DragQueryFileA(drop, static_cast<UINT>(index), nullptr, 0);
    char* characters = name.SetLength(static_cast<int32_t>(length));
    if (length > 0) DragQueryFileA(drop, static_cast<UINT>(index), characters, length + 1);
}
