// kelpmill-bench render: the preview's sampling of a 30000 by 30000 image
// into a 512 by 512 view at every zoom step, in nanoseconds per view pixel.
// The ratio compares the box average at 5 % (400 source pixels per view
// pixel) with a plain loop that only sums the same source bytes.

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Bench.h"
#include "imaging/XImage.h"
#include "imaging/XImagePreview.h"

namespace {

constexpr int32_t kImageSize = 30000;
constexpr int32_t kViewSize = 512;
constexpr int kTrials = 5;

void FillPattern(XImage& image) {
    for (int32_t y = 0; y < kImageSize; ++y) {
        uint8_t* row = image.PixelAt(0, y);
        for (int32_t x = 0; x < kImageSize; ++x) row[x] = uint8_t(x * 7 + y * 13 + (x >> 5));
    }
}

// Best time of a few trials of reps calls, in seconds per call.
template <typename Work>
double BestSeconds(int reps, Work work) {
    double best = 1e30;
    for (int trial = 0; trial < kTrials; ++trial) {
        const double start = BenchSeconds();
        for (int i = 0; i < reps; ++i) work();
        const double seconds = (BenchSeconds() - start) / reps;
        if (seconds < best) best = seconds;
    }
    return best;
}

// Sums the source bytes a view of the preview covers, with no averaging, in
// 16 lanes so that the compiler adds whole vectors.
uint64_t SumSource(const XImage& image, const XPreview& preview) {
    constexpr int32_t kLanes = 16;
    const int64_t step = preview.Step();
    const int32_t left = int32_t(int64_t(-preview.ImageRect().left) * step >> 16);
    const int32_t top = int32_t(int64_t(-preview.ImageRect().top) * step >> 16);
    const int32_t span = int32_t(int64_t(kViewSize) * step >> 16);
    uint64_t total = 0;
    for (int32_t y = top; y < top + span; ++y) {
        const uint8_t* row = image.PixelAt(left, y);
        uint32_t lanes[kLanes] = {};
        int32_t x = 0;
        for (; x + kLanes <= span; x += kLanes) {
            for (int32_t j = 0; j < kLanes; ++j) lanes[j] += row[x + j];
        }
        for (; x < span; ++x) lanes[0] += row[x];
        for (uint32_t lane : lanes) total += lane;
    }
    return total;
}

int RunRender(int, char**) {
    XImage image;
    image.Create(XRect(0, 0, kImageSize, kImageSize), 1);
    FillPattern(image);

    XImagePreview preview;
    preview.SetViewSize(kViewSize, kViewSize);
    preview.SetImage(&image);
    XImage target;
    const XRect view(0, 0, kViewSize, kViewSize);
    target.Create(view, 1);

    std::printf("%-6s %-9s %12s\n", "zoom", "step", "ns/pixel");
    double reduced = 0;
    double baseline = 0;
    for (int32_t step : XPreview::kZoomSteps) {
        preview.SetStep(step);
        const int32_t scaled = XPreview::ScaledSize(kImageSize, step);
        preview.SetScroll((scaled - kViewSize) / 2, (scaled - kViewSize) / 2);
        const int reps = step > 0x10000 ? 3 : 20;
        const double seconds = BestSeconds(reps, [&] {
            preview.Render(target, view);
            BenchKeep(target.Pixels()[0]);
        });
        std::printf("%4d%%  0x%06X %12.2f\n", int(6553600 / step), unsigned(step),
                    seconds * 1e9 / (double(kViewSize) * kViewSize));
        if (step == XPreview::kZoomSteps[0]) {
            reduced = seconds;
            baseline = BestSeconds(reps, [&] {
                const uint64_t total = SumSource(image, preview);
                BenchKeep(total);
            });
        }
    }
    std::printf("summing the source bytes under the 5%% view: %.2f ns/pixel\n",
                baseline * 1e9 / (double(kViewSize) * kViewSize));
    std::printf("render ratio: %.2f\n", reduced / baseline);
    return 0;
}

}  // namespace

KELPMILL_BENCH("render", "preview sampling at every zoom step", RunRender);
