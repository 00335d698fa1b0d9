#pragma once

#include <memory>

#include "tonefile/XImageDecoder.h"
#include "tonefile/XPngHeader.h"
#include "tonefile/XPngInk.h"

class XRaster;

// What every platform's PNG decoder shares: the header, limits and checks
// read by the program itself, and the conversion of decoded rows into ink,
// so that only the decoding of the pixels is the platform's.
class XPngDecoder : public XImageDecoder {
  public:
    // byPass: whether Decode delivers an interlaced file pass by pass, each
    // pass a smaller image of its own, or as whole rows of the image.
    XPngDecoder(XFile& file, bool byPass) : XImageDecoder(file), byPass(byPass) {}
    ~XPngDecoder() override;

    Format GetFormat() const override { return kPngFormat; }
    XError::Reason Refusal() const override { return XError::kDamagedPng; }
    bool ReadHeader(int32_t& width, int32_t& height, int32_t& pixelsPerMetre) override;
    bool Check() override;
    // One step per decoded row: the height, or the rows of all seven passes
    // of an interlaced file delivered pass by pass.
    int32_t Steps() override;
    bool ReadInk(XImage& image) override;

  protected:
    // Decodes the file's pixels: calls SetSamples once, then PutRow for
    // every row in order: the rows of each non-empty pass of an interlaced
    // file delivered by pass, else the rows of the whole image as pass 0.
    // False when the decoder fails.
    virtual bool Decode() = 0;

    void SetSamples(const XPngSamples& samples);
    // Row passRow of the pass: its pixels go to their places in the image,
    // and one progress step is taken.
    void PutRow(const uint8_t* row, int32_t pass, int32_t passRow);

    const XPngHeader& Header() const { return header; }

  private:
    bool LoadHeader();

    const bool byPass;
    XPngHeader header;
    bool loaded = false;
    bool valid = false;
    XRaster* target = nullptr;     // not owned; set while ReadInk runs
    std::unique_ptr<XPngInk> ink;  // made by SetSamples
};
