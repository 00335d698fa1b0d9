#include "pattern/XPatternLattice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pattern/XPatternKinds.h"

namespace {

const double kPi = 3.14159265358979323846;
// A waving line's tile grows to hold whole waves up to this side.
const int64_t kLargestWave = 4096;

// One candidate tile with its errors.
struct Candidate {
    int32_t width = 0;
    int32_t height = 0;
    int32_t along = 0;
    int32_t across = 0;
    double lines = 0;
    double angle = 0;
    double score = 1e300;  // the larger of the two errors, each over its tolerance
    bool within = false;
};

// A whole number near the value, kept where int32_t holds it: nonsense
// requests (a zero or endless pitch) give infinities and NaN here.
int32_t Whole(double value, bool nearest) {
    if (std::isnan(value)) return 0;
    // No tile side holds more periods than pixels.
    const double kLargest = XPatternRequest::kLargestSide;
    value = std::max(-kLargest, std::min(kLargest, value));
    return static_cast<int32_t>(nearest ? std::round(value) : std::floor(value));
}

// The tile of a request that no lattice tile fits (only requests that
// failed Check get here): the largest tile, marked as not within.
Candidate NoLattice(const XPatternRequest& request) {
    Candidate c;
    c.width = c.height =
        std::max<int32_t>(1, std::min(request.maxSize, XPatternRequest::kLargestSide));
    return c;
}

// Scores a candidate whose achieved line count and angle are known.
void Score(const XPatternRequest& request, double period, Candidate& c) {
    const double lineError = std::fabs(c.lines - request.lines) / request.lines * 100.0;
    const double angleError =
        std::fabs(XPatternLattice::AngleDifference(c.angle, request.angle, period));
    // A tolerance of 0 still ranks candidates by how close they come.
    const double lineScale = std::max(request.lineTolerance, 1e-9);
    const double angleScale = std::max(request.angleTolerance, 1e-9);
    c.score = std::max(lineError / lineScale, angleError / angleScale);
    c.within =
        lineError <= request.lineTolerance + 1e-12 && angleError <= request.angleTolerance + 1e-12;
    // Report the angle as the representative nearest to the one asked.
    c.angle = request.angle + XPatternLattice::AngleDifference(c.angle, request.angle, period);
}

// A square screen repeats in a square tile of side S exactly when (S, 0) is a
// lattice vector: S = pitch * |(along, across)| with whole periods along and
// across the screen direction. The smallest such S within the tolerance wins.
Candidate PlanScreen(const XPatternRequest& request) {
    const double pitch = request.resolution / request.lines;
    const double radians = request.angle * kPi / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double period = XPatternKinds::AnglePeriod(request);
    Candidate best;
    for (int32_t side = 1; side <= request.maxSize; ++side) {
        const double along = side * c / pitch;
        const double across = -side * s / pitch;
        const int32_t i0 = Whole(along, false);
        const int32_t j0 = Whole(across, false);
        Candidate bestHere;
        for (int32_t i = i0; i <= i0 + 1; ++i) {
            for (int32_t j = j0; j <= j0 + 1; ++j) {
                if (i == 0 && j == 0) continue;
                Candidate k;
                k.width = k.height = side;
                k.along = i;
                k.across = j;
                const double periods =
                    std::sqrt(static_cast<double>(i) * i + static_cast<double>(j) * j);
                k.lines = request.resolution * periods / side;
                k.angle = std::atan2(-static_cast<double>(j), static_cast<double>(i)) * 180.0 / kPi;
                Score(request, period, k);
                if (k.score < bestHere.score) bestHere = k;
            }
        }
        if (bestHere.score < best.score) best = bestHere;
        if (best.within) break;
    }
    return best.width > 0 ? best : NoLattice(request);
}

// The closest fraction count / size to a frequency with size up to limit,
// for every limit in turn: kept by the caller as a running best.
struct AxisBest {
    int32_t size = 0;
    int32_t count = 0;
    double error = 1e300;
};

// Lines repeat in a W x H tile when their phase advances by whole periods
// over the width and over the height: the frequency across the lines,
// (sin A, cos A) / pitch, becomes (i / W, j / H). Each axis keeps its best
// fraction up to the current side; the first side at which the pair fits
// wins.
Candidate PlanLines(const XPatternRequest& request) {
    const double pitch = request.resolution / request.lines;
    const double radians = request.angle * kPi / 180.0;
    const double fx = std::sin(radians) / pitch;
    const double fy = std::cos(radians) / pitch;
    Candidate best;
    AxisBest bx, by;
    for (int32_t side = 1; side <= request.maxSize; ++side) {
        bool changed = false;
        const int32_t i = Whole(side * fx, true);
        const int32_t j = Whole(side * fy, true);
        const double ex = std::fabs(static_cast<double>(i) / side - fx);
        const double ey = std::fabs(static_cast<double>(j) / side - fy);
        if (ex < bx.error) {
            bx = AxisBest{side, i, ex};
            changed = true;
        }
        if (ey < by.error) {
            by = AxisBest{side, j, ey};
            changed = true;
        }
        if (!changed || (bx.count == 0 && by.count == 0)) continue;
        Candidate k;
        k.width = bx.size;
        k.height = by.size;
        k.along = bx.count;
        k.across = by.count;
        const double gx = static_cast<double>(bx.count) / bx.size;
        const double gy = static_cast<double>(by.count) / by.size;
        k.lines = request.resolution * std::sqrt(gx * gx + gy * gy);
        k.angle = std::atan2(gx, gy) * 180.0 / kPi;
        Score(request, 180.0, k);
        if (k.score < best.score) best = k;
        if (best.within) break;
    }
    if (best.width == 0 && by.size > 0) {
        // Lines wider apart than the largest tile: one line per tile height.
        Candidate k;
        k.width = bx.size;
        k.height = by.size;
        k.along = 0;
        k.across = 1;
        k.lines = request.resolution / static_cast<double>(by.size);
        k.angle = 0;
        Score(request, 180.0, k);
        best = k;
    }
    return best.width > 0 ? best : NoLattice(request);
}

// A random tile larger than kRandomBase pixels along a side is made of whole
// repeats of a smaller one, which keeps the work and memory of its texture
// small: the side the tile keeps when a number of repeats divides it, else
// about that side.
void SplitRandom(int32_t& size, int32_t& repeats) {
    const int32_t total = size * repeats;
    const int32_t base = XPatternLattice::kRandomBase;
    if (total <= base) return;
    const int32_t fewest = (total + base - 1) / base;
    for (int32_t r = fewest; r <= 2 * fewest; ++r) {
        if (total % r == 0) {
            size = total / r;
            repeats = r;
            return;
        }
    }
    size = std::min((total + fewest - 1) / fewest, XPatternRequest::kLargestSide / fewest);
    repeats = fewest;
}

// Whole repeats of size that reach at least want (at least one).
int32_t WholeRepeats(int32_t size, int32_t want) {
    if (size < 1) return 1;
    return std::max<int32_t>(1, (want + size - 1) / size);
}

}  // namespace

double XPatternLattice::WaveSteps(const XPatternRequest& request, int32_t width, int32_t height,
                                  int32_t along, int32_t across, int32_t& waveX, int32_t& waveY) {
    // Along the lines the frequency is (-fy, fx) / wavelength, with (fx, fy)
    // the lines' own in cycles per pixel.
    const double fx = static_cast<double>(along) / width;
    const double fy = static_cast<double>(across) / height;
    const double wantX = -fy * width / request.wavelength;
    const double wantY = fx * height / request.wavelength;
    waveX = static_cast<int32_t>(std::lround(wantX));
    waveY = static_cast<int32_t>(std::lround(wantY));
    if (waveX == 0 && waveY == 0) return 1.0;
    const double gx = static_cast<double>(waveX) / width;
    const double gy = static_cast<double>(waveY) / height;
    const double want = std::sqrt(fx * fx + fy * fy) / request.wavelength;
    const double missX = gx - wantX / width;
    const double missY = gy - wantY / height;
    return std::sqrt(missX * missX + missY * missY) / want;
}

double XPatternLattice::AngleDifference(double a, double b, double period) {
    double d = std::fmod(a - b, period);
    if (d > period / 2) d -= period;
    if (d <= -period / 2) d += period;
    return d;
}

void XPatternLattice::Plan(const XPatternRequest& request, XPatternReport& report,
                           Repeats* repeats) {
    report = XPatternReport();
    const bool random =
        request.kind == XPatternRequest::kSand || request.kind == XPatternRequest::kStipple;
    Candidate tile;
    switch (request.kind) {
        case XPatternRequest::kScreen:
        case XPatternRequest::kCross:
            tile = PlanScreen(request);
            break;
        case XPatternRequest::kLines:
            tile = PlanLines(request);
            break;
        case XPatternRequest::kSand:
        case XPatternRequest::kStipple:
            tile.width = tile.height = std::min(request.maxSize, kRandomSide);
            tile.lines = request.kind == XPatternRequest::kSand ? request.lines : 0;
            tile.within = true;
            break;
        case XPatternRequest::kDither: {
            const int32_t matrix = request.matrix == XPatternRequest::kBlueNoise
                                       ? kBlueNoiseSide
                                       : static_cast<int32_t>(request.matrix);
            int32_t side = std::max(matrix, kDitherSide);
            while (side > request.maxSize && side > matrix) side /= 2;
            tile.width = tile.height = side;
            tile.within = true;
            break;
        }
    }
    // No tile is empty, whatever was asked.
    tile.width = std::max<int32_t>(1, tile.width);
    tile.height = std::max<int32_t>(1, tile.height);
    // A waving line needs a tile that holds whole waves along it: the width
    // and the height grow by the least whole multiples that bring the wave
    // within a tenth of its asked length.
    if (request.kind == XPatternRequest::kLines &&
        request.lineShape != XPatternRequest::kStraight) {
        int32_t waveX, waveY;
        WaveSteps(request, tile.width, tile.height, tile.along, tile.across, waveX, waveY);
        const double fx = static_cast<double>(tile.along) / tile.width;
        const double fy = static_cast<double>(tile.across) / tile.height;
        const double want = std::sqrt(fx * fx + fy * fy) / request.wavelength;
        // Waves over the tile's width and height, by the size of the side.
        const double perX = -fy / request.wavelength;
        const double perY = fx / request.wavelength;
        auto grow = [&](int32_t side, double per) {
            int32_t times = 1;
            while (static_cast<int64_t>(side) * (times + 1) <= kLargestWave) {
                const double waves = per * side * times;
                if (std::fabs(std::round(waves) - waves) / (side * times) <= 0.07 * want &&
                    (std::lround(waves) != 0 || per == 0)) {
                    break;
                }
                ++times;
            }
            return times;
        };
        const int32_t timesX = grow(tile.width, perX);
        const int32_t timesY = grow(tile.height, perY);
        tile.width *= timesX;
        tile.along *= timesX;
        tile.height *= timesY;
        tile.across *= timesY;
    }
    // Whole repeats up to the minimum size; a random tile is simply drawn
    // that large, since it is made on its own torus.
    if (random) {
        tile.width = std::max(tile.width, request.minSize);
        tile.height = std::max(tile.height, request.minSize);
    }
    int32_t xRepeats = WholeRepeats(tile.width, request.minSize);
    int32_t yRepeats = WholeRepeats(tile.height, request.minSize);
    while (xRepeats > 1 &&
           static_cast<int64_t>(xRepeats) * tile.width > XPatternRequest::kLargestSide) {
        --xRepeats;
    }
    while (yRepeats > 1 &&
           static_cast<int64_t>(yRepeats) * tile.height > XPatternRequest::kLargestSide) {
        --yRepeats;
    }
    if (request.IsGradation()) {
        // The gradation's length is rounded to whole repeats so its texture
        // stays seamless; a random texture takes the length as it is.
        const bool horizontal = request.gradient == XPatternRequest::kHorizontal;
        const int32_t size = horizontal ? tile.width : tile.height;
        int32_t repeats = std::max<int32_t>(1, (request.length + size / 2) / size);
        while (repeats > 1 &&
               static_cast<int64_t>(repeats) * size > XPatternRequest::kLargestSide) {
            --repeats;
        }
        if (random) {
            (horizontal ? tile.width : tile.height) = request.length;
            repeats = 1;
        }
        (horizontal ? xRepeats : yRepeats) = repeats;
        // Across the gradient the tile holds enough pixels that a band one
        // period long shows its density finely.
        int32_t& across = horizontal ? yRepeats : xRepeats;
        const int32_t acrossSize = horizontal ? tile.height : tile.width;
        while (acrossSize * across < kLeastAcross &&
               static_cast<int64_t>(acrossSize) * (across + 1) <= XPatternRequest::kLargestSide) {
            ++across;
        }
    }
    if (random) {
        const bool gradation = request.IsGradation();
        if (!gradation || request.gradient != XPatternRequest::kHorizontal) {
            SplitRandom(tile.width, xRepeats);
        }
        if (!gradation || request.gradient != XPatternRequest::kVertical) {
            SplitRandom(tile.height, yRepeats);
        }
    }
    // A tile too small to hold the density to a quarter point repeats
    // until it can.
    while (static_cast<int64_t>(tile.width) * xRepeats * tile.height * yRepeats < kLeastPixels) {
        if (tile.width * xRepeats <= tile.height * yRepeats) {
            ++xRepeats;
        } else {
            ++yRepeats;
        }
    }
    if (repeats) *repeats = Repeats{xRepeats, yRepeats};
    report.width = tile.width * xRepeats;
    report.height = tile.height * yRepeats;
    report.lines = tile.lines;
    report.angle = tile.angle;
    report.withinTolerance = tile.within;
    report.periodsAlong = tile.along * xRepeats;
    report.periodsAcross =
        tile.across * (request.kind == XPatternRequest::kLines ? yRepeats : xRepeats);
    if (request.IsGradation()) {
        report.length =
            request.gradient == XPatternRequest::kHorizontal ? report.width : report.height;
    }
}
