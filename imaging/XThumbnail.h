#pragma once

#include <cstdint>

#include "tonefile/XToneLimits.h"

class XImage;
class XRaster;

// The catalogue picture cut from a tone image: its top-left corner at full
// size, kSide by kSide pixels, with a smaller tile repeated to fill it.
class XThumbnail {
  public:
    static constexpr int32_t kSide = XToneLimits::kLargestThumbnailSide;

    // Replaces the thumbnail with the cut of the tone (one byte per pixel,
    // the sample at the tone's fourth channel offset). An empty tone gives
    // an empty thumbnail.
    static void Cut(const XRaster& tone, XImage& thumbnail);
};
