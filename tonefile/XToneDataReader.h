#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/XError.h"

class XFile;
class XString;

// A tone data file that cannot be read: not one at all (kNotToneData),
// damaged (kDamagedToneData), or holding an image larger than this program
// writes (kTooLarge). Its message names what was wrong.
class XToneDataError : public XError {
  public:
    explicit XToneDataError(const std::string& reason, Reason why = kDamagedToneData)
        : XError(kGeneric, why), reason(reason) {}
    bool GetMessageText(XString& text) const override;
    TextSource GetTextSource() const override { return kOwnText; }

    std::string reason;
};

// One decoded image item.
struct XToneImageItem {
    bool empty = true;  // an empty payload: an image without pixels
    // As stored: for a transposed image, width is the image's height.
    uint32_t storedWidth = 0;
    uint32_t storedHeight = 0;
    uint32_t pixelBytes = 0;
    uint16_t transposed = 0;
    uint16_t encoding = 0;
    uint32_t compressedSize = 0;
    int32_t compressedOffset = 0;  // file position of the zlib stream
    // Rows stored with each filter type 1 to 5 (encoding 2); index 0 unused.
    uint32_t filterRows[6] = {};
    // The image as it was written: width x height pixels of pixelBytes
    // bytes, rows top-down without padding. Filled only when pixels were
    // asked for.
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

// One item (chunk) of a tone data file.
struct XToneItem {
    uint32_t id = 0;
    uint8_t role = 0;
    uint16_t type = 0;
    int32_t headerOffset = 0;
    int32_t payloadOffset = 0;
    uint32_t payloadSize = 0;
    int32_t integer = 0;   // type 3
    std::string text;      // type 2, bytes as stored
    XToneImageItem image;  // type 1
};

// Receives the pixels of one image item while its rows are inflated, so the
// image need not be held whole.
class XToneImageSink {
  public:
    virtual ~XToneImageSink() {}
    // Once, before the rows: the item's fields are read and within limits.
    virtual void Begin(const XToneImageItem& image) = 0;
    // Stored row r (0 to storedHeight - 1) as raw pixels, storedWidth x
    // pixelBytes bytes: image row r, or image column r when transposed.
    virtual void Row(int32_t r, const uint8_t* row) = 0;
};

// Reads a whole tone data file: checks the magic, walks the items and
// decodes integers, texts and images (inflating, unfiltering, unpacking and
// turning transposed images back). A damaged or foreign file raises
// XToneDataError; file errors pass through. Images larger than this program
// writes (sides beyond those of XToneLimits, or other than 1 or 3 bytes per
// pixel) are refused from their fields, before anything is inflated, and no
// image inflates to more than its fields promise.
class XToneDataReader {
  public:
    // With decodePixels false, images are still inflated and checked but
    // their pixels are not kept.
    explicit XToneDataReader(XFile& file, bool decodePixels = true);
    // Hands the rows of the first image item with the id to the sink; the
    // other images are inflated and checked, and their pixels kept only when
    // keepOthers is set.
    XToneDataReader(XFile& file, uint32_t id, XToneImageSink& sink, bool keepOthers = false);

    const std::vector<XToneItem>& Items() const { return items; }
    // The first item with the id; null when there is none.
    const XToneItem* Find(uint32_t id) const;
    int32_t FileLength() const { return length; }

  private:
    // Reads every item; the sink (may be null) receives the rows of the
    // first image item with sinkId.
    void Read(XFile& file, bool decodePixels, uint32_t sinkId, XToneImageSink* sink);

    std::vector<XToneItem> items;
    int32_t length = 0;
};
