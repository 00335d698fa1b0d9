#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/XError.h"

class XFile;
class XString;

// A tone data file that cannot be read: not one at all, or damaged. Its
// message names what was wrong.
class XToneDataError : public XError {
  public:
    explicit XToneDataError(const std::string& reason) : XError(kGeneric), reason(reason) {}
    bool GetMessageText(XString& text) const override;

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

// Reads a whole tone data file: checks the magic, walks the items and
// decodes integers, texts and images (inflating, unfiltering, unpacking and
// turning transposed images back). A damaged or foreign file raises
// XToneDataError; file errors pass through.
class XToneDataReader {
  public:
    // With decodePixels false, images are still inflated and checked but
    // their pixels are not kept.
    explicit XToneDataReader(XFile& file, bool decodePixels = true);

    const std::vector<XToneItem>& Items() const { return items; }
    // The first item with the id; null when there is none.
    const XToneItem* Find(uint32_t id) const;
    int32_t FileLength() const { return length; }

  private:
    std::vector<XToneItem> items;
    int32_t length = 0;
};
