#include "tonefile/XPngHeader.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "framework/XError.h"
#include "tonefile/XBuffer.h"
#include "tonefile/XGetStream.h"

namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int32_t kSignatureBytes = 8;
// Length, type and CRC around every chunk's data.
constexpr int32_t kChunkFrame = 12;
constexpr int32_t kHeaderDataBytes = 13;
constexpr int32_t kPhysBytes = 9;
constexpr uint8_t kMetre = 1;
constexpr uint32_t kLargestLength = 0x7FFFFFFF;
// Image data are inflated through a window of this size.
constexpr int32_t kInflateBytes = 1 << 16;
constexpr uint8_t kLargestFilter = 4;

constexpr uint32_t Type(const char (&name)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(name[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[3]));
}

constexpr uint32_t kHeaderChunk = Type("IHDR");
constexpr uint32_t kPaletteChunk = Type("PLTE");
constexpr uint32_t kDataChunk = Type("IDAT");
constexpr uint32_t kEndChunk = Type("IEND");
constexpr uint32_t kTransparencyChunk = Type("tRNS");
constexpr uint32_t kPhysicalChunk = Type("pHYs");

// Chunk types are four ASCII letters; other bytes mean a damaged file.
bool IsValidType(uint32_t type) {
    for (int shift = 0; shift < 32; shift += 8) {
        const uint8_t c = static_cast<uint8_t>(type >> shift);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return true;
}

// A chunk whose type begins with a capital letter is one a reader must
// understand.
bool IsCritical(uint32_t type) {
    return (type & 0x20000000u) == 0;
}

uint32_t Big32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

bool IsValidDepth(uint8_t colourType, int32_t depth) {
    switch (colourType) {
        case XPngHeader::kGrey:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case XPngHeader::kIndexed:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case XPngHeader::kRgb:
        case XPngHeader::kGreyAlpha:
        case XPngHeader::kRgba:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

// Walks the chunks of a file one at a time, each checked against the
// file's length before anything of it is read.
class ChunkWalker {
  public:
    explicit ChunkWalker(XGetStream& stream) : stream(stream), length(stream.Length()) {}

    bool Start() {
        if (length < kSignatureBytes) return false;
        uint8_t signature[kSignatureBytes];
        stream.Seek(0);
        stream.GetBytes(signature, kSignatureBytes);
        next = kSignatureBytes;
        return std::memcmp(signature, kSignature, kSignatureBytes) == 0;
    }

    // Moves to the next chunk; false when the file ends inside it.
    bool Next() {
        if (length - next < kChunkFrame) return false;
        stream.Seek(next);
        const uint32_t size = stream.GetUInt32();
        type = stream.GetUInt32();
        if (size > kLargestLength || size > static_cast<uint32_t>(length - next - kChunkFrame) ||
            !IsValidType(type)) {
            return false;
        }
        dataLength = static_cast<int32_t>(size);
        dataStart = next + 8;
        next = dataStart + dataLength + 4;
        return true;
    }

    // The chunk's data, which must be at most `room` bytes.
    bool ReadData(uint8_t* data, int32_t room) {
        if (dataLength > room) return false;
        stream.Seek(dataStart);
        stream.GetBytes(data, dataLength);
        return CrcOf(data, dataLength) == StoredCrc();
    }

    // Checks the CRC of a chunk of any size, handing its data in pieces to
    // the consumer (false from it stops the walk).
    template <typename Consumer>
    bool WalkData(XBuffer& piece, Consumer consume) {
        stream.Seek(dataStart);
        uint32_t crc = TypeCrc();
        for (int32_t left = dataLength; left > 0;) {
            const int32_t n = std::min(left, piece.Size());
            stream.GetBytes(piece.Data(), n);
            crc = static_cast<uint32_t>(crc32(crc, piece.Data(), static_cast<uInt>(n)));
            if (!consume(piece.Data(), n)) return false;
            left -= n;
        }
        return crc == StoredCrc();
    }

    uint32_t type = 0;
    int32_t dataLength = 0;

  private:
    uint32_t TypeCrc() const {
        const uint8_t bytes[4] = {static_cast<uint8_t>(type >> 24),
                                  static_cast<uint8_t>(type >> 16), static_cast<uint8_t>(type >> 8),
                                  static_cast<uint8_t>(type)};
        return static_cast<uint32_t>(crc32(crc32(0, Z_NULL, 0), bytes, 4));
    }

    uint32_t CrcOf(const uint8_t* data, int32_t n) const {
        return static_cast<uint32_t>(crc32(TypeCrc(), data, static_cast<uInt>(n)));
    }

    uint32_t StoredCrc() {
        stream.Seek(dataStart + dataLength);
        return stream.GetUInt32();
    }

    XGetStream& stream;
    int32_t length;
    int32_t next = 0;
    int32_t dataStart = 0;
};

bool ReadImageHeader(ChunkWalker& walker, XPngHeader& header) {
    uint8_t data[kHeaderDataBytes];
    if (!walker.Next() || walker.type != kHeaderChunk || walker.dataLength != kHeaderDataBytes) {
        return false;
    }
    if (!walker.ReadData(data, kHeaderDataBytes)) return false;
    const uint32_t width = Big32(data);
    const uint32_t height = Big32(data + 4);
    if (width == 0 || height == 0 || width > kLargestLength || height > kLargestLength) {
        return false;
    }
    header.width = static_cast<int32_t>(width);
    header.height = static_cast<int32_t>(height);
    header.depth = data[8];
    header.colourType = data[9];
    const uint8_t compression = data[10];
    const uint8_t filter = data[11];
    const uint8_t interlace = data[12];
    if (!IsValidDepth(header.colourType, header.depth)) return false;
    if (compression != 0 || filter != 0 || interlace > 1) return false;
    header.interlaced = interlace == 1;
    return true;
}

// The palette of an indexed file; a suggested palette of other files is
// not used.
bool ReadPalette(ChunkWalker& walker, XPngHeader& header) {
    uint8_t data[256 * 3];
    const bool fits = walker.dataLength % 3 == 0 && walker.dataLength > 0 &&
                      walker.dataLength <= static_cast<int32_t>(sizeof data);
    if (header.colourType != XPngHeader::kIndexed) return true;
    if (header.paletteEntries > 0 || !fits || !walker.ReadData(data, sizeof data)) return false;
    header.paletteEntries = walker.dataLength / 3;
    for (int32_t i = 0; i < header.paletteEntries; i++) {
        std::memcpy(header.palette[i], data + i * 3, 3);
        header.palette[i][3] = 0xFF;
    }
    return true;
}

// Transparency that does not fit the file's colour type is not used, as
// common decoders do.
bool ReadTransparency(ChunkWalker& walker, XPngHeader& header) {
    uint8_t data[256];
    if (walker.dataLength > static_cast<int32_t>(sizeof data)) return true;
    if (!walker.ReadData(data, sizeof data)) return false;
    const int32_t n = walker.dataLength;
    switch (header.colourType) {
        case XPngHeader::kIndexed:
            if (header.paletteEntries == 0 || n > header.paletteEntries) return true;
            for (int32_t i = 0; i < n; i++) header.palette[i][3] = data[i];
            return true;
        case XPngHeader::kGrey:
        case XPngHeader::kRgb: {
            const int32_t samples = header.colourType == XPngHeader::kGrey ? 1 : 3;
            if (n != samples * 2 || header.hasKey) return true;
            header.hasKey = true;
            for (int32_t i = 0; i < samples; i++) {
                header.key[i] = static_cast<uint16_t>(data[i * 2] << 8 | data[i * 2 + 1]);
            }
            return true;
        }
        default:
            return true;
    }
}

bool ReadPhysical(ChunkWalker& walker, XPngHeader& header) {
    uint8_t data[kPhysBytes];
    if (walker.dataLength != kPhysBytes) return true;
    if (!walker.ReadData(data, kPhysBytes)) return false;
    if (data[8] == kMetre) {
        header.pixelsPerMetre = static_cast<int32_t>(std::min<uint32_t>(Big32(data), INT32_MAX));
    }
    return true;
}

// Reads the chunks before the image data; the walker is left on the first
// image data chunk.
// With a piece buffer, the CRC of every chunk on the way is checked too,
// also of those that are not used.
bool ReadUpToData(ChunkWalker& walker, XPngHeader& header, XBuffer* piece) {
    header = XPngHeader();
    if (!walker.Start() || !ReadImageHeader(walker, header)) return false;
    auto skip = [](const uint8_t*, int32_t) { return true; };
    // The format's order: one palette, then at most one tRNS; decoders
    // part ways on files that break it, so such a file is damaged.
    bool palette = false;
    bool transparency = false;
    while (walker.Next()) {
        if (piece && walker.type != kDataChunk && !walker.WalkData(*piece, skip)) return false;
        switch (walker.type) {
            case kDataChunk:
                return header.colourType != XPngHeader::kIndexed || header.paletteEntries > 0;
            case kPaletteChunk:
                if (palette || transparency) return false;
                palette = true;
                if (!ReadPalette(walker, header)) return false;
                break;
            case kTransparencyChunk:
                if (transparency) return false;
                transparency = true;
                if (!ReadTransparency(walker, header)) return false;
                break;
            case kPhysicalChunk:
                if (!ReadPhysical(walker, header)) return false;
                break;
            default:
                if (IsCritical(walker.type)) return false;  // IHDR again, IEND, unknown
                break;
        }
    }
    return false;
}

// Follows the inflated image data row by row: every row starts with a
// filter type, and the rows end exactly where the data do. With a receiver,
// each row is gathered and handed over once complete.
class RowTracker {
  public:
    RowTracker(const XPngHeader& header, XPngRowReceiver* receiver)
        : header(header), receiver(receiver) {
        if (receiver) {
            const int64_t largest = 1 + header.RowBytes(header.width);
            if (largest > INT32_MAX) XError::Throw(XError::kNoMemory);
            row.SetSize(static_cast<int32_t>(largest));
        }
        StartPass(0);
    }

    bool Consume(const uint8_t* data, int32_t n) {
        for (int32_t at = 0; at < n;) {
            if (pass >= XPngHeader::kPassCount) return false;  // more than the rows
            if (left == rowBytes) {
                if (data[at] > kLargestFilter) return false;
            }
            const int32_t take = static_cast<int32_t>(std::min<int64_t>(left, n - at));
            if (receiver) std::memcpy(row.Data() + (rowBytes - left), data + at, take);
            at += take;
            left -= take;
            if (left > 0) continue;
            if (receiver) {
                receiver->TakeRow(row.Data(), static_cast<int32_t>(rowBytes - 1), pass, passRow);
            }
            left = rowBytes;
            if (++passRow == rows) StartPass(pass + 1);
        }
        return true;
    }

    bool Done() const { return pass >= XPngHeader::kPassCount; }

  private:
    void StartPass(int32_t first) {
        pass = first;
        passRow = 0;
        if (!header.interlaced && pass > 0) pass = XPngHeader::kPassCount;
        for (; pass < XPngHeader::kPassCount; pass++) {
            const int32_t columns = header.PassColumns(pass);
            rows = header.PassRows(pass);
            if (columns > 0 && rows > 0) {
                rowBytes = 1 + header.RowBytes(columns);
                left = rowBytes;
                return;
            }
            if (!header.interlaced) break;
        }
        pass = XPngHeader::kPassCount;
    }

    const XPngHeader& header;
    XPngRowReceiver* receiver;  // not owned; null when rows are not kept
    XBuffer row;                // the row being gathered, filter type first
    int32_t pass = 0;
    int32_t rows = 0;
    int32_t passRow = 0;
    int64_t rowBytes = 0;
    int64_t left = 0;
};

// Inflates the image data through a window of bounded size and follows
// their rows.
class DataCheck {
  public:
    DataCheck(const XPngHeader& header, XPngRowReceiver* receiver)
        : rows(header, receiver), window(kInflateBytes) {
        std::memset(&stream, 0, sizeof stream);
        ready = inflateInit(&stream) == Z_OK;
    }
    DataCheck(const DataCheck&) = delete;
    DataCheck& operator=(const DataCheck&) = delete;
    ~DataCheck() {
        if (ready) inflateEnd(&stream);
    }

    bool Feed(const uint8_t* data, int32_t n) {
        if (!ready) return false;
        if (ended) return n == 0;
        stream.next_in = const_cast<Bytef*>(data);
        stream.avail_in = static_cast<uInt>(n);
        // A full window may leave output inside zlib, so inflate runs
        // until it has both taken all input and had room to spare.
        do {
            stream.next_out = window.Data();
            stream.avail_out = static_cast<uInt>(window.Size());
            const int result = inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) return false;
            const int32_t produced = window.Size() - static_cast<int32_t>(stream.avail_out);
            if (!rows.Consume(window.Data(), produced)) return false;
            ended = result == Z_STREAM_END;
            if (ended || result == Z_BUF_ERROR) break;
        } while (stream.avail_in > 0 || stream.avail_out == 0);
        // What follows the end of the compressed data is damage.
        return !ended || stream.avail_in == 0;
    }

    bool Finished() const { return ended && rows.Done(); }

  private:
    z_stream stream;
    RowTracker rows;
    XBuffer window;
    bool ready = false;
    bool ended = false;
};

}  // namespace

const XPngHeader::Pass XPngHeader::kPasses[kPassCount] = {
    {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2},
};

bool XPngHeader::IsSameLayout(const XPngHeader& other) const {
    return width == other.width && height == other.height && depth == other.depth &&
           colourType == other.colourType && interlaced == other.interlaced;
}

int32_t XPngHeader::Channels() const {
    switch (colourType) {
        case kRgb:
            return 3;
        case kGreyAlpha:
            return 2;
        case kRgba:
            return 4;
        default:
            return 1;
    }
}

int64_t XPngHeader::RowBytes(int32_t columns) const {
    return (static_cast<int64_t>(columns) * Channels() * depth + 7) / 8;
}

int32_t XPngHeader::PassColumns(int32_t pass) const {
    if (!interlaced) return pass == 0 ? width : 0;
    const Pass& p = kPasses[pass];
    return width > p.x ? (width - p.x + p.dx - 1) / p.dx : 0;
}

int32_t XPngHeader::PassRows(int32_t pass) const {
    if (!interlaced) return pass == 0 ? height : 0;
    const Pass& p = kPasses[pass];
    return height > p.y ? (height - p.y + p.dy - 1) / p.dy : 0;
}

int32_t XPngHeader::DeliveredRows() const {
    int64_t rows = 0;
    for (int32_t pass = 0; pass < kPassCount; pass++) {
        if (PassColumns(pass) > 0) rows += PassRows(pass);
    }
    return static_cast<int32_t>(std::min<int64_t>(rows, INT32_MAX));
}

int64_t XPngHeader::DataBytes() const {
    int64_t bytes = 0;
    for (int32_t pass = 0; pass < kPassCount; pass++) {
        const int32_t columns = PassColumns(pass);
        if (columns > 0) bytes += PassRows(pass) * (1 + RowBytes(columns));
    }
    return bytes;
}

bool IsPngFile(XFile& file) {
    XGetStream stream(file);
    if (stream.Length() < kSignatureBytes) return false;
    uint8_t signature[kSignatureBytes];
    stream.GetBytes(signature, kSignatureBytes);
    return std::memcmp(signature, kSignature, kSignatureBytes) == 0;
}

bool ReadPngHeader(XGetStream& stream, XPngHeader& header) {
    ChunkWalker walker(stream);
    return ReadUpToData(walker, header, nullptr);
}

bool CheckPngFile(XGetStream& stream, const XPngHeader& header, XPngRowReceiver* receiver) {
    ChunkWalker walker(stream);
    XBuffer piece(kInflateBytes);
    // The file may have changed since its header was read.
    XPngHeader again;
    if (!ReadUpToData(walker, again, &piece) || !again.IsSameLayout(header)) return false;
    DataCheck data(header, receiver);
    auto skip = [](const uint8_t*, int32_t) { return true; };
    bool afterData = false;
    do {
        if (walker.type == kEndChunk) {
            return walker.dataLength == 0 && data.Finished() && walker.WalkData(piece, skip);
        }
        if (walker.type == kDataChunk) {
            // The image data are one run of chunks.
            if (afterData) return false;
            auto feed = [&data](const uint8_t* bytes, int32_t n) { return data.Feed(bytes, n); };
            if (!walker.WalkData(piece, feed)) return false;
        } else {
            afterData = true;
            if (IsCritical(walker.type) && walker.type != kPaletteChunk) return false;
            if (walker.type == kPaletteChunk && header.colourType == XPngHeader::kIndexed) {
                return false;  // the palette comes before the image data
            }
            if (!walker.WalkData(piece, skip)) return false;
        }
    } while (walker.Next());
    return false;
}
