// kelpmill-bench pattern: generating a tone tile against writing it.
//
// Generates a dot screen tile of about 4096 x 4096 pixels (85 lines at 15
// degrees, 1200 dpi, repeated up to that size) and a screen gradation of the
// same size, and writes each tile as the tone image item of a tone data file
// into a stream that only counts bytes, in the same run. Prints both times
// and the memory the generator took beyond the tile, and ends with
// "pattern ratio: X.XX", the worse of the two time ratios (goal: at most 1).

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cstdio>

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

long PeakKilobytes() {
#if defined(_WIN32)
    return 0;
#else
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#endif
}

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

double Measure(const char* name, const XPatternRequest& request) {
    double generator = 1e9, writer = 1e9;
    XImage tile;
    const long before = PeakKilobytes();
    for (int run = 0; run < kRuns; ++run) {
        generator = std::min(generator, TimeGenerator(request, tile));
    }
    const long generated = PeakKilobytes() - before;
    for (int run = 0; run < kRuns; ++run) writer = std::min(writer, TimeWriter(tile));
    const double tileKilobytes = static_cast<double>(tile.rowStep) * tile.Height() / 1024.0;
    std::printf("%-9s %d x %d: generate %.3f s | write %.3f s | ratio %.2f\n", name, tile.Width(),
                tile.Height(), generator, writer, generator / writer);
    std::printf(
        "%-9s peak memory growth while generating: %ld KiB (two tiles of %.0f KiB while the "
        "new one replaces the old)\n",
        name, generated, tileKilobytes);
    return generator / writer;
}

int RunPattern(int, char**) {
    XPatternRequest screen;
    screen.kind = XPatternRequest::kScreen;
    screen.lines = 85;
    screen.angle = 15;
    screen.resolution = 1200;
    screen.SetDensity(37);
    screen.minSize = kSide;
    screen.maxSize = kSide;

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

    std::printf("best of %d runs\n", kRuns);
    const double screenRatio = Measure("screen", screen);
    const double gradationRatio = Measure("gradation", gradation);
    std::printf("pattern ratio: %.2f\n", std::max(screenRatio, gradationRatio));
    return 0;
}

}  // namespace

KELPMILL_BENCH("pattern", "generating a 4096 x 4096 tone tile against writing it", RunPattern);
