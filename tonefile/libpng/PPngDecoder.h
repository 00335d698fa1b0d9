#pragma once

#include "tonefile/XPngDecoder.h"

// PNG pixels decoded by libpng, one row at a time: an interlaced file is
// read pass by pass, each pass row going straight to its pixels, so only
// the target image and one row are held.
class PPngDecoder : public XPngDecoder {
  public:
    explicit PPngDecoder(XFile& file) : XPngDecoder(file, true) {}

    // The factory that XImageDecoder::SetPngFactory installs.
    static XImageDecoder* Make(XFile& file);

  protected:
    bool Decode() override;
};
