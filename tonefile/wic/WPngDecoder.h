#pragma once

#include "tonefile/XPngDecoder.h"

// PNG pixels decoded by the Windows Imaging Component: the decoder made
// from the file, its first frame, and rows copied one at a time in the
// frame's own pixel format, so that the shared conversion sees the exact
// samples. Formats the conversion does not know go through WIC's converter
// to 16-bit RGBA. Interlaced files arrive as whole rows.
class WPngDecoder : public XPngDecoder {
  public:
    explicit WPngDecoder(XFile& file) : XPngDecoder(file, false) {}

    // The factory that XImageDecoder::SetPngFactory installs.
    static XImageDecoder* Make(XFile& file);

  protected:
    bool Decode() override;
};
