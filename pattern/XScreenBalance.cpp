#include "pattern/XScreenBalance.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "pattern/XPatternRandom.h"

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t Wrap(int64_t value, int64_t modulus) {
    const int64_t r = value % modulus;
    return r < 0 ? r + modulus : r;
}

// Cells above this many are ordered by a fixed shuffle instead of void and
// cluster, whose work grows with the square of the cells.
const int64_t kMostSpreadCells = 16384;

// The screen's cells on the torus of the tile. Cell (m, n) is the cell m
// periods along and n across; the tile maps (m, n) onto (m + i, n + j) and
// (m + j, n - i), so the cells of the tile are the classes of that lattice.
class CellLattice {
  public:
    CellLattice(int64_t i, int64_t j) : i(i), j(j), count(i * i + j * j) {}

    int64_t Count() const { return count; }

    // The index of the class of (m, n), numbered in the order first asked.
    int32_t Index(int64_t m, int64_t n) {
        const uint64_t key =
            static_cast<uint64_t>(Wrap(i * m + j * n, count)) * static_cast<uint64_t>(count) +
            static_cast<uint64_t>(Wrap(j * m - i * n, count));
        const auto found = index.emplace(key, static_cast<int32_t>(where.size()));
        if (found.second) where.push_back({m, n});
        return found.first->second;
    }

    // The squared distance in periods between two cells on the torus: their
    // difference less the nearest tile lattice vector, which rounding finds
    // since the lattice is square.
    int64_t Distance2(int32_t a, int32_t b) const {
        int64_t dm = where[static_cast<size_t>(a)].m - where[static_cast<size_t>(b)].m;
        int64_t dn = where[static_cast<size_t>(a)].n - where[static_cast<size_t>(b)].n;
        const int64_t s = FloorDiv(2 * (i * dm + j * dn) + count, 2 * count);
        const int64_t t = FloorDiv(2 * (j * dm - i * dn) + count, 2 * count);
        dm -= s * i + t * j;
        dn -= s * j - t * i;
        return dm * dm + dn * dn;
    }

  private:
    struct Place {
        int64_t m;
        int64_t n;
    };
    int64_t i;
    int64_t j;
    int64_t count;
    std::unordered_map<uint64_t, int32_t> index;
    std::vector<Place> where;
};

// The position of every cell in each round: each next cell is the one
// farthest from those before it (the least energy under a bell-shaped
// kernel, a rational function so every platform computes the same numbers;
// equal energies go by a fixed shuffle).
std::vector<int32_t> SpreadOrder(const CellLattice& cells, int32_t count) {
    std::vector<uint32_t> shuffle(static_cast<size_t>(count));
    for (int32_t c = 0; c < count; ++c) {
        shuffle[static_cast<size_t>(c)] = XPatternRandom::PixelHash(0x63656C6Cull, c, count);
    }
    std::vector<int32_t> position(static_cast<size_t>(count));
    if (count > kMostSpreadCells) {
        std::vector<int32_t> order(static_cast<size_t>(count));
        for (int32_t c = 0; c < count; ++c) order[static_cast<size_t>(c)] = c;
        std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            return shuffle[static_cast<size_t>(a)] != shuffle[static_cast<size_t>(b)]
                       ? shuffle[static_cast<size_t>(a)] < shuffle[static_cast<size_t>(b)]
                       : a < b;
        });
        for (int32_t k = 0; k < count; ++k) position[static_cast<size_t>(order[k])] = k;
        return position;
    }
    const double sigma2 = 2.0 * 1.5 * 1.5;
    std::vector<double> energy(static_cast<size_t>(count), 0.0);
    std::vector<uint8_t> placed(static_cast<size_t>(count), 0);
    for (int32_t k = 0; k < count; ++k) {
        int32_t best = -1;
        for (int32_t c = 0; c < count; ++c) {
            if (placed[static_cast<size_t>(c)]) continue;
            if (best < 0 || energy[c] < energy[best] ||
                (energy[c] == energy[best] && shuffle[c] < shuffle[best])) {
                best = c;
            }
        }
        placed[static_cast<size_t>(best)] = 1;
        position[static_cast<size_t>(best)] = k;
        for (int32_t c = 0; c < count; ++c) {
            if (placed[static_cast<size_t>(c)]) continue;
            const double e = static_cast<double>(cells.Distance2(best, c)) / sigma2;
            energy[static_cast<size_t>(c)] += 1.0 / (1.0 + e + e * e / 2.0 + e * e * e / 6.0);
        }
    }
    return position;
}

// How far down the spot order a cell may look for its next pixel.
const int32_t kReach = 4;

// Takes each next pixel of a cell from the next few in its order, the one
// that keeps the dot's (or hole's) centre of mass nearest the cell's centre, so the dots'
// centres do not drift with the pixel grid (which a printer's eye sees as a
// mottle). Offsets from the centre are whole numbers in units of the phases.
void KeepCentred(int64_t w, int64_t along, int64_t across, int64_t shift, int32_t* begin,
                 int32_t* end, std::vector<uint8_t>& taken) {
    const int64_t period = 2 * w;
    // A pixel next to one already taken keeps the dot in one piece.
    auto touches = [&](int32_t p) {
        const int64_t x = p % w;
        const int64_t y = p / w;
        const int64_t left = y * w + (x + w - 1) % w;
        const int64_t right = y * w + (x + 1) % w;
        const int64_t up = ((y + w - 1) % w) * w + x;
        const int64_t down = ((y + 1) % w) * w + x;
        return taken[static_cast<size_t>(left)] || taken[static_cast<size_t>(right)] ||
               taken[static_cast<size_t>(up)] || taken[static_cast<size_t>(down)];
    };
    auto offset = [&](int32_t p, int64_t& du, int64_t& dv) {
        const int64_t x = p % w;
        const int64_t y = p / w;
        du = Wrap((2 * x + 1) * along + (2 * y + 1) * across + shift, period) - w;
        dv = Wrap((2 * x + 1) * across - (2 * y + 1) * along + shift, period) - w;
    };
    int64_t su = 0;
    int64_t sv = 0;
    for (int32_t* next = begin; next != end; ++next) {
        int32_t* best = next;
        int64_t bestCost = INT64_MAX;
        for (int32_t* q = next; q != end && q - next < kReach; ++q) {
            if (q != next && !touches(*q)) continue;
            int64_t du, dv;
            offset(*q, du, dv);
            const int64_t cost = (su + du) * (su + du) + (sv + dv) * (sv + dv);
            if (cost < bestCost) {
                bestCost = cost;
                best = q;
            }
        }
        std::rotate(next, best, best + 1);
        taken[static_cast<size_t>(*next)] = 1;
        int64_t du, dv;
        offset(*next, du, dv);
        su += du;
        sv += dv;
    }
}

// The pixels of a tile grouped by the cell they lie in, each group in the
// order its pixels go: the dots (about the screen points, highest priority
// first) or the holes (about the corners between four screen points, lowest
// first). Only the pixels marked in `use` are grouped.
class Groups {
  public:
    Groups(int64_t w, int64_t along, int64_t across, bool holes,
           const std::vector<uint64_t>& priorities, const std::vector<uint8_t>& use)
        : cells(along, across), members(priorities.size()) {
        const int64_t period = 2 * w;
        const int64_t shift = holes ? w : 0;
        // The cell of every pixel; a row crosses a cell boundary only now
        // and then, so the last cell is kept.
        std::vector<int32_t> cellOf(priorities.size());
        for (int64_t y = 0; y < w; ++y) {
            int64_t lastM = 0, lastN = 0;
            int32_t last = -1;
            for (int64_t x = 0; x < w; ++x) {
                const int64_t m =
                    FloorDiv((2 * x + 1) * along + (2 * y + 1) * across + shift, period);
                const int64_t n =
                    FloorDiv((2 * x + 1) * across - (2 * y + 1) * along + shift, period);
                if (last < 0 || m != lastM || n != lastN) {
                    last = cells.Index(m, n);
                    lastM = m;
                    lastN = n;
                }
                cellOf[static_cast<size_t>(y * w + x)] = last;
            }
        }
        const int32_t count = static_cast<int32_t>(cells.Count());
        start.assign(static_cast<size_t>(count) + 1, 0);
        for (size_t p = 0; p < cellOf.size(); ++p) {
            if (use[p]) ++start[static_cast<size_t>(cellOf[p]) + 1];
        }
        for (int32_t c = 0; c < count; ++c) start[c + 1] += start[c];
        std::vector<int64_t> next(start.begin(), start.end() - 1);
        for (size_t p = 0; p < cellOf.size(); ++p) {
            if (!use[p]) continue;
            members[static_cast<size_t>(next[static_cast<size_t>(cellOf[p])]++)] =
                static_cast<int32_t>(p);
        }
        std::vector<uint8_t> taken(priorities.size(), 0);
        for (int32_t c = 0; c < count; ++c) {
            std::sort(Begin(c), End(c), [&](int32_t a, int32_t b) {
                return holes ? priorities[a] < priorities[b] : priorities[a] > priorities[b];
            });
            KeepCentred(w, along, across, shift, Begin(c), End(c), taken);
            largest = std::max(largest, start[c + 1] - start[c]);
            smallest = std::min(smallest, start[c + 1] - start[c]);
        }
    }

    int64_t Count() const { return cells.Count(); }
    const CellLattice& Lattice() const { return cells; }
    int32_t* Begin(int32_t c) { return members.data() + start[static_cast<size_t>(c)]; }
    int32_t* End(int32_t c) { return members.data() + start[static_cast<size_t>(c) + 1]; }
    int64_t Largest() const { return largest; }
    int64_t Smallest() const { return smallest; }

  private:
    CellLattice cells;
    std::vector<int32_t> members;
    std::vector<int64_t> start;
    int64_t largest = 0;
    int64_t smallest = INT64_MAX;
};

}  // namespace

void XScreenBalance::Balance(int32_t width, int32_t along, int32_t across,
                             std::vector<uint64_t>& priorities) {
    const int64_t w = width;
    std::vector<uint8_t> all(priorities.size(), 1);
    // The dots, each about its cell's centre, highest priority first.
    Groups dots(w, along, across, false, priorities, all);
    const int64_t cells = dots.Count();
    // The dot side is about the lighter half of every cell; its pixels ink
    // in rounds 0 to dotRounds - 1.
    const int64_t dotRounds =
        std::max<int64_t>(0, std::min((dots.Largest() + 1) / 2, dots.Smallest() - 1));
    std::vector<uint8_t>& rest = all;
    for (int32_t c = 0; c < cells; ++c) {
        for (int64_t rank = 0; rank < dotRounds; ++rank) {
            rest[static_cast<size_t>(dots.Begin(c)[rank])] = 0;
        }
    }
    // The holes, each about a corner of the cells where the dots join last,
    // taken from the rest, lowest priority first.
    Groups holes(w, along, across, true, priorities, rest);
    const int64_t rounds = dotRounds + holes.Largest();
    const int64_t span = rounds * cells;
    auto place = [&](int32_t pixel, int64_t round, int64_t position) {
        const uint64_t later = static_cast<uint64_t>(span - 1 - (round * cells + position));
        priorities[static_cast<size_t>(pixel)] =
            ((later << 32) / static_cast<uint64_t>(span)) << 32 | later;
    };
    const std::vector<int32_t> dotOrder = SpreadOrder(dots.Lattice(), static_cast<int32_t>(cells));
    const std::vector<int32_t> holeOrder =
        SpreadOrder(holes.Lattice(), static_cast<int32_t>(cells));
    for (int32_t c = 0; c < cells; ++c) {
        for (int64_t rank = 0; rank < dotRounds; ++rank)
            place(dots.Begin(c)[rank], rank, dotOrder[c]);
        // A hole's last pixel inks in the last round, so a smaller hole
        // skips the rounds just past the middle. The holes that stay a pixel
        // larger are spread as the dots that grow a pixel larger are.
        const int64_t size = holes.End(c) - holes.Begin(c);
        for (int64_t rank = 0; rank < size; ++rank) {
            place(holes.Begin(c)[rank], rounds - 1 - rank, cells - 1 - holeOrder[c]);
        }
    }
}

void XScreenBalance::BalanceLines(int32_t width, int32_t height, int32_t along, int32_t across,
                                  std::vector<uint64_t>& priorities) {
    const int64_t w = width;
    const int64_t h = height;
    const int64_t area = w * h;
    // The tile holds as many lines as the greatest common divisor of the
    // periods over its width and its height: moving by a tile side passes
    // whole lines.
    int64_t a = std::abs(static_cast<int64_t>(along));
    int64_t b = std::abs(static_cast<int64_t>(across));
    while (b != 0) {
        const int64_t r = a % b;
        a = b;
        b = r;
    }
    const int64_t lines = std::max<int64_t>(a, 1);
    // The line (or, shifted by half a period, the gap) of every pixel.
    auto group = [&](bool gaps, const std::vector<uint8_t>& use, std::vector<int64_t>& start,
                     std::vector<int32_t>& members) {
        std::vector<int32_t> of(priorities.size());
        for (int64_t y = 0; y < h; ++y) {
            for (int64_t x = 0; x < w; ++x) {
                const int64_t phase = (2 * x + 1) * along * h + (2 * y + 1) * across * w;
                of[static_cast<size_t>(y * w + x)] = static_cast<int32_t>(
                    Wrap(FloorDiv(phase + (gaps ? area : 0), 2 * area), lines));
            }
        }
        start.assign(static_cast<size_t>(lines) + 1, 0);
        for (size_t p = 0; p < of.size(); ++p) {
            if (use[p]) ++start[static_cast<size_t>(of[p]) + 1];
        }
        for (int64_t c = 0; c < lines; ++c) start[c + 1] += start[c];
        members.assign(static_cast<size_t>(start.back()), 0);
        std::vector<int64_t> next(start.begin(), start.end() - 1);
        for (size_t p = 0; p < of.size(); ++p) {
            if (use[p]) members[static_cast<size_t>(next[of[p]]++)] = static_cast<int32_t>(p);
        }
        for (int64_t c = 0; c < lines; ++c) {
            std::sort(members.begin() + start[c], members.begin() + start[c + 1],
                      [&](int32_t p, int32_t q) {
                          return gaps ? priorities[p] < priorities[q]
                                      : priorities[p] > priorities[q];
                      });
        }
    };
    std::vector<uint8_t> use(priorities.size(), 1);
    std::vector<int64_t> lineStart, gapStart;
    std::vector<int32_t> lineMembers, gapMembers;
    group(false, use, lineStart, lineMembers);
    int64_t largest = 0;
    int64_t smallest = INT64_MAX;
    for (int64_t c = 0; c < lines; ++c) {
        largest = std::max(largest, lineStart[c + 1] - lineStart[c]);
        smallest = std::min(smallest, lineStart[c + 1] - lineStart[c]);
    }
    // Lines fall into bands of pixels that differ by a whole row of pixels
    // along them, so the lines take equal ink from their own bands as far
    // as the smallest band goes; only the last pixels of each band, the
    // narrowest paper, go by the gaps between the lines.
    const int64_t lineRounds = std::max<int64_t>(0, smallest - 1);
    for (int64_t c = 0; c < lines; ++c) {
        for (int64_t rank = 0; rank < lineRounds; ++rank) {
            use[static_cast<size_t>(lineMembers[static_cast<size_t>(lineStart[c] + rank)])] = 0;
        }
    }
    group(true, use, gapStart, gapMembers);
    int64_t largestGap = 0;
    for (int64_t c = 0; c < lines; ++c) {
        largestGap = std::max(largestGap, gapStart[c + 1] - gapStart[c]);
    }
    // Neighbouring lines are neighbouring numbers; the golden ratio spreads
    // the order in which they take their pixels of a round.
    std::vector<int32_t> order(static_cast<size_t>(lines));
    for (int64_t c = 0; c < lines; ++c) order[static_cast<size_t>(c)] = static_cast<int32_t>(c);
    std::sort(order.begin(), order.end(), [](int32_t p, int32_t q) {
        const uint64_t sp = static_cast<uint64_t>(p) * 0x9E3779B97F4A7C15ull;
        const uint64_t sq = static_cast<uint64_t>(q) * 0x9E3779B97F4A7C15ull;
        return sp != sq ? sp < sq : p < q;
    });
    std::vector<int64_t> position(static_cast<size_t>(lines));
    for (int64_t k = 0; k < lines; ++k) position[static_cast<size_t>(order[k])] = k;
    const int64_t rounds = lineRounds + largestGap;
    const int64_t span = rounds * lines;
    auto place = [&](int32_t pixel, int64_t round, int64_t slot) {
        const uint64_t later = static_cast<uint64_t>(span - 1 - (round * lines + slot));
        priorities[static_cast<size_t>(pixel)] =
            ((later << 32) / static_cast<uint64_t>(span)) << 32 | later;
    };
    for (int64_t c = 0; c < lines; ++c) {
        for (int64_t rank = 0; rank < lineRounds; ++rank) {
            place(lineMembers[static_cast<size_t>(lineStart[c] + rank)], rank, position[c]);
        }
        const int64_t size = gapStart[c + 1] - gapStart[c];
        for (int64_t rank = 0; rank < size; ++rank) {
            place(gapMembers[static_cast<size_t>(gapStart[c] + rank)], rounds - 1 - rank,
                  lines - 1 - position[c]);
        }
    }
}
