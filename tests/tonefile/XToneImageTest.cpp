/*
 * Checks ToneImage's row filters against a reference written out here. ReferencePredict gives each
 * type's prediction from the left byte a, the byte above b and the byte above-left c.
 * ReferenceFilter subtracts that prediction byte by byte modulo 256, and ReferenceChoice picks the
 * type with the lowest cost. PaddedRow puts k zero bytes before a row so the code under test can
 * read a and c for the first pixel, and Choose passes rows to ChooseFilter that way. The tests fix
 * the choice on hand-made cases and the stored bytes on traced ones, then compare choice, filtered
 * bytes and the unfilter round trip on random rows.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "tonefile/XToneImage.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// A raw row preceded by k zero bytes, as the filters read it.
struct PaddedRow {
    // The k zero bytes come first, then the raw row, so a row of n bytes takes n + k.
    PaddedRow(const Bytes& raw, int32_t k) : k(k), bytes(k, 0) {
        bytes.insert(bytes.end(), raw.begin(), raw.end());
    }
    // Points past the padding, so Data()[i - k] reads zero for every i < k, just as the reference
    // takes a and c as 0 for the first pixel.
    const uint8_t* Data() const { return bytes.data() + k; }
    uint8_t* Data() { return bytes.data() + k; }
    int32_t k;
    Bytes bytes;
};

// The stored bytes and costs written out from the format's definition.
uint8_t ReferencePredict(int type, int a, int b, int c) {
    // Types outside 2..5, type 1 among them, predict 0, so type 1 stores the row unchanged.
    switch (type) {
        case 2:
            return static_cast<uint8_t>(a);
        case 3:
            return static_cast<uint8_t>(b);
        case 4:
            // The + 1 rounds halves up: a = 30, b = 5 predicts 18, not 17.
            return static_cast<uint8_t>((a + b + 1) >> 1);
        case 5: {
            const int p = a + b - c;
            const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            // Only a or b can come out, and a wins ties. For above {15, 20}, row {10, 25}, k = 1
            // at the first byte: a = 0, b = 15, c = 0, p = 15, pa = 15 > pb = 0, so 15 is
            // predicted and 10 - 15 stores 0xFB.
            return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : b);
        }
        default:
            return 0;
    }
}

Bytes ReferenceFilter(int type, const Bytes& x, const Bytes& above, int32_t k) {
    Bytes out(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        const int a = i >= size_t(k) ? x[i - k] : 0;
        // An empty above marks the first row, and b and c are then 0.
        const int b = above.empty() ? 0 : above[i];
        const int c = i >= size_t(k) && !above.empty() ? above[i - k] : 0;
        // The cast makes the subtraction wrap modulo 256.
        out[i] = static_cast<uint8_t>(x[i] - ReferencePredict(type, a, b, c));
    }
    return out;
}

int ReferenceChoice(const Bytes& x, const Bytes& above, int32_t k) {
    int best = 0;
    long bestCost = 0;
    // A first row only tries types 1 and 2, since the others read the row above.
    for (int type = 1; type <= (above.empty() ? 2 : 5); ++type) {
        long cost = 0;
        // Each stored byte costs its magnitude read as a signed byte: 0xFF is -1 and costs 1,
        // while 0x80 is -128 and costs 128.
        for (uint8_t v : ReferenceFilter(type, x, above, k))
            cost += std::abs(static_cast<int8_t>(v));
        // best == 0 takes the first type tried. After that only a strictly lower cost replaces it,
        // so a tie keeps the lower type: row {2, 1} costs 3 unfiltered and 2 + 1 = 3 going left,
        // so it stays 1.
        if (best == 0 || cost < bestCost) {
            best = type;
            bestCost = cost;
        }
    }
    return best;
}

int Choose(const Bytes& x, const Bytes& above, int32_t k) {
    const PaddedRow row(x, k);
    // With no row above, a zero row of the same length is passed in its place, and the last
    // argument tells ChooseFilter it is the first row.
    const PaddedRow previous(above.empty() ? Bytes(x.size(), 0) : above, k);
    return ToneImage::ChooseFilter(row.Data(), previous.Data(), static_cast<int32_t>(x.size()), k,
                                   above.empty());
}

TEST(ToneImageFilters, ChoiceTable) {
    struct Case {
        const char* what;
        Bytes above;  // empty for the first row
        Bytes row;
        int32_t k;
        int type;
    };
    const Case cases[] = {
        {"zero first row stays unfiltered", {}, {0, 0, 0, 0}, 1, 1},
        {"flat first row goes left", {}, {5, 5, 5, 5}, 1, 2},
        {"a tie keeps the lower type", {}, {2, 1}, 1, 1},
        {"0xFF costs 1, not 255", {}, {0xFF, 0xFE}, 1, 2},
        {"0x80 costs 128 like 0x80 after any filter", {0, 0}, {0x80, 0x80}, 1, 2},
        {"0x7F and 0x81 cost 127 alike", {}, {0x7F, 0x00}, 1, 1},
        {"equal rows after an identical row go up", {7, 7, 7, 7}, {7, 7, 7, 7}, 1, 3},
        {"zero rows after a zero row stay unfiltered", {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1},
        {"the first row never looks up", {}, {9, 200, 9, 200}, 1, 1},
        {"three-byte pixels predict from the pixel to the left",
         {},
         {10, 20, 30, 10, 20, 30},
         3,
         2},
        // Rounding the average down would make filter 3 win here.
        {"average rounded up", {5, 30, 0, 15}, {30, 30, 10, 20}, 1, 4},
        // PNG's Paeth predictor, which may predict c, would make filter 4 win.
        {"variant never predicts c", {30, 20, 30, 20}, {15, 10, 30, 10}, 1, 5},
    };
    // Each case must hold for both ChooseFilter and the reference, so the table checks the
    // reference as well.
    for (const Case& c : cases) {
        EXPECT_EQ(Choose(c.row, c.above, c.k), c.type) << c.what;
        EXPECT_EQ(ReferenceChoice(c.row, c.above, c.k), c.type) << c.what << " (reference)";
    }
}

TEST(ToneImageFilters, StoredBytesFollowTheDefinition) {
    // Average: 4 - ((3 + 0 + 1) >> 1) = 2, where rounding down would give 3.
    // Variant: a = 10, b = 20, c = 15 predicts b (20), not c (15).
    struct Case {
        int type;
        Bytes above, row, stored;
    };
    const Case cases[] = {
        {4, {0, 0}, {3, 4}, {3, 2}},
        {5, {15, 20}, {10, 25}, {0xFB, 5}},
        {2, {0, 0}, {1, 0}, {1, 0xFF}},
        {3, {200, 1}, {100, 1}, {156, 0}},
    };
    for (const Case& c : cases) {
        const PaddedRow row(c.row, 1);
        const PaddedRow above(c.above, 1);
        Bytes stored(c.row.size());
        // Every case is two bytes of one-byte pixels.
        ToneImage::FilterRow(static_cast<uint8_t>(c.type), row.Data(), above.Data(), 2, 1,
                             stored.data());
        EXPECT_EQ(stored, c.stored) << c.type;
    }
}

// Rows of every length around the 16-byte blocks, with values that sit at
// the edges of the cost (0x7F, 0x80, 0x81, 0xFF) and smooth ones.
TEST(ToneImageFilters, ChoiceAndBytesMatchTheDefinitionOnRandomRows) {
    // A fixed seed makes every trial repeat, so a reported trial number can be rerun.
    std::mt19937 random(7);
    const uint8_t edges[] = {0, 1, 0x7F, 0x80, 0x81, 0xFE, 0xFF};
    for (int trial = 0; trial < 3000; ++trial) {
        const int32_t k = trial % 3 == 0 ? 3 : 1;
        // n is a whole number of pixels, 1 to 45 of them, so up to 135 bytes when k = 3.
        const int32_t n = k * static_cast<int32_t>(1 + random() % 45);
        Bytes above(n), row(n);
        // Styles 2 and 3 both fall to the last branch and make smooth rows close to the row above.
        const int style = trial % 4;
        for (int32_t i = 0; i < n; ++i) {
            if (style == 0) {
                above[i] = static_cast<uint8_t>(random());
                row[i] = static_cast<uint8_t>(random());
            } else if (style == 1) {
                above[i] = edges[random() % 7];
                row[i] = edges[random() % 7];
            } else {
                above[i] = static_cast<uint8_t>(100 + i + random() % 3);
                row[i] = static_cast<uint8_t>(above[i] + random() % 5);
            }
        }
        // Every fifth trial is a first row. Since 5 shares no factor with 3 or 4, first rows meet
        // every k and every style.
        const bool first = trial % 5 == 0;
        const Bytes previous = first ? Bytes() : above;
        const int expected = ReferenceChoice(row, previous, k);
        ASSERT_EQ(Choose(row, previous, k), expected) << "trial " << trial;

        const PaddedRow padded(row, k);
        // A first row is filtered against zeros, which matches the reference treating an empty
        // above as zero.
        const PaddedRow paddedAbove(first ? Bytes(n, 0) : above, k);
        for (int type = 1; type <= 5; ++type) {
            Bytes stored(n);
            ToneImage::FilterRow(static_cast<uint8_t>(type), padded.Data(), paddedAbove.Data(), n,
                                 k, stored.data());
            ASSERT_EQ(stored, ReferenceFilter(type, row, previous, k))
                << "trial " << trial << " type " << type;
            // The stored bytes are unfiltered in place in a fresh padded row, which must give back
            // the original row for every type.
            PaddedRow restored(stored, k);
            ASSERT_TRUE(ToneImage::UnfilterRow(static_cast<uint8_t>(type), restored.Data(),
                                               paddedAbove.Data(), n, k));
            ASSERT_EQ(Bytes(restored.Data(), restored.Data() + n), row);
        }
    }
    PaddedRow row(Bytes(4, 0), 1);
    // Types 0 and 6 lie outside 1..5 and must be refused.
    EXPECT_FALSE(ToneImage::UnfilterRow(0, row.Data(), row.Data(), 4, 1));
    EXPECT_FALSE(ToneImage::UnfilterRow(6, row.Data(), row.Data(), 4, 1));
}

}  // namespace
