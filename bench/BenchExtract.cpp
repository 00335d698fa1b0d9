// kelpmill-bench extract [FILE]: turns the tone image of a tone data file
// into the 8-bit grey bitmap that `kelpmill-cli extract` writes, converting
// the rows while they are inflated, and compares that with keeping the
// decoded image and then building the bitmap from it (the image held twice).
// FILE is where the 8000 x 8000 tone data file is written (removed at the
// end); the current folder by default. Prints times and the peak memory
// growth of each and ends with "extract ratio: X.XX", the memory of the
// conversion against the baseline (the time ratio where the platform does
// not report memory).

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Bench.h"
#include "BenchFiles.h"
#include "CountingFile.h"
#include "tonefile/XFile.h"
#include "tonefile/XGreyBitmapExport.h"
#include "tonefile/XSetStream.h"
#include "tonefile/XToneDataReader.h"

namespace {

constexpr int32_t kSide = 8000;

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// A tone data file whose tone image is a grey tile of soft diagonal bands,
// rows stored unfiltered; deflated row by row, so writing it does not raise
// the process's peak memory above what is measured afterwards.
bool WriteTone(const std::string& path) {
    std::vector<uint8_t> stream;
    z_stream zlib;
    std::memset(&zlib, 0, sizeof zlib);
    deflateInit(&zlib, 6);
    std::vector<uint8_t> row(1 + kSide);
    std::vector<uint8_t> piece(65536);
    for (int32_t y = 0; y <= kSide; ++y) {
        const bool last = y == kSide;
        row[0] = 1;  // filter type: none
        for (int32_t x = 0; x < kSide; ++x) row[1 + x] = static_cast<uint8_t>((x + 2 * y) % 97 * 2);
        zlib.next_in = last ? nullptr : row.data();
        zlib.avail_in = last ? 0 : static_cast<uInt>(row.size());
        int result;
        do {
            zlib.next_out = piece.data();
            zlib.avail_out = static_cast<uInt>(piece.size());
            result = deflate(&zlib, last ? Z_FINISH : Z_NO_FLUSH);
            stream.insert(stream.end(), piece.data(), zlib.next_out);
        } while (zlib.avail_out == 0 || (last && result != Z_STREAM_END));
    }
    deflateEnd(&zlib);
    std::vector<uint8_t> head = {'T', 'o', 'n', 'e', 'D', 'a', 't', 'a'};
    Put32(head, 16);
    Put32(head, 111);
    Put32(head, 1);  // role 0, type 1: image
    Put32(head, static_cast<uint32_t>(20 + stream.size()));
    Put32(head, kSide);
    Put32(head, kSide);
    Put32(head, 1);  // one byte per pixel
    Put32(head, 2);  // not transposed, encoding 2
    Put32(head, static_cast<uint32_t>(stream.size()));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size() &&
              std::fwrite(stream.data(), 1, stream.size(), f) == stream.size();
    return std::fclose(f) == 0 && ok;
}

// Seconds to make and write the bitmap through the reader's sink.
double TimeSink(XFile& file) {
    const double start = BenchSeconds();
    XGreyBitmapExport bitmap;
    XToneDataReader reader(file, 111, bitmap);
    CountingFile out;
    XSetStream stream(out);
    bitmap.Write(stream);
    stream.Flush();
    BenchKeep(stream.Position());
    return BenchSeconds() - start;
}

// Seconds to decode the whole image, then build the bitmap's rows from it.
double TimeWhole(XFile& file) {
    const double start = BenchSeconds();
    XToneDataReader reader(file, true);
    const XToneImageItem& image = reader.Find(111)->image;
    const size_t rowBytes = (static_cast<size_t>(image.width) + 3) & ~size_t(3);
    std::vector<uint8_t> rows(rowBytes * image.height);
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* from = image.pixels.data() + size_t(y) * image.width * image.pixelBytes;
        uint8_t* to = rows.data() + rowBytes * (image.height - 1 - y);
        for (int32_t x = 0; x < image.width; ++x) to[x] = 255 - from[x * image.pixelBytes];
    }
    CountingFile out;
    XSetStream stream(out);
    stream.PutBytes(rows.data(), static_cast<int32_t>(rows.size()));
    stream.Flush();
    BenchKeep(stream.Position());
    return BenchSeconds() - start;
}

int RunExtract(int argc, char** argv) {
    const std::string path = argc >= 2 ? argv[1] : "kelpmill-bench-extract.tdt";
    std::unique_ptr<XFile> file = BenchWrittenFile("extract", path, WriteTone);
    if (!file) return 1;
    // The smaller need first: the peak only grows.
    const long before = BenchPeakKilobytes();
    const double sink = TimeSink(*file);
    const long sinkGrowth = BenchPeakKilobytes() - before;
    const double whole = TimeWhole(*file);
    const long wholeGrowth = BenchPeakKilobytes() - before;
    std::remove(path.c_str());
    std::printf("%d x %d pixels, one byte each\n", kSide, kSide);
    std::printf("rows converted as inflated: %.3f s, peak memory growth %ld KiB\n", sink,
                sinkGrowth);
    std::printf("image kept, then the bitmap: %.3f s, peak memory growth %ld KiB\n", whole,
                wholeGrowth);
    const double ratio = wholeGrowth > 0 ? double(sinkGrowth) / wholeGrowth : sink / whole;
    std::printf("extract ratio: %.2f\n", ratio);
    return 0;
}

}  // namespace

KELPMILL_BENCH("extract", "tone image to grey bitmap row by row vs. the image held twice",
               RunExtract);
