/*
 * Checks XString, a byte string with a terminating zero after its text and a length byte capped at
 * 255 beside its full length. Edits clamp positions and counts into range, but raise kBadAccess
 * for negative or overflowing counts. Searches step over two-byte characters, and number
 * conversions go through printf-style formats. Bytes copies exactly Length bytes, so comparisons
 * do not stop at the first zero.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/XError.h"
#include "tonefile/XMemory.h"
#include "tonefile/XString.h"

namespace {

std::string Bytes(const XString& s) {
    return std::string(s.CStr(), s.Length());
}

TEST(XString, LengthByteSaturatesAt255AndTerminatorFollows) {
    for (int32_t n : {0, 1, 254, 255, 256, 300}) {
        std::string text(n, 'a');
        XString s(text.c_str());
        EXPECT_EQ(s.Length(), n);
        // Worked: 300 characters keep a Length of 300, while the length byte stops at 255.
        EXPECT_EQ(s.LengthByte(), n > 255 ? 255 : n) << n;
        EXPECT_EQ(s.CStr()[n], '\0');
        EXPECT_EQ(Bytes(s), text);
    }
}

TEST(XString, EditsClampPositionsAndCounts) {
    XString s("hello");
    // Positions are clamped: -4 becomes 0 and 99 becomes the end, giving "<he--llo>".
    s.Insert(-4, "<", 1);
    s.Insert(99, ">", 1);
    s.Insert(3, "--", 2);
    EXPECT_EQ(Bytes(s), "<he--llo>");
    s.Erase(3, 2);
    EXPECT_EQ(Bytes(s), "<hello>");
    // A count running past the end erases to the end: from 5, "<hello>" loses "o>".
    s.Erase(5, 100);
    EXPECT_EQ(Bytes(s), "<hell");
    XString part;
    // Extract clamps too: -1 starts at 0, and a count of 99 from index 3 of "<hell" stops at the
    // end with "ll".
    s.Extract(-1, 3, part);
    EXPECT_EQ(Bytes(part), "<he");
    s.Extract(3, 99, part);
    EXPECT_EQ(Bytes(part), "ll");
    s.Erase(0, 99);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.LengthByte(), 0);
}

TEST(XString, InsertAndExtractFromItselfKeepTheSource) {
    XString s("abc");
    // The source points into the string itself, yet the inserted text is the original "abc".
    s.Insert(1, s.CStr(), s.Length());
    EXPECT_EQ(Bytes(s), "aabcbc");
    s.Append(s);
    EXPECT_EQ(Bytes(s), "aabcbcaabcbc");
    // Extracting into itself takes "bcb" from offset 2 of "aabcbcaabcbc" before the target is
    // overwritten.
    s.Extract(2, 3, s);
    EXPECT_EQ(Bytes(s), "bcb");
    // Assigning a pointer into the string's own text copies "cb" from offset 1 of "bcb".
    s = s.CStr() + 1;
    EXPECT_EQ(Bytes(s), "cb");
    s = s;
    EXPECT_EQ(Bytes(s), "cb");
}

TEST(XString, NegativeOrOverflowingCountsAreRefused) {
    XString s("abc");
    auto expectBadAccess = [&](auto action) {
        try {
            action();
            ADD_FAILURE() << "no error";
        } catch (const XError& error) {
            EXPECT_EQ(error.code, XError::kBadAccess);
        }
        EXPECT_EQ(Bytes(s), "abc");
    };
    expectBadAccess([&] { s.Insert(0, "x", -1); });
    // INT32_MAX - 1 added to the 3-byte length overflows 32 bits, so it is refused like a negative
    // count. Each refusal leaves "abc" intact.
    expectBadAccess([&] { s.Insert(0, "x", INT32_MAX - 1); });
    expectBadAccess([&] { s.Erase(0, -1); });
    expectBadAccess([&] {
        XString out;
        s.Extract(0, -2, out);
    });
}

TEST(XString, FailedAllocationLeavesTheStringEmpty) {
    XString s("keep");
    // A failed allocation in Append leaves the string empty, not "keep". It works again once
    // allocations succeed.
    XMemory::FailAfter(0);
    try {
        s.Append("more");
        ADD_FAILURE() << "no error";
    } catch (const XError& error) {
        EXPECT_EQ(error.code, XError::kNoMemory);
    }
    XMemory::FailAfter(-1);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_STREQ(s.CStr(), "");
    s = "usable again";
    EXPECT_EQ(Bytes(s), "usable again");
}

TEST(XString, CompareIsExactBytes) {
    EXPECT_EQ(XString("abc").Compare(XString("abc")), 0);
    EXPECT_NE(XString("abc").Compare(XString("abC")), 0);
    EXPECT_NE(XString("abc").Compare(XString("ab")), 0);
    EXPECT_NE(XString("").Compare(XString("a")), 0);
    // A string built from nullptr compares equal to the empty string.
    EXPECT_EQ(XString("").Compare(XString(nullptr)), 0);
}

// Two-byte characters: the second byte of 0x81 0x5C (GBK / Shift-JIS) is a
// backslash that must never be taken for one.
TEST(XString, SearchStepsOverTwoByteCharacters) {
    struct Case {
        const char* text;
        char c;
        int32_t from;
        bool found;
        int32_t index;
    };
    // Worked: in "a\x81\x5c\\b" the 0x5C at 2 belongs to a two-byte character, so the first
    // backslash is at 3. A search that starts on a trail byte, at 1, still passes over it and
    // finds 2.
    const Case cases[] = {
        {"\x81\x5c", '\\', 0, false, 0},  {"a\x81\x5c\\b", '\\', 0, true, 3},
        {"a\\b\\c", '\\', 2, true, 3},    {"a\\b", '\\', 3, false, 0},
        {"\xb1\x5c\\", '\\', 1, true, 2},  // starting behind a lead byte
        {"", 'a', 0, false, 0},
    };
    for (const Case& c : cases) {
        XString s(c.text);
        int32_t index = -1;
        EXPECT_EQ(s.FindChar(c.c, c.from, &index), c.found) << c.text;
        if (c.found) {
            EXPECT_EQ(index, c.index) << c.text;
        }
    }
}

TEST(XString, FindLastCharStopsAtTheLimit) {
    XString s("a\\b\\\x81\x5c\\c");  // separators at 1, 3 and 6
    int32_t index = -1;
    EXPECT_TRUE(s.FindLastChar('\\', s.Length(), &index));
    EXPECT_EQ(index, 6);
    // From a limit of 5 the 0x5C there belongs to a two-byte character, so the separator at 3 is
    // found.
    EXPECT_TRUE(s.FindLastChar('\\', 5, &index));
    EXPECT_EQ(index, 3);
    EXPECT_TRUE(s.FindLastChar('\\', 0, &index));
    EXPECT_EQ(index, 1);
    // The only 0x5C is a trail byte, so nothing is found, even with a limit past the end.
    EXPECT_FALSE(XString("\x81\x5c").FindLastChar('\\', 9, &index));
}

TEST(XString, ToIntTable) {
    struct Case {
        const char* text;
        int32_t value;
        bool ok;
    };
    // Only decimal digits with an optional leading minus pass. Worked: "2147483648" is one above
    // INT32_MAX and fails, while "-2147483648" reaches INT32_MIN.
    const Case cases[] = {
        {"007", 7, true},
        {"-", 0, false},
        {"12a", 0, false},
        {"-5", -5, true},
        {"", 0, false},
        {"0", 0, true},
        {" 1", 0, false},
        {"+1", 0, false},
        {"2147483647", INT32_MAX, true},
        {"-2147483648", INT32_MIN, true},
        {"2147483648", 0, false},
        {"99999999999", 0, false},
        {"1.5", 0, false},
    };
    for (const Case& c : cases) {
        // ok starts opposite to the expected flag, so the check sees ToInt set it in both
        // directions.
        bool ok = !c.ok;
        EXPECT_EQ(XString(c.text).ToInt(&ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    EXPECT_EQ(XString("42").ToInt(), 42);
}

TEST(XString, ToFloatTable) {
    struct Case {
        const char* text;
        double value;
        bool ok;
    };
    // A lone dot, with or without a minus, converts to 0 and succeeds, while a lone minus fails.
    const Case cases[] = {
        {"60", 60.0, true},
        {"0.25", 0.25, true},
        {"12.", 12.0, true},
        {".5", 0.5, true},
        {"-0.5", -0.5, true},
        {"1.2.3", 0, false},
        {"", 0, false},
        {"-", 0, false},
        {".", 0, true},
        {"-.", 0, true},
        {"12a", 0, false},
        {"007", 7.0, true},
        {"1.0000000001", 1.0, true},
        {"99999999999.5", 0, false},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        EXPECT_DOUBLE_EQ(XString(c.text).ToFloat(&ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(XString, FormatsThroughPrintf) {
    XString s("old");
    s.FromInt(-12);
    EXPECT_EQ(Bytes(s), "-12");
    // The second argument is used as the printf format.
    s.FromInt(5, "%03d");
    EXPECT_EQ(Bytes(s), "005");
    s.FromFloat(0.5);
    EXPECT_EQ(Bytes(s), "0.500000");
    s.FromFloat(2.5, "%.2f");
    EXPECT_EQ(Bytes(s), "2.50");
    // The value is a float: 60.15 lies above the half there, below it as a double.
    s.FromFloat(60.15, "%.1f");
    EXPECT_EQ(Bytes(s), "60.2");
    s.FromInt(1, "%0300d");  // longer than the formatting area: cut, never overrun
    // Worked: "%0300d" would give 300 characters, and the result is cut to 255.
    EXPECT_EQ(s.Length(), 255);
}

TEST(XString, SetLengthGivesTerminatedRoom) {
    XString s("abc");
    // SetLength returns room for 300 bytes with a terminator after them, and the caller writes the
    // text itself.
    char* p = s.SetLength(300);
    std::memset(p, 'x', 300);
    EXPECT_EQ(s.Length(), 300);
    EXPECT_EQ(s.LengthByte(), 255);
    EXPECT_EQ(s.CStr()[300], '\0');
    // A negative length empties the string.
    s.SetLength(-1);
    EXPECT_TRUE(s.IsEmpty());
}

}  // namespace
