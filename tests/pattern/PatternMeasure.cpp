/*
 * Measures a one-byte-per-pixel tile as if it repeated on a torus, with each sample counting as
 * value / 255 of full ink. Ink gives the mean that StrongestNear and Power subtract before their
 * Fourier sums. AreaSizes and AreaBox share the flood fill Fill, the first wrapping across the
 * edges and the second not. Power feeds SpikeRatio and LowFrequencyShare. ScreenDots combines
 * StrongestNear with AreaSizes, and MergedShare judges AreaSizes against its median.
 */
#include "pattern/PatternMeasure.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "imaging/XImage.h"

namespace measure {

std::vector<uint8_t> Samples(const XImage& tile) {
    std::vector<uint8_t> samples;
    samples.reserve(static_cast<size_t>(tile.Width()) * tile.Height());
    for (int32_t y = 0; y < tile.Height(); ++y) {
        // Each row is read from its own start and only Width() bytes are copied, so any bytes
        // between rows are left out.
        const uint8_t* row = tile.PixelAt(0, y);
        samples.insert(samples.end(), row, row + tile.Width());
    }
    return samples;
}

double Ink(const XImage& tile) {
    // The full column range, so every pixel counts.
    return InkIn(tile, 0, tile.Width(), false);
}

double InkIn(const XImage& tile, int32_t from, int32_t to, bool vertical) {
    double sum = 0;
    int64_t count = 0;
    for (int32_t y = 0; y < tile.Height(); ++y) {
        const uint8_t* row = tile.PixelAt(0, y);
        for (int32_t x = 0; x < tile.Width(); ++x) {
            const int32_t position = vertical ? y : x;
            // position is the column, or the row when vertical, kept in the half-open range [from,
            // to).
            if (position < from || position >= to) continue;
            sum += row[x];
            ++count;
        }
    }
    // A range with no pixels gives 0 rather than dividing by zero; one pixel at 255 and one at 0
    // give 50.
    return count ? sum / 255.0 / count * 100.0 : 0.0;
}

Peak StrongestNear(const XImage& tile, double expectedX, double expectedY) {
    const int32_t w = tile.Width();
    const int32_t h = tile.Height();
    const double kTwoPi = 6.283185307179586;
    const int32_t reach = 3;
    // The seven by seven candidates start reach below the rounded expectation; an expected (5.4,
    // -2.6) tries kx 2 to 8 and ky -6 to 0.
    const int32_t x0 = static_cast<int32_t>(std::lround(expectedX)) - reach;
    const int32_t y0 = static_cast<int32_t>(std::lround(expectedY)) - reach;
    const int32_t span = 2 * reach + 1;
    // Ink's percentage converted back to sample units; subtracting it removes the zero frequency,
    // so a window that includes (0, 0) does not pick it.
    const double mean = Ink(tile) / 100.0 * 255.0;
    // table[k] is e^(-2 pi i k / n); sums index it by k * x mod n, so no sine or cosine is
    // computed inside the loops.
    auto turns = [kTwoPi](int32_t n) {
        std::vector<std::complex<double>> table(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k) {
            table[static_cast<size_t>(k)] = std::polar(1.0, -kTwoPi * k / n);
        }
        return table;
    };
    const std::vector<std::complex<double>> across = turns(w);
    const std::vector<std::complex<double>> down = turns(h);
    // Row sums for each candidate horizontal frequency, then the vertical
    // sums over them.
    std::vector<std::complex<double>> rows(static_cast<size_t>(span) * h);
    for (int32_t c = 0; c < span; ++c) {
        const int64_t kx = x0 + c;
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* row = tile.PixelAt(0, y);
            std::complex<double> sum = 0;
            // A negative kx is mapped into 0 to w - 1, which is the same frequency on the tile; kx
            // = -2 with w = 10 gives 8.
            const int64_t step = (kx % w + w) % w;
            // turn tracks kx * x mod w by adding step; since step is less than w, a single
            // subtraction keeps it in range.
            int64_t turn = 0;
            for (int32_t x = 0; x < w; ++x) {
                sum += (row[x] - mean) * across[static_cast<size_t>(turn)];
                turn += step;
                if (turn >= w) turn -= w;
            }
            // Stored as candidate column c, then row y, at c * h + y.
            rows[static_cast<size_t>(c) * h + y] = sum;
        }
    }
    Peak best;
    double strongest = -1;
    for (int32_t c = 0; c < span; ++c) {
        for (int32_t r = 0; r < span; ++r) {
            const int64_t ky = y0 + r;
            std::complex<double> sum = 0;
            for (int32_t y = 0; y < h; ++y) {
                // Each row sum is turned by e^(-2 pi i ky y / h), with ky * y reduced to a
                // non-negative index.
                sum += rows[static_cast<size_t>(c) * h + y] *
                       down[static_cast<size_t>(((ky * y) % h + h) % h)];
            }
            // strongest starts at -1, so the first candidate is always taken; with the strict
            // comparison, a tie keeps the earlier candidate in c-then-r order.
            if (std::abs(sum) > strongest) {
                strongest = std::abs(sum);
                // kx and ky are reported as tried, possibly negative, not reduced mod the size.
                best.kx = x0 + c;
                best.ky = static_cast<int32_t>(ky);
            }
        }
    }
    return best;
}

namespace {

// Flood fill over the torus; returns the area's size and its extents.
int64_t Fill(const XImage& tile, std::vector<uint8_t>& seen, int32_t sx, int32_t sy, uint8_t sample,
             bool wrap, int32_t box[4]) {
    const int32_t w = tile.Width();
    const int32_t h = tile.Height();
    // Each pixel is marked seen before it is pushed, so it is pushed and counted once; size counts
    // the pops. box holds the min x, min y, max x and max y of the wrapped coordinates.
    std::vector<int32_t> stack{sy * w + sx};
    seen[static_cast<size_t>(sy * w + sx)] = 1;
    box[0] = box[2] = sx;
    box[1] = box[3] = sy;
    int64_t size = 0;
    while (!stack.empty()) {
        const int32_t p = stack.back();
        stack.pop_back();
        ++size;
        const int32_t x = p % w;
        const int32_t y = p / w;
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
        const int32_t next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (const auto& n : next) {
            int32_t nx = n[0];
            int32_t ny = n[1];
            if (wrap) {
                // Adding the side before % maps -1 to the last index, and w or h to 0.
                nx = (nx + w) % w;
                ny = (ny + h) % h;
            } else if (nx < 0 || ny < 0 || nx >= w || ny >= h) {
                continue;
            }
            const size_t q = static_cast<size_t>(ny * w + nx);
            // Neighbours join only when they hold exactly the same sample, four ways.
            if (seen[q] || *tile.PixelAt(nx, ny) != sample) continue;
            seen[q] = 1;
            stack.push_back(ny * w + nx);
        }
    }
    return size;
}

}  // namespace

// One seen map is shared by every fill, so each area is measured once, in the row-major order of
// its first pixel; a sample that is absent gives an empty vector.
std::vector<int64_t> AreaSizes(const XImage& tile, uint8_t sample) {
    std::vector<uint8_t> seen(static_cast<size_t>(tile.Width()) * tile.Height(), 0);
    std::vector<int64_t> sizes;
    for (int32_t y = 0; y < tile.Height(); ++y) {
        for (int32_t x = 0; x < tile.Width(); ++x) {
            if (seen[static_cast<size_t>(y * tile.Width() + x)] || *tile.PixelAt(x, y) != sample) {
                continue;
            }
            int32_t box[4];
            sizes.push_back(Fill(tile, seen, x, y, sample, true, box));
        }
    }
    return sizes;
}

void AreaBox(const XImage& tile, int32_t x, int32_t y, int32_t& width, int32_t& height,
             int64_t& pixels) {
    std::vector<uint8_t> seen(static_cast<size_t>(tile.Width()) * tile.Height(), 0);
    int32_t box[4];
    // The area takes the sample at (x, y), whatever its value; without wrapping, the box is the
    // area's true extent.
    pixels = Fill(tile, seen, x, y, *tile.PixelAt(x, y), false, box);
    width = box[2] - box[0] + 1;
    height = box[3] - box[1] + 1;
}

double BlurredSwing(const XImage& tile, double sigma) {
    const int32_t w = tile.Width();
    const int32_t h = tile.Height();
    // The kernel reaches three standard deviations; sigma 1.5 gives reach 5, so 11 weights.
    const int32_t reach = static_cast<int32_t>(std::ceil(3 * sigma));
    std::vector<double> kernel(static_cast<size_t>(2 * reach + 1));
    double total = 0;
    for (int32_t k = -reach; k <= reach; ++k) {
        total += kernel[static_cast<size_t>(k + reach)] = std::exp(-k * k / (2 * sigma * sigma));
    }
    // Weights are normalised to sum to 1, so a flat tile blurs to itself and its swing is 0.
    for (double& weight : kernel) weight /= total;
    // Rows first, then columns, wrapping around the tile.
    std::vector<double> across(static_cast<size_t>(w) * h, 0.0);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = tile.PixelAt(0, y);
        for (int32_t x = 0; x < w; ++x) {
            double sum = 0;
            for (int32_t k = -reach; k <= reach; ++k) {
                sum += kernel[static_cast<size_t>(k + reach)] * row[((x + k) % w + w) % w];
            }
            across[static_cast<size_t>(y) * w + x] = sum;
        }
    }
    double lowest = 1e300;
    double highest = -1e300;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            double sum = 0;
            for (int32_t k = -reach; k <= reach; ++k) {
                sum += kernel[static_cast<size_t>(k + reach)] *
                       across[static_cast<size_t>(((y + k) % h + h) % h) * w + x];
            }
            lowest = std::min(lowest, sum);
            highest = std::max(highest, sum);
        }
    }
    // The spread of blurred samples as a percent of full ink.
    return (highest - lowest) / 255.0 * 100.0;
}

Dots ScreenDots(const XImage& tile, double expectedX, double expectedY) {
    const Peak peak = StrongestNear(tile, expectedX, expectedY);
    Dots dots;
    // Cells of the screen's period squared in the tile.
    const double fx = static_cast<double>(peak.kx) / tile.Width();
    const double fy = static_cast<double>(peak.ky) / tile.Height();
    dots.pitch = 1.0 / std::sqrt(fx * fx + fy * fy);
    dots.cells =
        std::llround(static_cast<double>(tile.Width()) * tile.Height() / (dots.pitch * dots.pitch));
    // Only full-ink samples form dots; a tile without any leaves smallest and largest at 0.
    const std::vector<int64_t> sizes = AreaSizes(tile, 255);
    dots.count = static_cast<int64_t>(sizes.size());
    if (!sizes.empty()) {
        const auto range = std::minmax_element(sizes.begin(), sizes.end());
        dots.smallest = *range.first;
        dots.largest = *range.second;
    }
    return dots;
}

int64_t Mismatches(const XImage& tile, int32_t dx, int32_t dy) {
    const int32_t w = tile.Width();
    const int32_t h = tile.Height();
    int64_t count = 0;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = tile.PixelAt(0, y);
        const uint8_t* shifted = tile.PixelAt(0, ((y + dy) % h + h) % h);
        for (int32_t x = 0; x < w; ++x) {
            // Pixel (x, y) is compared with (x + dx, y + dy), both wrapped; a count of 0 means the
            // shift maps the tile onto itself.
            if (row[x] != shifted[((x + dx) % w + w) % w]) ++count;
        }
    }
    return count;
}

namespace {

// An in-place radix-2 Fourier transform of n (a power of two) values spaced
// `stride` apart.
void Transform(std::complex<double>* values, int32_t n, int32_t stride) {
    // Bit-reversal reordering: j counts in reversed bit order by clearing the carried high bits
    // and setting the next one, and i < j swaps each pair only once.
    for (int32_t i = 1, j = 0; i < n; ++i) {
        int32_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(values[i * stride], values[j * stride]);
    }
    // Butterflies of length 2, 4 and so on up to n; the twiddle w starts at 1 and turns by e^(-2
    // pi i / length), the same sign as StrongestNear. The result is not normalised.
    for (int32_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> turn = std::polar(1.0, -6.283185307179586 / length);
        for (int32_t start = 0; start < n; start += length) {
            std::complex<double> w = 1;
            for (int32_t k = 0; k < length / 2; ++k) {
                std::complex<double>& a = values[(start + k) * stride];
                std::complex<double>& b = values[(start + k + length / 2) * stride];
                const std::complex<double> t = b * w;
                b = a - t;
                a += t;
                w *= turn;
            }
        }
    }
}

// The signed frequency of index k of n.
int32_t Signed(int32_t k, int32_t n) {
    // With n = 8, index 5 gives -3 while 4 stays 4.
    return k <= n / 2 ? k : k - n;
}

}  // namespace

std::vector<double> Power(const XImage& tile) {
    const int32_t w = tile.Width();
    const int32_t h = tile.Height();
    const double mean = Ink(tile) / 100.0;
    std::vector<std::complex<double>> values(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // Values are the ink fraction minus its mean, so the zero-frequency power is close to
            // 0.
            values[static_cast<size_t>(y) * w + x] = *tile.PixelAt(x, y) / 255.0 - mean;
        }
    }
    for (int32_t y = 0; y < h; ++y) Transform(&values[static_cast<size_t>(y) * w], w, 1);
    // Rows first in place, then columns reached with stride w.
    for (int32_t x = 0; x < w; ++x) Transform(&values[x], h, w);
    std::vector<double> power(values.size());
    for (size_t i = 0; i < values.size(); ++i) power[i] = std::norm(values[i]);
    return power;
}

double SpikeRatio(const XImage& tile, int32_t fromRing, int32_t toRing) {
    const int32_t w = tile.Width();
    const int32_t h = tile.Height();
    const std::vector<double> power = Power(tile);
    // Rings are whole cycles per tile along the shorter side.
    const int32_t radius = std::min(w, h) / 2;
    // Rings stop at the smaller of radius and toRing, and toRing itself is left out; frequencies
    // in the corners beyond radius are dropped.
    const int32_t rings = std::min(radius, toRing);
    std::vector<double> sum(static_cast<size_t>(rings), 0.0);
    std::vector<double> strongest(static_cast<size_t>(rings), 0.0);
    std::vector<int64_t> count(static_cast<size_t>(rings), 0);
    for (int32_t ky = 0; ky < h; ++ky) {
        for (int32_t kx = 0; kx < w; ++kx) {
            const double fx = Signed(kx, w) * static_cast<double>(radius) / (w / 2);
            const double fy = Signed(ky, h) * static_cast<double>(radius) / (h / 2);
            const int32_t ring = static_cast<int32_t>(std::lround(std::sqrt(fx * fx + fy * fy)));
            if (ring < fromRing || ring >= rings) continue;
            const double p = power[static_cast<size_t>(ky) * w + kx];
            sum[ring] += p;
            ++count[ring];
            strongest[ring] = std::max(strongest[ring], p);
        }
    }
    double ratio = 0;
    for (int32_t ring = fromRing; ring < rings; ++ring) {
        // Peak over ring mean: a ring of equal powers gives 1, and one frequency holding all of a
        // 40-frequency ring gives 40. Rings with no power are skipped.
        if (sum[ring] > 0) ratio = std::max(ratio, strongest[ring] * count[ring] / sum[ring]);
    }
    return ratio;
}

double LowFrequencyShare(const XImage& tile) {
    const int32_t w = tile.Width();
    const int32_t h = tile.Height();
    const std::vector<double> power = Power(tile);
    double low = 0;
    double total = 0;
    for (int32_t ky = 0; ky < h; ++ky) {
        for (int32_t kx = 0; kx < w; ++kx) {
            // The radius as a fraction of the highest frequency.
            const double fx = Signed(kx, w) / (w / 2.0);
            const double fy = Signed(ky, h) / (h / 2.0);
            const double p = power[static_cast<size_t>(ky) * w + kx];
            total += p;
            if (fx * fx + fy * fy < 0.25 * 0.25) low += p;
        }
    }
    // A tile of one value has no power, so it gives 0.
    return total > 0 ? low / total : 0.0;
}

double MergedShare(const XImage& tile) {
    std::vector<int64_t> sizes = AreaSizes(tile, 255);
    if (sizes.empty()) return 0.0;
    std::vector<int64_t> sorted = sizes;
    // The median of a copy, so sizes keeps its order; for an even count this is the upper of the
    // two middle values.
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double typical = static_cast<double>(sorted[sorted.size() / 2]);
    double dots = 0;
    double merged = 0;
    for (int64_t size : sizes) {
        // An area counts as round(size / typical) dots, at least one; with typical 20, an area of
        // 62 holds 3 dots and counts as merged, while 25 holds one dot and does not.
        const double held = std::max(1.0, std::round(size / typical));
        dots += held;
        if (size > 1.5 * typical) merged += held;
    }
    return merged / dots;
}

uint64_t Hash(const XImage& tile) {
    uint64_t hash = 0xCBF29CE484222325ull;
    auto add = [&hash](uint8_t byte) {
        hash ^= byte;
        hash *= 0x100000001B3ull;
    };
    // Width and height go in as four bytes each, low byte first, so the same samples in a
    // different shape hash differently.
    for (int shift = 0; shift < 32; shift += 8) add(static_cast<uint8_t>(tile.Width() >> shift));
    for (int shift = 0; shift < 32; shift += 8) add(static_cast<uint8_t>(tile.Height() >> shift));
    for (uint8_t sample : Samples(tile)) add(sample);
    return hash;
}

}  // namespace measure
