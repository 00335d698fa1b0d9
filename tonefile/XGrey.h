#pragma once

#include <cstdint>

// The one grey of a colour and the one rule for ink over paper, shared by
// every image reader so that the same picture gives the same pixels in any
// file format.

// Grey weights of red, green and blue in 16.16 fixed point. They sum to
// 65536, so white stays 255 and a grey colour keeps its value.
constexpr uint32_t kRedWeight = 19660;
constexpr uint32_t kGreenWeight = 33424;
constexpr uint32_t kBlueWeight = 12452;

inline uint8_t Grey(uint32_t red, uint32_t green, uint32_t blue) {
    return static_cast<uint8_t>((kRedWeight * red + kGreenWeight * green + kBlueWeight * blue) >>
                                16);
}

// Ink over white paper: alpha of largest gives the ink, 0 none. The largest
// alpha is 2^n - 1, odd, so no quotient ends in a half.
inline uint8_t OverPaper(uint32_t ink, uint32_t alpha, uint32_t largest) {
    return static_cast<uint8_t>((static_cast<uint64_t>(ink) * alpha + largest / 2) / largest);
}
