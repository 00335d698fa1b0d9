#pragma once

#include <cstdint>
#include <string>
#include <vector>

class XRaster;

namespace cli {

// An 8-bit grey bitmap (grey palette, bottom-up rows) of one-byte ink
// samples, turned back into grey (0 ink is white). pixelsPerMetre 0 stores
// no resolution.
std::vector<uint8_t> GreyBitmap(const uint8_t* first, int32_t width, int32_t height,
                                int32_t pixelStep, int32_t rowStep, int32_t pixelsPerMetre);
std::vector<uint8_t> GreyBitmap(const XRaster& raster, int32_t pixelsPerMetre);

// Pixels per metre for dots per inch, as a bitmap header stores them.
int32_t PixelsPerMetre(int32_t dotsPerInch);

// Writes the bytes to the file at the path; an existing file is replaced
// only once the new one is complete.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace cli
