// kelpmill-bench progress: what a live progress dialog costs the writer.
//
// Writes the image item of an 8000 x 8000 bilevel tile (its bilevel test
// updates the progress once per pixel) into a stream that only counts bytes,
// once under a WProgress over a hidden owner window and once without any
// progress, alternating, best of five each. Ends with "progress ratio: X.XX",
// the time with the progress over the time without.

#include <cstdio>

#include "Bench.h"

#if defined(_WIN32)

#include <algorithm>

#include "CountingFile.h"
#include "app/XKMSettings.h"
#include "framework/XProgress.h"
#include "framework/win/WProgress.h"
#include "framework/win/WWindow.h"
#include "framework/win/WWindowClass.h"
#include "imaging/XImage.h"
#include "tonefile/XSetStream.h"
#include "tonefile/XToneDataExport.h"

namespace {

constexpr int32_t kSide = 8000;
constexpr int kRuns = 5;
// The program's progress dialog template and its bar, as the program sets them.
constexpr int kProgressTemplate = 129;
constexpr int kProgressBar = 1020;

// Round dots on a 12-pixel grid, growing from the top of the tile to the
// bottom; every pixel 0 or 255.
void MakeDots(XImage& image) {
    image.Create(XRect(0, 0, kSide, kSide), 1);
    const int32_t cell = 12;
    for (int32_t y = 0; y < kSide; ++y) {
        uint8_t* row = image.PixelAt(0, y);
        const int32_t radius = 1 + 6 * y / kSide;
        const int32_t dy = y % cell - cell / 2;
        for (int32_t x = 0; x < kSide; ++x) {
            const int32_t dx = x % cell - cell / 2;
            row[x] = dx * dx + dy * dy <= radius * radius ? 255 : 0;
        }
    }
}

// Seconds to write the item, with a live progress over owner when owner is
// not null.
double TimeItem(const XImage& image, HWND owner) {
    CountingFile file;
    XSetStream stream(file);
    const double start = BenchSeconds();
    if (owner) {
        StProgress progress(new WProgress("Kelpmill", XProgress::kAuto, true, owner));
        ProgressBegin(kSide);
        XToneDataExport::WriteImage(stream, km::kItemToneImage, image);
    } else {
        XToneDataExport::WriteImage(stream, km::kItemToneImage, image);
    }
    stream.Flush();
    const double seconds = BenchSeconds() - start;
    BenchKeep(stream.Position());
    return seconds;
}

int RunProgress(int, char**) {
    WWindow::SetInstance(GetModuleHandleA(nullptr), nullptr, "", SW_SHOW);
    WWindowClass::Register();
    WProgress::SetTemplate(kProgressTemplate, IDCANCEL, kProgressBar);
    WWindow* owner =
        new WWindow("Kelpmill", 0, 0, 400, 300, nullptr, WS_OVERLAPPEDWINDOW, 0, nullptr);
    XImage image;
    MakeDots(image);
    double with = 1e9, without = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        without = std::min(without, TimeItem(image, nullptr));
        with = std::min(with, TimeItem(image, owner->Handle()));
    }
    double lifetime = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        const double start = BenchSeconds();
        delete new WProgress("Kelpmill", XProgress::kAuto, true, owner->Handle());
        lifetime = std::min(lifetime, BenchSeconds() - start);
    }
    delete owner;
    std::printf("%d x %d bilevel, best of %d runs\n", kSide, kSide, kRuns);
    std::printf("progress dialog made and destroyed alone: %.4f s\n", lifetime);
    std::printf("without progress %.3f s | with progress %.3f s (%lld updates)\n", without, with,
                static_cast<long long>(kSide) * kSide);
    std::printf("progress ratio: %.2f\n", with / without);
    return 0;
}

}  // namespace

#else

namespace {

int RunProgress(int, char**) {
    std::printf("progress: the progress dialog needs Windows (run the win32 build under Wine)\n");
    return 0;
}

}  // namespace

#endif

KELPMILL_BENCH("progress", "a live progress dialog against none while writing a bilevel item",
               RunProgress);
