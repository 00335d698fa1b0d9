// kelpmill-bench bmp [FILE]: reads a 24-bit 8000 x 8000 bitmap from the
// page cache into ink grey and compares that with reading the same file's
// bytes into memory. FILE is where the bitmap is written (removed at the
// end); the current folder by default.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Bench.h"
#include "BenchFiles.h"
#include "imaging/XImage.h"
#include "tonefile/XBitmapReader.h"
#include "tonefile/XBuffer.h"
#include "tonefile/XFile.h"
#include "tonefile/XGetStream.h"

namespace {

constexpr int32_t kSide = 8000;
constexpr int kRounds = 3;

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

bool WriteBitmap(const std::string& path) {
    const size_t rowBytes = static_cast<size_t>(kSide) * 3;  // a multiple of 4
    std::vector<uint8_t> head(54, 0);
    head[0] = 'B';
    head[1] = 'M';
    Put32(head, 2, static_cast<uint32_t>(54 + rowBytes * kSide));
    Put32(head, 10, 54);
    Put32(head, 14, 40);
    Put32(head, 18, kSide);
    Put32(head, 22, kSide);
    head[26] = 1;   // planes
    head[28] = 24;  // bits per pixel
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size();
    std::vector<uint8_t> row(rowBytes);
    uint32_t seed = 12345;
    for (int32_t y = 0; y < kSide && ok; y++) {
        for (uint8_t& b : row) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<uint8_t>(seed >> 16);
        }
        ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    return std::fclose(f) == 0 && ok;
}

// The baseline: the file's bytes into one block of memory.
double TimeBytes(XFile& file) {
    const double start = BenchSeconds();
    XGetStream stream(file);
    XBuffer bytes(stream.Length());
    stream.GetBytes(bytes.Data(), bytes.Size());
    BenchKeep(bytes.Data()[bytes.Size() / 2]);
    return BenchSeconds() - start;
}

double TimeInk(XFile& file) {
    const double start = BenchSeconds();
    XImage image;
    ReadBitmap(image, file, kBitmapInk);
    BenchKeep(image.origin[image.rowStep]);
    return BenchSeconds() - start;
}

int RunBmp(int argc, char** argv) {
    const std::string path = argc >= 2 ? argv[1] : "kelpmill-bench-bmp.bmp";
    std::unique_ptr<XFile> file = BenchWrittenFile("bmp", path, WriteBitmap);
    if (!file) return 1;
    TimeBytes(*file);  // into the page cache
    double bytes = 1e9;
    double ink = 1e9;
    for (int round = 0; round < kRounds; round++) {
        bytes = std::min(bytes, TimeBytes(*file));
        ink = std::min(ink, TimeInk(*file));
    }
    std::remove(path.c_str());
    std::printf("file bytes into memory: %.3f s\n", bytes);
    std::printf("ink grey image:         %.3f s\n", ink);
    std::printf("bmp ratio: %.2f\n", ink / bytes);
    return 0;
}

}  // namespace

KELPMILL_BENCH("bmp", "24-bit 8000 x 8000 bitmap into ink grey vs. its bytes into memory", RunBmp);
