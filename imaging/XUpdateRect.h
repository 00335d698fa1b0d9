#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/XRect.h"

// The area still to be drawn, kept as non-overlapping rectangles clipped to a
// limit and handed out in bounded pieces, top to bottom, left to right.
class XUpdateRect {
  public:
    // Entries kept before a new area collapses the list into one rectangle.
    static constexpr size_t kMaxEntries = 101;

    XUpdateRect() = default;

    // Starts over with the whole of limit to be drawn.
    void Init(const XRect& limit);
    // Adds the part of rect inside the limit that is not listed yet.
    void Add(const XRect& rect);
    // Takes the next piece of at most maxWidth by maxHeight pixels into out;
    // false when nothing is left.
    bool Next(XRect& out, int32_t maxWidth, int32_t maxHeight);
    void Clear() { rects.clear(); }

    bool IsEmpty() const { return rects.empty(); }
    const std::vector<XRect>& Rects() const { return rects; }
    const XRect& Limit() const { return limit; }

  private:
    // Lists the parts of r not covered by the entries from index on; false
    // when the list would grow past its limit.
    bool Subtract(const XRect& r, size_t index);
    void Sort();
    void Merge();

    std::vector<XRect> rects;  // in list order
    XRect limit;
};
