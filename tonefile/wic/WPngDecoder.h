#pragma once

#include <cstdint>

#include "tonefile/XPngDecoder.h"

// PNG pixels decoded by the Windows Imaging Component: the decoder made
// from the file, its first frame, and rows copied one at a time in the
// frame's own pixel format, so that the shared conversion sees the exact
// samples. Formats the conversion does not know go through WIC's converter
// to 16-bit RGBA. Interlaced files arrive as whole rows.
// WIC decodes the whole frame into memory before the first row is copied;
// images whose frame would take more than the frame budget are read by the
// program's own streaming decoder instead, which holds one row.
class WPngDecoder : public XPngDecoder {
  public:
    explicit WPngDecoder(XFile& file) : XPngDecoder(file, false) {}

    // The factory that XImageDecoder::SetPngFactory installs: this decoder,
    // or the streaming one for a frame over the budget.
    static XImageDecoder* Make(XFile& file);
    // Bytes of the frame WIC would decode the file with this header into.
    static int64_t FrameBytes(const XPngHeader& header);
    // Sets the largest frame left to WIC, for tests; returns the one before.
    static int64_t SetFrameBudget(int64_t bytes);

  protected:
    bool Decode() override;

  private:
    static int64_t frameBudget;
};
