#include "tonefile/XBitmapReader.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

#include "framework/XProgress.h"
#include "imaging/XImage.h"
#include "tonefile/XBuffer.h"
#include "tonefile/XGetStream.h"
#include "tonefile/XGrey.h"

namespace {

constexpr uint16_t kBitmapMagic = 0x424D;  // "BM"
constexpr int32_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;
// The channel masks sit right after a 40-byte information header and at the
// same file offset inside the longer headers.
constexpr int32_t kMaskOffset = kFileHeaderBytes + kInfoHeaderBytes;
constexpr int32_t kMaskBytes = 12;       // red, green, blue
constexpr int32_t kAlphaMaskBytes = 16;  // red, green, blue, alpha
constexpr int32_t kHeadBytes = kMaskOffset + kAlphaMaskBytes;
// Information headers of this size and longer carry an alpha mask after the
// colour masks.
constexpr uint32_t kAlphaHeaderBytes = 56;
constexpr int32_t kTableEntries = 256;

enum Compression : uint32_t {
    kPlain = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kAlphaBitFields = 6,
};

// Rows are converted in pieces of this many pixels, so the scratch space of
// a row stays small whatever the width.
constexpr int32_t kPiece = 4096;
// Uncompressed rows are read in blocks of about this many bytes.
constexpr int32_t kBlockBytes = 1 << 20;

inline uint16_t Little16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t Little32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool HasMasks(uint32_t compression) {
    return compression == kBitFields || compression == kAlphaBitFields;
}

// True for no bits or one group of adjacent bits.
bool IsContiguous(uint32_t mask) {
    if (mask == 0) return true;
    const uint32_t bits = mask >> __builtin_ctz(mask);
    return (bits & (bits + 1)) == 0;
}

// One colour channel of 16- and 32-bit pixels: where its bits sit and how
// their values stretch to 0..255.
class Channel {
  public:
    // The mask is one group of adjacent bits, or none for an absent channel,
    // which reads as 0.
    void Set(uint32_t channelMask) {
        mask = channelMask;
        if (mask == 0) return;
        shift = __builtin_ctz(mask);
        maximum = mask >> shift;
        if (maximum < 256) {
            for (uint32_t v = 0; v <= maximum; v++) table[v] = Stretch(v);
        }
    }

    uint8_t Value(uint32_t pixel) const {
        if (mask == 0) return 0;
        const uint32_t v = (pixel & mask) >> shift;
        return maximum < 256 ? table[v] : Stretch(v);
    }

    // The channel's bits as they are, from 0 to Maximum().
    uint32_t Raw(uint32_t pixel) const { return mask == 0 ? 0 : (pixel & mask) >> shift; }
    uint32_t Maximum() const { return maximum; }
    bool IsPresent() const { return mask != 0; }

  private:
    uint8_t Stretch(uint32_t v) const {
        return static_cast<uint8_t>((static_cast<uint64_t>(v) * 255 + maximum / 2) / maximum);
    }

    uint32_t mask = 0;
    int32_t shift = 0;
    uint32_t maximum = 0;  // largest value of the channel's bits
    uint8_t table[256] = {};
};

// Where everything of one bitmap lies and how its pixels are stored, made
// from the headers and checked against the file's length.
struct Layout {
    int32_t width = 0;
    int32_t height = 0;  // rows, whichever way they are stored
    bool topDown = false;
    int32_t bitCount = 0;
    uint32_t compression = kPlain;
    uint32_t masks[3] = {};  // red, green, blue of 16- and 32-bit pixels
    uint32_t alphaMask = 0;  // 0: every pixel is opaque
    int32_t entryBytes = 4;  // colour table entries of the core header have 3
    int32_t tableOffset = 0;
    int32_t tableEntries = 0;  // entries to read, at most 256
    int32_t pixelOffset = 0;
    int32_t dataBytes = 0;  // from the pixel offset to the end of the file
    int32_t rowBytes = 0;   // of uncompressed rows
};

bool IsSupportedEncoding(const BitmapInfoHeader& info) {
    const uint16_t bits = info.biBitCount;
    if (info.biSize == kCoreHeaderBytes) {
        return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 24;
    }
    switch (info.biCompression) {
        case kPlain:
            return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 ||
                   bits == 32;
        case kRle8:
            return bits == 8;
        case kRle4:
            return bits == 4;
        case kBitFields:
        case kAlphaBitFields:
            return bits == 16 || bits == 32;
        default:
            return false;  // embedded JPEG or PNG, and encodings of other systems
    }
}

// Fills the layout from the headers; false when the file cannot be read as
// they describe it, or when an image of that size in outputBytes bytes per
// pixel cannot be expressed.
bool MakeLayout(const BitmapFileHeader& fileHeader, const BitmapInfoHeader& info,
                int64_t fileLength, int32_t outputBytes, Layout& layout) {
    if (info.biWidth <= 0 || info.biHeight == 0 || info.biHeight == INT32_MIN) return false;
    if (info.biPlanes != 1 || !IsSupportedEncoding(info)) return false;
    layout.width = info.biWidth;
    layout.height = info.biHeight < 0 ? -info.biHeight : info.biHeight;
    layout.topDown = info.biHeight < 0;
    layout.bitCount = info.biBitCount;
    layout.compression = info.biCompression;

    const int64_t imageRowBytes = (static_cast<int64_t>(layout.width) * outputBytes + 3) & ~3;
    if (imageRowBytes * layout.height > INT32_MAX) return false;

    if (HasMasks(layout.compression)) {
        layout.masks[0] = info.redMask;
        layout.masks[1] = info.greenMask;
        layout.masks[2] = info.blueMask;
    } else if (layout.bitCount == 16) {
        layout.masks[0] = 0x7C00;  // 5-5-5
        layout.masks[1] = 0x03E0;
        layout.masks[2] = 0x001F;
    } else if (layout.bitCount == 32) {
        layout.masks[0] = 0xFF0000;  // blue, green, red, unused
        layout.masks[1] = 0x00FF00;
        layout.masks[2] = 0x0000FF;
    }
    for (uint32_t mask : layout.masks) {
        if (layout.bitCount == 16 && mask > 0xFFFF) return false;
        if (!IsContiguous(mask)) return false;
    }
    if (HasMasks(layout.compression)) {
        // Alpha counts only where it is one group of the pixel's own bits
        // apart from the colours; any other alpha mask (a longer header's
        // leftover, say) leaves the pixels opaque, as they always were.
        uint32_t alpha = info.alphaMask;
        if (layout.bitCount == 16) alpha &= 0xFFFF;
        const uint32_t colours = layout.masks[0] | layout.masks[1] | layout.masks[2];
        if (IsContiguous(alpha) && (alpha & colours) == 0) layout.alphaMask = alpha;
    }

    const bool core = info.biSize == kCoreHeaderBytes;
    int64_t headerEnd = kFileHeaderBytes + static_cast<int64_t>(info.biSize);
    if (HasMasks(layout.compression)) {
        const int32_t maskBytes =
            layout.compression == kAlphaBitFields ? kAlphaMaskBytes : kMaskBytes;
        headerEnd = std::max<int64_t>(headerEnd, kMaskOffset + maskBytes);
    }
    if (headerEnd > fileLength) return false;

    // A table of biClrUsed entries may come before pixels of any depth; only
    // indexed pixels use it.
    int64_t declared = info.biClrUsed;
    if (core || (declared == 0 && layout.bitCount <= 8)) {
        declared = layout.bitCount <= 8 ? int64_t{1} << layout.bitCount : 0;
    }
    layout.entryBytes = core ? 3 : 4;
    int64_t entries = layout.bitCount <= 8 ? std::min<int64_t>(declared, kTableEntries) : 0;
    int64_t pixelOffset = headerEnd + declared * layout.entryBytes;
    // The pixels start where the file header says when that lies after the
    // headers; the colour table then ends there at the latest. An offset
    // past the end of the file means the file lost its pixels.
    if (fileHeader.bfOffBits > fileLength) return false;
    if (fileHeader.bfOffBits >= headerEnd) {
        pixelOffset = fileHeader.bfOffBits;
        entries = std::min<int64_t>(entries, (pixelOffset - headerEnd) / layout.entryBytes);
    }
    if (pixelOffset >= fileLength) return false;
    layout.tableOffset = static_cast<int32_t>(headerEnd);
    layout.tableEntries = static_cast<int32_t>(entries);
    layout.pixelOffset = static_cast<int32_t>(pixelOffset);
    layout.dataBytes = static_cast<int32_t>(fileLength - pixelOffset);

    if (layout.compression == kRle8 || layout.compression == kRle4) return true;
    const int64_t rowBytes = RowBytes(layout.width, layout.bitCount);
    // Some writers leave out the padding of the last stored row; it reads
    // as zero. Anything shorter has lost pixels.
    const int64_t lastRowBytes = (static_cast<int64_t>(layout.width) * layout.bitCount + 7) / 8;
    if (rowBytes * (layout.height - 1) + lastRowBytes > layout.dataBytes) return false;
    layout.rowBytes = static_cast<int32_t>(rowBytes);
    return true;
}

// Reads the headers from an open stream and lays the bitmap out.
bool ReadLayout(XGetStream& stream, int32_t outputBytes, Layout& layout) {
    BitmapFileHeader fileHeader;
    BitmapInfoHeader info;
    if (!ReadBitmapHeader(fileHeader, info, stream)) return false;
    if (fileHeader.bfType != kBitmapMagic) return false;
    return MakeLayout(fileHeader, info, stream.Length(), outputBytes, layout);
}

int32_t AbsoluteHeight(int32_t height) {
    if (height == INT32_MIN) return 0;  // no row count can be that
    return height < 0 ? -height : height;
}

// Colour table entries as red, green, blue, and their grey as the request
// wants it. Entries that the file does not hold are black.
struct Palette {
    uint8_t colours[kTableEntries][3] = {};
    uint8_t greys[kTableEntries] = {};
};

void ReadPalette(XGetStream& stream, const Layout& layout, uint8_t request, Palette& palette) {
    if (layout.tableEntries > 0) {
        uint8_t bytes[kTableEntries * 4];
        stream.Seek(layout.tableOffset);
        stream.GetBytes(bytes, layout.tableEntries * layout.entryBytes);
        for (int32_t i = 0; i < layout.tableEntries; i++) {
            const uint8_t* entry = bytes + i * layout.entryBytes;  // blue, green, red
            palette.colours[i][0] = entry[2];
            palette.colours[i][1] = entry[1];
            palette.colours[i][2] = entry[0];
        }
    }
    const uint8_t flip = request == kBitmapInk ? 0xFF : 0;
    for (int32_t i = 0; i < kTableEntries; i++) {
        const uint8_t* c = palette.colours[i];
        palette.greys[i] = Grey(c[0], c[1], c[2]) ^ flip;
    }
}

// Writes converted pixels into image rows at the image's pixel step and
// channel offsets.
class RowWriter {
  public:
    RowWriter(XImage& image, uint8_t request, const Palette& palette)
        : image(image), request(request), palette(palette) {}

    uint8_t* PixelAt(int32_t x, int32_t y) const { return image.PixelAt(x, y); }

    void WriteIndices(uint8_t* target, const uint8_t* indices, int32_t count) const {
        const int32_t step = image.pixelStep;
        if (request == kBitmapColour) {
            const int32_t* offset = image.channelOffset;
            for (int32_t i = 0; i < count; i++, target += step) {
                const uint8_t* colour = palette.colours[indices[i]];
                target[offset[0]] = colour[0];
                target[offset[1]] = colour[1];
                target[offset[2]] = colour[2];
            }
            return;
        }
        target += image.channelOffset[3];
        for (int32_t i = 0; i < count; i++, target += step) *target = palette.greys[indices[i]];
    }

    // Source pixels are blue, green, red.
    void WriteBgr(uint8_t* target, const uint8_t* source, int32_t count) const {
        const int32_t step = image.pixelStep;
        if (request == kBitmapColour) {
            const int32_t* offset = image.channelOffset;
            for (int32_t i = 0; i < count; i++, target += step, source += 3) {
                target[offset[0]] = source[2];
                target[offset[1]] = source[1];
                target[offset[2]] = source[0];
            }
            return;
        }
        target += image.channelOffset[3];
        if (step == 1) {
            if (request == kBitmapInk) {
                GreyRow<0xFF>(target, source, count);
            } else {
                GreyRow<0>(target, source, count);
            }
            return;
        }
        const uint8_t flip = request == kBitmapInk ? 0xFF : 0;
        for (int32_t i = 0; i < count; i++, target += step, source += 3) {
            *target = Grey(source[2], source[1], source[0]) ^ flip;
        }
    }

    // Source pixels are blue, green, red, each over white paper with its
    // alpha, of which largest is full cover.
    void WriteOverPaper(uint8_t* target, const uint8_t* source, const uint32_t* alpha,
                        uint32_t largest, int32_t count) const {
        const int32_t step = image.pixelStep;
        if (request == kBitmapColour) {
            const int32_t* offset = image.channelOffset;
            for (int32_t i = 0; i < count; i++, target += step, source += 3) {
                for (int32_t c = 0; c < 3; c++) {
                    target[offset[c]] = 0xFF ^ OverPaper(0xFF ^ source[2 - c], alpha[i], largest);
                }
            }
            return;
        }
        target += image.channelOffset[3];
        const uint8_t flip = request == kBitmapInk ? 0 : 0xFF;
        for (int32_t i = 0; i < count; i++, target += step, source += 3) {
            const uint8_t ink = 0xFF ^ Grey(source[2], source[1], source[0]);
            *target = OverPaper(ink, alpha[i], largest) ^ flip;
        }
    }

    // Blank paper: white, or no ink.
    void FillPaper() const {
        const uint8_t paper = request == kBitmapInk ? 0 : 0xFF;
        const size_t rowBytes = static_cast<size_t>(image.Width()) * image.pixelBytes;
        for (int32_t y = 0; y < image.Height(); y++) std::memset(PixelAt(0, y), paper, rowBytes);
    }

  private:
    // The hot loop of true-colour files: whole rows of adjacent grey bytes.
    template <uint8_t kFlip>
    static void GreyRow(uint8_t* target, const uint8_t* source, int32_t count) {
        for (int32_t i = 0; i < count; i++, source += 3) {
            target[i] = Grey(source[2], source[1], source[0]) ^ kFlip;
        }
    }

    XImage& image;
    uint8_t request;
    const Palette& palette;
};

// One colour index per pixel from packed 1-, 2- or 4-bit pixels, the
// leftmost in the most significant bits; first is a multiple of 8.
void ExpandIndices(const uint8_t* row, int32_t bitCount, int32_t first, int32_t count,
                   uint8_t* indices) {
    const uint8_t* bytes = row + first / 8 * bitCount;
    const int32_t perByte = 8 / bitCount;
    const uint32_t valueMask = (1u << bitCount) - 1;
    for (int32_t i = 0; i < count; i++) {
        const int32_t shift = 8 - bitCount * (i % perByte + 1);
        indices[i] = static_cast<uint8_t>(bytes[i / perByte] >> shift & valueMask);
    }
}

// Converts one stored uncompressed row into image row y. Channels: red,
// green, blue and alpha of 16- and 32-bit pixels.
void ConvertRow(const uint8_t* row, int32_t y, const Layout& layout, const Channel* channels,
                const RowWriter& writer) {
    const int32_t width = layout.width;
    uint8_t* target = writer.PixelAt(0, y);
    if (layout.bitCount == 8) {
        writer.WriteIndices(target, row, width);
        return;
    }
    if (layout.bitCount == 24) {
        writer.WriteBgr(target, row, width);
        return;
    }
    uint8_t scratch[kPiece * 3];
    for (int32_t first = 0; first < width; first += kPiece) {
        const int32_t count = std::min(kPiece, width - first);
        uint8_t* pieceTarget = writer.PixelAt(first, y);
        if (layout.bitCount < 8) {
            ExpandIndices(row, layout.bitCount, first, count, scratch);
            writer.WriteIndices(pieceTarget, scratch, count);
            continue;
        }
        const int32_t sourceBytes = layout.bitCount / 8;
        const uint8_t* source = row + static_cast<ptrdiff_t>(first) * sourceBytes;
        uint8_t* bgr = scratch;
        const Channel& alpha = channels[3];
        uint32_t alphas[kPiece];
        for (int32_t i = 0; i < count; i++, source += sourceBytes, bgr += 3) {
            const uint32_t pixel = sourceBytes == 2 ? Little16(source) : Little32(source);
            bgr[0] = channels[2].Value(pixel);
            bgr[1] = channels[1].Value(pixel);
            bgr[2] = channels[0].Value(pixel);
            alphas[i] = alpha.Raw(pixel);
        }
        if (alpha.IsPresent()) {
            writer.WriteOverPaper(pieceTarget, scratch, alphas, alpha.Maximum(), count);
        } else {
            writer.WriteBgr(pieceTarget, scratch, count);
        }
    }
}

void ReadRows(XGetStream& stream, const Layout& layout, XBuffer& block, const RowWriter& writer) {
    Channel channels[4];
    for (int32_t i = 0; i < 3; i++) channels[i].Set(layout.masks[i]);
    channels[3].Set(layout.alphaMask);
    const int32_t blockRows = block.Size() / layout.rowBytes;
    stream.Seek(layout.pixelOffset);
    for (int32_t done = 0; done < layout.height;) {
        const int32_t rows = std::min(blockRows, layout.height - done);
        stream.GetBytes(block.Data(), rows * layout.rowBytes);
        for (int32_t i = 0; i < rows; i++, done++) {
            ProgressStep();
            const int32_t y = layout.topDown ? done : layout.height - 1 - done;
            ConvertRow(block.Data() + static_cast<ptrdiff_t>(i) * layout.rowBytes, y, layout,
                       channels, writer);
        }
    }
}

// Walks run-length encoded pixels, stored rows first to last. Runs past the
// right edge are cut there; what the codes skip stays as it is. With a
// writer, the pixels are written and one progress step is taken per row.
// False when the data end inside a code, or before the end-of-bitmap code
// while rows remain.
bool WalkRuns(const uint8_t* data, int32_t size, const Layout& layout, const RowWriter* writer) {
    const bool nibbles = layout.compression == kRle4;
    const int32_t width = layout.width;
    const int32_t height = layout.height;
    int32_t x = 0;
    int32_t row = 0;
    int32_t stepped = 0;
    int32_t at = 0;
    uint8_t indices[256];

    auto stepTo = [&](int32_t rows) {
        if (!writer) return;
        for (; stepped < rows; stepped++) ProgressStep();
    };
    auto put = [&](int32_t count) {
        if (writer && x < width) {
            const int32_t y = layout.topDown ? row : height - 1 - row;
            writer->WriteIndices(writer->PixelAt(x, y), indices, std::min(count, width - x));
        }
        x = std::min(width, x + count);
    };

    while (row < height) {
        if (size - at < 2) return false;
        const uint8_t count = data[at];
        const uint8_t code = data[at + 1];
        at += 2;
        if (count > 0) {  // a run of one index, or of two alternating ones
            for (int32_t i = 0; i < count; i++) {
                indices[i] = !nibbles ? code : (i % 2 == 0 ? code >> 4 : code & 0x0F);
            }
            put(count);
        } else if (code == 0) {  // end of row
            row++;
            x = 0;
            stepTo(row);
        } else if (code == 1) {  // end of bitmap
            break;
        } else if (code == 2) {  // move right and on by the next two bytes
            if (size - at < 2) return false;
            x = std::min(width, x + data[at]);
            row = std::min(height, row + data[at + 1]);
            at += 2;
            stepTo(row);
        } else {  // that many literal indices, padded to an even byte count
            const int32_t bytes = nibbles ? (code + 1) / 2 : code;
            if (size - at < bytes) return false;
            for (int32_t i = 0; i < code; i++) {
                indices[i] = !nibbles
                                 ? data[at + i]
                                 : (i % 2 == 0 ? data[at + i / 2] >> 4 : data[at + i / 2] & 0x0F);
            }
            put(code);
            at += std::min(size - at, bytes + bytes % 2);
        }
    }
    stepTo(height);
    return true;
}

}  // namespace

bool IsBitmapFile(XFile& file) {
    XGetStream stream(file);
    if (stream.Length() < 2) return false;
    uint8_t magic[2];
    stream.GetBytes(magic, 2);
    return (magic[0] << 8 | magic[1]) == kBitmapMagic;
}

bool ReadBitmapHeader(BitmapFileHeader& fileHeader, BitmapInfoHeader& info, XGetStream& stream) {
    fileHeader = BitmapFileHeader();
    info = BitmapInfoHeader();
    uint8_t head[kHeadBytes] = {};
    const int32_t count = std::max(0, std::min(stream.Length(), kHeadBytes));
    stream.Seek(0);
    if (count > 0) stream.GetBytes(head, count);
    if (count < kFileHeaderBytes + 4) return false;

    fileHeader.bfType = static_cast<uint16_t>(head[0] << 8 | head[1]);
    fileHeader.bfSize = Little32(head + 2);
    fileHeader.bfReserved1 = Little16(head + 6);
    fileHeader.bfReserved2 = Little16(head + 8);
    fileHeader.bfOffBits = Little32(head + 10);

    const uint8_t* header = head + kFileHeaderBytes;
    info.biSize = Little32(header);
    if (info.biSize == kCoreHeaderBytes) {
        if (count < kFileHeaderBytes + static_cast<int32_t>(kCoreHeaderBytes)) return false;
        info.biWidth = Little16(header + 4);
        info.biHeight = Little16(header + 6);
        info.biPlanes = Little16(header + 8);
        info.biBitCount = Little16(header + 10);
        return true;
    }
    if (info.biSize < kInfoHeaderBytes || count < kMaskOffset) return false;
    info.biWidth = static_cast<int32_t>(Little32(header + 4));
    info.biHeight = static_cast<int32_t>(Little32(header + 8));
    info.biPlanes = Little16(header + 12);
    info.biBitCount = Little16(header + 14);
    info.biCompression = Little32(header + 16);
    info.biSizeImage = Little32(header + 20);
    info.biXPelsPerMeter = static_cast<int32_t>(Little32(header + 24));
    info.biYPelsPerMeter = static_cast<int32_t>(Little32(header + 28));
    info.biClrUsed = Little32(header + 32);
    info.biClrImportant = Little32(header + 36);
    if (HasMasks(info.biCompression)) {
        const bool alpha =
            info.biCompression == kAlphaBitFields || info.biSize >= kAlphaHeaderBytes;
        if (count < kMaskOffset + (alpha ? kAlphaMaskBytes : kMaskBytes)) return false;
        info.redMask = Little32(head + kMaskOffset);
        info.greenMask = Little32(head + kMaskOffset + 4);
        info.blueMask = Little32(head + kMaskOffset + 8);
        if (alpha) info.alphaMask = Little32(head + kMaskOffset + 12);
    }
    return true;
}

void GetBitmapInfo(int32_t& width, int32_t& height, int32_t& bitCount, int32_t& pixelsPerMetre,
                   XFile& file) {
    width = 0;
    height = 0;
    if (!IsBitmapFile(file)) return;
    XGetStream stream(file);
    BitmapFileHeader fileHeader;
    BitmapInfoHeader info;
    if (!ReadBitmapHeader(fileHeader, info, stream)) return;
    width = info.biWidth;
    height = AbsoluteHeight(info.biHeight);
    bitCount = info.biBitCount;
    pixelsPerMetre = info.biXPelsPerMeter;
}

int32_t GetBitmapHeight(XFile& file) {
    int32_t width = 0, height = 0, bitCount = 0, pixelsPerMetre = 0;
    GetBitmapInfo(width, height, bitCount, pixelsPerMetre, file);
    return height;
}

bool IsReadableBitmap(XFile& file) {
    if (!IsBitmapFile(file)) return false;
    XGetStream stream(file);
    Layout layout;
    if (!ReadLayout(stream, 1, layout)) return false;
    if (layout.compression != kRle8 && layout.compression != kRle4) return true;
    XBuffer data(layout.dataBytes);
    stream.Seek(layout.pixelOffset);
    stream.GetBytes(data.Data(), layout.dataBytes);
    return WalkRuns(data.Data(), layout.dataBytes, layout, nullptr);
}

bool ReadBitmap(XImage& image, XFile& file, uint8_t request) {
    if (request > kBitmapInk) return false;
    if (!IsBitmapFile(file)) return false;
    XGetStream stream(file);
    const int32_t outputBytes = request == kBitmapColour ? 3 : 1;
    Layout layout;
    if (!ReadLayout(stream, outputBytes, layout)) return false;
    Palette palette;
    ReadPalette(stream, layout, request, palette);

    // Everything that can refuse the file or run out of memory comes before
    // the image is touched.
    const bool runs = layout.compression == kRle8 || layout.compression == kRle4;
    XBuffer data;
    if (runs) {
        data.SetSize(layout.dataBytes);
        stream.Seek(layout.pixelOffset);
        stream.GetBytes(data.Data(), layout.dataBytes);
        if (!WalkRuns(data.Data(), layout.dataBytes, layout, nullptr)) return false;
    } else {
        const int32_t blockRows =
            std::max(1, std::min(layout.height, kBlockBytes / layout.rowBytes));
        data.SetSize(blockRows * layout.rowBytes);
    }

    image.Create(XRect(0, 0, layout.width, layout.height), outputBytes);
    if (request == kBitmapColour) {
        image.SetChannels(0, 1, 2, 0);
    } else {
        image.SetChannels(0, 0, 0, 0);
    }
    const RowWriter writer(image, request, palette);
    if (runs) {
        writer.FillPaper();
        WalkRuns(data.Data(), layout.dataBytes, layout, &writer);
    } else {
        ReadRows(stream, layout, data, writer);
    }
    return true;
}

int64_t RowBytes(int32_t width, int32_t bitCount) {
    if (width <= 0 || bitCount <= 0) return 0;
    const int64_t bits = static_cast<int64_t>(width) * bitCount;
    return (bits + 31) / 32 * 4;
}
