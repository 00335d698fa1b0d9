/*
 * Checks the byte string WFileFilter builds for the file dialogs. Each entry is a label and a
 * pattern, each ending in a NUL, followed by a fixed all-files entry and one closing NUL.
 * FilterBytes reads the whole buffer by its size, NULs included, and checks that the returned
 * pointer is the buffer's start. The cases cover a plain extension, a star, no entry, entry order,
 * several extensions in one entry, and labels cut to fit.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/win/WFileFilter.h"

namespace {

// "网纸文件" (tone data file) and "全部文件" (all files) in GBK.
const std::string kToneFiles = "\xCD\xF8\xD6\xBD\xCE\xC4\xBC\xFE";
// The all-files entry is complete here: its label, a NUL, the pattern "*", and a NUL.
const std::string kAllFiles = std::string("\xC8\xAB\xB2\xBF\xCE\xC4\xBC\xFE") + '\0' + "*" + '\0';

std::string FilterBytes(const WFileFilter& filter) {
    XBuffer buffer;
    const char* text = filter.GetFilterString(buffer);
    EXPECT_EQ(reinterpret_cast<const char*>(buffer.Data()), text);
    // The size is used rather than strlen, since the string holds NULs inside it.
    return std::string(text, static_cast<size_t>(buffer.Size()));
}

TEST(WFileFilterTest, EntriesThenAllFilesThenAClosingNul) {
    struct Case {
        const char* name;
        std::string description, extension, entries;
    };
    const std::string nul(1, '\0');
    const Case cases[] = {
        {"extension", kToneFiles, "tdt", kToneFiles + " (*.tdt)" + nul + "*.tdt" + nul},
        {"star", "Everything", "*", "Everything" + nul + "*" + nul},
        {"none", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WFileFilter filter;
        // The "none" case adds nothing, leaving only the all-files entry and the closing NUL.
        if (!c.description.empty()) filter.AddFilter(c.description.c_str(), c.extension.c_str());
        EXPECT_EQ(c.entries + kAllFiles + nul, FilterBytes(filter));
    }
}

TEST(WFileFilterTest, KeepsTheOrderOfTheEntriesAndCanBeReadTwice) {
    WFileFilter filter;
    filter.AddFilter("A", "bmp");
    filter.AddFilter("B", "tdt");
    const std::string nul(1, '\0');
    const std::string expected =
        "A (*.bmp)" + nul + "*.bmp" + nul + "B (*.tdt)" + nul + "*.tdt" + nul + kAllFiles + nul;
    EXPECT_EQ(expected, FilterBytes(filter));
    // A second read must give the same bytes, so building the string does not use up the entries.
    EXPECT_EQ(expected, FilterBytes(filter));
}

TEST(WFileFilterTest, AnEntryCanCoverSeveralExtensions) {
    WFileFilter filter;
    // Several extensions are joined with ";" both in the label's brackets and in the pattern.
    filter.AddFilter("Images", {"bmp", "png"});
    filter.AddFilter("A", "bmp");
    const std::string nul(1, '\0');
    EXPECT_EQ("Images (*.bmp;*.png)" + nul + "*.bmp;*.png" + nul + "A (*.bmp)" + nul + "*.bmp" +
                  nul + kAllFiles + nul,
              FilterBytes(filter));
}

TEST(WFileFilterTest, OverlongLabelsAreCutWholeCharactersAndTheEntryFits) {
    struct Case {
        const char* name;
        std::string description;
    };
    // Two-byte characters after one one-byte character, so that a cut by
    // bytes alone would split one.
    std::string wide = "a";
    // The description is 1 + 400 = 401 bytes, far beyond what fits.
    for (int i = 0; i < 200; ++i) wide += "\xC8\xAB";
    const Case cases[] = {{"one-byte", std::string(300, 'd')}, {"two-byte", wide}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WFileFilter filter;
        filter.AddFilter(c.description.c_str(), "bmp");
        const std::string bytes = FilterBytes(filter);
        // c_str stops at the first NUL, which yields just the label; the pattern starts one byte
        // after it.
        const std::string label = bytes.c_str();
        const std::string pattern = bytes.c_str() + label.size() + 1;
        EXPECT_EQ("*.bmp", pattern);
        // The label, the pattern and their two NULs must come to 255 or 256 bytes. With the
        // five-byte "*.bmp", that leaves at most 249 bytes for the label.
        EXPECT_LE(label.size() + pattern.size() + 2, 256u);
        EXPECT_GE(label.size() + pattern.size() + 2, 255u);
        EXPECT_EQ(0u, c.description.compare(0, label.size(), label));
        // Whole characters only: the one-byte start, then pairs.
        if (c.description[0] == 'a') {
            // An odd length means the lone first byte followed by whole two-byte pairs only.
            EXPECT_EQ(1u, label.size() % 2);
        }
        const std::string rest = bytes.substr(label.size() + pattern.size() + 2);
        EXPECT_EQ(kAllFiles + '\0', rest);
    }
}

}  // namespace
