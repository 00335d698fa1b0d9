#pragma once

#include <cstdint>

// A pixel rectangle; right and bottom are exclusive.
struct XRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    XRect() = default;
    XRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : left(left), top(top), right(right), bottom(bottom) {}

    bool IsEmpty() const { return left >= right || top >= bottom; }
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }

    // Keeps the common area. An empty side or an empty result gives the
    // all-zero rectangle and false.
    bool Intersect(const XRect& other) {
        if (IsEmpty() || other.IsEmpty()) {
            *this = XRect();
            return false;
        }
        if (other.left > left) left = other.left;
        if (other.top > top) top = other.top;
        if (other.right < right) right = other.right;
        if (other.bottom < bottom) bottom = other.bottom;
        if (IsEmpty()) {
            *this = XRect();
            return false;
        }
        return true;
    }

    // Grows to cover the other rectangle too; an empty side takes the other.
    void Union(const XRect& other) {
        if (other.IsEmpty()) return;
        if (IsEmpty()) {
            *this = other;
            return;
        }
        if (other.left < left) left = other.left;
        if (other.top < top) top = other.top;
        if (other.right > right) right = other.right;
        if (other.bottom > bottom) bottom = other.bottom;
    }

    bool Contains(int32_t x, int32_t y) const {
        return left <= x && x < right && top <= y && y < bottom;
    }

    // Moves the top-left corner to (x, y), keeping the size.
    void MoveTo(int32_t x, int32_t y) {
        right += x - left;
        bottom += y - top;
        left = x;
        top = y;
    }

    // Sets the size, keeping the top-left corner.
    void SetSize(int32_t width, int32_t height) {
        right = left + width;
        bottom = top + height;
    }

    void Offset(int32_t dx, int32_t dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }

    void Outset(int32_t dx, int32_t dy) {
        left -= dx;
        top -= dy;
        right += dx;
        bottom += dy;
    }

    bool operator==(const XRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const XRect& o) const { return !(*this == o); }
};
