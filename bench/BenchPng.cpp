// kelpmill-bench png [FOLDER]: imports a 30000 x 30000 8-bit grey PNG and the
// same picture as an 8-bit grey bitmap, each in a fresh process the way the
// import command reads them (header, check, pixels), and compares the peak
// memory and the time. A 30000 x 30000 RGB PNG is measured against the same
// grey bitmap: the image it gives is as large, and a 24-bit bitmap of that
// size is beyond the 2 GB files the program reads. FOLDER is where the files
// are written (removed at the end); the current folder by default. On Windows
// (the win32 build under Wine) the PNG files go through WIC's factory, which
// hands frames this large to the streaming decoder.

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Bench.h"
#include "BenchFiles.h"
#include "BenchTones.h"
#include "imaging/XImage.h"
#include "tonefile/XFile.h"
#include "tonefile/XImageDecoder.h"

#if defined(__linux__)
#include <unistd.h>

#include "tonefile/libpng/PPngDecoder.h"
#include "tonefile/posix/PFile.h"
#elif defined(_WIN32)
#include "framework/win/WinApi.h"
// windows.h first.
#include <psapi.h>

#include "tonefile/wic/WPngDecoder.h"
#include "tonefile/win/WFile.h"
#endif

namespace {

constexpr int32_t kSide = 30000;

// A coarse screen of two greys: cheap to make, and it compresses as tone
// tiles do.
inline uint8_t Grey(int32_t x, int32_t y) {
    return ((x / 7 + y / 5) & 1) ? 230 : 40;
}

// The same screen in two colours, as red, green, blue.
inline const uint8_t* Colour(int32_t x, int32_t y) {
    static const uint8_t light[3] = {230, 200, 170};
    static const uint8_t dark[3] = {40, 80, 20};
    return ((x / 7 + y / 5) & 1) ? light : dark;
}

// The process's peak memory in KiB.
long PeakKilobytes() {
#if defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return static_cast<long>(counters.PeakWorkingSetSize / 1024);
#else
    return BenchPeakKilobytes();
#endif
}

void Big32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

bool WriteChunk(std::FILE* f, const char* type, const uint8_t* data, size_t size) {
    std::vector<uint8_t> head;
    Big32(head, static_cast<uint32_t>(size));
    head.insert(head.end(), type, type + 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
    std::vector<uint8_t> tail;
    Big32(tail, static_cast<uint32_t>(crc));
    return std::fwrite(head.data(), 1, head.size(), f) == head.size() &&
           (size == 0 || std::fwrite(data, 1, size, f) == size) &&
           std::fwrite(tail.data(), 1, tail.size(), f) == tail.size();
}

bool WritePng(const std::string& path, bool rgb) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    Big32(header, kSide);
    Big32(header, kSide);
    // 8-bit grey or RGB, not interlaced
    header.insert(header.end(), {8, static_cast<uint8_t>(rgb ? 2 : 0), 0, 0, 0});
    bool ok =
        std::fwrite(signature, 1, 8, f) == 8 && WriteChunk(f, "IHDR", header.data(), header.size());
    z_stream z;
    std::memset(&z, 0, sizeof z);
    ok = ok && deflateInit(&z, 1) == Z_OK;
    const int32_t channels = rgb ? 3 : 1;
    std::vector<uint8_t> row(static_cast<size_t>(kSide) * channels + 1), out(1 << 20);
    for (int32_t y = 0; y <= kSide && ok; y++) {
        const bool last = y == kSide;
        if (!last) {
            row[0] = 0;  // no filter
            for (int32_t x = 0; x < kSide; x++) {
                if (rgb) {
                    std::memcpy(&row[x * 3 + 1], Colour(x, y), 3);
                } else {
                    row[x + 1] = Grey(x, y);
                }
            }
        }
        z.next_in = row.data();
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        int result = Z_OK;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            const size_t made = out.size() - z.avail_out;
            if (made > 0) ok = ok && WriteChunk(f, "IDAT", out.data(), made);
        } while (ok && (z.avail_out == 0 || (last && result != Z_STREAM_END)));
    }
    deflateEnd(&z);
    ok = ok && WriteChunk(f, "IEND", nullptr, 0);
    return std::fclose(f) == 0 && ok;
}

bool WriteGreyPng(const std::string& path) {
    return WritePng(path, false);
}

bool WriteRgbPng(const std::string& path) {
    return WritePng(path, true);
}

// The same screen as an 8-bit grey bitmap without a resolution, as the PNG
// files have none.
bool WriteBitmap(const std::string& path) {
    return WriteGreyBmpRows(path, kSide, kSide, 0, [](uint32_t y, uint8_t* greys) {
        for (int32_t x = 0; x < kSide; x++) greys[x] = Grey(x, static_cast<int32_t>(y));
    });
}

// One import in this process, as the command does it; prints the peak
// growth in KiB and the seconds taken.
int ImportOnce(const char* path) {
#if defined(__linux__)
    XFile::SetFactory(&PFile::Make);
    XImageDecoder::SetPngFactory(&PPngDecoder::Make);
#elif defined(_WIN32)
    XFile::SetFactory(&WFile::Make);
    XImageDecoder::SetPngFactory(&WPngDecoder::Make);
#else
    (void)path;
    return 1;
#endif
    std::unique_ptr<XFile> file(XFile::New());
    file->SetPath(XString(path));
    const long before = PeakKilobytes();
    const double start = BenchSeconds();
    std::unique_ptr<XImageDecoder> decoder(XImageDecoder::New(*file));
    int32_t width = 0, height = 0, ppm = 0;
    XImage image;
    const bool ok = decoder && decoder->ReadHeader(width, height, ppm) && decoder->Check() &&
                    decoder->ReadInk(image);
    const double seconds = BenchSeconds() - start;
    BenchKeep(image.origin[image.rowStep]);
    std::printf("%ld %.3f %d\n", PeakKilobytes() - before, seconds, ok ? 1 : 0);
    return ok ? 0 : 1;
}

struct Import {
    long kilobytes = -1;
    double seconds = 0;
    bool ok = false;
};

// Runs one import in a fresh process of this program.
Import ImportInChild(const std::string& path) {
    Import result;
#if defined(__linux__) || defined(_WIN32)
    char self[4096];
#if defined(_WIN32)
    const DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    if (length == 0 || length >= sizeof self) return result;
    // The command processor drops the outer pair of quotes.
    const std::string command = "\"\"" + std::string(self) + "\" png --import \"" + path + "\"\"";
    FILE* child = _popen(command.c_str(), "r");
#else
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return result;
    self[length] = '\0';
    const std::string command = "'" + std::string(self) + "' png --import '" + path + "'";
    FILE* child = popen(command.c_str(), "r");
#endif
    if (!child) return result;
    int ok = 0;
    if (std::fscanf(child, "%ld %lf %d", &result.kilobytes, &result.seconds, &ok) != 3) {
        result.kilobytes = -1;
    }
    result.ok = ok == 1;
#if defined(_WIN32)
    _pclose(child);
#else
    pclose(child);
#endif
#else
    (void)path;
#endif
    return result;
}

int RunPng(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--import") == 0) return ImportOnce(argv[2]);
#if !defined(__linux__) && !defined(_WIN32)
    std::printf("png: memory is measured on Linux and Windows only\n");
    return 1;
#endif
    const std::string folder = argc >= 2 ? std::string(argv[1]) + "/" : "";
    const std::string png = folder + "kelpmill-bench-png.png";
    const std::string rgb = folder + "kelpmill-bench-png-rgb.png";
    const std::string bmp = folder + "kelpmill-bench-png.bmp";
    if (!BenchWrittenFile("png", png, WriteGreyPng) || !BenchWrittenFile("png", rgb, WriteRgbPng) ||
        !BenchWrittenFile("png", bmp, WriteBitmap)) {
        return 1;
    }
    const Import fromPng = ImportInChild(png);
    const Import fromRgb = ImportInChild(rgb);
    const Import fromBmp = ImportInChild(bmp);
    std::remove(png.c_str());
    std::remove(rgb.c_str());
    std::remove(bmp.c_str());
    if (!fromPng.ok || !fromRgb.ok || !fromBmp.ok || fromPng.kilobytes <= 0 ||
        fromRgb.kilobytes <= 0 || fromBmp.kilobytes <= 0) {
        std::printf("png: the imports did not run\n");
        return 1;
    }
    std::printf("%d x %d PNG:     %ld KiB peak, %.3f s\n", kSide, kSide, fromPng.kilobytes,
                fromPng.seconds);
    std::printf("%d x %d RGB PNG: %ld KiB peak, %.3f s\n", kSide, kSide, fromRgb.kilobytes,
                fromRgb.seconds);
    std::printf("%d x %d bitmap:  %ld KiB peak, %.3f s\n", kSide, kSide, fromBmp.kilobytes,
                fromBmp.seconds);
    std::printf("png rgb memory ratio: %.3f\n",
                static_cast<double>(fromRgb.kilobytes) / static_cast<double>(fromBmp.kilobytes));
    std::printf("png time ratio: %.2f\n", fromPng.seconds / fromBmp.seconds);
    std::printf("png memory ratio: %.3f\n",
                static_cast<double>(fromPng.kilobytes) / static_cast<double>(fromBmp.kilobytes));
    return 0;
}

}  // namespace

KELPMILL_BENCH("png", "a 30000 x 30000 PNG import against the same bitmap: memory and time",
               RunPng);
