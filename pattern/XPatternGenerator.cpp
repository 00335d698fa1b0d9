#include "pattern/XPatternGenerator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "framework/XError.h"
#include "framework/XProgress.h"
#include "imaging/XImage.h"
#include "pattern/XPatternField.h"
#include "pattern/XPatternKinds.h"
#include "pattern/XPatternLattice.h"
#include "pattern/XPatternRandom.h"
#include "pattern/XPatternThreads.h"

namespace {

const uint8_t kInk = 255;
const uint8_t kPaper = 0;
const int32_t kBins = 65536;  // sixteen bits of a priority at a time
// Candidates for the last inked priority are gathered into a list when at
// most this many remain; more narrow the search by sixteen bits again.
const size_t kGatherLimit = size_t{1} << 18;
// Pixels of equal rank at a gradation's threshold ink in a fixed order.
const uint64_t kGradationSeed = 0x6772616469656E74ull;
const int32_t kSpreadSide = 16;

// A block of rows holds at least this many rows and this many pixels, so
// that starting threads costs little against the work they share.
const int32_t kBlockRows = 8;
const int32_t kBlockPixels = 1 << 18;

int32_t BlockRows(int32_t width) {
    return std::max<int32_t>(kBlockRows, kBlockPixels / std::max(width, 1));
}

// The passes over the tile. A tile that repeats a smaller one computes the
// priorities of the smaller one only: counting passes visit each of its
// rows once with the number of times it repeats as weight, drawing passes
// visit every row of the whole tile with the priorities of its row in the
// smaller one. The priorities of a block of rows are computed by several
// threads at once; the visits run in row order on the calling thread, so
// the result does not depend on the number of threads.
class Passes {
  public:
    Passes(const XPatternField& field, int32_t width, int32_t height,
           const XPatternLattice::Repeats& repeats)
        : field(field),
          baseWidth(width / repeats.x),
          baseHeight(height / repeats.y),
          height(height),
          weight(static_cast<int64_t>(repeats.x) * repeats.y),
          block(BlockRows(baseWidth)),
          rows(static_cast<size_t>(baseWidth) * block) {}

    // visit(base row, priorities, weight) for each row of the smaller tile.
    template <class Visit>
    void Count(Visit visit) {
        for (int32_t y = 0; y < baseHeight; y += block) {
            const int32_t count = std::min(block, baseHeight - y);
            Compute(y, count);
            for (int32_t k = 0; k < count; ++k) {
                visit(y + k, Block(k), weight);
                ProgressStep();
            }
        }
    }

    // visit(row, priorities of the smaller tile's row) for each row of the
    // whole tile.
    template <class Visit>
    void Draw(Visit visit) {
        for (int32_t y = 0; y < height; y += block) {
            const int32_t count = std::min(block, height - y);
            Compute(y, count);
            for (int32_t k = 0; k < count; ++k) {
                visit(y + k, Block(k));
                ProgressStep();
            }
        }
    }

    int32_t BaseWidth() const { return baseWidth; }
    int32_t BaseHeight() const { return baseHeight; }
    const XPatternField& Field() const { return field; }

  private:
    uint64_t* Block(int32_t k) { return &rows[static_cast<size_t>(k) * baseWidth]; }

    // The priorities of the tile's rows [y, y + count) (rows of the smaller
    // tile, repeated down) into the block.
    void Compute(int32_t y, int32_t count) {
        InParallel(count, [&](int32_t k) { field.Row((y + k) % baseHeight, Block(k)); });
    }

    const XPatternField& field;
    int32_t baseWidth;
    int32_t baseHeight;
    int32_t height;
    int64_t weight;
    int32_t block;  // rows computed at a time
    std::vector<uint64_t> rows;
};

// The ink threshold of a flat bilevel tone: every pixel of priority above
// `value` inks, and `share` of the `ties` pixels whose priority equals it.
struct Threshold {
    uint64_t value = 0;
    int64_t share = 0;
    int64_t ties = 1;
};

// The threshold at the need-th pixel from the top among the gathered
// priorities, each of which stands for `each` pixels of the tile.
Threshold Nth(std::vector<uint64_t>& gathered, int64_t need, int64_t each) {
    std::sort(gathered.begin(), gathered.end(), [](uint64_t a, uint64_t b) { return a > b; });
    Threshold threshold;
    threshold.value = gathered[static_cast<size_t>((need - 1) / each)];
    const auto equal = std::equal_range(gathered.begin(), gathered.end(), threshold.value,
                                        [](uint64_t a, uint64_t b) { return a > b; });
    threshold.share = need - (equal.first - gathered.begin()) * each;
    threshold.ties = (equal.second - equal.first) * each;
    return threshold;
}

// Finds the priority of the count-th pixel from the top by narrowing sixteen
// bits at a time, without sorting the tile.
Threshold Select(Passes& passes, int64_t count) {
    const int32_t width = passes.BaseWidth();
    uint64_t prefix = 0;
    uint64_t mask = 0;
    int64_t need = count;
    std::vector<int64_t> histogram(kBins);
    // The bits of each bin's next sixteen that all its pixels have set, and
    // those that any has: when they agree, the next narrowing needs no pass.
    std::vector<uint16_t> all(kBins);
    std::vector<uint16_t> any(kBins);
    for (int shift = 48;; shift -= 16) {
        std::fill(histogram.begin(), histogram.end(), 0);
        std::fill(all.begin(), all.end(), 0xFFFF);
        std::fill(any.begin(), any.end(), 0);
        const int next = std::max(shift - 16, 0);
        passes.Count([&](int32_t, const uint64_t* p, int64_t weight) {
            for (int32_t x = 0; x < width; ++x) {
                if ((p[x] & mask) != prefix) continue;
                const size_t b = (p[x] >> shift) & 0xFFFF;
                const uint16_t low = static_cast<uint16_t>(p[x] >> next);
                histogram[b] += weight;
                all[b] &= low;
                any[b] |= low;
            }
        });
        int32_t bin = kBins - 1;
        while (need > histogram[bin]) need -= histogram[bin--];
        prefix |= static_cast<uint64_t>(bin) << shift;
        mask |= uint64_t{0xFFFF} << shift;
        const int64_t candidates = histogram[bin];
        if (shift > 0 && all[bin] == any[bin]) {
            shift -= 16;
            prefix |= static_cast<uint64_t>(all[bin]) << shift;
            mask |= uint64_t{0xFFFF} << shift;
        }
        if (shift == 0) return Threshold{prefix, need, candidates};
        if (static_cast<uint64_t>(candidates) > kGatherLimit) continue;

        std::vector<uint64_t> gathered;
        int64_t each = 1;
        passes.Count([&](int32_t, const uint64_t* p, int64_t weight) {
            each = weight;
            for (int32_t x = 0; x < width; ++x) {
                if ((p[x] & mask) == prefix) gathered.push_back(p[x]);
            }
        });
        return Nth(gathered, need, each);
    }
}

// A flat bilevel tone of a field with keys: the keys of the smaller tile
// are computed once, into the image itself; their counts give the key at
// the threshold, and only the pixels of that key need their priorities.
// The result is that of FillFlatBilevel.
void FillFlatKeyed(const XPatternField& field, XImage& image, int32_t baseWidth, int32_t baseHeight,
                   int64_t count) {
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    const int64_t weight =
        static_cast<int64_t>(width / baseWidth) * static_cast<int64_t>(height / baseHeight);
    std::vector<int64_t> histogram(256, 0);
    // Each thread takes a few rows at a time: neighbouring rows share work.
    const int32_t part = 32;
    const int32_t block = std::max(BlockRows(baseWidth), 8 * part);
    const ptrdiff_t step = image.rowStep;
    for (int32_t y = 0; y < baseHeight; y += block) {
        const int32_t rows = std::min(block, baseHeight - y);
        InParallel((rows + part - 1) / part, [&](int32_t k) {
            const int32_t from = y + k * part;
            field.Keys(from, std::min(part, y + rows - from), image.PixelAt(0, from), step);
        });
        for (int32_t k = 0; k < rows; ++k) {
            const uint8_t* keys = image.PixelAt(0, y + k);
            for (int32_t x = 0; x < baseWidth; ++x) histogram[keys[x]] += weight;
            ProgressStep();
        }
    }
    int32_t key = 255;
    int64_t need = count;
    while (need > histogram[static_cast<size_t>(key)])
        need -= histogram[static_cast<size_t>(key--)];
    // The priorities of the key's pixels, each standing for `weight` pixels.
    std::vector<uint64_t> gathered;
    for (int32_t y = 0; y < baseHeight; ++y) {
        const uint8_t* keys = image.PixelAt(0, y);
        for (int32_t x = 0; x < baseWidth; ++x) {
            if (keys[x] == key) gathered.push_back(field.Priority(x, y, keys[x]));
        }
        ProgressStep();
    }
    const Threshold threshold = Nth(gathered, need, weight);
    // Keys become ink, paper, or a mark for the pixels at the threshold.
    const uint8_t kTie = 1;
    for (int32_t y = 0; y < baseHeight; y += block) {
        const int32_t rows = std::min(block, baseHeight - y);
        InParallel(rows, [&](int32_t k) {
            uint8_t* out = image.PixelAt(0, y + k);
            for (int32_t x = 0; x < baseWidth; ++x) {
                if (out[x] != key) {
                    out[x] = out[x] > key ? kInk : kPaper;
                    continue;
                }
                const uint64_t priority = field.Priority(x, y + k, out[x]);
                out[x] = priority > threshold.value    ? kInk
                         : priority == threshold.value ? kTie
                                                       : kPaper;
            }
        });
        for (int32_t k = 0; k < rows; ++k) ProgressStep();
    }
    // The smaller tile repeated, and the pixels at the threshold inked evenly
    // spread in reading order.
    int64_t tie = 0;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* out = image.PixelAt(0, y);
        if (y >= baseHeight)
            std::copy(image.PixelAt(0, y % baseHeight),
                      image.PixelAt(0, y % baseHeight) + baseWidth, out);
        for (int32_t x = baseWidth; x < width; x += baseWidth) {
            std::copy(out, out + std::min(baseWidth, width - x), out + x);
        }
        for (uint8_t* p = std::find(out, out + width, kTie); p != out + width;
             p = std::find(p + 1, out + width, kTie)) {
            const bool ink = (tie + 1) * threshold.share / threshold.ties >
                             tie * threshold.share / threshold.ties;
            *p = ink ? kInk : kPaper;
            ++tie;
        }
        ProgressStep();
    }
}

void FillFlatBilevel(Passes& passes, XImage& image, int64_t count) {
    const int32_t width = image.Width();
    const int32_t baseWidth = passes.BaseWidth();
    const int64_t pixels = static_cast<int64_t>(width) * image.Height();
    if (count <= 0 || count >= pixels) {
        const uint8_t value = count <= 0 ? kPaper : kInk;
        for (int32_t y = 0; y < image.Height(); ++y) {
            std::fill(image.PixelAt(0, y), image.PixelAt(0, y) + width, value);
        }
        return;
    }
    if (passes.Field().HasKeys()) {
        FillFlatKeyed(passes.Field(), image, baseWidth, passes.BaseHeight(), count);
        return;
    }
    const Threshold threshold = Select(passes, count);
    // The pixels at the threshold ink evenly spread in reading order, so
    // no dot grows by more than one pixel over the others.
    int64_t tie = 0;
    passes.Draw([&](int32_t y, const uint64_t* p) {
        uint8_t* out = image.PixelAt(0, y);
        bool ties = false;
        for (int32_t x = 0; x < baseWidth; ++x) {
            out[x] = p[x] > threshold.value ? kInk : kPaper;
            ties = ties || p[x] == threshold.value;
        }
        for (int32_t x = baseWidth; x < width; x += baseWidth) {
            std::copy(out, out + std::min(baseWidth, width - x), out + x);
        }
        if (!ties) return;
        for (int32_t x = 0, b = 0; x < width; ++x) {
            if (p[b] == threshold.value) {
                const bool ink = (tie + 1) * threshold.share / threshold.ties >
                                 tie * threshold.share / threshold.ties;
                out[x] = ink ? kInk : kPaper;
                ++tie;
            }
            if (++b == baseWidth) b = 0;
        }
    });
}

// The count of pixels in each bin of the upper sixteen bits.
std::vector<int64_t> ValueHistogram(Passes& passes) {
    const int32_t width = passes.BaseWidth();
    std::vector<int64_t> histogram(kBins, 0);
    passes.Count([&](int32_t, const uint64_t* p, int64_t weight) {
        for (int32_t x = 0; x < width; ++x) histogram[p[x] >> 48] += weight;
    });
    return histogram;
}

// The density in percent at a position along the gradient.
double DensityAt(const XPatternRequest& request, int32_t position, int32_t length) {
    return request.densityFrom +
           (request.densityTo - request.densityFrom) * (position + 0.5) / length;
}

// A gradation in ink and paper: each column (or row) along the gradient
// inks the share of the tile's priorities its density calls for, so the
// dots keep their shape; the pixels of the bin at the threshold ink in a
// fixed spread order.
void FillGradedBilevel(Passes& passes, XImage& image, const XPatternRequest& request) {
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    const std::vector<int64_t> histogram = ValueHistogram(passes);
    const double pixels = static_cast<double>(width) * height;
    const bool horizontal = request.gradient == XPatternRequest::kHorizontal;
    const int32_t length = horizontal ? width : height;
    struct Cut {
        int32_t bin;      // every higher bin inks
        uint32_t chance;  // of a pixel in the bin, in 2^-32
    };
    std::vector<Cut> cuts(static_cast<size_t>(length));
    // above[b]: the pixels in the bins above b.
    std::vector<double> above(kBins, 0.0);
    for (int32_t b = kBins - 2; b >= 0; --b) {
        above[b] = above[b + 1] + static_cast<double>(histogram[b + 1]);
    }
    for (int32_t position = 0; position < length; ++position) {
        const double need = DensityAt(request, position, length) / 100.0 * pixels;
        // The highest bin whose pixels and those above it reach the need.
        int32_t low = 0;
        int32_t high = kBins - 1;
        while (low < high) {
            const int32_t middle = (low + high + 1) / 2;
            if (above[middle] + static_cast<double>(histogram[middle]) >= need) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        const int32_t bin = low;
        const double rest = need - above[bin];
        const double share = histogram[bin] ? rest / static_cast<double>(histogram[bin]) : 0.0;
        const double chance = std::min(std::max(share, 0.0), 1.0) * 4294967295.0;
        cuts[static_cast<size_t>(position)] = Cut{bin, static_cast<uint32_t>(chance)};
    }
    // The pixels of the threshold bin ink in the order of a Bayer matrix, so
    // their share comes out even over every small area.
    const std::vector<int32_t> order = XDitherMatrix::Bayer(kSpreadSide);
    const int32_t baseWidth = passes.BaseWidth();
    passes.Draw([&](int32_t y, const uint64_t* p) {
        uint8_t* out = image.PixelAt(0, y);
        const int32_t* orderRow = &order[static_cast<size_t>(y % kSpreadSide) * kSpreadSide];
        for (int32_t x = 0, b = 0; x < width; ++x, b = b + 1 == baseWidth ? 0 : b + 1) {
            const Cut& cut = cuts[static_cast<size_t>(horizontal ? x : y)];
            const int32_t bin = static_cast<int32_t>(p[b] >> 48);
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
    const GreyRamp ramp(ValueHistogram(passes), edge);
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
    const int32_t baseWidth = passes.BaseWidth();
    passes.Draw([&](int32_t y, const uint64_t* p) {
        uint8_t* out = image.PixelAt(0, y);
        for (int32_t x = 0, b = 0; x < width; ++x, b = b + 1 == baseWidth ? 0 : b + 1) {
            const size_t position =
                request.IsGradation() ? static_cast<size_t>(horizontal ? x : y) : 0;
            const double value = static_cast<double>(p[b] >> 32) / XPatternField::kValueScale;
            out[x] = ramp.Sample(value, thresholds[position]);
        }
    });
}

// A gradation of grain or stipple. The field of a horizontal gradation is
// made with width and height exchanged, so its rows are the tile's columns
// and the gradient always runs down the field. The texture itself follows
// the density (stipple places its dots by it), so each line inks the share
// its density calls for over a window of neighbouring lines as wide as a
// dot: the threshold moves slowly along the gradient and cuts no dot apart.
class RandomGradation {
  public:
    RandomGradation(const XPatternRequest& request, const XPatternReport& planned,
                    const XPatternLattice::Repeats& repeats)
        : request(request), horizontal(request.gradient == XPatternRequest::kHorizontal) {
        // Across the gradient a wide tile repeats a narrower texture.
        XPatternReport turned = planned;
        if (horizontal) {
            std::swap(turned.width, turned.height);
            turned.width /= repeats.y;
        } else {
            turned.width /= repeats.x;
        }
        field = XPatternField::Make(request, turned);
        length = turned.height;
        across = turned.width;
        // Stipple: the window reaches half a dot on either side. Grain is
        // the same at every density, so each line inks exactly its own share.
        half = request.kind == XPatternRequest::kStipple ? (request.dot + 1) / 2 : 0;
        half = std::min(half, (length - 1) / 2);
    }

    void Fill(XImage& image) {
        const int32_t block = BlockRows(across);
        std::vector<uint8_t> samples(static_cast<size_t>(block) * across);
        std::vector<int64_t> histogram(kBins, 0);
        for (int32_t start = 0; start < length; start += block) {
            const int32_t end = std::min(length, start + block);
            // The lines of the block and of the windows reaching beyond it.
            first = std::max(0, start - half);
            const int32_t last = std::min(length, end + half);
            lines.resize(static_cast<size_t>(last - first) * across);
            InParallel(last - first, [&](int32_t k) { field->Row(first + k, Line(first + k)); });
            if (request.grey) {
                // One value histogram slides along the window.
                std::fill(histogram.begin(), histogram.end(), 0);
                for (int32_t j = std::max(0, start - half); j < std::min(length, start + half);
                     ++j) {
                    Count(j, histogram, 1);
                }
                for (int32_t k = start; k < end; ++k) {
                    if (k - half - 1 >= first) Count(k - half - 1, histogram, -1);
                    if (k + half < last) Count(k + half, histogram, 1);
                    GreyLine(k, histogram, &samples[static_cast<size_t>(k - start) * across]);
                }
            } else {
                InParallel(end - start, [&](int32_t k) {
                    BilevelLine(start + k, &samples[static_cast<size_t>(k) * across]);
                });
            }
            const int32_t wide = horizontal ? image.Height() : image.Width();
            for (int32_t k = start; k < end && !horizontal; ++k) {
                const uint8_t* line = &samples[static_cast<size_t>(k - start) * across];
                uint8_t* out = image.PixelAt(0, k);
                for (int32_t i = 0; i < wide; i += across) {
                    std::copy(line, line + std::min(across, wide - i), out + i);
                }
            }
            // Across the block row by row, which keeps the writes close.
            for (int32_t i = 0, b = 0; i < wide && horizontal;
                 ++i, b = b + 1 == across ? 0 : b + 1) {
                uint8_t* out = image.PixelAt(start, i);
                for (int32_t k = start; k < end; ++k) {
                    out[k - start] = samples[static_cast<size_t>(k - start) * across + b];
                }
            }
            for (int32_t k = start; k < end; ++k) ProgressStep();
        }
    }

  private:
    const uint64_t* Line(int32_t k) const {
        return &lines[static_cast<size_t>(k - first) * across];
    }
    uint64_t* Line(int32_t k) { return &lines[static_cast<size_t>(k - first) * across]; }

    // The window of line k: [start, end), and the ink it calls for in pixels.
    double WindowInk(int32_t k, int32_t& start, int32_t& end) const {
        start = std::max(0, k - half);
        end = std::min(length, k + half + 1);
        double ink = 0;
        for (int32_t j = start; j < end; ++j) ink += DensityAt(request, j, length) / 100.0;
        return ink * across;
    }

    void BilevelLine(int32_t k, uint8_t* out) const {
        int32_t start;
        int32_t end;
        const int64_t count = static_cast<int64_t>(WindowInk(k, start, end) + 0.5);
        const double density = DensityAt(request, k, length);
        const int64_t pixels = static_cast<int64_t>(end - start) * across;
        const bool none = count <= 0 || density <= 0;
        const bool full = density >= 100 || count >= pixels;
        uint64_t threshold = ~uint64_t{0};
        if (!none && !full) {
            std::vector<uint64_t> pooled(Line(start), Line(start) + pixels);
            std::nth_element(pooled.begin(), pooled.begin() + (count - 1), pooled.end(),
                             [](uint64_t a, uint64_t b) { return a > b; });
            // Pixels out of every dot's reach stay paper, even where a few
            // dots too few leave the window short of ink.
            threshold = std::max(pooled[static_cast<size_t>(count - 1)], uint64_t{1} << 32);
        }
        const uint64_t* line = Line(k);
        for (int32_t i = 0; i < across; ++i) {
            out[i] = full || (!none && line[i] >= threshold) ? kInk : kPaper;
        }
    }

    void GreyLine(int32_t k, const std::vector<int64_t>& histogram, uint8_t* out) const {
        int32_t start;
        int32_t end;
        const double ink = WindowInk(k, start, end);
        const double density = DensityAt(request, k, length);
        const GreyRamp ramp(histogram, field->EdgeStep());
        const double t = density <= 0 ? 1e9
                         : density >= 100
                             ? -1e9
                             : ramp.ThresholdFor(ink / (static_cast<double>(end - start) * across));
        const uint64_t* line = Line(k);
        for (int32_t i = 0; i < across; ++i) {
            out[i] =
                ramp.Sample(static_cast<double>(line[i] >> 32) / XPatternField::kValueScale, t);
        }
    }

    // Adds (or takes away) a line of the window to the value histogram.
    void Count(int32_t k, std::vector<int64_t>& histogram, int64_t sign) const {
        const uint64_t* line = Line(k);
        for (int32_t i = 0; i < across; ++i) histogram[line[i] >> 48] += sign;
    }

    const XPatternRequest& request;
    bool horizontal;
    std::unique_ptr<XPatternField> field;
    int32_t length;               // lines along the gradient
    int32_t across;               // pixels in each line
    int32_t half;                 // lines on either side in the window
    int32_t first = 0;            // the first line held
    std::vector<uint64_t> lines;  // the priorities of the lines held
};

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
    RequireFine(request);
    XPatternReport planned;
    XPatternLattice::Repeats repeats;
    XPatternLattice::Plan(request, planned, &repeats);
    XImage image;
    image.Create(XRect(0, 0, planned.width, planned.height), 1);
    const bool random =
        request.kind == XPatternRequest::kSand || request.kind == XPatternRequest::kStipple;
    if (random && request.IsGradation()) {
        ProgressBegin(request.gradient == XPatternRequest::kHorizontal ? planned.width
                                                                       : planned.height);
        RandomGradation(request, planned, repeats).Fill(image);
        tile.Swap(image);
        report = planned;
        return;
    }
    // The field of the smaller tile that the whole one repeats.
    XPatternReport base = planned;
    base.width /= repeats.x;
    base.height /= repeats.y;
    base.periodsAlong /= repeats.x;
    base.periodsAcross /= request.kind == XPatternRequest::kLines ? repeats.y : repeats.x;
    const std::unique_ptr<XPatternField> field = XPatternField::Make(request, base);
    Passes passes(*field, planned.width, planned.height, repeats);
    // Counting the smaller tile a few times, then drawing the whole one.
    ProgressBegin(planned.height + 3 * base.height);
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
    const XPatternKind& kind = XPatternKinds::Of(request.kind);
    settings = XPatternSettings();
    settings.expression = kind.expression;
    if (kind.lines) settings.lineCount.FromFloat(report.lines, "%.1f");
    // Image kinds: 1 a flat tone ("涂抹消耗"), 2 a gradation ("浓淡法").
    settings.imageKind = request.IsGradation() ? 2 : 1;
    settings.densityFrom = request.densityFrom;
    settings.densityTo = request.densityTo;
    settings.repeat = request.IsGradation() && request.repeat;
}
