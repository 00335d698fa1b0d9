/*
 * Tests XKMPreferences' file format and its reader. A file is a four-byte magic followed by
 * chunks, each a 16-byte big-endian header and a payload: 110 placement, 210 scale index, 310 file
 * info text, 410 pattern dialog values and 510 view flag. The tests check the exact bytes written
 * and round trips, and that unknown chunks are skipped and stored sample files read. Empty,
 * foreign, truncated or randomly damaged input must keep defaults for whatever cannot be used and
 * never yield out-of-range values.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "app/XKMPreferences.h"
#include "tonefile/XFile.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Writes the value big-endian, most significant byte first; 8 becomes 00 00 00 08.
void Append(Bytes& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// A chunk header of the preferences file: plain, type equal to the id.
void Header(Bytes& bytes, uint32_t id, uint32_t size) {
    // The header is four words: 16, the id, a type made of two zero bytes and the id's low two
    // bytes, and the payload size.
    Append(bytes, 16);
    Append(bytes, id);
    bytes.push_back(0);
    bytes.push_back(0);
    bytes.push_back(static_cast<uint8_t>(id >> 8));
    bytes.push_back(static_cast<uint8_t>(id));
    Append(bytes, size);
}

Bytes Magic() {
    return {'K', 'p', 'M', 'l'};
}

// Replaces the file's content, opens it with NewFile and reads it. The scaleIndex of 3 set first
// would survive only if Read did not reset to defaults; empty input reads 7.
XKMPreferences ReadBytes(const std::string& path, const Bytes& bytes) {
    WriteWholeFile(path, bytes);
    std::unique_ptr<XFile> file(NewFile(path));
    XKMPreferences preferences;
    preferences.scaleIndex = 3;  // overwritten by the defaults
    preferences.Read(*file);
    return preferences;
}

TEST(XKMPreferences, WritesMagicThreeChunksThePatternValuesAndTheView) {
    TempFolder folder;
    const std::string path = folder / "KelpmillPref";
    // The 100 old bytes are longer than part of the write checked below, so Write must cut the
    // file.
    WriteWholeFile(path, Bytes(100, 0xEE));  // longer old content is cut off
    XKMPreferences preferences;
    preferences.windowRect = XRect(-10, 20, 500, 400);
    preferences.maximized = true;
    preferences.scaleIndex = 8;
    preferences.fileInfo = "abc";
    preferences.tiled = true;
    std::unique_ptr<XFile> file(NewFile(path));
    preferences.Write(*file);

    Bytes expected = Magic();
    // The placement payload is 20 bytes: the maximized flag, then left, top, right and bottom as
    // 32-bit words, with -10 written as its two's complement.
    Header(expected, 110, 20);
    for (uint32_t value : {1u, static_cast<uint32_t>(-10), 20u, 500u, 400u})
        Append(expected, value);
    Header(expected, 210, 4);
    Append(expected, 8);
    // The text payload is a 4-byte length and the bytes with no terminator: 4 + 3 = 7.
    Header(expected, 310, 7);
    Append(expected, 3);
    expected.insert(expected.end(), {'a', 'b', 'c'});
    // The pattern dialog's values follow in a chunk of their own.
    const Bytes written = ReadWholeFile(path);
    // Room must remain for at least the pattern chunk's header beyond the first three chunks.
    ASSERT_GT(written.size(), expected.size() + 16);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + expected.size()), expected);
    // The view chunk is last: the tiled preview's flag.
    const size_t view = 16 + 4;
    // The pattern chunk's size is what is left after the bytes known so far, its own header and
    // the 20-byte view chunk.
    Header(expected, 410, static_cast<uint32_t>(written.size() - expected.size() - 16 - view));
    EXPECT_EQ(Bytes(written.begin(), written.begin() + expected.size()), expected);
    Bytes last;
    Header(last, 510, 4);
    Append(last, 1);
    EXPECT_EQ(Bytes(written.end() - view, written.end()), last);

    // Reading goes through the same XFile object that wrote the file.
    XKMPreferences back;
    back.Read(*file);
    EXPECT_EQ(back.windowRect.left, -10);
    EXPECT_EQ(back.windowRect.bottom, 400);
    EXPECT_TRUE(back.maximized);
    EXPECT_EQ(back.scaleIndex, 8);
    EXPECT_STREQ(back.fileInfo.CStr(), "abc");
    EXPECT_TRUE(back.tiled);
}

// Dialog values unlike the defaults in every field.
XKMPatternFields OddPattern() {
    // Seed and wavelength are left empty so that empty texts in the pattern chunk round-trip too.
    XKMPatternFields fields;
    fields.kind = 4;
    fields.lines = "85.5";
    fields.angle = "-15";
    fields.shape = 2;
    fields.densityFrom = "10";
    fields.densityTo = "90";
    fields.gradation = true;
    fields.direction = 1;
    fields.length = "2000";
    fields.repeat = true;
    fields.resolution = "1200";
    fields.seed = "";
    fields.lineShape = 2;
    fields.amplitude = "1.5";
    fields.wavelength = "";
    fields.dot = "12";
    fields.grain = "3";
    fields.matrix = 3;
    return fields;
}

TEST(XKMPreferences, PatternValuesComeBackAndOldFilesKeepTheDefaults) {
    TempFolder folder;
    const std::string path = folder / "p";
    WriteWholeFile(path, {});
    std::unique_ptr<XFile> file(NewFile(path));
    XKMPreferences preferences;
    preferences.scaleIndex = 9;
    preferences.fileInfo = "info";
    preferences.pattern = OddPattern();
    preferences.Write(*file);
    XKMPreferences back;
    back.Read(*file);
    EXPECT_TRUE(back.pattern == OddPattern());
    EXPECT_EQ(back.scaleIndex, 9);

    // A program that knows only the first three chunks writes exactly what
    // comes before the pattern chunk, and skips that chunk when reading.
    XKMPreferences plain;
    plain.scaleIndex = 9;
    plain.fileInfo = "info";
    const Bytes withPattern = ReadWholeFile(path);
    plain.Write(*file);
    const Bytes withDefaults = ReadWholeFile(path);
    // Magic 4, placement 16 + 20, scale 16 + 4, text 16 + 4 + 4 for "info": 84 bytes.
    const size_t before = 4 + 36 + 20 + 24;  // magic, placement, scale, "info"
    ASSERT_GT(withPattern.size(), before);
    EXPECT_EQ(Bytes(withPattern.begin(), withPattern.begin() + before),
              Bytes(withDefaults.begin(), withDefaults.begin() + before));
    Bytes unknown = withPattern;
    // Header bytes 4 to 7 hold the id big-endian, so byte 7 is its lowest byte, and 0xFF there
    // turns 410 into another id.
    unknown[before + 7] = 0xFF;  // the chunk's id, now one no program knows
    const XKMPreferences skipped = ReadBytes(path, unknown);
    EXPECT_EQ(skipped.scaleIndex, 9);
    EXPECT_STREQ(skipped.fileInfo.CStr(), "info");
    // The whole renamed chunk is skipped by its size, so the pattern keeps its defaults while the
    // chunks before it still apply.
    EXPECT_TRUE(skipped.pattern == XKMPatternFields());

    // A file of this program, byte by byte as the fuzzer also starts from it.
    const XKMPreferences stored =
        ReadBytes(path, ReadWholeFile(SourcePath("tests/data/prefs/with-pattern.pref")));
    EXPECT_STREQ(stored.pattern.lines.CStr(), "85");
    EXPECT_EQ(stored.pattern.shape, 2);
    EXPECT_TRUE(stored.pattern.gradation);
    EXPECT_STREQ(stored.pattern.length.CStr(), "1000");
    // Values it was written without keep their defaults.
    const XKMPatternFields fresh;
    EXPECT_EQ(stored.pattern.lineShape, fresh.lineShape);
    EXPECT_TRUE(stored.pattern.amplitude == fresh.amplitude && stored.pattern.dot == fresh.dot);
    EXPECT_EQ(stored.pattern.matrix, fresh.matrix);
    EXPECT_STREQ(stored.pattern.resolution.CStr(), "1200");
    EXPECT_STREQ(stored.pattern.seed.CStr(), "7");
    EXPECT_STREQ(stored.fileInfo.CStr(), "pattern values");

    // Files of earlier runs have no pattern chunk: the dialog starts afresh.
    for (const char* name : {"full.pref", "empty-text.pref", "truncated.pref"}) {
        const XKMPreferences old =
            ReadBytes(path, ReadWholeFile(SourcePath(std::string("tests/data/prefs/") + name)));
        EXPECT_TRUE(old.pattern == XKMPatternFields()) << name;
    }
}

TEST(XKMPreferences, LongAndEmptyTextsRoundTrip) {
    TempFolder folder;
    std::unique_ptr<XFile> file(NewFile(folder / "p"));
    WriteWholeFile(folder / "p", {});
    // An empty text and one of 256 characters both round-trip through the 4-byte length.
    for (int32_t length : {0, 256}) {
        XKMPreferences preferences;
        preferences.fileInfo = std::string(static_cast<size_t>(length), 'x').c_str();
        preferences.Write(*file);
        XKMPreferences back;
        back.Read(*file);
        EXPECT_EQ(back.fileInfo.Length(), length);
        EXPECT_EQ(back.fileInfo, preferences.fileInfo);
    }
}

TEST(XKMPreferences, ReadingKeepsDefaultsForWhatItCannotUse) {
    TempFolder folder;
    const std::string path = folder / "p";
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t scaleIndex;
        const char* text;
    };
    // Only the last magic byte differs, yet the whole file is ignored.
    Bytes foreign = {'K', 'p', 'M', 'x'};
    Header(foreign, 210, 4);
    Append(foreign, 3);
    // Scale 2, then an unknown chunk whose 2 payload bytes are skipped by its size, then scale 4,
    // which overrides the first.
    Bytes twice = Magic();
    Header(twice, 210, 4);
    Append(twice, 2);
    Header(twice, 999, 2);  // unknown: skipped
    twice.insert(twice.end(), {1, 2});
    Header(twice, 210, 4);
    Append(twice, 4);
    // 13 is refused as past the scale table, leaving 7.
    Bytes outside = Magic();
    Header(outside, 210, 4);
    Append(outside, 13);
    Bytes negative = Magic();
    Header(negative, 210, 4);
    Append(negative, static_cast<uint32_t>(-1));
    // The text claims 1000 bytes in a 6-byte payload; the reader keeps the two bytes the chunk
    // holds.
    Bytes overlong = Magic();
    Header(overlong, 310, 6);
    Append(overlong, 1000);
    overlong.insert(overlong.end(), {'h', 'i'});
    // Both the chunk size and the text length run past the file's end; the reader keeps the "ok"
    // that is present.
    Bytes cut = Magic();
    Header(cut, 310, 100);
    Append(cut, 100);
    cut.insert(cut.end(), {'o', 'k'});
    // A 4-byte placement and a 2-byte scale chunk are too short for their values and are ignored.
    Bytes small = Magic();
    Header(small, 110, 4);  // too short for a placement
    Append(small, 1);
    Header(small, 210, 2);
    small.insert(small.end(), {0, 1});

    const Case cases[] = {
        {"empty", {}, 7, ""},
        {"short", {'K', 'p'}, 7, ""},
        {"foreign magic", foreign, 7, ""},
        {"later chunk wins", twice, 4, ""},
        {"index past the table", outside, 7, ""},
        {"index -1", negative, 7, ""},
        {"count past the chunk", overlong, 7, "hi"},
        {"count past the file", cut, 7, "ok"},
        {"chunks too small", small, 7, ""},
    };
    for (const Case& c : cases) {
        const XKMPreferences read = ReadBytes(path, c.bytes);
        EXPECT_EQ(read.scaleIndex, c.scaleIndex) << c.what;
        EXPECT_STREQ(read.fileInfo.CStr(), c.text) << c.what;
        // In every case the placement stays empty and not maximized.
        EXPECT_TRUE(read.windowRect.IsEmpty()) << c.what;
        EXPECT_FALSE(read.maximized) << c.what;
    }
}

TEST(XKMPreferences, EveryTruncationOfAFileReadsWithoutHarm) {
    TempFolder folder;
    const std::string path = folder / "p";
    XKMPreferences full;
    full.windowRect = XRect(1, 2, 300, 400);
    full.maximized = true;
    full.scaleIndex = 2;
    full.fileInfo = "information";
    full.pattern = OddPattern();
    full.tiled = true;
    {
        WriteWholeFile(path, {});
        std::unique_ptr<XFile> file(NewFile(path));
        full.Write(*file);
    }
    const Bytes whole = ReadWholeFile(path);
    // Every prefix is read, from no bytes up to the whole file.
    for (size_t length = 0; length <= whole.size(); ++length) {
        const XKMPreferences read = ReadBytes(path, Bytes(whole.begin(), whole.begin() + length));
        // The flag needs the magic, the placement header and its 20-byte payload: 40 bytes.
        const bool placement = length >= 4 + 16 + 20;
        EXPECT_EQ(read.maximized, placement) << length;
        // The scale needs 4 + 36 + 20 = 60 bytes.
        EXPECT_EQ(read.scaleIndex, length >= 4 + 36 + 20 ? 2 : 7) << length;
        EXPECT_LE(read.fileInfo.Length(), full.fileInfo.Length()) << length;
        // Each pattern value is the one written or, cut off, the default;
        // never a part of one.
        const XKMPatternFields fresh;
        const XKMPatternFields& got = read.pattern;
        EXPECT_TRUE(got.kind == fresh.kind || got.kind == full.pattern.kind) << length;
        EXPECT_TRUE(got.lines == fresh.lines || got.lines == full.pattern.lines) << length;
        EXPECT_TRUE(got.seed == fresh.seed || got.seed == full.pattern.seed) << length;
        // The pattern matches only when everything but the 20-byte view chunk is present.
        EXPECT_EQ(got == full.pattern, length >= whole.size() - 20) << length;
        // The view chunk is last, so tiled is set only with the complete file.
        EXPECT_EQ(read.tiled, length == whole.size()) << length;
    }
}

TEST(XKMPreferences, DamagedFilesNeverHarmTheReader) {
    TempFolder folder;
    const std::string path = folder / "p";
    XKMPreferences full;
    full.windowRect = XRect(1, 2, 300, 400);
    full.fileInfo = "some information";
    {
        WriteWholeFile(path, {});
        std::unique_ptr<XFile> file(NewFile(path));
        full.Write(*file);
    }
    const Bytes whole = ReadWholeFile(path);
    // A fixed seed with a linear congruential step makes every round reproducible.
    uint32_t seed = 12345;
    for (int round = 0; round < 500; ++round) {
        Bytes damaged = whole;
        for (int flips = 0; flips < 3; ++flips) {
            seed = seed * 1103515245 + 12345;
            // Positions start at 4, so the magic stays intact and each round reaches chunk
            // parsing; up to three bytes change per round.
            damaged[4 + (seed >> 8) % (damaged.size() - 4)] = static_cast<uint8_t>(seed >> 24);
        }
        const XKMPreferences read = ReadBytes(path, damaged);
        // Whatever the damage, the scale index stays within the table and the text is never longer
        // than the file.
        EXPECT_GE(read.scaleIndex, 0);
        EXPECT_LT(read.scaleIndex, XKMPreferences::kScaleCount);
        EXPECT_LE(read.fileInfo.Length(), static_cast<int32_t>(damaged.size()));
    }
}

}  // namespace
