#pragma once

#include <cstdint>
#include <string>

class XGreyBitmapExport;
class XRaster;

namespace cli {

// Pixels per metre for dots per inch, as a bitmap header stores them.
int32_t PixelsPerMetre(int32_t dotsPerInch);

// Writes the grey bitmap to the file at the path; an existing file is
// replaced only once the new one is complete.
void WriteBitmap(const std::string& path, const XGreyBitmapExport& bitmap);
// The same for the one-byte ink samples of a raster, turned back into grey;
// pixelsPerMetre 0 stores no resolution.
void WriteBitmap(const std::string& path, const XRaster& raster, int32_t pixelsPerMetre);

}  // namespace cli
