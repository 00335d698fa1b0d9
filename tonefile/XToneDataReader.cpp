#include "tonefile/XToneDataReader.h"

#include <zlib.h>

#include <cstring>

#include "tonefile/XBuffer.h"
#include "tonefile/XChunk.h"
#include "tonefile/XGetStream.h"
#include "tonefile/XString.h"
#include "tonefile/XToneDataExport.h"
#include "tonefile/XToneImage.h"

bool XToneDataError::GetMessageText(XString& text) const {
    text = reason.c_str();
    return true;
}

namespace {

constexpr int32_t kImageFieldsSize = 20;  // geometry, flags and compressed size
constexpr int32_t kInputPiece = 65536;
// Deflate cannot expand data by more than about 1032 to 1; a stored size
// beyond that is a damaged file, not a reason to allocate.
constexpr int64_t kMostExpansion = 1040;

[[noreturn]] void Fail(uint32_t id, const std::string& what) {
    throw XToneDataError("item " + std::to_string(id) + ": " + what);
}

// Inflates a zlib stream of known compressed size from the stream, one
// stored row at a time.
class RowInflater {
  public:
    RowInflater(XGetStream& in, uint32_t id, uint32_t compressedSize)
        : in(in), id(id), remaining(compressedSize), input(kInputPiece) {
        std::memset(&zlib, 0, sizeof zlib);
        if (inflateInit(&zlib) != Z_OK) throw XError(XError::kNoMemory);
    }
    RowInflater(const RowInflater&) = delete;
    RowInflater& operator=(const RowInflater&) = delete;
    ~RowInflater() { inflateEnd(&zlib); }

    // Fills row with exactly n bytes; the stream may not end before.
    void Read(uint8_t* row, int32_t n) {
        zlib.next_out = row;
        zlib.avail_out = static_cast<uInt>(n);
        while (zlib.avail_out > 0) {
            if (Inflate() == Z_STREAM_END && zlib.avail_out > 0)
                Fail(id, "compressed rows end early");
        }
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
    XBuffer input;
    z_stream zlib;
};

void ReadImage(XGetStream& in, XToneItem& item, bool decodePixels) {
    XToneImageItem& image = item.image;
    if (item.payloadSize == 0) return;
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
    if (image.pixelBytes < 1 || image.pixelBytes > 4) Fail(item.id, "unknown pixel size");
    if (image.transposed > 1) Fail(item.id, "unknown transposition");
    if (image.encoding != ToneImage::kFiltered && image.encoding != ToneImage::kBits) {
        Fail(item.id, "unknown encoding");
    }
    const int64_t width = image.storedWidth;
    const int64_t height = image.storedHeight;
    const int64_t k = image.pixelBytes;
    if (width == 0 || height == 0) Fail(item.id, "image without pixels");
    const int64_t rowBytes =
        image.encoding == ToneImage::kFiltered ? 1 + width * k : (width + 7) / 8;
    if (rowBytes * height > static_cast<int64_t>(image.compressedSize) * kMostExpansion + 1024 ||
        width * height * k > INT32_MAX) {
        Fail(item.id, "image size does not fit its compressed rows");
    }
    const int32_t n = static_cast<int32_t>(width * k);
    const int32_t kk = static_cast<int32_t>(k);

    image.width = static_cast<int32_t>(image.transposed ? height : width);
    image.height = static_cast<int32_t>(image.transposed ? width : height);
    if (decodePixels) image.pixels.assign(static_cast<size_t>(width * height * k), 0);

    // The stored row as inflated, then the current and previous raw rows,
    // each after k zero bytes.
    std::vector<uint8_t> stored(static_cast<size_t>(rowBytes));
    std::vector<uint8_t> rows(2 * static_cast<size_t>(kk + n), 0);
    uint8_t* current = rows.data() + kk;
    uint8_t* previous = current + kk + n;
    RowInflater inflater(in, item.id, image.compressedSize);
    for (int64_t r = 0; r < height; ++r) {
        inflater.Read(stored.data(), static_cast<int32_t>(rowBytes));
        if (image.encoding == ToneImage::kFiltered) {
            const uint8_t type = stored[0];
            std::memcpy(current, stored.data() + 1, static_cast<size_t>(n));
            if (!ToneImage::UnfilterRow(type, current, previous, n, kk))
                Fail(item.id, "unknown row filter");
            ++image.filterRows[type];
        } else {
            for (int64_t p = 0; p < width; ++p) {
                const bool ink = (stored[static_cast<size_t>(p / 8)] >> (7 - p % 8)) & 1;
                std::memset(current + p * k, ink ? 0xFF : 0, static_cast<size_t>(k));
            }
        }
        if (decodePixels) {
            uint8_t* pixels = image.pixels.data();
            if (image.transposed) {
                // Stored row r is image column r.
                for (int64_t p = 0; p < width; ++p) {
                    std::memcpy(pixels + (p * height + r) * k, current + p * k,
                                static_cast<size_t>(k));
                }
            } else {
                std::memcpy(pixels + r * n, current, static_cast<size_t>(n));
            }
        }
        std::swap(current, previous);
    }
    inflater.End();
}

void ReadItem(XGetStream& in, XToneItem& item, bool decodePixels) {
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
            ReadImage(in, item, decodePixels);
            break;
        default:
            break;  // unknown types keep only their place in the file
    }
}

}  // namespace

XToneDataReader::XToneDataReader(XFile& file, bool decodePixels) {
    XGetStream in(file);
    length = in.Length();
    char magic[8] = {};
    if (length >= 8) in.GetBytes(magic, 8);
    if (length < 8 || std::memcmp(magic, XToneDataExport::kMagic, 8) != 0) {
        throw XToneDataError("not a tone data file");
    }
    XFindChunk finder(in);
    while (finder.Next()) {
        XToneItem item;
        item.id = finder.Id();
        item.role = finder.Role();
        item.type = finder.Type();
        item.payloadSize = finder.Size();
        item.payloadOffset = in.Position();
        item.headerOffset = item.payloadOffset - static_cast<int32_t>(XChunk::kHeaderSize);
        if (finder.Cursor() > length) Fail(item.id, "runs past the end of the file");
        ReadItem(in, item, decodePixels);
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
