#pragma once

#include <cstdint>

// The largest images a tone data file holds, in pixels a side: what an
// import takes, the pattern generator makes, the tone data reader accepts
// and the thumbnail cut makes.
struct XToneLimits {
    // The tone image.
    static constexpr int32_t kLargestSide = 30000;
    // The thumbnail.
    static constexpr int32_t kLargestThumbnailSide = 48;
};
