#pragma once

#include <cstdint>
#include <string>

class XImage;

// The tone images the benchmarks write: a 45-degree dot screen of 10-pixel
// cells whose dots grow from the top to the bottom of the square tile, with
// one pixel of anti-aliased edge, and its bilevel version.
void MakeHalftone(XImage& image, int32_t side);
void MakeBilevel(const XImage& grey, XImage& image);

// Writes the one-byte image as an 8-bit grey bitmap at 600 dpi (bottom-up
// rows); false when the file cannot be written.
bool WriteGreyBmp(const std::string& path, const XImage& image);
