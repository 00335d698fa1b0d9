#pragma once

#include <cstdint>
#include <string>

class XFile;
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

// A bitmap output that takes its name only once it is complete and the
// caller says so: it is written into a temporary beside the target, and
// the temporary is gone unless committed.
class StagedBitmap {
  public:
    // The temporary is made here, so a target that cannot be written is
    // refused before anything else is.
    explicit StagedBitmap(const std::string& path);
    StagedBitmap(const StagedBitmap&) = delete;
    StagedBitmap& operator=(const StagedBitmap&) = delete;
    ~StagedBitmap();

    // Writes the raster's ink as a grey bitmap into the temporary.
    void Write(const XRaster& raster, int32_t pixelsPerMetre);
    // The bitmap takes the target's name.
    void Commit();

  private:
    XFile* target;     // owned
    XFile* temporary;  // owned
    bool committed = false;
};

}  // namespace cli
