#pragma once

#include "tonefile/XBuffer.h"
#include "tonefile/XPngDecoder.h"

// PNG pixels decoded by the program itself, for the platforms whose own
// decoder would hold a whole large image: the file's check inflates the
// image data in bounded steps, and each row it completes is unfiltered
// against the row before it and handed on in the file's own sample layout,
// pass by pass for an interlaced file. Only the target image, the row being
// read, the row before it and zlib's window are held.
class XPngRowDecoder : public XPngDecoder, private XPngRowReceiver {
  public:
    explicit XPngRowDecoder(XFile& file) : XPngDecoder(file, true) {}

    // A factory for XImageDecoder::SetPngFactory.
    static XImageDecoder* Make(XFile& file);

  protected:
    bool Decode() override;

  private:
    void TakeRow(uint8_t* row, int32_t bytes, int32_t pass, int32_t passRow) override;

    XBuffer previous;  // the pass's row before, unfiltered
    int32_t pixelBytes = 1;
};
