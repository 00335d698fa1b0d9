#include "pattern/XPatternGenerator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "framework/XError.h"
#include "framework/XProgress.h"
#include "imaging/XImage.h"
#include "pattern/XPatternField.h"
#include "pattern/XPatternLattice.h"
#include "pattern/XPatternRandom.h"

namespace {

const uint8_t kInk = 255;
const uint8_t kPaper = 0;
const int32_t kBins = 65536;  // sixteen bits of a priority at a time
// Candidates for the last inked priority are gathered into a list when at
// most this many remain; more narrow the search by sixteen bits again.
const size_t kGatherLimit = size_t{1} << 20;
// Pixels of equal rank at a gradation's threshold ink in a fixed order.
const uint64_t kGradationSeed = 0x6772616469656E74ull;
const int32_t kSpreadSide = 16;

// The passes over the tile: each computes the field's priorities row by row
// and hands them to a visitor, counting a progress step per row.
class Passes {
  public:
    Passes(const XPatternField& field, int32_t width, int32_t height)
        : field(field), width(width), height(height), row(static_cast<size_t>(width)) {}

    template <class Visit>
    void Run(Visit visit) {
        for (int32_t y = 0; y < height; ++y) {
            field.Row(y, row.data());
            visit(y, row.data());
            ProgressStep();
        }
    }

  private:
    const XPatternField& field;
    int32_t width;
    int32_t height;
    std::vector<uint64_t> row;
};

// The ink threshold of a flat bilevel tone: every pixel of priority above
// `value` inks, and `share` of the `ties` pixels whose priority equals it.
struct Threshold {
    uint64_t value = 0;
    int64_t share = 0;
    int64_t ties = 1;
};

// Finds the priority of the count-th pixel from the top by narrowing sixteen
// bits at a time, without sorting the tile.
Threshold Select(Passes& passes, int32_t width, int64_t count) {
    uint64_t prefix = 0;
    uint64_t mask = 0;
    int64_t need = count;
    std::vector<int64_t> histogram(kBins);
    for (int shift = 48;; shift -= 16) {
        std::fill(histogram.begin(), histogram.end(), 0);
        passes.Run([&](int32_t, const uint64_t* p) {
            for (int32_t x = 0; x < width; ++x) {
                if ((p[x] & mask) == prefix) ++histogram[(p[x] >> shift) & 0xFFFF];
            }
        });
        int32_t bin = kBins - 1;
        while (need > histogram[bin]) need -= histogram[bin--];
        prefix |= static_cast<uint64_t>(bin) << shift;
        mask |= uint64_t{0xFFFF} << shift;
        const int64_t candidates = histogram[bin];
        if (shift == 0) return Threshold{prefix, need, candidates};
        if (static_cast<uint64_t>(candidates) > kGatherLimit) continue;

        std::vector<uint64_t> gathered;
        gathered.reserve(static_cast<size_t>(candidates));
        passes.Run([&](int32_t, const uint64_t* p) {
            for (int32_t x = 0; x < width; ++x) {
                if ((p[x] & mask) == prefix) gathered.push_back(p[x]);
            }
        });
        std::sort(gathered.begin(), gathered.end(), [](uint64_t a, uint64_t b) { return a > b; });
        Threshold threshold;
        threshold.value = gathered[static_cast<size_t>(need - 1)];
        const auto equal = std::equal_range(gathered.begin(), gathered.end(), threshold.value,
                                            [](uint64_t a, uint64_t b) { return a > b; });
        threshold.share = need - (equal.first - gathered.begin());
        threshold.ties = equal.second - equal.first;
        return threshold;
    }
}

void FillFlatBilevel(Passes& passes, XImage& image, int64_t count) {
    const int32_t width = image.Width();
    const int64_t pixels = static_cast<int64_t>(width) * image.Height();
    if (count <= 0 || count >= pixels) {
        const uint8_t value = count <= 0 ? kPaper : kInk;
        for (int32_t y = 0; y < image.Height(); ++y) {
            std::fill(image.PixelAt(0, y), image.PixelAt(0, y) + width, value);
        }
        return;
    }
    const Threshold threshold = Select(passes, width, count);
    // The pixels at the threshold ink evenly spread in reading order, so
    // no dot grows by more than one pixel over the others.
    int64_t tie = 0;
    passes.Run([&](int32_t y, const uint64_t* p) {
        uint8_t* out = image.PixelAt(0, y);
        for (int32_t x = 0; x < width; ++x) {
            if (p[x] > threshold.value) {
                out[x] = kInk;
            } else if (p[x] == threshold.value) {
                const bool ink = (tie + 1) * threshold.share / threshold.ties >
                                 tie * threshold.share / threshold.ties;
                out[x] = ink ? kInk : kPaper;
                ++tie;
            } else {
                out[x] = kPaper;
            }
        }
    });
}

// The count of pixels in each bin of the upper sixteen bits.
std::vector<int64_t> ValueHistogram(Passes& passes, int32_t width) {
    std::vector<int64_t> histogram(kBins, 0);
    passes.Run([&](int32_t, const uint64_t* p) {
        for (int32_t x = 0; x < width; ++x) ++histogram[p[x] >> 48];
    });
    return histogram;
}

// The density in percent at a position along the gradient.
double DensityAt(const XPatternRequest& request, int32_t position, int32_t length) {
    return request.densityFrom +
           (request.densityTo - request.densityFrom) * (position + 0.5) / length;
}

// A gradation in ink and paper: each column (or row) along the gradient
// inks the share of the tile's priorities its density calls for; pixels in
// the bin at the threshold ink by a fixed chance.
void FillGradedBilevel(Passes& passes, XImage& image, const XPatternRequest& request) {
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    const std::vector<int64_t> histogram = ValueHistogram(passes, width);
    const double pixels = static_cast<double>(width) * height;
    const bool horizontal = request.gradient == XPatternRequest::kHorizontal;
    const int32_t length = horizontal ? width : height;
    struct Cut {
        int32_t bin;      // every higher bin inks
        uint32_t chance;  // of a pixel in the bin, in 2^-32
    };
    std::vector<Cut> cuts(static_cast<size_t>(length));
    for (int32_t position = 0; position < length; ++position) {
        double need = DensityAt(request, position, length) / 100.0 * pixels;
        int32_t bin = kBins - 1;
        while (bin > 0 && need > static_cast<double>(histogram[bin])) {
            need -= static_cast<double>(histogram[bin--]);
        }
        const double share = histogram[bin] ? need / static_cast<double>(histogram[bin]) : 0.0;
        const double chance = std::min(std::max(share, 0.0), 1.0) * 4294967295.0;
        cuts[static_cast<size_t>(position)] = Cut{bin, static_cast<uint32_t>(chance)};
    }
    // The pixels of the threshold bin ink in the order of a Bayer matrix, so
    // their share comes out even over every small area.
    const std::vector<int32_t> order = XDitherMatrix::Bayer(kSpreadSide);
    passes.Run([&](int32_t y, const uint64_t* p) {
        uint8_t* out = image.PixelAt(0, y);
        const int32_t* orderRow = &order[static_cast<size_t>(y % kSpreadSide) * kSpreadSide];
        for (int32_t x = 0; x < width; ++x) {
            const Cut& cut = cuts[static_cast<size_t>(horizontal ? x : y)];
            const int32_t bin = static_cast<int32_t>(p[x] >> 48);
            bool ink = bin > cut.bin;
            if (bin == cut.bin) {
                const uint32_t rank = static_cast<uint32_t>(orderRow[x % kSpreadSide]) << 24 |
                                      XPatternRandom::PixelHash(kGradationSeed, x, y) >> 8;
                ink = rank < cut.chance;
            }
            out[x] = ink ? kInk : kPaper;
        }
    });
}

// Anti-aliased edges: a pixel's ink rises linearly from paper to full ink
// over one edge step of value around the threshold t. The threshold is
// found from the histogram so the mean ink is the density asked for.
class GreyRamp {
  public:
    GreyRamp(const std::vector<int64_t>& histogram, double edge) : edge(edge) {
        count.assign(kBins + 1, 0.0);
        sum.assign(kBins + 1, 0.0);
        for (int32_t b = 0; b < kBins; ++b) {
            const double value = (b + 0.5) / kBins;
            count[b + 1] = count[b] + static_cast<double>(histogram[b]);
            sum[b + 1] = sum[b] + static_cast<double>(histogram[b]) * value;
        }
    }

    // The threshold whose mean ink is the fraction (0 to 1) of the pixels.
    double ThresholdFor(double fraction) const {
        const double target = fraction * count[kBins];
        double low = -1.0 - edge;
        double high = 2.0 + edge;
        for (int i = 0; i < 64; ++i) {
            const double middle = (low + high) / 2;
            if (Ink(middle) > target) {
                low = middle;
            } else {
                high = middle;
            }
        }
        return (low + high) / 2;
    }

    uint8_t Sample(double value, double threshold) const {
        const double ink = std::min(std::max(0.5 + (value - threshold) / edge, 0.0), 1.0);
        return static_cast<uint8_t>(ink * 255.0 + 0.5);
    }

  private:
    // The total ink of the histogram at a threshold.
    double Ink(double t) const {
        const int32_t low = Bin(t - edge / 2);
        const int32_t high = Bin(t + edge / 2);
        const double ramp =
            (0.5 - t / edge) * (count[high] - count[low]) + (sum[high] - sum[low]) / edge;
        return (count[kBins] - count[high]) + ramp;
    }
    // The first bin whose value lies at or above v.
    static int32_t Bin(double v) {
        const double b = std::ceil(v * kBins - 0.5);
        return static_cast<int32_t>(std::min(std::max(b, 0.0), static_cast<double>(kBins)));
    }

    double edge;
    std::vector<double> count;  // pixels in the bins below
    std::vector<double> sum;    // their values
};

void FillGrey(Passes& passes, XImage& image, const XPatternRequest& request, double edge) {
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    const GreyRamp ramp(ValueHistogram(passes, width), edge);
    const bool horizontal = request.gradient == XPatternRequest::kHorizontal;
    const int32_t length = request.IsGradation() ? (horizontal ? width : height) : 1;
    std::vector<double> thresholds(static_cast<size_t>(length));
    for (int32_t position = 0; position < length; ++position) {
        const double density = DensityAt(request, position, length);
        // No ink and full ink stay pure.
        thresholds[static_cast<size_t>(position)] = density <= 0 ? 1e9
                                                    : density >= 100
                                                        ? -1e9
                                                        : ramp.ThresholdFor(density / 100.0);
    }
    passes.Run([&](int32_t y, const uint64_t* p) {
        uint8_t* out = image.PixelAt(0, y);
        for (int32_t x = 0; x < width; ++x) {
            const size_t position =
                request.IsGradation() ? static_cast<size_t>(horizontal ? x : y) : 0;
            const double value = static_cast<double>(p[x] >> 32) / XPatternField::kValueScale;
            out[x] = ramp.Sample(value, thresholds[position]);
        }
    });
}

void RequireFine(const XPatternRequest& request) {
    if (request.Check() != XPatternRequest::kFine) throw XError(XError::kGeneric);
}

}  // namespace

void XPatternGenerator::Plan(const XPatternRequest& request, XPatternReport& report) {
    RequireFine(request);
    XPatternLattice::Plan(request, report);
}

void XPatternGenerator::Generate(const XPatternRequest& request, XImage& tile,
                                 XPatternReport& report) {
    XPatternReport planned;
    Plan(request, planned);
    XImage image;
    image.Create(XRect(0, 0, planned.width, planned.height), 1);
    const std::unique_ptr<XPatternField> field = XPatternField::Make(request, planned);
    Passes passes(*field, planned.width, planned.height);
    // Most tones take three passes: counting, narrowing and drawing.
    ProgressBegin(3 * planned.height);
    if (request.grey) {
        FillGrey(passes, image, request, field->EdgeStep());
    } else if (request.IsGradation()) {
        FillGradedBilevel(passes, image, request);
    } else {
        const int64_t pixels = static_cast<int64_t>(planned.width) * planned.height;
        FillFlatBilevel(passes, image, (request.densityTo * pixels + 50) / 100);
    }
    tile.Swap(image);
    report = planned;
}

void XPatternGenerator::Settings(const XPatternRequest& request, const XPatternReport& report,
                                 XPatternSettings& settings) {
    // Indices in the expression list: screen, lines, sand, dither, stipple.
    static const int32_t kExpressions[] = {2, 5, 4, 6, 7};
    const int32_t kind =
        (request.kind >= XPatternRequest::kScreen && request.kind <= XPatternRequest::kStipple)
            ? request.kind
            : XPatternRequest::kScreen;
    settings = XPatternSettings();
    settings.expression = kExpressions[kind];
    if (request.kind == XPatternRequest::kScreen || request.kind == XPatternRequest::kLines ||
        request.kind == XPatternRequest::kSand) {
        settings.lineCount.FromFloat(report.lines, "%.1f");
    }
    // Image kinds: 1 a flat tone ("涂抹消耗"), 2 a gradation ("浓淡法").
    settings.imageKind = request.IsGradation() ? 2 : 1;
    settings.densityFrom = request.densityFrom;
    settings.densityTo = request.densityTo;
    settings.repeat = request.IsGradation() && request.repeat;
}
