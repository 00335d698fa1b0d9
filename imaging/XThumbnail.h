#pragma once

#include <cstdint>

#include "tonefile/XToneLimits.h"

class XImage;
class XRaster;

// The catalogue picture cut from a tone image: kSide by kSide pixels at full
// size from its top-left corner, or centred on its middle, with the tile
// repeated to fill it.
class XThumbnail {
  public:
    static constexpr int32_t kSide = XToneLimits::kLargestThumbnailSide;

    // Replaces the thumbnail with the cut of the tone (one byte per pixel,
    // the sample at the tone's fourth channel offset). An empty tone gives
    // an empty thumbnail. Centred, the cut's middle is the tone's, as the
    // middle of a gradation's ramp stands for it better than its light end.
    static void Cut(const XRaster& tone, XImage& thumbnail, bool centred = false);
};
