#pragma once

#include <cstdint>
#include <functional>
#include <string>

class XImage;

// The tone images the benchmarks write: a 45-degree dot screen of 10-pixel
// cells whose dots grow from the top to the bottom of the square tile, with
// one pixel of anti-aliased edge, and its bilevel version.
void MakeHalftone(XImage& image, int32_t side);
void MakeBilevel(const XImage& grey, XImage& image);

// Writes an 8-bit grey bitmap of the size and resolution (0: none), asking
// for each row's greys as it goes, so that no image need be held; rows are
// stored bottom-up. False when the file cannot be written.
bool WriteGreyBmpRows(const std::string& path, uint32_t width, uint32_t height,
                      uint32_t pixelsPerMetre,
                      const std::function<void(uint32_t y, uint8_t* greys)>& greysOfRow);
// Writes the one-byte image (ink) as an 8-bit grey bitmap at 600 dpi; false
// when the file cannot be written.
bool WriteGreyBmp(const std::string& path, const XImage& image);
