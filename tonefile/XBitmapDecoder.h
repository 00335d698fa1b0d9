#pragma once

#include "tonefile/XImageDecoder.h"

// Bitmap files through the bitmap reader, exactly as the import has always
// read them.
class XBitmapDecoder : public XImageDecoder {
  public:
    explicit XBitmapDecoder(XFile& file) : XImageDecoder(file) {}

    Format GetFormat() const override { return kBitmapFormat; }
    XError::Reason Refusal() const override { return XError::kDamagedBitmap; }
    // Always true: headers too short for their fields report 0 x 0, which
    // Check then refuses.
    bool ReadHeader(int32_t& width, int32_t& height, int32_t& pixelsPerMetre) override;
    bool Check() override;
    // One step per row.
    int32_t Steps() override;
    bool ReadInk(XImage& image) override;
};
