#pragma once

#include <cstdint>

class XFile;
class XGetStream;

// What the chunks before a PNG file's image data say about its pixels, read
// the same way on every platform so that limits, resolution, palette and
// refusals do not depend on the decoder that later delivers the pixels.
struct XPngHeader {
    enum ColourType : uint8_t {
        kGrey = 0,
        kRgb = 2,
        kIndexed = 3,
        kGreyAlpha = 4,
        kRgba = 6,
    };
    // The seven passes of an interlaced file: first column, first row,
    // column step and row step.
    struct Pass {
        int32_t x, y, dx, dy;
    };
    static constexpr int32_t kPassCount = 7;
    static const Pass kPasses[kPassCount];

    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;  // bits per sample: 1, 2, 4, 8 or 16
    uint8_t colourType = kGrey;
    bool interlaced = false;
    // Horizontal pixels per metre, 0 when pHYs is missing or counts in
    // another unit.
    int32_t pixelsPerMetre = 0;
    // Palette entries as red, green, blue, alpha; entries the file does not
    // hold are opaque black.
    int32_t paletteEntries = 0;
    uint8_t palette[256][4] = {};
    // The tRNS colour key of grey (first sample) and RGB files: samples at
    // the file's depth. Pixels of that colour are transparent.
    bool hasKey = false;
    uint16_t key[3] = {};

    // Whether the other header describes pixels laid out as these are:
    // size, depth, colour type and interlacing.
    bool IsSameLayout(const XPngHeader& other) const;
    int32_t Channels() const;
    // Bytes of one stored row of the given width, filter byte not counted.
    int64_t RowBytes(int32_t columns) const;
    // Columns and rows of a pass (of the whole image when not interlaced).
    int32_t PassColumns(int32_t pass) const;
    int32_t PassRows(int32_t pass) const;
    // Rows the decoder delivers: the height, or the rows of all passes.
    int32_t DeliveredRows() const;
    // Bytes the image data must inflate to: filter byte and row, row by row.
    int64_t DataBytes() const;
};

// True exactly when the file begins with the 8-byte PNG signature.
bool IsPngFile(XFile& file);

// Reads the signature and the chunks up to the first image data chunk.
// False when they are not those of a PNG file this program reads.
bool ReadPngHeader(XGetStream& stream, XPngHeader& header);

// Takes the rows of the image data as CheckPngFile inflates them, in the
// order of the file: pass by pass for an interlaced file, the whole image as
// pass 0 otherwise.
class XPngRowReceiver {
  public:
    virtual ~XPngRowReceiver() {}
    // Row passRow of the pass as stored: its filter type, then bytes bytes
    // (RowBytes of the pass's columns), which the receiver may change.
    virtual void TakeRow(uint8_t* row, int32_t bytes, int32_t pass, int32_t passRow) = 0;
};

// Walks the whole file as the header describes it: every chunk's CRC, the
// chunk order up to IEND, and the image data inflated to exactly the rows
// the header calls for with valid filter types. Without a receiver the rows
// are not kept; with one each row goes to it as soon as it is complete, so
// a fault found later comes after rows were taken. False at the first fault.
bool CheckPngFile(XGetStream& stream, const XPngHeader& header,
                  XPngRowReceiver* receiver = nullptr);
