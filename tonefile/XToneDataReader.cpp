#include "tonefile/XToneDataReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "framework/XProgress.h"
#include "tonefile/XBuffer.h"
#include "tonefile/XChunk.h"
#include "tonefile/XGetStream.h"
#include "tonefile/XString.h"
#include "tonefile/XToneDataExport.h"
#include "tonefile/XToneImage.h"
#include "tonefile/XToneLimits.h"

bool XToneDataError::GetMessageText(XString& text) const {
    text = reason.c_str();
    return true;
}

namespace {

constexpr int32_t kImageFieldsSize = 20;  // geometry, flags and compressed size
constexpr int32_t kInputPiece = 65536;
// Rows are inflated into a buffer of about this many bytes (at least one row).
constexpr int64_t kOutputPiece = 65536;
// Deflate cannot expand data by more than about 1032 to 1; a stored size
// beyond that is a damaged file, not a reason to allocate.
constexpr int64_t kMostExpansion = 1040;
constexpr uint32_t kThumbnailId = 112;

[[noreturn]] void Fail(uint32_t id, const std::string& what,
                       XError::Reason why = XError::kDamagedToneData) {
    throw XToneDataError("item " + std::to_string(id) + ": " + what, why);
}

// Inflates a zlib stream of known compressed size from the stream, a bounded
// piece of rows at a time, never past the bytes the image's fields promise.
class RowInflater {
  public:
    RowInflater(XGetStream& in, uint32_t id, uint32_t compressedSize, int64_t rowBytes,
                int64_t rows)
        : in(in),
          id(id),
          remaining(compressedSize),
          rowBytes(rowBytes),
          promised(rowBytes * rows),
          input(kInputPiece),
          output(static_cast<size_t>(std::max<int64_t>(1, kOutputPiece / rowBytes) * rowBytes)) {
        std::memset(&zlib, 0, sizeof zlib);
        if (inflateInit(&zlib) != Z_OK) throw XError(XError::kNoMemory);
    }
    RowInflater(const RowInflater&) = delete;
    RowInflater& operator=(const RowInflater&) = delete;
    ~RowInflater() { inflateEnd(&zlib); }

    // The next stored row, rowBytes bytes, valid until the next call; the
    // stream may not end before.
    const uint8_t* NextRow() {
        if (taken == ready) Fill();
        const uint8_t* row = output.data() + taken;
        taken += static_cast<size_t>(rowBytes);
        return row;
    }

    // The stream must end here and use up the compressed bytes exactly.
    void End() {
        uint8_t extra;
        zlib.next_out = &extra;
        zlib.avail_out = 1;
        int result = Z_OK;
        while (result != Z_STREAM_END) {
            result = Inflate();
            if (zlib.avail_out == 0) Fail(id, "compressed rows hold more than the image");
        }
        if (remaining != 0 || zlib.avail_in != 0)
            Fail(id, "compressed size does not match the zlib stream");
    }

  private:
    // Inflates the next piece: whole rows, no more than are still promised.
    void Fill() {
        const int64_t piece = std::min<int64_t>(static_cast<int64_t>(output.size()), promised);
        if (piece < rowBytes) Fail(id, "compressed rows hold more than the image");
        zlib.next_out = output.data();
        zlib.avail_out = static_cast<uInt>(piece);
        while (zlib.avail_out > 0) {
            if (Inflate() == Z_STREAM_END && zlib.avail_out > 0)
                Fail(id, "compressed rows end early");
        }
        promised -= piece;
        ready = static_cast<size_t>(piece);
        taken = 0;
    }

    int Inflate() {
        if (zlib.avail_in == 0 && remaining > 0) {
            const int32_t piece = remaining < static_cast<uint32_t>(kInputPiece)
                                      ? static_cast<int32_t>(remaining)
                                      : kInputPiece;
            in.GetBytes(input.Data(), piece);
            remaining -= static_cast<uint32_t>(piece);
            zlib.next_in = input.Data();
            zlib.avail_in = static_cast<uInt>(piece);
        }
        const int result = inflate(&zlib, Z_NO_FLUSH);
        if (result == Z_MEM_ERROR) throw XError(XError::kNoMemory);
        if (result == Z_BUF_ERROR && zlib.avail_in == 0 && remaining == 0)
            Fail(id, "compressed rows are cut short");
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            Fail(id, "damaged compressed rows");
        return result;
    }

    XGetStream& in;
    uint32_t id;
    uint32_t remaining;  // compressed bytes not yet read
    int64_t rowBytes;
    int64_t promised;  // row bytes not yet inflated
    XBuffer input;
    std::vector<uint8_t> output;
    size_t ready = 0;  // bytes of output inflated
    size_t taken = 0;  // bytes of output handed out
    z_stream zlib;
};

// Keeps the whole image in the item's pixels.
class PixelSink : public XToneImageSink {
  public:
    explicit PixelSink(XToneImageItem& image) : image(image) {}

    void Begin(const XToneImageItem&) override {
        image.pixels.assign(
            static_cast<size_t>(image.storedWidth) * image.storedHeight * image.pixelBytes, 0);
    }

    void Row(int32_t r, const uint8_t* row) override {
        const size_t k = image.pixelBytes;
        const size_t width = image.storedWidth;
        uint8_t* pixels = image.pixels.data();
        if (image.transposed) {
            // Stored row r is image column r.
            const size_t height = image.storedHeight;
            for (size_t p = 0; p < width; ++p) {
                std::memcpy(pixels + (p * height + static_cast<size_t>(r)) * k, row + p * k, k);
            }
        } else {
            std::memcpy(pixels + static_cast<size_t>(r) * width * k, row, width * k);
        }
    }

  private:
    XToneImageItem& image;
};

// Reads and checks the image fields; every size is checked before anything
// is allocated or inflated.
void ReadImageFields(XGetStream& in, XToneItem& item) {
    XToneImageItem& image = item.image;
    if (item.payloadSize < static_cast<uint32_t>(kImageFieldsSize))
        Fail(item.id, "image fields cut short");
    image.empty = false;
    image.storedWidth = in.GetUInt32();
    image.storedHeight = in.GetUInt32();
    image.pixelBytes = in.GetUInt32();
    image.transposed = in.GetUInt16();
    image.encoding = in.GetUInt16();
    image.compressedSize = in.GetUInt32();
    image.compressedOffset = in.Position();
    if (image.compressedSize != item.payloadSize - kImageFieldsSize) {
        Fail(item.id, "compressed size does not match the item size");
    }
    if (image.pixelBytes != 1 && image.pixelBytes != 3) Fail(item.id, "unknown pixel size");
    if (image.transposed > 1) Fail(item.id, "unknown transposition");
    if (image.encoding != ToneImage::kFiltered && image.encoding != ToneImage::kBits) {
        Fail(item.id, "unknown encoding");
    }
    if (image.storedWidth == 0 || image.storedHeight == 0) Fail(item.id, "image without pixels");
    const uint32_t largest =
        item.id == kThumbnailId ? XToneLimits::kLargestThumbnailSide : XToneLimits::kLargestSide;
    if (image.storedWidth > largest || image.storedHeight > largest) {
        Fail(item.id,
             "image larger than " + std::to_string(largest) + " x " + std::to_string(largest) +
                 " pixels",
             XError::kTooLarge);
    }
    image.width = static_cast<int32_t>(image.transposed ? image.storedHeight : image.storedWidth);
    image.height = static_cast<int32_t>(image.transposed ? image.storedWidth : image.storedHeight);
}

void ReadImage(XGetStream& in, XToneItem& item, XToneImageSink* sink) {
    XToneImageItem& image = item.image;
    if (item.payloadSize == 0) return;
    ReadImageFields(in, item);
    // Within the limits every product below fits easily in 64 bits.
    const int64_t width = image.storedWidth;
    const int64_t height = image.storedHeight;
    const int64_t k = image.pixelBytes;
    const int64_t rowBytes =
        image.encoding == ToneImage::kFiltered ? 1 + width * k : (width + 7) / 8;
    if (rowBytes * height > static_cast<int64_t>(image.compressedSize) * kMostExpansion + 1024) {
        Fail(item.id, "image size does not fit its compressed rows");
    }
    const int32_t n = static_cast<int32_t>(width * k);
    const int32_t kk = static_cast<int32_t>(k);
    if (sink) sink->Begin(image);

    // The current and previous raw rows, each after k zero bytes.
    std::vector<uint8_t> rows(2 * static_cast<size_t>(kk + n), 0);
    uint8_t* current = rows.data() + kk;
    uint8_t* previous = current + kk + n;
    RowInflater inflater(in, item.id, image.compressedSize, rowBytes, height);
    for (int32_t r = 0; r < static_cast<int32_t>(height); ++r) {
        const uint8_t* stored = inflater.NextRow();
        if (image.encoding == ToneImage::kFiltered) {
            const uint8_t type = stored[0];
            std::memcpy(current, stored + 1, static_cast<size_t>(n));
            if (!ToneImage::UnfilterRow(type, current, previous, n, kk))
                Fail(item.id, "unknown row filter");
            ++image.filterRows[type];
        } else {
            for (int64_t p = 0; p < width; ++p) {
                const bool ink = (stored[p / 8] >> (7 - p % 8)) & 1;
                std::memset(current + p * k, ink ? 0xFF : 0, static_cast<size_t>(k));
            }
        }
        if (sink) sink->Row(r, current);
        // Long reads stay cancellable where a progress is shown.
        ProgressUpdate();
        std::swap(current, previous);
    }
    inflater.End();
}

void ReadItem(XGetStream& in, XToneItem& item, XToneImageSink* sink) {
    switch (item.type) {
        case XToneDataExport::kInteger:
            if (item.payloadSize != 4) Fail(item.id, "integer of the wrong size");
            item.integer = static_cast<int32_t>(in.GetUInt32());
            break;
        case XToneDataExport::kText: {
            if (item.payloadSize < 4) Fail(item.id, "text cut short");
            const uint32_t count = in.GetUInt32();
            if (count != item.payloadSize - 4)
                Fail(item.id, "text length does not match the item size");
            item.text.resize(count);
            if (count > 0) in.GetBytes(&item.text[0], static_cast<int32_t>(count));
            break;
        }
        case XToneDataExport::kImage:
            ReadImage(in, item, sink);
            break;
        default:
            break;  // unknown types keep only their place in the file
    }
}

}  // namespace

XToneDataReader::XToneDataReader(XFile& file, bool decodePixels) {
    Read(file, decodePixels, 0, nullptr);
}

XToneDataReader::XToneDataReader(XFile& file, uint32_t id, XToneImageSink& sink, bool keepOthers) {
    Read(file, keepOthers, id, &sink);
}

void XToneDataReader::Read(XFile& file, bool decodePixels, uint32_t sinkId, XToneImageSink* sink) {
    XGetStream in(file);
    length = in.Length();
    char magic[8] = {};
    if (length >= 8) in.GetBytes(magic, 8);
    if (length < 8 || std::memcmp(magic, XToneDataExport::kMagic, 8) != 0) {
        throw XToneDataError("not a tone data file", XError::kNotToneData);
    }
    XFindChunk finder(in);
    bool sinkServed = false;
    std::set<uint32_t> seen;
    while (finder.Next()) {
        XToneItem item;
        item.id = finder.Id();
        item.role = finder.Role();
        item.type = finder.Type();
        item.payloadSize = finder.Size();
        item.payloadOffset = in.Position();
        item.headerOffset = item.payloadOffset - static_cast<int32_t>(XChunk::kHeaderSize);
        if (finder.Cursor() > length) Fail(item.id, "runs past the end of the file");
        // This program writes each item once; a repeat is refused before its
        // content is read, so repeats of a large image cost nothing.
        if (!seen.insert(item.id).second) Fail(item.id, "appears more than once");
        PixelSink pixels(item.image);
        XToneImageSink* itemSink = decodePixels ? &pixels : nullptr;
        if (sink && !sinkServed && item.id == sinkId && item.type == XToneDataExport::kImage) {
            itemSink = sink;
            sinkServed = true;
        }
        ReadItem(in, item, itemSink);
        items.push_back(std::move(item));
    }
    if (finder.Cursor() != length) {
        throw XToneDataError("unreadable item header at offset " + std::to_string(finder.Cursor()));
    }
}

const XToneItem* XToneDataReader::Find(uint32_t id) const {
    for (const XToneItem& item : items) {
        if (item.id == id) return &item;
    }
    return nullptr;
}
