// libFuzzer harness of the PNG import as the native program runs it: the
// program's own header walk and check, then libpng's decoding into ink.
// The program's own streaming decoder, which stands in for the platform's on
// large images, reads every input too: it must read what the check accepts,
// refuse what it refuses, and give exactly libpng's ink. Every input is a
// whole file, served from memory. Built and run by scripts/fuzz.sh.
// Plain mutations seldom keep a chunk's CRC or the deflate stream intact, so
// the comparison would rarely see pixels; the mutator below also mutates the
// inflated image data and packs them again with valid CRCs.

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "MemoryFile.h"
#include "framework/XError.h"
#include "imaging/XImage.h"
#include "tonefile/XGetStream.h"
#include "tonefile/XImageDecoder.h"
#include "tonefile/XPngHeader.h"
#include "tonefile/XPngRowDecoder.h"
#include "tonefile/libpng/PPngDecoder.h"

// libFuzzer's own mutation of the bytes at data.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

// The import command refuses larger images; the harness keeps its memory small too.
constexpr int64_t kMostPixels = 1 << 22;

enum Outcome { kRead, kRefused, kNoMemory };

Outcome ReadInk(XImageDecoder::Factory factory, XFile& file, XImage& image) {
    std::unique_ptr<XImageDecoder> decoder(factory(file));
    try {
        return decoder->ReadInk(image) ? kRead : kRefused;
    } catch (const XError& error) {
        if (error.code != XError::kNoMemory) std::abort();
        return kNoMemory;
    }
}

bool SameInk(const XImage& a, const XImage& b) {
    if (a.bounds != b.bounds) return false;
    for (int32_t y = 0; y < a.Height(); y++) {
        if (std::memcmp(a.PixelAt(0, y), b.PixelAt(0, y), static_cast<size_t>(a.Width())) != 0) {
            return false;
        }
    }
    return true;
}

typedef std::vector<uint8_t> Bytes;

uint32_t Big32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void PutBig32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

struct Chunk {
    uint32_t type;
    Bytes data;
};

constexpr uint32_t kImageData = 0x49444154;  // IDAT

// The chunks after the 8-byte signature; false when the file does not end
// at a chunk's end.
bool SplitChunks(const uint8_t* data, size_t size, std::vector<Chunk>& chunks) {
    size_t at = 8;
    while (at + 12 <= size) {
        const uint32_t length = Big32(data + at);
        if (length > size - at - 12) return false;
        chunks.push_back({Big32(data + at + 4), Bytes(data + at + 8, data + at + 8 + length)});
        at += 12 + length;
    }
    return size >= 8 && at == size;
}

// The signature and the chunks with their CRCs.
Bytes JoinChunks(const uint8_t* signature, const std::vector<Chunk>& chunks) {
    Bytes out(signature, signature + 8);
    for (const Chunk& chunk : chunks) {
        PutBig32(out, static_cast<uint32_t>(chunk.data.size()));
        PutBig32(out, chunk.type);
        out.insert(out.end(), chunk.data.begin(), chunk.data.end());
        uLong crc = crc32(0, out.data() + out.size() - chunk.data.size() - 4, 4);
        // (zlib's crc32 of no buffer starts afresh.)
        if (!chunk.data.empty()) {
            crc = crc32(crc, chunk.data.data(), static_cast<uInt>(chunk.data.size()));
        }
        PutBig32(out, static_cast<uint32_t>(crc));
    }
    return out;
}

// Turns the filter types at the starts of rows into valid ones, as far as
// the data hold rows of the file's layout.
void KeepFilterTypes(const uint8_t* file, size_t size, uint8_t* raw, size_t rawSize) {
    MemoryFile memory(file, static_cast<int32_t>(size));
    XGetStream stream(memory);
    XPngHeader header;
    if (!ReadPngHeader(stream, header)) return;
    size_t at = 0;
    for (int32_t pass = 0; pass < XPngHeader::kPassCount; pass++) {
        const int32_t columns = header.PassColumns(pass);
        const int64_t rows = columns > 0 ? header.PassRows(pass) : 0;
        for (int64_t row = 0; row < rows && at < rawSize; row++) {
            raw[at] %= 5;
            at += static_cast<size_t>(1 + header.RowBytes(columns));
        }
    }
}

// Mutates the inflated image data of a well-formed file and deflates them
// into one image data chunk; 0 when the file is not such a file.
size_t MutateImageData(uint8_t* data, size_t size, size_t maxSize, std::minstd_rand& random) {
    std::vector<Chunk> chunks;
    if (!SplitChunks(data, size, chunks)) return 0;
    Bytes packed;
    size_t first = chunks.size();
    std::vector<Chunk> others;
    for (size_t i = 0; i < chunks.size(); i++) {
        if (chunks[i].type != kImageData) {
            others.push_back(chunks[i]);
            continue;
        }
        if (first == chunks.size()) first = others.size();
        packed.insert(packed.end(), chunks[i].data.begin(), chunks[i].data.end());
    }
    if (first == chunks.size()) return 0;
    Bytes raw(1 << 18);
    uLongf rawSize = static_cast<uLongf>(raw.size() / 2);
    if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) !=
        Z_OK) {
        return 0;
    }
    // Mostly the rows keep their number and length, so that the files
    // reach the decoders.
    const uLongf rows = rawSize;
    rawSize = LLVMFuzzerMutate(raw.data(), rawSize, random() % 8 == 0 ? raw.size() : rows);
    if (random() % 8 != 0) {
        rawSize = rows;
        KeepFilterTypes(data, size, raw.data(), rawSize);
    }
    Chunk image = {kImageData, Bytes(compressBound(static_cast<uLong>(rawSize)))};
    uLongf packedSize = static_cast<uLongf>(image.data.size());
    const int level = static_cast<int>(random() % 10);
    if (compress2(image.data.data(), &packedSize, raw.data(), rawSize, level) != Z_OK) return 0;
    image.data.resize(packedSize);
    others.insert(others.begin() + static_cast<std::ptrdiff_t>(first), image);
    const Bytes out = JoinChunks(data, others);
    if (out.size() > maxSize) return 0;
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
    std::minstd_rand random(seed);
    if (random() % 4 != 0) {
        const size_t mutated = MutateImageData(data, size, maxSize, random);
        if (mutated > 0) return mutated;
    }
    size = LLVMFuzzerMutate(data, size, maxSize);
    // Most mutations keep the chunks' CRCs right, so that they reach what
    // lies behind them; the rest leave them as they fall.
    std::vector<Chunk> chunks;
    if (random() % 4 == 0 || !SplitChunks(data, size, chunks)) return size;
    const Bytes out = JoinChunks(data, chunks);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    XImageDecoder::SetPngFactory(&PPngDecoder::Make);
    MemoryFile file(data, static_cast<int32_t>(size));
    std::unique_ptr<XImageDecoder> decoder(XImageDecoder::New(file));
    if (!decoder) return 0;
    int32_t width = 0, height = 0, ppm = 0;
    if (!decoder->ReadHeader(width, height, ppm)) return 0;
    if (static_cast<int64_t>(width) * height > kMostPixels) return 0;
    const bool checked = decoder->Check();
    XImage byLibpng;
    XImage byStream;
    const Outcome libpng = ReadInk(&PPngDecoder::Make, file, byLibpng);
    const Outcome stream = ReadInk(&XPngRowDecoder::Make, file, byStream);
    // What the program's check accepts, both decoders read; what it
    // refuses, the streaming decoder refuses as well.
    if (checked && (libpng == kRefused || stream == kRefused)) std::abort();
    if (!checked && stream == kRead) std::abort();
    if (libpng == kRead && byLibpng.bounds != XRect(0, 0, width, height)) std::abort();
    if (libpng == kRead && stream == kRead && !SameInk(byLibpng, byStream)) std::abort();
    return 0;
}
