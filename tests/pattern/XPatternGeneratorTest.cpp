#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "TestSupport.h"
#include "framework/XProgress.h"
#include "imaging/XImage.h"
#include "pattern/PatternMeasure.h"
#include "pattern/XPatternGenerator.h"
#include "pattern/XPatternLattice.h"

namespace {

const double kPi = 3.14159265358979323846;

XPatternRequest Request(XPatternRequest::Kind kind, double lines, double angle, int32_t density,
                        int32_t resolution) {
    XPatternRequest request;
    request.kind = kind;
    request.lines = lines;
    request.angle = angle;
    request.SetDensity(density);
    request.resolution = resolution;
    return request;
}

std::string Describe(const XPatternRequest& r) {
    char text[160];
    std::snprintf(text, sizeof text, "kind %d, %.1f L, %.1f deg, %d%%, %d dpi", r.kind, r.lines,
                  r.angle, r.densityTo, r.resolution);
    return text;
}

// The shortest translations other than none that the report's lattice maps
// the tile onto itself with, found by trying every shift inside the tile.
std::vector<std::pair<int32_t, int32_t>> LatticeShifts(const XPatternRequest& request,
                                                       const XPatternReport& report) {
    const int64_t w = report.width;
    const int64_t h = report.height;
    const int64_t i = report.periodsAlong;
    const int64_t j = report.periodsAcross;
    std::vector<std::pair<int64_t, std::pair<int32_t, int32_t>>> found;
    for (int32_t dy = 0; dy < h; ++dy) {
        for (int32_t dx = 0; dx < w; ++dx) {
            if (dx == 0 && dy == 0) continue;
            bool maps;
            if (request.kind == XPatternRequest::kScreen) {
                maps = (dx * i + dy * j) % w == 0 && (((dx * j - dy * i) % w) + w) % w == 0;
            } else {
                maps = (dx * i * h + dy * j * w) % (w * h) == 0;
            }
            if (!maps) continue;
            const int64_t ex = std::min<int64_t>(dx, w - dx);
            const int64_t ey = std::min<int64_t>(dy, h - dy);
            found.push_back({ex * ex + ey * ey, {dx, dy}});
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::pair<int32_t, int32_t>> shifts;
    for (size_t k = 0; k < found.size() && k < 2; ++k) shifts.push_back(found[k].second);
    return shifts;
}

// A tile repeats without a seam: neighbours across its wrap-around edges
// differ no more often than neighbours inside it, across (and down). A
// pattern that changes along the tile, as a wave does, is held to its most
// changing neighbours inside.
void ExpectNoSeam(const XImage& tile, bool alsoDown = true, bool waving = false) {
    const int32_t w = tile.Width();
    const int32_t h = tile.Height();
    for (const bool down : {false, true}) {
        if (down && !alsoDown) break;
        const int32_t pairs = down ? h : w;  // neighbour pairs; the last is the seam
        const int32_t edge = down ? w : h;
        std::vector<int64_t> differ(static_cast<size_t>(pairs), 0);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const bool differs = down ? *tile.PixelAt(x, y) != *tile.PixelAt(x, (y + 1) % h)
                                          : *tile.PixelAt(x, y) != *tile.PixelAt((x + 1) % w, y);
                differ[static_cast<size_t>(down ? y : x)] += differs;
            }
        }
        int64_t inside = 0;
        int64_t worst = 0;
        for (int32_t k = 0; k + 1 < pairs; ++k) {
            inside += differ[static_cast<size_t>(k)];
            worst = std::max(worst, differ[static_cast<size_t>(k)]);
        }
        const double insideRate =
            static_cast<double>(inside) / (static_cast<double>(pairs - 1) * edge);
        const double seamRate = static_cast<double>(differ.back()) / edge;
        const double allowed =
            std::max(1.6 * insideRate + 0.05, waving ? static_cast<double>(worst) / edge : 0.0);
        EXPECT_LE(seamRate, allowed) << (down ? "down" : "across");
    }
}

// Rows (or columns) of the tile all ink.
int32_t InkedLines(const XImage& tile, bool columns) {
    int32_t inked = 0;
    const int32_t count = columns ? tile.Width() : tile.Height();
    const int32_t length = columns ? tile.Height() : tile.Width();
    for (int32_t k = 0; k < count; ++k) {
        bool all = true;
        for (int32_t t = 0; t < length && all; ++t) {
            all = *tile.PixelAt(columns ? k : t, columns ? t : k) == 255;
        }
        inked += all;
    }
    return inked;
}

// Screens and lines at every angle, density and resolution of the table:
// the measured ink, the lattice the tile repeats under, and the line count
// and angle of its strongest frequency against what the report says.
TEST(XPatternGeneratorTest, ScreensAndLinesAreExactInEveryCase) {
    const XPatternRequest::Kind kinds[] = {XPatternRequest::kScreen, XPatternRequest::kLines};
    const double angles[] = {0, 15, 45, 75, 90};
    const int32_t densities[] = {0, 1, 50, 99, 100};
    const int32_t resolutions[] = {300, 600, 1200};
    for (XPatternRequest::Kind kind : kinds) {
        const double lines = kind == XPatternRequest::kScreen ? 60.0 : 40.0;
        const double period = kind == XPatternRequest::kScreen ? 90.0 : 180.0;
        for (double angle : angles) {
            for (int32_t resolution : resolutions) {
                for (int32_t density : densities) {
                    const XPatternRequest request =
                        Request(kind, lines, angle, density, resolution);
                    SCOPED_TRACE(Describe(request));
                    XImage tile;
                    XPatternReport report;
                    XPatternGenerator::Generate(request, tile, report);
                    ASSERT_EQ(report.width, tile.Width());
                    ASSERT_EQ(report.height, tile.Height());
                    EXPECT_TRUE(report.withinTolerance);
                    EXPECT_LE(std::fabs(report.lines - lines) / lines * 100.0, 0.5);
                    EXPECT_LE(
                        std::fabs(XPatternLattice::AngleDifference(report.angle, angle, period)),
                        0.25);

                    const std::vector<uint8_t> samples = measure::Samples(tile);
                    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(),
                                            [](uint8_t s) { return s == 0 || s == 255; }));
                    EXPECT_NEAR(measure::Ink(tile), density, 0.25);
                    if (density == 0 || density == 100) continue;

                    const double pixels = static_cast<double>(tile.Width()) * tile.Height();
                    const double pitch = resolution / lines;
                    // Only the pixels of the one rank that inks in part may
                    // differ: one per screen cell, or one per pixel of a
                    // line's length, at most.
                    const double ranked = kind == XPatternRequest::kScreen
                                              ? pixels / (pitch * pitch)
                                              : pixels / pitch;
                    for (const auto& shift : LatticeShifts(request, report)) {
                        EXPECT_LE(measure::Mismatches(tile, shift.first, shift.second),
                                  2 * ranked + 2)
                            << shift.first << ", " << shift.second;
                    }

                    // Nearly all-paper or all-ink tiles of small dots have a
                    // flat spectrum; half ink shows the screen's frequency.
                    if (density != 50) continue;
                    const double r = angle * kPi / 180.0;
                    double fx, fy;  // expected frequency in cycles per pixel
                    if (kind == XPatternRequest::kScreen) {
                        fx = std::cos(r) / pitch;
                        fy = -std::sin(r) / pitch;
                    } else {
                        fx = std::sin(r) / pitch;
                        fy = std::cos(r) / pitch;
                    }
                    const measure::Peak peak =
                        measure::StrongestNear(tile, fx * tile.Width(), fy * tile.Height());
                    const double gx = static_cast<double>(peak.kx) / tile.Width();
                    const double gy = static_cast<double>(peak.ky) / tile.Height();
                    const double measuredLines = resolution * std::sqrt(gx * gx + gy * gy);
                    const double measuredAngle =
                        (kind == XPatternRequest::kScreen ? std::atan2(-gy, gx)
                                                          : std::atan2(gx, gy)) *
                        180.0 / kPi;
                    EXPECT_NEAR(measuredLines, report.lines, 0.01);
                    EXPECT_NEAR(
                        XPatternLattice::AngleDifference(measuredAngle, report.angle, period), 0.0,
                        0.01);
                }
            }
        }
    }
}

// Grain, dither and stipple ink exactly the density asked for, and repeat
// without a seam: the pixels across the tile's wrap-around edges differ no
// more often than neighbours inside it.
TEST(XPatternGeneratorTest, OtherKindsAreExactAndSeamless) {
    struct Case {
        XPatternRequest::Kind kind;
        XPatternRequest::Matrix matrix;
    };
    const Case cases[] = {
        {XPatternRequest::kSand, XPatternRequest::kBayer8},
        {XPatternRequest::kDither, XPatternRequest::kBayer4},
        {XPatternRequest::kDither, XPatternRequest::kBayer16},
        {XPatternRequest::kDither, XPatternRequest::kBlueNoise},
        {XPatternRequest::kStipple, XPatternRequest::kBayer8},
    };
    const int32_t densities[] = {0, 1, 30, 50, 99, 100};
    for (const Case& c : cases) {
        for (int32_t density : densities) {
            XPatternRequest request = Request(c.kind, 60, 0, density, 600);
            request.matrix = c.matrix;
            request.maxSize = 256;
            SCOPED_TRACE(Describe(request) + ", matrix " + std::to_string(c.matrix));
            XImage tile;
            XPatternReport report;
            XPatternGenerator::Generate(request, tile, report);
            EXPECT_NEAR(measure::Ink(tile), density, 0.25);
            if (density == 0 || density == 100) continue;
            ExpectNoSeam(tile, false);
        }
    }
}

// Anti-aliased tones hold their mean ink within half a point and use grey.
TEST(XPatternGeneratorTest, GreyEdgesKeepTheMeanInk) {
    const XPatternRequest::Kind kinds[] = {XPatternRequest::kScreen, XPatternRequest::kLines,
                                           XPatternRequest::kSand, XPatternRequest::kStipple};
    const int32_t densities[] = {0, 1, 20, 50, 85, 100};
    for (XPatternRequest::Kind kind : kinds) {
        for (int32_t density : densities) {
            XPatternRequest request = Request(kind, 60, 15, density, 600);
            request.grey = true;
            request.maxSize = 512;
            SCOPED_TRACE(Describe(request));
            XImage tile;
            XPatternReport report;
            XPatternGenerator::Generate(request, tile, report);
            EXPECT_NEAR(measure::Ink(tile), density, 0.5);
            const std::vector<uint8_t> samples = measure::Samples(tile);
            const bool grey = std::any_of(samples.begin(), samples.end(),
                                          [](uint8_t s) { return s != 0 && s != 255; });
            EXPECT_EQ(density != 0 && density != 100, grey);
        }
    }
}

// A gradation holds its density within two points in every band one screen
// period wide along the gradient, and its length is whole repeats.
TEST(XPatternGeneratorTest, GradationsFollowTheirDensityBandByBand) {
    struct Case {
        XPatternRequest::Kind kind;
        XPatternRequest::Gradient gradient;
        int32_t from;
        int32_t to;
        bool grey;
        double angle;
        int32_t band;  // the pattern's period along the gradient, in pixels
    };
    // At 600 dpi and 60 lines the pitch is 10 pixels; at 45 degrees the
    // screen repeats every 10 * sqrt(2) pixels along the axes.
    const Case cases[] = {
        {XPatternRequest::kScreen, XPatternRequest::kHorizontal, 0, 100, false, 0, 10},
        {XPatternRequest::kScreen, XPatternRequest::kVertical, 90, 10, false, 45, 14},
        {XPatternRequest::kScreen, XPatternRequest::kHorizontal, 10, 60, true, 45, 14},
        {XPatternRequest::kLines, XPatternRequest::kVertical, 0, 100, false, 0, 10},
        {XPatternRequest::kDither, XPatternRequest::kHorizontal, 0, 100, false, 0, 16},
        // Grain: bands one grain (resolution / lines) wide; stipple, whose
        // dots stay whole, bands of a few dots.
        {XPatternRequest::kSand, XPatternRequest::kHorizontal, 20, 80, false, 0, 10},
        {XPatternRequest::kSand, XPatternRequest::kVertical, 0, 100, true, 0, 10},
        {XPatternRequest::kStipple, XPatternRequest::kHorizontal, 5, 95, false, 0, 16},
    };
    for (const Case& c : cases) {
        XPatternRequest request = Request(c.kind, 60, c.angle, 0, 600);
        request.densityFrom = c.from;
        request.densityTo = c.to;
        request.gradient = c.gradient;
        request.length = 600;
        request.grey = c.grey;
        SCOPED_TRACE(Describe(request) + " from " + std::to_string(c.from));
        XImage tile;
        XPatternReport report;
        XPatternGenerator::Generate(request, tile, report);
        const bool vertical = c.gradient == XPatternRequest::kVertical;
        const int32_t length = vertical ? tile.Height() : tile.Width();
        EXPECT_EQ(report.length, length);
        EXPECT_NEAR(length, 600, 600 * 0.1);
        const int32_t band = c.band;
        for (int32_t start = 0; start + band <= length; start += band) {
            const double middle = start + band / 2.0;
            const double expected = c.from + (c.to - c.from) * middle / length;
            EXPECT_NEAR(measure::InkIn(tile, start, start + band, vertical), expected, 2.0)
                << "band at " << start;
        }
    }
}

// Dots of one tone have one size within a pixel; round dots become round
// holes past half ink; square dots fill their box, chain dots are longer
// along the screen than across it.
TEST(XPatternGeneratorTest, DotsHaveTheirShapeAndOneSize) {
    XPatternRequest request = Request(XPatternRequest::kScreen, 60, 15, 20, 600);
    const XPatternRequest::Shape shapes[] = {XPatternRequest::kRound, XPatternRequest::kSquare,
                                             XPatternRequest::kEllipse, XPatternRequest::kDiamond};
    for (XPatternRequest::Shape shape : shapes) {
        request.shape = shape;
        SCOPED_TRACE(shape);
        XImage tile;
        XPatternReport report;
        XPatternGenerator::Generate(request, tile, report);
        const std::vector<int64_t> dots = measure::AreaSizes(tile, 255);
        const double cells = static_cast<double>(report.periodsAlong) * report.periodsAlong +
                             static_cast<double>(report.periodsAcross) * report.periodsAcross;
        EXPECT_EQ(static_cast<double>(dots.size()), cells);
        // The same size within a pixel: the diameters of circles of the
        // dots' areas differ by a pixel at most.
        const auto range = std::minmax_element(dots.begin(), dots.end());
        const double across = 2 * std::sqrt(static_cast<double>(*range.second) / kPi) -
                              2 * std::sqrt(static_cast<double>(*range.first) / kPi);
        EXPECT_LE(across, 1.0);
    }

    // Upright screens show the shapes along the axes.
    struct Shape {
        XPatternRequest::Shape shape;
        double fillLow, fillHigh;  // of the bounding box
        double wideLow;            // width over height
    };
    const Shape expected[] = {{XPatternRequest::kRound, 0.7, 0.9, 0.9},
                              {XPatternRequest::kEuclidean, 0.7, 0.9, 0.9},
                              {XPatternRequest::kSquare, 0.95, 1.0, 0.9},
                              {XPatternRequest::kDiamond, 0.4, 0.65, 0.9},
                              {XPatternRequest::kEllipse, 0.7, 0.9, 1.15}};
    for (const Shape& e : expected) {
        XPatternRequest upright = Request(XPatternRequest::kScreen, 30, 0, 20, 1200);
        upright.shape = e.shape;
        SCOPED_TRACE(e.shape);
        XImage tile;
        XPatternReport report;
        XPatternGenerator::Generate(upright, tile, report);
        ASSERT_EQ(40, tile.Width());
        // The dot in the middle of the tile, whole inside it.
        int32_t width, height;
        int64_t pixels;
        measure::AreaBox(tile, 20, 20, width, height, pixels);
        ASSERT_EQ(255, *tile.PixelAt(20, 20));
        const double fill = static_cast<double>(pixels) / (width * height);
        EXPECT_GE(fill, e.fillLow);
        EXPECT_LE(fill, e.fillHigh);
        EXPECT_GE(static_cast<double>(width) / height, e.wideLow);
    }

    // Round-cornered dots stay apart below half ink and become one web of
    // ink with a hole per cell above it; circles stay apart until they
    // touch.
    const struct {
        XPatternRequest::Shape shape;
        int32_t density;
        bool apart;
    } joins[] = {{XPatternRequest::kEuclidean, 30, true},
                 {XPatternRequest::kEuclidean, 70, false},
                 {XPatternRequest::kRound, 60, true},
                 {XPatternRequest::kRound, 92, false}};
    for (const auto& join : joins) {
        XPatternRequest round = Request(XPatternRequest::kScreen, 60, 45, join.density, 1200);
        round.shape = join.shape;
        SCOPED_TRACE(Describe(round) + ", shape " + std::to_string(join.shape));
        XImage tile;
        XPatternReport report;
        XPatternGenerator::Generate(round, tile, report);
        const double cells = static_cast<double>(report.periodsAlong) * report.periodsAlong +
                             static_cast<double>(report.periodsAcross) * report.periodsAcross;
        const uint8_t apart = join.apart ? 255 : 0;
        EXPECT_EQ(cells, static_cast<double>(measure::AreaSizes(tile, apart).size()));
        EXPECT_EQ(1u, measure::AreaSizes(tile, static_cast<uint8_t>(255 - apart)).size());
    }
}

// The tile sizes, line counts and angles of typical requests.
TEST(XPatternGeneratorTest, TypicalRequestsGiveSmallTiles) {
    struct Case {
        XPatternRequest::Kind kind;
        double lines, angle;
        int32_t resolution;
        int32_t width, height;
        double achieved, achievedAngle;
    };
    const Case cases[] = {
        {XPatternRequest::kScreen, 60, 45, 600, 71, 71, 59.8, 45.0},
        {XPatternRequest::kScreen, 85, 15, 1200, 219, 219, 85.1, 14.93},
        // A one pixel wide tile of lines repeats until it holds whole
        // percents of ink.
        {XPatternRequest::kLines, 27.5, 0, 600, 3, 87, 27.6, 0.0},
    };
    for (const Case& c : cases) {
        const XPatternRequest request = Request(c.kind, c.lines, c.angle, 30, c.resolution);
        XPatternReport report;
        XPatternGenerator::Plan(request, report);
        SCOPED_TRACE(Describe(request));
        EXPECT_EQ(c.width, report.width);
        EXPECT_EQ(c.height, report.height);
        EXPECT_NEAR(c.achieved, report.lines, 0.05);
        EXPECT_NEAR(c.achievedAngle, report.angle, 0.05);
    }
}

// A tolerance nothing meets still gives the closest tile, and says so.
TEST(XPatternGeneratorTest, AnUnreachableToleranceGivesTheClosestTile) {
    XPatternRequest request = Request(XPatternRequest::kScreen, 61.7, 17, 40, 600);
    request.maxSize = 40;
    request.lineTolerance = 0;
    request.angleTolerance = 0;
    XImage tile;
    XPatternReport report;
    XPatternGenerator::Generate(request, tile, report);
    EXPECT_FALSE(report.withinTolerance);
    EXPECT_LE(report.width, 40);
    EXPECT_GT(report.width, 0);
    EXPECT_NEAR(measure::Ink(tile), 40, 0.25);

    // Lines farther apart than the largest tile are no tile at all, not a
    // substitute of another line count.
    XPatternRequest wide = Request(XPatternRequest::kLines, 30, 10, 50, 600);
    wide.maxSize = 3;
    EXPECT_EQ(XPatternRequest::kBadLines, wide.Check());
    EXPECT_DOUBLE_EQ(200.0, wide.LeastLinesInTile());
    wide.maxSize = 20;
    EXPECT_EQ(XPatternRequest::kFine, wide.Check());
}

// The lattice search gives a tile of at least one pixel for any numbers,
// also those Check refuses, without dividing by zero or overflowing.
TEST(XPatternGeneratorTest, TheLatticeSurvivesAnyNumbers) {
    const double numbers[] = {1e-300, 0, 4.9e-324, -1, 1e300, std::nan(""), HUGE_VAL, -HUGE_VAL};
    const int32_t resolutions[] = {0, 600};
    const int32_t sides[] = {0, 64};
    for (XPatternRequest::Kind kind :
         {XPatternRequest::kScreen, XPatternRequest::kLines, XPatternRequest::kSand}) {
        for (double count : numbers) {
            for (double angle : {15.0, count}) {
                for (int32_t resolution : resolutions) {
                    for (int32_t side : sides) {
                        XPatternRequest request = Request(kind, count, angle, 50, resolution);
                        request.maxSize = side;
                        request.minSize = 0;
                        request.lineTolerance = request.angleTolerance = std::fabs(count);
                        XPatternReport report;
                        XPatternLattice::Plan(request, report);
                        EXPECT_GE(report.width, 1) << Describe(request);
                        EXPECT_GE(report.height, 1) << Describe(request);
                    }
                }
            }
        }
    }
}

// The same request gives the same bytes on every platform.
TEST(XPatternGeneratorTest, SameRequestSameBytesEverywhere) {
    struct Case {
        XPatternRequest request;
        uint64_t hash;
    };
    std::vector<Case> cases;
    cases.push_back({Request(XPatternRequest::kScreen, 85, 15, 37, 1200), 0x119233a093c225bfull});
    XPatternRequest sand = Request(XPatternRequest::kSand, 100, 0, 42, 600);
    sand.seed = 7;
    cases.push_back({sand, 0xa650d922e939b89bull});
    XPatternRequest blue = Request(XPatternRequest::kDither, 60, 0, 33, 600);
    blue.matrix = XPatternRequest::kBlueNoise;
    cases.push_back({blue, 0x6d3210b77005b682ull});
    XPatternRequest stipple = Request(XPatternRequest::kStipple, 60, 0, 25, 600);
    stipple.dot = 5;
    stipple.seed = 99;
    cases.push_back({stipple, 0xb4d6c3c344923e57ull});
    XPatternRequest close = Request(XPatternRequest::kStipple, 60, 0, 60, 600);
    close.dot = 2;
    cases.push_back({close, 0xc24cf2be80a9ed0dull});
    XPatternRequest grey = Request(XPatternRequest::kLines, 27.5, 30, 0, 600);
    grey.grey = true;
    grey.densityTo = 70;
    grey.gradient = XPatternRequest::kHorizontal;
    grey.length = 300;
    cases.push_back({grey, 0x101d1f7a7652b4baull});
    XPatternRequest chain = Request(XPatternRequest::kScreen, 133, 75, 55, 2400);
    chain.shape = XPatternRequest::kEllipse;
    cases.push_back({chain, 0xe7d5a8eced8084f8ull});
    XPatternRequest diamond = Request(XPatternRequest::kScreen, 100, 22.5, 64, 1200);
    diamond.shape = XPatternRequest::kDiamond;
    cases.push_back({diamond, 0xc809fa1ba479e668ull});
    XPatternRequest wave = Request(XPatternRequest::kLines, 50, 30, 40, 600);
    wave.lineShape = XPatternRequest::kWave;
    cases.push_back({wave, 0x10c0b2330bd9f54aull});
    cases.push_back({Request(XPatternRequest::kCross, 70, 15, 30, 600), 0x644f4148a5b4679cull});
    cases.push_back({Request(XPatternRequest::kLines, 60, 45, 10, 600), 0x512d1237918ed1a3ull});
    for (const Case& c : cases) {
        XImage tile;
        XPatternReport report;
        XPatternGenerator::Generate(c.request, tile, report);
        EXPECT_EQ(c.hash, measure::Hash(tile))
            << Describe(c.request) << std::hex << " 0x" << measure::Hash(tile);
    }
}

// Requests that cannot be made are refused before anything changes.
TEST(XPatternGeneratorTest, BadRequestsAreRefused) {
    struct Case {
        void (*change)(XPatternRequest&);
        XPatternRequest::Problem problem;
    };
    const Case cases[] = {
        {[](XPatternRequest& r) { r.kind = static_cast<XPatternRequest::Kind>(9); },
         XPatternRequest::kBadKind},
        {[](XPatternRequest& r) { r.lines = 0; }, XPatternRequest::kBadLines},
        {[](XPatternRequest& r) { r.lines = 1e-300; }, XPatternRequest::kBadLines},
        {[](XPatternRequest& r) { r.lines = 0.99; }, XPatternRequest::kBadLines},
        {[](XPatternRequest& r) { r.lines = 301; }, XPatternRequest::kBadLines},
        {[](XPatternRequest& r) { r.lines = std::nan(""); }, XPatternRequest::kBadLines},
        {[](XPatternRequest& r) { r.angle = HUGE_VAL; }, XPatternRequest::kBadAngle},
        {[](XPatternRequest& r) { r.angle = 1e308; }, XPatternRequest::kBadAngle},
        {[](XPatternRequest& r) { r.angle = -360.5; }, XPatternRequest::kBadAngle},
        {[](XPatternRequest& r) { r.SetDensity(101); }, XPatternRequest::kBadDensity},
        {[](XPatternRequest& r) { r.densityFrom = -1; }, XPatternRequest::kBadDensity},
        {[](XPatternRequest& r) { r.densityFrom = 10; }, XPatternRequest::kBadGradient},
        {[](XPatternRequest& r) {
             r.gradient = XPatternRequest::kVertical;
             r.length = 0;
         },
         XPatternRequest::kBadLength},
        {[](XPatternRequest& r) { r.resolution = 0; }, XPatternRequest::kBadResolution},
        {[](XPatternRequest& r) { r.maxSize = 0; }, XPatternRequest::kBadMaxSize},
        {[](XPatternRequest& r) { r.maxSize = 40000; }, XPatternRequest::kBadMaxSize},
        {[](XPatternRequest& r) { r.minSize = 3000; }, XPatternRequest::kBadMaxSize},
        {[](XPatternRequest& r) { r.lineTolerance = -1; }, XPatternRequest::kBadTolerance},
        {[](XPatternRequest& r) {
             r.kind = XPatternRequest::kDither;
             r.matrix = static_cast<XPatternRequest::Matrix>(5);
         },
         XPatternRequest::kBadMatrix},
        {[](XPatternRequest& r) {
             r.kind = XPatternRequest::kStipple;
             r.dot = 0;
         },
         XPatternRequest::kBadDot},
        {[](XPatternRequest& r) {
             r.kind = XPatternRequest::kSand;
             r.lines = 700;
         },
         XPatternRequest::kBadLines},
        {[](XPatternRequest& r) {
             r.kind = XPatternRequest::kSand;
             r.grain = -1;
         },
         XPatternRequest::kBadGrain},
        {[](XPatternRequest& r) {
             r.kind = XPatternRequest::kSand;
             r.grain = 257;
         },
         XPatternRequest::kBadGrain},
    };
    for (const Case& c : cases) {
        XPatternRequest request;
        c.change(request);
        EXPECT_EQ(c.problem, request.Check());
        XImage tile;
        tile.Create(XRect(0, 0, 3, 2), 1);
        const uint8_t* before = tile.Pixels();
        XPatternReport report;
        EXPECT_EQ(XError::kGeneric,
                  CodeOf([&] { XPatternGenerator::Generate(request, tile, report); }));
        EXPECT_EQ(before, tile.Pixels());
        EXPECT_EQ(3, tile.Width());
    }
}

// The settings that describe a tile and the name proposed for it.
TEST(XPatternGeneratorTest, SettingsAndNamesDescribeTheTile) {
    struct Case {
        XPatternRequest::Kind kind;
        bool gradation;
        int32_t expression;
        bool lineCount;
        int32_t imageKind;
        const char* name;
    };
    const Case cases[] = {
        {XPatternRequest::kScreen, false, 2, true, 1, "screen-60L-45d-30p.tdt"},
        {XPatternRequest::kLines, true, 5, true, 2, "lines-60L-45d-30-80p-h.tdt"},
        {XPatternRequest::kSand, false, 4, true, 1, "sand-60L-30p.tdt"},
        {XPatternRequest::kDither, false, 6, false, 1, "dither-bayer8-30p.tdt"},
        {XPatternRequest::kStipple, true, 7, false, 2, "stipple-4px-30-80p-h.tdt"},
    };
    for (const Case& c : cases) {
        XPatternRequest request = Request(c.kind, 60, 45, 30, 600);
        if (c.gradation) {
            request.densityTo = 80;
            request.gradient = XPatternRequest::kHorizontal;
            request.length = 100;
            request.repeat = true;
        }
        XPatternReport report;
        XPatternGenerator::Plan(request, report);
        XPatternSettings settings;
        XPatternGenerator::Settings(request, report, settings);
        EXPECT_EQ(c.expression, settings.expression);
        // The achieved line count, as the line count field holds it.
        char lineCount[16] = "";
        if (c.lineCount) std::snprintf(lineCount, sizeof lineCount, "%.1f", report.lines);
        EXPECT_STREQ(lineCount, settings.lineCount.CStr());
        EXPECT_EQ(c.imageKind, settings.imageKind);
        EXPECT_EQ(30, settings.densityFrom);
        EXPECT_EQ(c.gradation ? 80 : 30, settings.densityTo);
        EXPECT_EQ(c.gradation, settings.repeat);
        XString name;
        request.DefaultName(name);
        EXPECT_STREQ(c.name, name.CStr());
    }
}

// The sizes of the ink areas in the columns [from, to) of the tile.
std::vector<int64_t> InkAreasIn(const XImage& tile, int32_t from, int32_t to) {
    XImage part;
    part.Create(XRect(0, 0, to - from, tile.Height()), 1);
    for (int32_t y = 0; y < tile.Height(); ++y) {
        std::copy(tile.PixelAt(from, y), tile.PixelAt(to, y), part.PixelAt(0, y));
    }
    return measure::AreaSizes(part, 255);
}

double Median(std::vector<int64_t> sizes) {
    std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
    return static_cast<double>(sizes[sizes.size() / 2]);
}

}  // namespace

// Every cell of a screen gets the same dot, give or take a pixel, at every
// angle, resolution and density, and the pixels some cells get over the
// others are spread so evenly that the tone blurred over a screen period and
// a half stays flat. Judged from the pixels: the dots are the areas of ink,
// the cells those the tile's strongest frequency puts in it.
TEST(XPatternGeneratorTest, ScreensGiveEveryCellTheSameDot) {
    const double angles[] = {0, 15, 22.5, 45, 75};
    const int32_t densities[] = {3, 10, 30, 50};
    const double lines[2][3] = {{60, 85, 60}, {85, 133, 60}};
    int32_t turn = 0;
    for (const double angle : angles) {
        for (int32_t r = 0; r < 2; ++r) {
            const int32_t resolution = r == 0 ? 600 : 1200;
            for (const int32_t density : densities) {
                const double count = lines[r][turn++ % 3];
                const XPatternRequest request =
                    Request(XPatternRequest::kScreen, count, angle, density, resolution);
                SCOPED_TRACE(Describe(request));
                XImage tile;
                XPatternReport report;
                XPatternGenerator::Generate(request, tile, report);
                const double periods = tile.Width() * count / resolution;
                const double radians = angle * kPi / 180.0;
                const measure::Dots dots = measure::ScreenDots(tile, periods * std::cos(radians),
                                                               -periods * std::sin(radians));
                // A dot in every cell, none joined to another.
                EXPECT_EQ(dots.cells, dots.count);
                EXPECT_LE(dots.largest - dots.smallest, 1);
                EXPECT_LE(measure::BlurredSwing(tile, 1.5 * dots.pitch), 0.3);
            }
        }
    }
}

// Waving lines, zigzags and crossed lines ink exactly the density asked for
// and repeat without a seam; upright, waving lines ink no row from end to
// end, and crossed lines run both ways.
TEST(XPatternGeneratorTest, WavesZigzagsAndCrossesAreExactAndSeamless) {
    struct Case {
        XPatternRequest::Kind kind;
        XPatternRequest::LineShape line;
        double angle;
    };
    const Case cases[] = {
        {XPatternRequest::kLines, XPatternRequest::kWave, 0},
        {XPatternRequest::kLines, XPatternRequest::kZigzag, 30},
        {XPatternRequest::kLines, XPatternRequest::kWave, 75},
        {XPatternRequest::kCross, XPatternRequest::kStraight, 0},
        {XPatternRequest::kCross, XPatternRequest::kStraight, 22.5},
    };
    for (const Case& c : cases) {
        for (int32_t density : {10, 45, 90}) {
            XPatternRequest request = Request(c.kind, 40, c.angle, density, 600);
            request.lineShape = c.line;
            // Several periods, so the seam is one edge of many.
            request.minSize = 200;
            SCOPED_TRACE(Describe(request) + ", line shape " + std::to_string(c.line));
            XImage tile;
            XPatternReport report;
            XPatternGenerator::Generate(request, tile, report);
            EXPECT_NEAR(measure::Ink(tile), density, 0.25);
            ExpectNoSeam(tile, true, c.kind == XPatternRequest::kLines);
            if (c.angle != 0 || density != 45) continue;
            if (c.kind == XPatternRequest::kLines) {
                EXPECT_EQ(0, InkedLines(tile, false));
            } else {
                EXPECT_GT(InkedLines(tile, false), 0);
                EXPECT_GT(InkedLines(tile, true), 0);
            }
        }
    }
}

// Stipple dots lie as blue noise: no frequency of the spectrum stands out
// of its ring, and few dots merge.
TEST(XPatternGeneratorTest, StippleDotsLieApartWithoutAGrid) {
    struct Case {
        int32_t density;
        int32_t dot;
        double merged;  // the largest share of merged dots
    };
    const Case cases[] = {{10, 4, 0.01}, {30, 4, 0.02}, {30, 3, 0.02}, {10, 6, 0.01}};
    for (const Case& c : cases) {
        XPatternRequest request = Request(XPatternRequest::kStipple, 60, 0, c.density, 600);
        request.dot = c.dot;
        request.maxSize = 512;
        SCOPED_TRACE(Describe(request) + ", dot " + std::to_string(c.dot));
        XImage tile;
        XPatternReport report;
        XPatternGenerator::Generate(request, tile, report);
        // Rings near no frequency and near the highest aside.
        const double spike = measure::SpikeRatio(tile, 8, tile.Width() * 3 / 8);
        const double merged = measure::MergedShare(tile);
        // A grid gives 100 and more.
        EXPECT_LE(spike, 30.0);
        EXPECT_LE(merged, c.merged);
    }
}

// Stipple dots that cross the tile's edge keep all their pixels, also where
// the tile's side is not a whole number of the placement's cells: the
// smallest dot on the repeated tile is within a pixel of the typical one.
TEST(XPatternGeneratorTest, StippleDotsAcrossTheEdgeAreWhole) {
    XPatternRequest request = Request(XPatternRequest::kStipple, 60, 0, 25, 600);
    request.dot = 5;
    request.seed = 99;
    XImage tile;
    XPatternReport report;
    XPatternGenerator::Generate(request, tile, report);
    std::vector<int64_t> sizes = measure::AreaSizes(tile, 255);
    std::sort(sizes.begin(), sizes.end());
    EXPECT_GE(sizes.front(), sizes[sizes.size() / 2] - 1);
}

// A stipple gradation makes its tone by the number of dots: the dots at its
// light and dark ends have the size of a flat tone's.
TEST(XPatternGeneratorTest, StippleGradationsKeepTheDotSize) {
    XPatternRequest flat = Request(XPatternRequest::kStipple, 60, 0, 10, 600);
    flat.dot = 5;
    XImage tile;
    XPatternReport report;
    XPatternGenerator::Generate(flat, tile, report);
    const double dot = Median(InkAreasIn(tile, 0, tile.Width()));
    XPatternRequest ramp = flat;
    ramp.densityFrom = 2;
    ramp.densityTo = 40;
    ramp.gradient = XPatternRequest::kHorizontal;
    ramp.length = 512;
    XPatternGenerator::Generate(ramp, tile, report);
    for (int32_t from = 0; from + 128 <= tile.Width(); from += 128) {
        SCOPED_TRACE(from);
        EXPECT_NEAR(Median(InkAreasIn(tile, from, from + 128)), dot, 0.25 * dot);
    }
}

// The blue-noise dither keeps its power away from low frequencies: white
// noise has about 5 % of its power below a quarter of the highest frequency.
TEST(XPatternGeneratorTest, BlueNoiseDitherHasLittleLowFrequencyPower) {
    XPatternRequest request = Request(XPatternRequest::kDither, 60, 0, 50, 600);
    request.matrix = XPatternRequest::kBlueNoise;
    XImage tile;
    XPatternReport report;
    XPatternGenerator::Generate(request, tile, report);
    EXPECT_GE(tile.Width(), 128);
    const double white = 3.14159265358979 * 0.25 * 0.25 / 4;
    const double share = measure::LowFrequencyShare(tile);
    EXPECT_LE(share, 0.2 * white);
}

// Lines take the same ink each, give or take a pixel, so a diagonal line
// screen, whose lines fall on the pixel grid differently, stays flat when
// blurred over a period and a half.
TEST(XPatternGeneratorTest, StraightLinesInkEveryLineAlike) {
    for (const double angle : {15.0, 45.0}) {
        for (const int32_t density : {3, 10, 30}) {
            const XPatternRequest request =
                Request(XPatternRequest::kLines, 60, angle, density, 600);
            SCOPED_TRACE(Describe(request));
            XImage tile;
            XPatternReport report;
            XPatternGenerator::Generate(request, tile, report);
            EXPECT_NEAR(measure::Ink(tile), density, 0.25);
            EXPECT_LE(measure::BlurredSwing(tile, 1.5 * 600 / 60.0), 0.4);
        }
    }
}

// A cancel arrives whether the stipple is placing its dots or the rows are
// being computed on several threads, and the tile stays as it was.
TEST(XPatternGeneratorTest, CancelStopsEveryStage) {
    class Cancelling : public XProgress {
      public:
        explicit Cancelling(int updates)
            : XProgress(XString("pattern"), kNever, true), left(updates) {}
        void Poll() override {
            if (--left < 0) XError::Throw(XError::kCancelled);
        }

      private:
        int left;
    };
    XPatternRequest request = Request(XPatternRequest::kStipple, 60, 0, 30, 600);
    request.minSize = request.maxSize = 1024;
    for (int updates : {0, 100, 1000}) {
        SCOPED_TRACE(updates);
        Cancelling progress(updates);
        XImage tile;
        XPatternReport report;
        EXPECT_EQ(XError::kCancelled,
                  CodeOf([&] { XPatternGenerator::Generate(request, tile, report); }));
        EXPECT_EQ(0, tile.Width());
    }
}

// The grain size in pixels sets the size of the grains drawn, whatever the
// line count: grains four times as wide cover about sixteen times the area.
TEST(XPatternGeneratorTest, SandGrainSizeSetsTheGrain) {
    auto meanArea = [](int32_t grain) {
        XPatternRequest request = Request(XPatternRequest::kSand, 60, 0, 30, 600);
        request.grain = grain;
        XImage tile;
        XPatternReport report;
        XPatternGenerator::Generate(request, tile, report);
        const std::vector<int64_t> sizes = measure::AreaSizes(tile, 255);
        double sum = 0;
        for (int64_t size : sizes) sum += static_cast<double>(size);
        return sum / static_cast<double>(sizes.size());
    };
    const double ratio = meanArea(16) / meanArea(4);
    EXPECT_GT(ratio, 8.0);
    EXPECT_LT(ratio, 32.0);
}

// A sand gradation makes its light tones by the number of grains: along a
// ramp up to 30 % the grains keep about the size of the flat 30 % tone's,
// and the light end has fewer of them rather than smaller ones.
TEST(XPatternGeneratorTest, SandGradationsKeepTheGrainSize) {
    XPatternRequest flat = Request(XPatternRequest::kSand, 100, 0, 30, 600);
    flat.grain = 6;
    flat.maxSize = 512;
    XImage tile;
    XPatternReport report;
    XPatternGenerator::Generate(flat, tile, report);
    const double grain = Median(measure::AreaSizes(tile, 255));
    XPatternRequest ramp = flat;
    ramp.densityFrom = 2;
    ramp.gradient = XPatternRequest::kHorizontal;
    ramp.length = 1024;
    XPatternGenerator::Generate(ramp, tile, report);
    std::vector<size_t> counts;
    for (int32_t from = 0; from + 256 <= tile.Width(); from += 256) {
        SCOPED_TRACE(from);
        const std::vector<int64_t> sizes = InkAreasIn(tile, from, from + 256);
        counts.push_back(sizes.size());
        // Cutting every grain to the share leaves a quarter of the size at
        // the light end.
        EXPECT_GE(Median(sizes), 0.5 * grain);
        EXPECT_LE(Median(sizes), 1.5 * grain);
    }
    EXPECT_LT(static_cast<double>(counts.front()), 0.6 * static_cast<double>(counts.back()));
}
