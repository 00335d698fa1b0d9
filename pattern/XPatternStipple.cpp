#include "pattern/XPatternStipple.h"

#include <algorithm>
#include <cmath>

#include "framework/XProgress.h"
#include "pattern/XPatternRandom.h"
#include "pattern/XPatternThreads.h"

namespace {

// Dart throwing jams at about this many centres per pixel times the squared
// least distance; a little below keeps the centres a little further apart
// than the jam allows, so the first pass places most of them.
const double kRadiusScale = 0.8;
// Each pass that leaves centres wanting tries again with a radius this much
// smaller, down to one pixel.
const double kPassShrink = 0.9;
const int32_t kTries = 8;  // candidates per cell and pass
const int32_t kLargestCell = 255;
// The first pass places the centres a tile of about this many cells a side
// at a time.
const int32_t kTileCells = 32;
// Centres closer than this many pixels come from the blue-noise matrix
// instead: dart throwing would need a cell per pixel.
const double kMatrixRadius = 2.0 * 1.4142135623730951;

// The distance a - b on a ring of the size, folded to its shorter way.
int32_t RingDistance(int32_t a, int32_t b, int32_t size) {
    const int32_t d = a > b ? a - b : b - a;
    return std::min(d, size - d);
}

// A bijection of [0, 2^bits) that scatters neighbouring indices.
uint64_t Scatter(uint64_t i, int bits, uint64_t key) {
    const uint64_t mask = bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    const int half = std::max(1, bits / 2);
    for (int round = 0; round < 3; ++round) {
        i = (i * ((key >> (round * 16)) | 1)) & mask;
        i ^= i >> half;
        i = (i + (key >> 40)) & mask;
    }
    return i;
}

}  // namespace

int64_t XPatternStipple::DotArea(int32_t dot) {
    // Centres in half pixels: odd diameters on pixel centres, even ones on
    // corners; a pixel belongs to the dot when its centre lies inside.
    const int32_t offset = dot % 2 == 0 ? 1 : 0;
    const int64_t limit = static_cast<int64_t>(dot) * dot;
    int64_t area = 0;
    for (int32_t y = -dot; y <= dot; ++y) {
        for (int32_t x = -dot; x <= dot; ++x) {
            const int64_t dx = 2 * x + offset;
            const int64_t dy = 2 * y + offset;
            if (dx * dx + dy * dy < limit) ++area;
        }
    }
    return std::max<int64_t>(area, 1);
}

XPatternStipple::XPatternStipple(const XPatternRequest& request, int32_t width, int32_t height)
    : width(width),
      height(height),
      dot(request.dot),
      seed(request.seed),
      from(request.densityFrom),
      to(request.densityTo),
      gradient(request.gradient),
      radiusScale(kRadiusScale / std::sqrt(1.0 / static_cast<double>(DotArea(request.dot)))) {
    radii.resize(static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        const double density = DensityAt(0, y);
        const double minority = std::min(density, 100.0 - density) / 100.0;
        radii[static_cast<size_t>(y)] = minority > 0 ? radiusScale / std::sqrt(minority) : 0.0;
    }
    // The centres wanted and the smallest least distance.
    double wanted = 0;
    double densest = 0;
    for (int32_t y = 0; y < height; ++y) {
        const double density = DensityAt(0, y);
        const double minority = std::min(density, 100.0 - density) / 100.0;
        wanted += minority * width;
        densest = std::max(densest, minority);
        if (request.gradient == XPatternRequest::kFlat) {
            wanted *= height;
            break;
        }
    }
    wanted /= static_cast<double>(DotArea(dot));
    const double smallest = densest > 0 ? radiusScale / std::sqrt(densest) : kLargestCell;
    cell = std::max<int32_t>(
        1, std::min<int32_t>(kLargestCell, static_cast<int32_t>(smallest / std::sqrt(2.0))));
    columns = (width + cell - 1) / cell;
    rows = (height + cell - 1) / cell;
    search = 0.6 * dot + 1.0;
    farthest = static_cast<int64_t>(std::ceil(4.0 * search * search));
    // The value of each squared distance: falling with the distance from a
    // dot's centre, rising with that from a hole's.
    dotValues.resize(static_cast<size_t>(farthest) + 1);
    holeValues.resize(static_cast<size_t>(farthest) + 1);
    for (int64_t d = 0; d <= farthest; ++d) {
        const double near = std::sqrt(static_cast<double>(d) / static_cast<double>(farthest));
        dotValues[static_cast<size_t>(d)] = Value(1.0 - near);
        holeValues[static_cast<size_t>(d)] = Value(near);
    }
    // The squared distances a pixel can have, in steps of a key; the lower
    // bits of a key take the upper bits of the pixel's tie breaker.
    const int32_t offset = dot % 2 == 0 ? 1 : 0;
    std::vector<bool> reached(static_cast<size_t>(farthest) + 1, false);
    reached[static_cast<size_t>(farthest)] = true;
    for (int64_t a = offset; a * a < farthest; a += 2) {
        for (int64_t b = offset; a * a + b * b < farthest; b += 2) {
            reached[static_cast<size_t>(a * a + b * b)] = true;
        }
    }
    for (int64_t d = 0; d <= farthest; ++d) {
        if (reached[static_cast<size_t>(d)]) distances.push_back(d);
    }
    while (keyBits > 0 && (distances.size() << keyBits) > 256) --keyBits;
    if ((distances.size() << keyBits) <= 256) {
        steps.assign(static_cast<size_t>(farthest) + 1, 0);
        for (size_t i = 0; i < distances.size(); ++i) {
            steps[static_cast<size_t>(distances[i])] = static_cast<int32_t>(i);
        }
    }
    // The pixels a centre reaches across at each half-pixel distance down.
    for (int64_t dy = 0; dy * dy < farthest; ++dy) {
        const double rest = static_cast<double>(farthest - dy * dy);
        spans.push_back(static_cast<int32_t>(std::sqrt(rest)) / 2 + 1);
    }
    if (smallest < kMatrixRadius) {
        FromMatrix();
    } else {
        centres.assign(static_cast<size_t>(columns) * rows, kEmpty);
        Place(seed, static_cast<int64_t>(std::floor(wanted + 0.5)));
    }
}

void XPatternStipple::FromMatrix() {
    // Centres closer than a few pixels: the pixels of the dither's
    // blue-noise matrix whose rank lies below the share, the most evenly
    // spread pixels of any share. The matrix starts at a place of the seed's
    // choosing.
    ranks = &XDitherMatrix::BlueNoise();
    const int32_t side = XDitherMatrix::kBlueSide;
    const double area = static_cast<double>(DotArea(dot));
    XPatternRandom random(seed);
    shiftX = static_cast<int32_t>(random.Next() % side);
    shiftY = static_cast<int32_t>(random.Next() % side);
    limits.resize(static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        const double density = DensityAt(0, y);
        const double share = std::min(density, 100.0 - density) / 100.0 / area;
        limits[static_cast<size_t>(y)] = static_cast<int32_t>(share * side * side + 0.5);
    }
}

double XPatternStipple::DensityAt(int32_t, int32_t y) const {
    if (gradient == XPatternRequest::kFlat) return to;
    return from + (to - from) * (y + 0.5) / height;
}

double XPatternStipple::RadiusAt(int32_t, int32_t y) const {
    return radii[static_cast<size_t>(y)] * passScale;
}

bool XPatternStipple::Free(int32_t x, int32_t y, double r) const {
    const int32_t span = static_cast<int32_t>(std::ceil(r / cell));
    const int32_t cx = x / cell;
    const int32_t cy = y / cell;
    const bool allColumns = 2 * span + 3 >= columns;
    const bool allRows = 2 * span + 3 >= rows;
    const double limit = r * r;
    auto near = [&](int32_t i, int32_t j) {
        // A gradation's ends do not meet.
        if (gradient != XPatternRequest::kFlat && (j < 0 || j >= rows)) return false;
        const int32_t row = j < 0 ? j + rows : j >= rows ? j - rows : j;
        const int32_t column = i < 0 ? i + columns : i >= columns ? i - columns : i;
        const uint16_t c = centres[static_cast<size_t>(row) * columns + column];
        if (c == kEmpty) return false;
        const double dx = RingDistance(column * cell + (c >> 8), x, width);
        const double dy = RingDistance(row * cell + (c & 0xFF), y, height);
        return dx * dx + dy * dy < limit;
    };
    if (allColumns || allRows) {
        for (int32_t j = 0; j < rows; ++j) {
            for (int32_t i = 0; i < columns; ++i) {
                if (near(i, j)) return false;
            }
        }
        return true;
    }
    // The cells next to the candidate's first: most refusals come from them.
    for (int32_t j = cy - 1; j <= cy + 1; ++j) {
        for (int32_t i = cx - 1; i <= cx + 1; ++i) {
            if (near(i, j)) return false;
        }
    }
    for (int32_t j = cy - span; j <= cy + span; ++j) {
        const bool inner = j >= cy - 1 && j <= cy + 1;
        for (int32_t i = cx - span; i <= cx + span; ++i) {
            if (inner && i >= cx - 1 && i <= cx + 1) continue;
            if (near(i, j)) return false;
        }
    }
    return true;
}

bool XPatternStipple::Ready(int32_t row, int32_t cellHeight, Nearby& near) const {
    // The widest least distance over the cell's pixel rows reaches the
    // farthest cells any of its candidates looks at.
    double widest = 0;
    for (int32_t y = row * cell; y < row * cell + cellHeight; ++y) {
        widest = std::max(widest, RadiusAt(0, y));
        if (gradient == XPatternRequest::kFlat) break;
    }
    if (widest != near.widest) {
        near.widest = widest;
        near.span = static_cast<int32_t>(std::ceil(widest / cell));
        // Cells whose pixels all lie that far from the cell's add nothing:
        // the cells to look at on either side, by rows up or down.
        auto gap = [&](int32_t cells) {
            const double g = cells > 1 ? (cells - 1) * cell + 1 : 0;
            return g * g;
        };
        near.across.assign(static_cast<size_t>(near.span) + 1, -1);
        for (int32_t j = 0; j <= near.span; ++j) {
            for (int32_t i = 0; i <= near.span && gap(j) + gap(i) < widest * widest; ++i) {
                near.across[static_cast<size_t>(j)] = i;
            }
        }
    }
    const int32_t span = near.span;
    // Regions that wrap onto themselves are left to Free.
    if (2 * span + 3 >= columns || 2 * span + 3 >= rows) return false;
    near.centres.resize(static_cast<size_t>(2 * span + 3) * (2 * span + 3));
    near.count = 0;
    return true;
}

void XPatternStipple::GatherRing(int32_t column, int32_t row, bool inner, Nearby& near) const {
    // Every cell is written and only those with a centre are counted, which
    // spares a guess per cell.
    Centre* out = near.centres.data();
    size_t found = near.count;
    const int32_t x0 = column * cell;
    const int32_t y0 = row * cell;
    const int32_t span = inner ? std::min(near.span, 1) : near.span;
    // Across an edge whose last cell is narrower the cells reach a cell
    // further.
    const bool narrowY = height % cell != 0;
    const bool narrowX = width % cell != 0;
    const int32_t jFrom = row - span - (!inner && narrowY && row - span < 0 ? 1 : 0);
    const int32_t jTo = row + span + (!inner && narrowY && row + span >= rows ? 1 : 0);
    for (int32_t j = jFrom; j <= jTo; ++j) {
        // A gradation's ends do not meet.
        if (gradient != XPatternRequest::kFlat && (j < 0 || j >= rows)) continue;
        const int32_t up = std::abs(j - row);
        const int32_t reach = near.across[static_cast<size_t>(std::min(up, near.span))];
        const int32_t side = inner ? std::min(reach, 1) : reach;
        const int32_t iFrom = column - side - (!inner && narrowX && column - side < 0 ? 1 : 0);
        const int32_t iTo = column + side + (!inner && narrowX && column + side >= columns ? 1 : 0);
        // Places relative to the cell, across the tile's edge where the
        // cells wrap.
        const int32_t wrappedRow = j < 0 ? j + rows : j >= rows ? j - rows : j;
        const int32_t top = wrappedRow * cell + (j < 0 ? -height : j >= rows ? height : 0) - y0;
        const uint16_t* line = &centres[static_cast<size_t>(wrappedRow) * columns];
        for (int32_t i = iFrom; i <= iTo; ++i) {
            // The outer ring skips the cells of the inner one.
            if (!inner && up <= 1 && std::abs(i - column) <= 1) {
                i = column + 1;
                continue;
            }
            const int32_t wrapped = i < 0 ? i + columns : i >= columns ? i - columns : i;
            const uint16_t c = line[wrapped];
            const int32_t left = wrapped * cell + (i < 0 ? -width : i >= columns ? width : 0) - x0;
            out[found] = Centre{left + (c >> 8), top + (c & 0xFF)};
            found += c != kEmpty ? 1 : 0;
        }
    }
    near.count = found;
}

bool XPatternStipple::Covered(const Nearby& near, size_t from, int32_t cellWidth,
                              int32_t cellHeight, int64_t limit) {
    for (size_t k = from; k < near.count; ++k) {
        const Centre& c = near.centres[k];
        const int64_t dx = std::max(std::abs(c.x), std::abs(c.x - (cellWidth - 1)));
        const int64_t dy = std::max(std::abs(c.y), std::abs(c.y - (cellHeight - 1)));
        if (dx * dx + dy * dy < limit) return true;
    }
    return false;
}

bool XPatternStipple::Apart(const Nearby& near, int32_t ox, int32_t oy, int64_t limit) {
    for (size_t k = 0; k < near.count; ++k) {
        const Centre& c = near.centres[k];
        const int64_t dx = c.x - ox;
        const int64_t dy = c.y - oy;
        if (dx * dx + dy * dy < limit) return false;
    }
    return true;
}

bool XPatternStipple::TryCell(uint64_t index, uint64_t key, Nearby& near) {
    const int32_t column = static_cast<int32_t>(index % columns);
    const int32_t row = static_cast<int32_t>(index / columns);
    const int32_t cellWidth = std::min(cell, width - column * cell);
    const int32_t cellHeight = std::min(cell, height - row * cell);
    // The tries of a cell all look at the same centres around it.
    const bool gathered = Ready(row, cellHeight, near);
    if (gathered) {
        // A cell that lies wholly within a centre's least distance refuses
        // every try; the centres of the cells next to it most often do.
        double narrowest = 1e300;
        for (int32_t y = row * cell; y < row * cell + cellHeight; ++y) {
            narrowest = std::min(narrowest, RadiusAt(0, y));
            if (gradient == XPatternRequest::kFlat) break;
        }
        const int64_t limit = static_cast<int64_t>(std::ceil(narrowest * narrowest));
        GatherRing(column, row, true, near);
        if (Covered(near, 0, cellWidth, cellHeight, limit)) return false;
        const size_t inner = near.count;
        GatherRing(column, row, false, near);
        if (Covered(near, inner, cellWidth, cellHeight, limit)) return false;
    }
    for (int32_t t = 0; t < kTries; ++t) {
        const uint64_t h = XPatternRandom::Mix(key ^ (index * kTries + t));
        const int32_t ox = static_cast<int32_t>((h & 0xFFFFFFFF) % cellWidth);
        const int32_t oy = static_cast<int32_t>((h >> 32) % cellHeight);
        const int32_t x = column * cell + ox;
        const int32_t y = row * cell + oy;
        const double r = RadiusAt(x, y);
        if (r <= 0) continue;
        // Whole squared distances below r^2 are those below its ceiling.
        if (gathered ? !Apart(near, ox, oy, static_cast<int64_t>(std::ceil(r * r)))
                     : !Free(x, y, r)) {
            continue;
        }
        centres[index] = static_cast<uint16_t>(ox << 8 | oy);
        return true;
    }
    return false;
}

int32_t XPatternStipple::CellOf(int32_t p, int32_t size, int32_t cells) const {
    // The last cell may be narrower, so pixels beyond the edge count their
    // cells from the other edge.
    if (p < 0) return (p + size) / cell - cells;
    if (p >= size) return cells + (p - size) / cell;
    return p / cell;
}

int32_t XPatternStipple::Tiles(int32_t cells, int32_t span) {
    int32_t tiles = cells / kTileCells / 2 * 2;
    while (tiles >= 2 && cells / tiles < span + 2) tiles -= 2;
    return std::max(tiles, 1);
}

void XPatternStipple::FirstPass(uint64_t key) {
    // The cells fall into tiles, an even number of them across and down, each
    // wider than the reach of a candidate's look: two tiles of the same parity
    // of column and row never see each other's cells. The four parities take
    // turns, the tiles of one in parallel, each visiting its cells in its own
    // scrambled order, so the centres do not depend on the number of threads.
    double widest = 0;
    for (int32_t y = 0; y < height; ++y) {
        widest = std::max(widest, RadiusAt(0, y));
        if (gradient == XPatternRequest::kFlat) break;
    }
    const int32_t span = static_cast<int32_t>(std::ceil(widest / cell));
    const int32_t across = Tiles(columns, span);
    const int32_t down = Tiles(rows, span);
    const bool apart = across >= 2 && down >= 2;
    auto tile = [&](int32_t tx, int32_t ty, Nearby& near) {
        const int32_t c0 = static_cast<int32_t>(static_cast<int64_t>(tx) * columns / across);
        const int32_t c1 = static_cast<int32_t>(static_cast<int64_t>(tx + 1) * columns / across);
        const int32_t r0 = static_cast<int32_t>(static_cast<int64_t>(ty) * rows / down);
        const int32_t r1 = static_cast<int32_t>(static_cast<int64_t>(ty + 1) * rows / down);
        const uint64_t cells = static_cast<uint64_t>(c1 - c0) * (r1 - r0);
        int bits = 1;
        while ((uint64_t{1} << bits) < cells) ++bits;
        const uint64_t tileKey = XPatternRandom::Mix(key ^ static_cast<uint64_t>(ty * across + tx));
        int64_t placed = 0;
        for (uint64_t i = 0; i < (uint64_t{1} << bits); ++i) {
            const uint64_t local = Scatter(i, bits, tileKey);
            if (local >= cells) continue;
            const uint64_t column = c0 + local % (c1 - c0);
            const uint64_t row = r0 + local / (c1 - c0);
            if (TryCell(row * columns + column, key, near)) ++placed;
        }
        return placed;
    };
    Nearby near;
    for (int32_t parity = 0; parity < 4; ++parity) {
        std::vector<int32_t> turn;
        for (int32_t ty = parity / 2; ty < down; ty += apart ? 2 : 1) {
            for (int32_t tx = parity % 2; tx < across; tx += apart ? 2 : 1) {
                turn.push_back(ty * across + tx);
            }
        }
        if (!apart && parity > 0) break;
        // A few tiles at a time, with a look at the progress in between.
        const int32_t chunk = 64;
        for (size_t start = 0; start < turn.size(); start += chunk) {
            const int32_t size = static_cast<int32_t>(std::min<size_t>(chunk, turn.size() - start));
            std::vector<int64_t> placed(static_cast<size_t>(size), 0);
            if (apart) {
                InParallel(size, [&](int32_t k) {
                    Nearby own;
                    const int32_t t = turn[start + static_cast<size_t>(k)];
                    placed[static_cast<size_t>(k)] = tile(t % across, t / across, own);
                });
            } else {
                for (int32_t k = 0; k < size; ++k) {
                    const int32_t t = turn[start + static_cast<size_t>(k)];
                    placed[static_cast<size_t>(k)] = tile(t % across, t / across, near);
                }
            }
            for (int64_t p : placed) count += p;
            ProgressUpdate();
        }
    }
}

void XPatternStipple::Place(uint64_t placeSeed, int64_t wanted) {
    const uint64_t cells = static_cast<uint64_t>(columns) * rows;
    int bits = 1;
    while ((uint64_t{1} << bits) < cells) ++bits;
    XPatternRandom random(placeSeed);
    Nearby near;
    for (int32_t pass = 0; count < wanted; ++pass) {
        // The last pass is the one whose least distance stays a pixel.
        double smallest = 1e300;
        for (int32_t y = 0; y < height; ++y) {
            const double r = RadiusAt(0, y);
            if (r > 0) smallest = std::min(smallest, r);
            if (gradient == XPatternRequest::kFlat) break;
        }
        if (smallest < 1.0 || smallest == 1e300) break;
        const uint64_t key = random.Next();
        if (pass == 0) {
            FirstPass(key);
            // Centres beyond those wanted go again: those whose cells draw
            // the lowest numbers, which lie anywhere.
            const uint64_t thin = random.Next();
            if (count > wanted) {
                std::vector<uint64_t> drawn;
                for (uint64_t index = 0; index < cells; ++index) {
                    if (centres[index] == kEmpty) continue;
                    // The number's upper bits and the cell below them.
                    drawn.push_back((XPatternRandom::Mix(thin ^ index) & ~uint64_t{0} << 32) |
                                    index);
                }
                const size_t extra = static_cast<size_t>(count - wanted);
                std::nth_element(drawn.begin(), drawn.begin() + (extra - 1), drawn.end());
                for (size_t k = 0; k < extra; ++k) centres[drawn[k] & 0xFFFFFFFF] = kEmpty;
                count = wanted;
            }
        }
        for (uint64_t i = 0; i < (uint64_t{1} << bits) && count < wanted && pass > 0; ++i) {
            if ((i & 0xFFFF) == 0xFFFF) ProgressUpdate();
            const uint64_t index = Scatter(i, bits, key);
            if (index >= cells || centres[index] != kEmpty) continue;
            if (TryCell(index, key, near)) ++count;
        }
        passScale *= kPassShrink;
    }
}

void XPatternStipple::Nearest(int32_t y, int32_t count, std::vector<int32_t>& nearest) const {
    // Each centre near the rows stamps its distance onto the pixels it
    // reaches; a pixel keeps the nearest.
    const int32_t offset = dot % 2 == 0 ? 1 : 0;
    nearest.assign(static_cast<size_t>(width) * count, static_cast<int32_t>(farthest));
    const int32_t rowReach =
        (static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(farthest)))) + 1) / 2;
    const int32_t mask = XDitherMatrix::kBlueSide - 1;
    const int32_t r0 = CellOf(y - rowReach, height, rows);
    const int32_t r1 = CellOf(y + count - 1 + rowReach, height, rows);
    if (r1 - r0 + 1 >= rows && count > 1) {
        // Rows that reach round the whole tile, one at a time.
        std::vector<int32_t> one;
        for (int32_t k = 0; k < count; ++k) {
            Nearest(y + k, 1, one);
            std::copy(one.begin(), one.end(), nearest.begin() + static_cast<ptrdiff_t>(k) * width);
        }
        return;
    }
    const bool allRows = r1 - r0 + 1 >= rows;
    const int32_t first = allRows ? 0 : r0;
    const int32_t last = allRows ? rows - 1 : r1;
    for (int32_t j = first; j <= last; ++j) {
        // A gradation's ends do not meet.
        if (gradient != XPatternRequest::kFlat && (j < 0 || j >= rows)) continue;
        const int32_t row = (j % rows + rows) % rows;
        // The centre's row in half pixels, across the tile's edge where the
        // rows wrap.
        const int32_t shift = allRows ? 0 : j < 0 ? -2 * height : j >= rows ? 2 * height : 0;
        const uint16_t* line = ranks ? nullptr : &centres[static_cast<size_t>(row) * columns];
        const int32_t* rankRow =
            ranks ? &(*ranks)[static_cast<size_t>((row + shiftY) & mask) * (mask + 1)] : nullptr;
        const int32_t limit = ranks ? limits[static_cast<size_t>(row)] : 0;
        for (int32_t column = 0; column < columns; ++column) {
            uint16_t c = 0;
            if (ranks) {
                if (rankRow[(column + shiftX) & mask] >= limit) continue;
            } else {
                c = line[column];
                if (c == kEmpty) continue;
            }
            const int32_t py = row * cell + (c & 0xFF);
            const int32_t centreY = 2 * py + 1 - offset + shift;
            const int32_t px = column * cell + (c >> 8);
            const int32_t centre = 2 * px + 1 - offset;
            for (int32_t k = 0; k < count; ++k) {
                const int32_t pixelY = 2 * (y + k) + 1;
                const int64_t dy = allRows ? RingDistance(pixelY, centreY, 2 * height)
                                           : std::abs(pixelY - centreY);
                if (dy * dy >= farthest) continue;
                int32_t* out = &nearest[static_cast<size_t>(k) * width];
                // Pixels whose half-pixel distance across stays within the
                // rest.
                const int32_t span = spans[static_cast<size_t>(dy)];
                if (px - span >= 0 && px + span < width) {
                    for (int32_t x = px - span; x <= px + span; ++x) {
                        const int64_t dx = 2 * x + 1 - centre;
                        out[x] = std::min(out[x], static_cast<int32_t>(dx * dx + dy * dy));
                    }
                    continue;
                }
                const bool whole = span * 2 + 1 >= width;
                const int32_t from = whole ? 0 : px - span;
                const int32_t to = whole ? width - 1 : px + span;
                for (int32_t i = from; i <= to; ++i) {
                    const int32_t x = i < 0 ? i + width : i >= width ? i - width : i;
                    const int64_t dx = RingDistance(2 * x + 1, centre, 2 * width);
                    out[x] = std::min(out[x], static_cast<int32_t>(dx * dx + dy * dy));
                }
            }
        }
    }
}

void XPatternStipple::Row(int32_t y, uint64_t* priorities) const {
    std::vector<int32_t> nearest;
    Nearest(y, 1, nearest);
    const bool hole = DensityAt(0, y) > 50.0;
    const std::vector<uint64_t>& values = hole ? holeValues : dotValues;
    for (int32_t x = 0; x < width; ++x) {
        priorities[x] = values[static_cast<size_t>(nearest[static_cast<size_t>(x)])] |
                        XPatternRandom::PixelHash(seed, x, y);
    }
}

bool XPatternStipple::HasKeys() const {
    return !steps.empty();
}

void XPatternStipple::Keys(int32_t y, int32_t count, uint8_t* keys, ptrdiff_t step) const {
    std::vector<int32_t> nearest;
    Nearest(y, count, nearest);
    const int32_t top = static_cast<int32_t>(distances.size()) - 1;
    for (int32_t k = 0; k < count; ++k) {
        const bool hole = DensityAt(0, y + k) > 50.0;
        const int32_t* near = &nearest[static_cast<size_t>(k) * width];
        uint8_t* out = keys + k * step;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t s = steps[static_cast<size_t>(near[x])];
            out[x] = static_cast<uint8_t>(
                (hole ? s : top - s) << keyBits |
                static_cast<uint64_t>(XPatternRandom::PixelHash(seed, x, y + k)) >> (32 - keyBits));
        }
    }
}

uint64_t XPatternStipple::Priority(int32_t x, int32_t y, uint8_t key) const {
    const bool hole = DensityAt(0, y) > 50.0;
    const int32_t top = static_cast<int32_t>(distances.size()) - 1;
    const int32_t step = key >> keyBits;
    const int64_t d = distances[static_cast<size_t>(hole ? step : top - step)];
    return (hole ? holeValues : dotValues)[static_cast<size_t>(d)] |
           XPatternRandom::PixelHash(seed, x, y);
}

double XPatternStipple::EdgeStep() const {
    return 2.0 / std::sqrt(static_cast<double>(farthest));
}
