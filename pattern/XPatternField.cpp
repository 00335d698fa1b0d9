#include "pattern/XPatternField.h"

#include <algorithm>
#include <cmath>

#include "pattern/XPatternLattice.h"
#include "pattern/XPatternRandom.h"
#include "pattern/XPatternStipple.h"
#include "pattern/XScreenBalance.h"

namespace {

// A remainder in [0, modulus).
int64_t Wrap(int64_t value, int64_t modulus) {
    const int64_t r = value % modulus;
    return r < 0 ? r + modulus : r;
}

// A dot screen. Pixel centres are taken in doubled coordinates, so the
// phases along and across the screen, ((2x+1) i + (2y+1) j) and
// ((2x+1) j - (2y+1) i) modulo twice the width, are whole numbers: pixels
// that the lattice maps onto each other have the same phases, and so exactly
// the same value.
class ScreenField : public XPatternField {
  public:
    // The spot functions: the dot shapes of a screen, and the cross of two
    // line screens at right angles.
    enum Spot : int32_t { kRound, kEuclidean, kSquare, kDiamond, kEllipse, kCross };

    // A balanced field inks every cell alike (see XScreenBalance); else
    // pixels ink by their spot value alone, as grey edges need.
    ScreenField(int32_t width, int32_t along, int32_t across, Spot spot, bool balanced)
        : modulus(2 * static_cast<int64_t>(width)), along(along), across(across), spot(spot) {
        coordinate.resize(static_cast<size_t>(modulus));
        // The cell runs from -1 to 1 along each axis, the dot's centre at 0.
        for (int64_t k = 0; k < modulus; ++k) {
            coordinate[static_cast<size_t>(k)] = static_cast<double>(k) / width - 1.0;
        }
        const double periods =
            std::sqrt(static_cast<double>(along) * along + static_cast<double>(across) * across);
        pitch = width / periods;
        if (balanced && static_cast<int64_t>(width) * width <= XScreenBalance::kLargestTile) {
            const size_t side = static_cast<size_t>(width);
            order.resize(side * side);
            for (int32_t y = 0; y < width; ++y) SpotRow(y, &order[static_cast<size_t>(y) * side]);
            XScreenBalance::Balance(width, along, across, order);
        }
    }

    void Row(int32_t y, uint64_t* priorities) const override {
        if (order.empty()) {
            SpotRow(y, priorities);
            return;
        }
        const size_t width = static_cast<size_t>(modulus / 2);
        std::copy_n(&order[static_cast<size_t>(y) * width], width, priorities);
    }

    double EdgeStep() const override {
        return (spot == kSquare || spot == kCross ? 2.0 : 1.5) / pitch;
    }

  private:
    void SpotRow(int32_t y, uint64_t* priorities) const {
        const int64_t row = 2 * static_cast<int64_t>(y) + 1;
        int64_t a = Wrap(along + row * across, modulus);
        int64_t b = Wrap(across - row * along, modulus);
        const int64_t stepA = Wrap(2 * static_cast<int64_t>(along), modulus);
        const int64_t stepB = Wrap(2 * static_cast<int64_t>(across), modulus);
        const size_t width = static_cast<size_t>(modulus / 2);
        for (size_t x = 0; x < width; ++x) {
            const double u = coordinate[static_cast<size_t>(a)];
            const double v = coordinate[static_cast<size_t>(b)];
            const uint32_t key = static_cast<uint32_t>(a * modulus + b);
            priorities[x] = Value(SpotValue(u, v)) | key;
            a += stepA;
            if (a >= modulus) a -= modulus;
            b += stepB;
            if (b >= modulus) b -= modulus;
        }
    }

    // The spot function, 0 to 1, highest at the dot's centre.
    double SpotValue(double u, double v) const {
        const double au = std::fabs(u);
        const double av = std::fabs(v);
        switch (spot) {
            case kSquare:
                return 1.0 - std::max(au, av);
            case kDiamond:
                return 1.0 - (au + av) / 2.0;
            case kEllipse:
                // Wider along the screen direction, so dots join into chains
                // along it before they join across it.
                return 1.0 - (0.6 * u * u + v * v) / 1.6;
            case kCross:
                // Lines through the dots' centres along and across.
                return 1.0 - std::min(au, av);
            case kEuclidean:
                // Round dots inside the diamond, round holes outside it: the
                // dots meet at their corners at half ink.
                if (au + av <= 1.0) return (2.0 - (u * u + v * v)) / 2.0;
                return ((au - 1.0) * (au - 1.0) + (av - 1.0) * (av - 1.0)) / 2.0;
            case kRound:
            default:
                // Circles, apart until they touch at the cell's edges; the
                // corners fill last.
                return 1.0 - (u * u + v * v) / 2.0;
        }
    }

    int64_t modulus;
    int32_t along;
    int32_t across;
    Spot spot;
    double pitch;
    std::vector<double> coordinate;
    std::vector<uint64_t> order;  // the balanced priorities, row by row
};

// Parallel lines: the phase across the lines in doubled coordinates,
// ((2x+1) i H + (2y+1) j W) modulo 2 W H, is a whole number. Waving lines
// shift that phase by a wave whose own phase along the lines is a whole
// number the same way, so the tile stays seamless.
class LinesField : public XPatternField {
  public:
    LinesField(const XPatternRequest& request, int32_t width, int32_t height, int32_t along,
               int32_t across)
        : width(width),
          area(static_cast<int64_t>(width) * height),
          stepX(2 * static_cast<int64_t>(along) * height),
          stepY(static_cast<int64_t>(across) * width),
          shape(request.lineShape),
          amplitude(2.0 * request.amplitude),
          alongStepX(-2 * static_cast<int64_t>(across) * width),
          alongStepY(static_cast<int64_t>(along) * height) {
        const double fx = static_cast<double>(along) / width;
        const double fy = static_cast<double>(across) / height;
        pitch = 1.0 / std::sqrt(fx * fx + fy * fy);
        if (shape != XPatternRequest::kStraight) {
            int32_t waveX, waveY;
            XPatternLattice::WaveSteps(request, width, height, along, across, waveX, waveY);
            waveStepX = 2 * static_cast<int64_t>(waveX) * height;
            waveStepY = static_cast<int64_t>(waveY) * width;
        }
        // Straight lines of a flat tone ink every line alike. Grey edges
        // keep the distance, and so does a gradation, whose every position
        // along the gradient inks its own share of the pixels across it.
        if (shape == XPatternRequest::kStraight && !request.grey && !request.IsGradation() &&
            static_cast<int64_t>(width) * height <= XScreenBalance::kLargestTile) {
            order.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
            for (int32_t y = 0; y < height; ++y) {
                DistanceRow(y, &order[static_cast<size_t>(y) * static_cast<size_t>(width)]);
            }
            XScreenBalance::BalanceLines(width, height, along, across, order);
        }
    }

    void Row(int32_t y, uint64_t* priorities) const override {
        if (order.empty()) {
            DistanceRow(y, priorities);
            return;
        }
        std::copy_n(&order[static_cast<size_t>(y) * static_cast<size_t>(width)],
                    static_cast<size_t>(width), priorities);
    }

    double EdgeStep() const override { return 2.0 / pitch; }

  private:
    // The priorities by the distance from the line's centre.
    void DistanceRow(int32_t y, uint64_t* priorities) const {
        const int64_t modulus = 2 * area;
        const int64_t row = 2 * static_cast<int64_t>(y) + 1;
        int64_t phase = Wrap(stepX / 2 + row * stepY, modulus);
        int64_t wave = Wrap(waveStepX / 2 + row * waveStepY, modulus);
        const int64_t step = Wrap(stepX, modulus);
        const int64_t waveStep = Wrap(waveStepX, modulus);
        const double scale = static_cast<double>(area);
        // The position along the lines, in doubled coordinates.
        uint64_t along = static_cast<uint64_t>(alongStepY * row + alongStepX / 2);
        const uint64_t alongStep = static_cast<uint64_t>(alongStepX);
        for (int32_t x = 0; x < width; ++x) {
            double u = static_cast<double>(phase) / scale - 1.0;
            if (shape != XPatternRequest::kStraight) {
                u -= amplitude * Sway(static_cast<double>(wave) / scale - 1.0);
                // Back into one period, -1 to 1.
                u -= 2.0 * std::floor((u + 1.0) / 2.0);
            }
            priorities[x] = Value(1.0 - std::fabs(u)) | Spread(along);
            phase += step;
            if (phase >= modulus) phase -= modulus;
            along += alongStep;
            wave += waveStep;
            if (wave >= modulus) wave -= modulus;
        }
    }

    // Pixels at the same distance from their line ink in the order of their
    // position along it times the golden ratio (wrapping), which spreads the
    // pixels of a part-inked row of pixels evenly along every line.
    static uint32_t Spread(uint64_t along) {
        return static_cast<uint32_t>((along * 0x9E3779B97F4A7C15ull) >> 32);
    }

    // The sideways shift, -1 to 1, at a phase t from -1 to 1 along a wave:
    // a parabola for each half wave (close to a sine, and the same on every
    // platform), or straight strokes.
    double Sway(double t) const {
        if (shape == XPatternRequest::kZigzag) return 2.0 * std::fabs(t) - 1.0;
        return 4.0 * t * (1.0 - std::fabs(t));
    }

    int32_t width;
    int64_t area;
    int64_t stepX;  // twice the phase step per pixel to the right
    int64_t stepY;  // the phase step per doubled row
    int64_t waveStepX = 0;
    int64_t waveStepY = 0;
    XPatternRequest::LineShape shape;
    double amplitude;    // in half periods of the phase
    int64_t alongStepX;  // twice the step along the lines per pixel to the right
    int64_t alongStepY;  // the step along the lines per doubled row
    double pitch;
    std::vector<uint64_t> order;  // the balanced priorities, row by row
};

// Grain: value noise on the torus, a random number at every corner of a grid
// of cells about one grain wide, blended smoothly in between.
class SandField : public XPatternField {
  public:
    SandField(int32_t width, int32_t height, double grain, const XPatternRequest& request)
        : width(width), height(height), seed(request.seed), grain(std::max(grain, 2.0)) {
        // Grain finer than two pixels is drawn two pixels wide, which keeps
        // the grid within half a byte per pixel.
        columns = std::max<int32_t>(2, static_cast<int32_t>(std::lround(width / this->grain)));
        rows = std::max<int32_t>(2, static_cast<int32_t>(std::lround(height / this->grain)));
        XPatternRandom random(seed);
        corners.resize(static_cast<size_t>(columns) * static_cast<size_t>(rows));
        for (uint16_t& corner : corners) corner = static_cast<uint16_t>(random.Next() >> 48);
        if (request.IsGradation()) Thin(request);
        // The horizontal blend of every pixel column is the same in each row.
        cell.resize(static_cast<size_t>(width));
        weight.resize(static_cast<size_t>(width));
        for (int32_t x = 0; x < width; ++x) Place(x, width, columns, cell[x], weight[x]);
    }

    void Row(int32_t y, uint64_t* priorities) const override {
        const Line line = LineAt(y);
        for (int32_t x = 0; x < width; ++x) {
            priorities[x] = Grain(line, x) | XPatternRandom::PixelHash(seed, x, y);
        }
    }

    // The upper byte of the grain's value is the key.
    bool HasKeys() const override { return true; }
    void Keys(int32_t y, int32_t count, uint8_t* keys, ptrdiff_t step) const override {
        for (int32_t k = 0; k < count; ++k) {
            const Line line = LineAt(y + k);
            uint8_t* out = keys + k * step;
            for (int32_t x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(Grain(line, x) >> 56);
        }
    }
    uint64_t Priority(int32_t x, int32_t y, uint8_t) const override {
        return Grain(LineAt(y), x) | XPatternRandom::PixelHash(seed, x, y);
    }

    double EdgeStep() const override { return 0.5 / grain; }

  private:
    // A gradation, which runs down the field, makes its light tones by the
    // number of grains rather than their size: where the density falls below
    // kGrainDensity, only that share of the corners keeps its grain, the rest
    // lie flat at paper, so the grains that stay keep the size they have at
    // kGrainDensity; dark tones thin their holes alike.
    void Thin(const XPatternRequest& request) {
        const uint64_t thin = XPatternRandom::Mix(seed ^ kThinSeed);
        for (int32_t row = 0; row < rows; ++row) {
            const double density =
                (request.densityFrom +
                 (request.densityTo - request.densityFrom) * static_cast<double>(row) / rows) /
                100.0;
            const double minority = std::min(density, 1.0 - density);
            const double keep = std::min(1.0, minority / kGrainDensity);
            const uint16_t flat = density < 0.5 ? 0 : 0xFFFF;
            for (int32_t column = 0; column < columns; ++column) {
                // Corners keep or lose their grain two by two each way, so
                // the grains that stay are as large as those of the
                // untouched grain, which span a few corners.
                const uint64_t block = static_cast<uint64_t>(row / kBlock) << 32 |
                                       static_cast<uint32_t>(column / kBlock);
                const double chance = static_cast<double>(XPatternRandom::Mix(thin ^ block) >> 11) /
                                      9007199254740992.0;
                if (chance >= keep) corners[static_cast<size_t>(row) * columns + column] = flat;
            }
        }
    }
    static constexpr double kGrainDensity = 0.3;
    static constexpr uint64_t kThinSeed = 0x7468696E;
    static constexpr int32_t kBlock = 2;

    // The corner rows above and below a pixel row and the blend between.
    struct Line {
        const uint16_t* top;
        const uint16_t* bottom;
        double wy;
    };
    Line LineAt(int32_t y) const {
        int32_t row;
        Line line;
        Place(y, height, rows, row, line.wy);
        line.top = &corners[static_cast<size_t>(row) * columns];
        line.bottom = &corners[static_cast<size_t>((row + 1) % rows) * columns];
        return line;
    }
    // The upper half of the priority of pixel x of the line.
    uint64_t Grain(const Line& line, int32_t x) const {
        const int32_t c0 = cell[x];
        const int32_t c1 = c0 + 1 == columns ? 0 : c0 + 1;
        const double wx = weight[x];
        const double upper = line.top[c0] + (line.top[c1] - line.top[c0]) * wx;
        const double lower = line.bottom[c0] + (line.bottom[c1] - line.bottom[c0]) * wx;
        return Value((upper + (lower - upper) * line.wy) / 65535.0);
    }

    // The grid cell of pixel p of size pixels and its smooth blend weight.
    static void Place(int32_t p, int32_t size, int32_t cells, int32_t& index, double& w) {
        const int64_t position = (2 * static_cast<int64_t>(p) + 1) * cells;
        index = static_cast<int32_t>(position / (2 * static_cast<int64_t>(size)));
        const double t =
            static_cast<double>(position % (2 * static_cast<int64_t>(size))) / (2.0 * size);
        w = t * t * (3.0 - 2.0 * t);
    }

    int32_t width;
    int32_t height;
    uint64_t seed;
    double grain;
    int32_t columns;
    int32_t rows;
    std::vector<uint16_t> corners;
    std::vector<int32_t> cell;
    std::vector<double> weight;
};

// Ordered dither: the matrix's rank is the value; equal ranks in repeated
// matrices ink in the order of a 16 x 16 Bayer matrix, which spreads them.
class DitherField : public XPatternField {
  public:
    explicit DitherField(int32_t width, XPatternRequest::Matrix matrix) : width(width) {
        if (matrix == XPatternRequest::kBlueNoise) {
            ranks = XDitherMatrix::BlueNoise();
            side = XDitherMatrix::kBlueSide;
        } else {
            side = static_cast<int32_t>(matrix);
            ranks = XDitherMatrix::Bayer(side);
        }
        spread = XDitherMatrix::Bayer(kSpreadSide);
    }

    void Row(int32_t y, uint64_t* priorities) const override {
        const double cells = static_cast<double>(side) * side;
        const int32_t* rankRow = &ranks[static_cast<size_t>(y % side) * side];
        const int32_t* spreadRow = &spread[static_cast<size_t>(y % kSpreadSide) * kSpreadSide];
        for (int32_t x = 0; x < width; ++x) {
            const double value = 1.0 - (rankRow[x % side] + 0.5) / cells;
            priorities[x] =
                Value(value) | static_cast<uint32_t>(0xFFFF - spreadRow[x % kSpreadSide]);
        }
    }

    double EdgeStep() const override { return 1.0 / (static_cast<double>(side) * side); }

  private:
    static constexpr int32_t kSpreadSide = 16;
    int32_t width;
    int32_t side;
    std::vector<int32_t> ranks;
    std::vector<int32_t> spread;
};

}  // namespace

std::unique_ptr<XPatternField> XPatternField::Make(const XPatternRequest& request,
                                                   const XPatternReport& report) {
    switch (request.kind) {
        case XPatternRequest::kScreen:
        case XPatternRequest::kCross: {
            // The spot of each dot shape, by the shape's value.
            static const ScreenField::Spot kSpots[] = {
                ScreenField::kRound, ScreenField::kSquare, ScreenField::kEllipse,
                ScreenField::kEuclidean, ScreenField::kDiamond};
            const ScreenField::Spot spot = request.kind == XPatternRequest::kCross
                                               ? ScreenField::kCross
                                               : kSpots[request.shape];
            return std::unique_ptr<XPatternField>(new ScreenField(
                report.width, report.periodsAlong, report.periodsAcross, spot, !request.grey));
        }
        case XPatternRequest::kLines:
            return std::unique_ptr<XPatternField>(new LinesField(
                request, report.width, report.height, report.periodsAlong, report.periodsAcross));
        case XPatternRequest::kSand:
            return std::unique_ptr<XPatternField>(new SandField(
                report.width, report.height,
                request.grain > 0 ? request.grain : request.resolution / request.lines, request));
        case XPatternRequest::kDither:
            return std::unique_ptr<XPatternField>(new DitherField(report.width, request.matrix));
        case XPatternRequest::kStipple:
        default:
            return std::unique_ptr<XPatternField>(
                new XPatternStipple(request, report.width, report.height));
    }
}

// ---- threshold matrices

std::vector<int32_t> XDitherMatrix::Bayer(int32_t side) {
    std::vector<int32_t> ranks(1, 0);
    for (int32_t n = 1; n < side; n *= 2) {
        // Each step doubles the side: the four quarters take the old ranks
        // times four plus 0, 2, 3 and 1.
        std::vector<int32_t> next(static_cast<size_t>(4 * n * n));
        const int32_t add[2][2] = {{0, 2}, {3, 1}};
        for (int32_t y = 0; y < 2 * n; ++y) {
            for (int32_t x = 0; x < 2 * n; ++x) {
                next[static_cast<size_t>(y * 2 * n + x)] =
                    4 * ranks[static_cast<size_t>((y % n) * n + x % n)] + add[y / n][x / n];
            }
        }
        ranks.swap(next);
    }
    return ranks;
}

namespace {

// e^-x for x >= 0 from additions, multiplications and divisions only, so
// every platform computes the same number: the series of e^-(x / 1024),
// squared ten times.
double FallingExp(double x) {
    const double small = x / 1024.0;
    double term = 1.0;
    double sum = 1.0;
    for (int32_t k = 1; k <= 8; ++k) {
        term *= -small / k;
        sum += term;
    }
    for (int32_t k = 0; k < 10; ++k) sum *= sum;
    return sum;
}

// Void and cluster (after Ulichney) on a kBlueSide torus. The energy of a
// pixel is the sum of a Gaussian kernel (sigma 1.9 pixels) over the ink
// pixels, cut where it has fallen below a millionth.
class VoidAndCluster {
  public:
    static constexpr int32_t kSide = XDitherMatrix::kBlueSide;
    static constexpr int32_t kCount = kSide * kSide;
    static constexpr int32_t kReach = 10;
    static constexpr int32_t kSpan = 2 * kReach + 1;

    VoidAndCluster() : kernel(kSpan * kSpan), energy(kCount, 0.0), ink(kCount, 0) {
        const double twoSigma2 = 2.0 * 1.9 * 1.9;
        for (int32_t dy = -kReach; dy <= kReach; ++dy) {
            for (int32_t dx = -kReach; dx <= kReach; ++dx) {
                kernel[(dy + kReach) * kSpan + dx + kReach] =
                    FallingExp((dx * dx + dy * dy) / twoSigma2);
            }
        }
    }

    void Toggle(int32_t p, bool on) {
        ink[p] = on ? 1 : 0;
        const double sign = on ? 1.0 : -1.0;
        const int32_t px = p % kSide;
        const int32_t py = p / kSide;
        for (int32_t dy = -kReach; dy <= kReach; ++dy) {
            const int32_t y = (py + dy + kSide) % kSide;
            for (int32_t dx = -kReach; dx <= kReach; ++dx) {
                const int32_t x = (px + dx + kSide) % kSide;
                energy[y * kSide + x] += sign * kernel[(dy + kReach) * kSpan + dx + kReach];
            }
        }
    }
    // The ink pixel of most energy (the tightest cluster) or the paper
    // pixel of least (the largest void); the first one on equal energy.
    int32_t Find(bool tightest) const {
        int32_t best = -1;
        for (int32_t p = 0; p < kCount; ++p) {
            if ((ink[p] != 0) != tightest) continue;
            if (best < 0 || (tightest ? energy[p] > energy[best] : energy[p] < energy[best])) {
                best = p;
            }
        }
        return best;
    }

    std::vector<double> kernel;
    std::vector<double> energy;
    std::vector<uint8_t> ink;
};

std::vector<int32_t> MakeBlueNoise() {
    const int32_t count = VoidAndCluster::kCount;
    const int32_t initial = count / 10;
    VoidAndCluster start;
    XPatternRandom random(0x6B656C706D696C6Cull);
    for (int32_t placed = 0; placed < initial;) {
        const int32_t p = static_cast<int32_t>(random.Next() % static_cast<uint64_t>(count));
        if (start.ink[p]) continue;
        start.Toggle(p, true);
        ++placed;
    }
    // Move ink from the tightest cluster into the largest void until that
    // is the same pixel.
    for (int32_t guard = 0; guard < count; ++guard) {
        const int32_t cluster = start.Find(true);
        start.Toggle(cluster, false);
        const int32_t hole = start.Find(false);
        start.Toggle(hole, true);
        if (hole == cluster) break;
    }
    std::vector<int32_t> ranks(static_cast<size_t>(count), 0);
    VoidAndCluster fewer = start;
    for (int32_t rank = initial - 1; rank >= 0; --rank) {
        const int32_t cluster = fewer.Find(true);
        fewer.Toggle(cluster, false);
        ranks[static_cast<size_t>(cluster)] = rank;
    }
    VoidAndCluster more = start;
    for (int32_t rank = initial; rank < count; ++rank) {
        const int32_t hole = more.Find(false);
        more.Toggle(hole, true);
        ranks[static_cast<size_t>(hole)] = rank;
    }
    return ranks;
}

}  // namespace

const std::vector<int32_t>& XDitherMatrix::BlueNoise() {
    static const std::vector<int32_t> ranks = MakeBlueNoise();
    return ranks;
}
