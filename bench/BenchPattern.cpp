// kelpmill-bench pattern: generating a tone tile against writing it.
//
// Generates a dot screen tile of about 4096 x 4096 pixels (85 lines at 15
// degrees, 1200 dpi, repeated up to that size), a screen gradation, a grain
// tile and a stipple tile (4-pixel dots at 30 %) of the same size, and writes
// each tile as the tone image item of a tone data file into a stream that
// only counts bytes, in the same run. Prints the times, the memory a fresh
// process takes to generate each tile beyond the tile itself (Linux), and
// ends with "pattern ratio: X.XX", the worst of the time ratios (goal: at
// most 1).

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Bench.h"
#include "CountingFile.h"
#include "app/XKMSettings.h"
#include "imaging/XImage.h"
#include "pattern/XPatternGenerator.h"
#include "tonefile/XSetStream.h"
#include "tonefile/XToneDataExport.h"

namespace {

constexpr int32_t kSide = 4096;
constexpr int kRuns = 3;

double TimeGenerator(const XPatternRequest& request, XImage& tile) {
    XPatternReport report;
    const double start = BenchSeconds();
    XPatternGenerator::Generate(request, tile, report);
    return BenchSeconds() - start;
}

double TimeWriter(const XImage& tile) {
    CountingFile file;
    XSetStream stream(file);
    const double start = BenchSeconds();
    XToneDataExport::WriteImage(stream, km::kItemToneImage, tile);
    stream.Flush();
    const double seconds = BenchSeconds() - start;
    BenchKeep(stream.Position());
    return seconds;
}

// The peak memory of generating the request once in this process, beyond
// what the process held before, in KiB; -1 where the platform does not say.
long GenerationGrowth(const char* name) {
#if defined(__linux__)
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return -1;
    self[length] = '\0';
    const std::string command = "'" + std::string(self) + "' pattern --memory " + name;
    FILE* child = popen(command.c_str(), "r");
    if (!child) return -1;
    long kilobytes = -1;
    if (std::fscanf(child, "%ld", &kilobytes) != 1) kilobytes = -1;
    pclose(child);
    return kilobytes;
#else
    (void)name;
    return -1;
#endif
}

double Measure(const char* name, const XPatternRequest& request) {
    double generator = 1e9, writer = 1e9;
    XImage tile;
    for (int run = 0; run < kRuns; ++run) {
        generator = std::min(generator, TimeGenerator(request, tile));
    }
    for (int run = 0; run < kRuns; ++run) writer = std::min(writer, TimeWriter(tile));
    const double tileKilobytes = static_cast<double>(tile.rowStep) * tile.Height() / 1024.0;
    std::printf("%-9s %d x %d: generate %.3f s | write %.3f s | ratio %.2f\n", name, tile.Width(),
                tile.Height(), generator, writer, generator / writer);
    const long growth = GenerationGrowth(name);
    if (growth >= 0) {
        std::printf(
            "%-9s memory: tile %.0f KiB, peak growth while generating %ld KiB (%+.0f KiB "
            "beyond the tile)\n",
            name, tileKilobytes, growth, growth - tileKilobytes);
    }
    return generator / writer;
}

XPatternRequest Screen() {
    XPatternRequest screen;
    screen.kind = XPatternRequest::kScreen;
    screen.lines = 85;
    screen.angle = 15;
    screen.resolution = 1200;
    screen.SetDensity(37);
    screen.minSize = kSide;
    screen.maxSize = kSide;
    return screen;
}

XPatternRequest Gradation() {
    XPatternRequest gradation;
    gradation.kind = XPatternRequest::kScreen;
    gradation.lines = 60;
    gradation.angle = 45;
    gradation.resolution = 600;
    gradation.densityFrom = 0;
    gradation.densityTo = 100;
    gradation.gradient = XPatternRequest::kHorizontal;
    gradation.length = kSide;
    gradation.minSize = kSide;
    gradation.maxSize = kSide;
    return gradation;
}

XPatternRequest Random(XPatternRequest::Kind kind) {
    XPatternRequest random;
    random.kind = kind;
    random.lines = 100;
    random.dot = 4;
    random.SetDensity(30);
    random.minSize = kSide;
    random.maxSize = kSide;
    return random;
}

// The request a name stands for.
XPatternRequest Named(const char* name) {
    if (std::strcmp(name, "screen") == 0) return Screen();
    if (std::strcmp(name, "sand") == 0) return Random(XPatternRequest::kSand);
    if (std::strcmp(name, "stipple") == 0) return Random(XPatternRequest::kStipple);
    return Gradation();
}

int RunPattern(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--memory") == 0) {
        // One generation in a fresh process; prints its peak growth.
        const long before = BenchPeakKilobytes();
        XImage tile;
        XPatternReport report;
        XPatternGenerator::Generate(Named(argv[2]), tile, report);
        std::printf("%ld\n", BenchPeakKilobytes() - before);
        return 0;
    }
    std::printf("best of %d runs\n", kRuns);
    double worst = 0;
    for (const char* name : {"screen", "gradation", "sand", "stipple"}) {
        worst = std::max(worst, Measure(name, Named(name)));
    }
    std::printf("pattern ratio: %.2f\n", worst);
    return 0;
}

}  // namespace

KELPMILL_BENCH("pattern", "generating a 4096 x 4096 tone tile against writing it", RunPattern);
