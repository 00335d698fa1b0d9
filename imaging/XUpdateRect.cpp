/*
 * Keeps the area still to be drawn as disjoint rectangles inside a limit. Add clips a rectangle,
 * subtracts the listed entries from it so only uncovered parts are appended, then sorts by top and
 * left and merges neighbours that share a full edge. When the list would pass kMaxEntries, every
 * entry collapses into one union. Next hands out pieces from the front no larger than the given
 * size, splitting the entry and re-sorting.
 */
#include "imaging/XUpdateRect.h"

void XUpdateRect::Init(const XRect& newLimit) {
    limit = newLimit;
    rects.clear();
    Add(limit);
}

void XUpdateRect::Add(const XRect& rect) {
    XRect clipped = rect;
    if (!clipped.Intersect(limit)) return;
    // Subtract may append some pieces before it fails; the union below covers those pieces too.
    if (Subtract(clipped, 0)) {
        Sort();
        Merge();
        return;
    }
    // Too many pieces: draw one rectangle that covers them all.
    XRect all = clipped;
    for (const XRect& entry : rects) all.Union(entry);
    rects.assign(1, all);
}

bool XUpdateRect::Subtract(const XRect& r, size_t index) {
    if (r.IsEmpty()) return true;
    // Survivors are appended behind the entries still to be passed, so later
    // parts (which overlap at the corners) never list an area twice.
    for (; index < rects.size(); ++index) {
        XRect common = r;
        if (!common.Intersect(rects[index])) continue;
        // For example, r (0,0,10,10) minus an entry (4,4,6,6) gives above (0,0,10,4), left
        // (0,0,4,10), below (0,6,10,10) and right (6,0,10,10). Each piece is checked only against
        // entries after index, and an empty piece returns at once.
        const XRect parts[] = {
            XRect(r.left, r.top, r.right, common.top),        // above
            XRect(r.left, r.top, common.left, r.bottom),      // left
            XRect(r.left, common.bottom, r.right, r.bottom),  // below
            XRect(common.right, r.top, r.right, r.bottom),    // right
        };
        for (const XRect& part : parts) {
            if (!Subtract(part, index + 1)) return false;
        }
        return true;
    }
    // The failure happens when the list already holds 101 entries.
    if (rects.size() >= kMaxEntries) return false;
    rects.push_back(r);
    return true;
}

void XUpdateRect::Sort() {
    // Selection sort by top, then left; equal keys keep their order.
    for (size_t i = 0; i + 1 < rects.size(); ++i) {
        size_t best = i;
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const XRect& a = rects[j];
            const XRect& b = rects[best];
            if (a.top < b.top || (a.top == b.top && a.left < b.left)) best = j;
        }
        if (best != i) {
            XRect chosen = rects[best];
            rects.erase(rects.begin() + best);
            rects.insert(rects.begin() + i, chosen);
        }
    }
}

void XUpdateRect::Merge() {
    for (size_t i = 0; i < rects.size(); ++i) {
        size_t j = i + 1;
        while (j < rects.size()) {
            XRect& a = rects[i];
            const XRect& b = rects[j];
            // Entries covering the same rows that touch side by side, or the same columns that
            // touch end to end, become one. j does not advance after an erase, so the grown entry
            // is checked against the entry that moves into place.
            if (a.top == b.top && a.bottom == b.bottom &&
                (a.right == b.left || b.right == a.left)) {
                if (b.left < a.left) a.left = b.left;
                if (b.right > a.right) a.right = b.right;
            } else if (a.left == b.left && a.right == b.right &&
                       (a.bottom == b.top || b.bottom == a.top)) {
                if (b.top < a.top) a.top = b.top;
                if (b.bottom > a.bottom) a.bottom = b.bottom;
            } else {
                ++j;
                continue;
            }
            rects.erase(rects.begin() + j);
        }
    }
}

bool XUpdateRect::Next(XRect& out, int32_t maxWidth, int32_t maxHeight) {
    if (rects.empty()) return false;
    if (maxWidth < 1) maxWidth = 1;
    if (maxHeight < 1) maxHeight = 1;
    XRect& first = rects.front();
    // For example, with a maxHeight of 32 and an entry 100 rows high, the top 32 rows stay at the
    // front and the remaining 68 rows are inserted right after.
    if (first.Height() > maxHeight) {
        const XRect rest(first.left, first.top + maxHeight, first.right, first.bottom);
        first.bottom = first.top + maxHeight;
        rects.insert(rects.begin() + 1, rest);
    }
    XRect& entry = rects.front();
    if (entry.Width() > maxWidth) {
        out = XRect(entry.left, entry.top, entry.left + maxWidth, entry.bottom);
        // A wide entry gives up its leftmost maxWidth columns and keeps the rest at the front.
        entry.left += maxWidth;
    } else {
        out = entry;
        rects.erase(rects.begin());
    }
    // The leftover part of a split may now sort behind other entries, so the list is put back in
    // top-then-left order.
    Sort();
    return true;
}
