// kelpmill-bench writer: the tone image item against zlib alone.
//
// Writes the image item of an 8000 x 8000 grey halftone tile (anti-aliased
// dots) and of its bilevel version into a stream that only counts bytes, and
// deflates the same pixel bytes with zlib alone at level 6 in the same run.
// Prints both times, MB/s and compressed sizes per image and ends with
// "writer ratio: X.XX", the worse of the two time ratios.

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Bench.h"
#include "BenchTones.h"
#include "CountingFile.h"
#include "app/XKMSettings.h"
#include "imaging/XImage.h"
#include "tonefile/XChunk.h"
#include "tonefile/XSetStream.h"
#include "tonefile/XToneDataExport.h"

namespace {

constexpr int32_t kSide = 8000;
constexpr int kRuns = 3;

// Seconds to write the image item; its payload size goes to `size`.
double TimeWriter(const XImage& image, int32_t* size) {
    CountingFile file;
    XSetStream stream(file);
    const double start = BenchSeconds();
    XToneDataExport::WriteImage(stream, km::kItemToneImage, image);
    stream.Flush();
    const double seconds = BenchSeconds() - start;
    *size = stream.Position() - static_cast<int32_t>(XChunk::kHeaderSize);
    return seconds;
}

// Seconds for zlib alone to deflate the rows at level 6 through one reused
// 64 KiB output buffer; the compressed size goes to `size`.
double TimeZlib(const XImage& image, int32_t* size) {
    std::vector<uint8_t> output(65536);
    const double start = BenchSeconds();
    z_stream zlib;
    std::memset(&zlib, 0, sizeof zlib);
    deflateInit(&zlib, 6);
    for (int32_t y = 0; y <= kSide; ++y) {
        const bool last = y == kSide;
        zlib.next_in = last ? nullptr : image.PixelAt(0, y);
        zlib.avail_in = last ? 0 : kSide;
        int result;
        do {
            zlib.next_out = output.data();
            zlib.avail_out = static_cast<uInt>(output.size());
            result = deflate(&zlib, last ? Z_FINISH : Z_NO_FLUSH);
        } while (zlib.avail_out == 0 || (last && result != Z_STREAM_END));
    }
    *size = static_cast<int32_t>(zlib.total_out);
    deflateEnd(&zlib);
    return BenchSeconds() - start;
}

double Measure(const char* name, const XImage& image) {
    const double megabytes = double(kSide) * kSide / 1e6;
    double writer = 1e9, zlib = 1e9;
    int32_t writerSize = 0, zlibSize = 0;
    const long before = BenchPeakKilobytes();
    for (int run = 0; run < kRuns; ++run) {
        writer = std::min(writer, TimeWriter(image, &writerSize));
        zlib = std::min(zlib, TimeZlib(image, &zlibSize));
    }
    const long extra = BenchPeakKilobytes() - before;
    std::printf(
        "%-8s writer %.3f s %7.1f MB/s %10d bytes | zlib -6 %.3f s %7.1f MB/s %10d bytes | ratio "
        "%.2f\n",
        name, writer, megabytes / writer, writerSize, zlib, megabytes / zlib, zlibSize,
        writer / zlib);
    std::printf("%-8s peak memory growth while writing: %ld KiB\n", name, extra);
    BenchKeep(writerSize);
    return writer / zlib;
}

int RunWriter(int, char**) {
    XImage grey;
    MakeHalftone(grey, kSide);
    XImage bilevel;
    MakeBilevel(grey, bilevel);
    std::printf("%d x %d pixels, one byte each, best of %d runs\n", kSide, kSide, kRuns);
    const double greyRatio = Measure("grey", grey);
    const double bilevelRatio = Measure("bilevel", bilevel);
    std::printf("writer ratio: %.2f\n", std::max(greyRatio, bilevelRatio));
    return 0;
}

}  // namespace

KELPMILL_BENCH("writer", "tone image item against zlib alone on 8000 x 8000 tiles", RunWriter);
