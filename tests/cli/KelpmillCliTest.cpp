/*
 * End-to-end tests of the kelpmill-cli commands make, inspect and extract, each run in-process
 * through RunCli with its exit code and both outputs captured. A fixture writes a 19 x 37 tone
 * bitmap and a 20 x 10 thumbnail into a temporary folder. The tests build tone data files from
 * them, read them back, and compare pixel rows or whole files. Other tests expect exit code 2 for
 * bad usage and 1 for failing files, and they check refusals of unsuitable inputs and targets.
 * They also check cancellation by signals, which must leave the folder's listing unchanged. The
 * last test drives ConsoleProgress into a temporary file and checks what it draws.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "../app/AppTestSupport.h"
#include "../tonefile/ToneDataBytes.h"
#include "TestSupport.h"
#include "app/XKMIds.h"
#include "app/cli/ConsoleProgress.h"
#include "app/cli/KelpmillCli.h"
#include "cli/CliTestSupport.h"
#include "framework/XProgress.h"

namespace {

using Result = CliResult;

// Grey value of each pixel, wrapped to a byte: for (7, 0) it is 259, kept as 3. The values vary
// across the image, so pixels in the wrong order show up in comparisons.
uint8_t Pattern(int32_t x, int32_t y) {
    return static_cast<uint8_t>(x * 37 + y * 11);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The pixel rows of an 8-bit bitmap written by the tool or the tests.
std::vector<uint8_t> PixelRows(const std::vector<uint8_t>& bitmap) {
    // 14 bytes of file header, 40 of info header and a palette of 256 four-byte entries, 1078
    // bytes in all. Only the pixel bytes after them are compared, so header fields may differ. A
    // file shorter than that yields an empty vector.
    const size_t offset = 14 + 40 + 256 * 4;
    if (bitmap.size() < offset) return {};
    return std::vector<uint8_t>(bitmap.begin() + offset, bitmap.end());
}

class Cli : public ::testing::Test {
  protected:
    // Runs before each test, so every test starts with both bitmaps freshly written in its own
    // temporary folder.
    void SetUp() override {
        tone = folder / "dots.bmp";
        thumbnail = folder / "thumb.bmp";
        WriteGreyBitmap(tone, 19, 37, 11811, Pattern);
        WriteGreyBitmap(thumbnail, 20, 10, 0, Pattern);
    }

    TempFolder folder;
    std::string tone;
    std::string thumbnail;
};

// Makes a file with every option set, then checks the text report in two locales and the JSON
// report, and extracts both images back.
TEST_F(Cli, MakeInspectExtractRoundTrip) {
    const std::string out = folder / "out.tdt";
    Result made = RunCli({"make",
                          tone,
                          "--thumbnail",
                          thumbnail,
                          "--expression",
                          "screen",
                          "--lines",
                          "60",
                          "--image-kind",
                          "other",
                          "--name",
                          "dots",
                          "--density",
                          "10-90",
                          "--repeat",
                          "--size",
                          "both",
                          "--info",
                          "hello \xe7\xbd\x91",
                          "-o",
                          out});
    ASSERT_EQ(made.code, 0) << made.err;

    Result shown = RunCli({"inspect", out});
    ASSERT_EQ(shown.code, 0) << shown.err;
    // 327680 is 5 in 16.16 fixed point, 5 x 65536.
    EXPECT_TRUE(Contains(shown.out, "327680 = 5.0000 pixels per line")) << shown.out;
    EXPECT_TRUE(Contains(shown.out, "\"hello \xe7\xbd\x91\"")) << "texts come out in UTF-8";
    EXPECT_TRUE(Contains(shown.out, "19 x 37 pixels")) << shown.out;
    EXPECT_TRUE(Contains(shown.out, "stored transposed")) << shown.out;
    EXPECT_TRUE(Contains(shown.out, "10.00 %")) << shown.out;
    EXPECT_TRUE(Contains(shown.out, "screen (\xe7\xbd\x91)")) << shown.out;

    Result json = RunCli({"inspect", out, "--json"});
    ASSERT_EQ(json.code, 0);
    // JSON names each item by id and name; the --repeat option must appear as item 130.
    EXPECT_TRUE(Contains(json.out, "{\"id\": 130, \"name\": \"repeat\"")) << json.out;
    EXPECT_TRUE(Contains(json.out, "\"transposed\": true")) << json.out;

    // A Chinese locale reads Chinese labels; JSON stays as scripts read it.
    Result chinese = RunCli({"inspect", out}, "zh_CN.UTF-8");
    ASSERT_EQ(chinese.code, 0) << chinese.err;
    EXPECT_TRUE(Contains(chinese.out,
                         "  111 \xe7\xbd\x91\xe7\xba\xb8\xe5\x9b\xbe\xe5\x83\x8f                 "
                         "\xe5\x9b\xbe\xe5\x83\x8f    19 x 37 \xe5\x83\x8f\xe7\xb4\xa0"))
        << chinese.out;
    EXPECT_TRUE(Contains(chinese.out, "327680 = 5.0000 \xe5\x83\x8f\xe7\xb4\xa0/\xe7\xba\xbf"))
        << chinese.out;
    EXPECT_FALSE(Contains(chinese.out, "pixels")) << chinese.out;
    // The JSON report is byte-identical whatever the locale.
    EXPECT_EQ(RunCli({"inspect", out, "--json"}, "zh_CN.UTF-8").out, json.out);

    const std::string image = folder / "image.bmp";
    // Item 111 holds the tone image and 112 the thumbnail. PixelRows skips the headers, so only
    // the pixels must survive the round trip.
    Result extracted = RunCli({"extract", out, "--item", "111", "-o", image});
    ASSERT_EQ(extracted.code, 0) << extracted.err;
    EXPECT_EQ(PixelRows(ReadWholeFile(image)), PixelRows(ReadWholeFile(tone)));
    const std::string small = folder / "small.bmp";
    ASSERT_EQ(RunCli({"extract", out, "--item", "112", "-o", small}).code, 0);
    EXPECT_EQ(PixelRows(ReadWholeFile(small)), PixelRows(ReadWholeFile(thumbnail)));
}

TEST_F(Cli, TheWindowAndTheToolWriteTheSameBytes) {
    const std::string fromTool = folder / "tool.tdt";
    ASSERT_EQ(RunCli({"make", tone, "--expression", "lines", "--lines", "85", "--image-kind",
                      "smear", "--density", "40", "--info", "x", "-o", fromTool})
                  .code,
              0);

    // The same settings are entered through the window's controls. The indexes selected for
    // expression and image kind must correspond to "lines" and "smear", or the two files differ.
    TestDocument doc;
    doc.Run(km::kImportTone, tone);
    doc.Select(km::kExpression, 5);
    doc.Type(km::kLineCount, "85");
    doc.Select(km::kImageKind, 1);
    doc.Type(km::kDensityTo, "40");
    doc.Type(km::kFileInfo, "x");
    ASSERT_TRUE(doc.Validate());
    const std::string fromWindow = folder / "window.tdt";
    doc.Run(km::kGenerate, fromWindow);
    EXPECT_EQ(ReadWholeFile(fromTool), ReadWholeFile(fromWindow));
}

TEST_F(Cli, DefaultOutputIsTheImportedNameInTheCurrentFolder) {
    // Relative to the working folder, which the test runner sets.
    Result made = RunCli({"make", tone, "--name", "n"});
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_EQ(made.out, "dots.tdt\n");
    EXPECT_TRUE(FileExists("dots.tdt"));
    // The file lands outside the temporary folder, so the test removes it itself.
    std::remove("dots.tdt");
}

TEST_F(Cli, FilesNamedLikeOptionsFollowADoubleDash) {
    const std::string dashed = folder / "-h.bmp";
    WriteGreyBitmap(dashed, 19, 37, 11811, Pattern);
    // Makes the temporary folder the working folder for the rest of the test, so the bare names
    // resolve there.
    const StWorkingFolder here(folder.Path());
    // After --, "-h.bmp" and "--help" are both file names. The first is made into -h.tdt and
    // printed, the second does not exist, so the run ends with 1 even though one output was
    // written.
    Result made = RunCli({"make", "--name", "n", "--", "-h.bmp", "--help"});
    EXPECT_EQ(made.code, 1) << "--help after -- is a file, and it does not exist";
    EXPECT_EQ(made.out, "-h.tdt\n");
    EXPECT_TRUE(Contains(made.err, "--help: ")) << made.err;
    EXPECT_TRUE(FileExists(folder / "-h.tdt"));
    // -d . puts both outputs in the working folder and replaces the -h.tdt made above.
    made = RunCli({"make", "-d", ".", "--jobs", "2", "--", "-h.bmp", "dots.bmp"});
    EXPECT_EQ(made.code, 0) << made.err;
    Result shown = RunCli({"inspect", "--json", "--", "-h.tdt"});
    EXPECT_EQ(shown.code, 0) << shown.err;
}

TEST_F(Cli, RefusalsAndErrorsHaveTheirExitCodes) {
    const std::string notBitmap = folder / "notes.bmp";
    WriteWholeFile(notBitmap, {'h', 'i'});
    const std::string out = folder / "x.tdt";
    const std::string tdt = folder / "made.tdt";
    const std::string otherTdt = folder / "other.tdt";
    // made.tdt serves as input to extract. other.tdt, with its info text, must keep its bytes
    // after extract refuses to overwrite it.
    ASSERT_EQ(RunCli({"make", tone, "-o", tdt}).code, 0);
    ASSERT_EQ(RunCli({"make", tone, "--info", "kept", "-o", otherTdt}).code, 0);
    const std::vector<uint8_t> other = ReadWholeFile(otherTdt);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {{}, 2, "Usage"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"make"}, 2, "at least one tone image"},
        {{"make", tone, "--bogus"}, 2, "unknown option --bogus"},
        {{"make", tone, "--lines", "60", "-o", out},
         2,
         "--lines is not available with expression none"},
        {{"make", tone, "--image-kind", "smear", "--density", "10-90", "-o", out},
         2,
         "--density with a range is not available with image kind smear"},
        {{"make", tone, "--density", "10", "-o", out}, 2, "image kind image"},
        {{"make", tone, "--expression", "plaid", "-o", out}, 2, "unknown entry \"plaid\""},
        {{"make", tone, "--name", "seventeen bytes!!", "-o", out}, 2, "at most 16 bytes"},
        {{"make", tone, "--expression", "2", "--lines", "2000", "-o", out},
         1,
         "kelpmill-cli make: " + tone + ": the line count is not valid"},
        // What the option takes, not what fits into the field.
        {{"make", tone, "--expression", "2", "--lines", "999.99", "-o", out},
         2,
         ": --lines: a number from 0 to 1000 with at most one decimal\n"},
        {{"make", tone, "--expression", "2", "--lines", "nan", "-o", out},
         2,
         "--lines: \"nan\" is not a number"},
        {{"make", tone, "--expression", "2", "--lines", "1e2", "-o", out},
         2,
         "--lines: \"1e2\" is not a number"},
        {{"make", tone, "--image-kind", "shading", "--density", "10.5-20", "-o", out},
         2,
         ": --density: whole percents from 0 to 100\n"},
        {{"make", tone, "--image-kind", "smear", "--density", "1000", "-o", out},
         2,
         "--density: whole percents from 0 to 100"},
        {{"make", notBitmap, "-o", out},
         1,
         "kelpmill-cli make: " + notBitmap + ": not a BMP file (unknown)"},
        {{"make", folder / "missing.bmp", "-o", out}, 1, "missing.bmp: "},
        {{"make", tone, "--thumbnail", notBitmap, "-o", out},
         1,
         "kelpmill-cli make: " + notBitmap + ": not a BMP file"},
        {{"inspect", tone}, 1, "kelpmill-cli"},
        {{"inspect", folder / "missing.tdt"}, 1, "missing.tdt: "},
        {{"extract", tone, "--item", "113", "-o", out}, 2, "111 or 112"},
        {{"extract", tdt, "--item", "111", "-o", otherTdt},
         1,
         otherTdt + ": is a tone data file; extract would replace a tone data file with a bitmap"},
        {{"make", tone, "-o", out, "-o", folder / "y.tdt"}, 2, "-o is given more than once"},
        {{"make", tone, "--name=a", "--name", "b", "-o", out}, 2, "--name is given more than once"},
        {{"make", "--", "--bogus", "-o", out}, 1, "--bogus: "},  // a file, not an option
    };
    // Each case must end with its code and print its message on the error output. x.tdt, the
    // target several cases name, must never be created.
    for (const Case& c : cases) {
        Result result = RunCli(c.args);
        EXPECT_EQ(result.code, c.code) << result.err;
        EXPECT_TRUE(Contains(result.err, c.message)) << result.err;
        EXPECT_FALSE(FileExists(out));
    }
    EXPECT_EQ(ReadWholeFile(otherTdt), other);
    // Help is not an error: it exits with 0, both alone and after a command.
    EXPECT_EQ(RunCli({"--help"}).code, 0);
    EXPECT_EQ(RunCli({"make", "--help"}).code, 0);
}

TEST_F(Cli, DamagedToneFilesAreRefusedCleanly) {
    const std::string out = folder / "out.tdt";
    ASSERT_EQ(RunCli({"make", tone, "-o", out}).code, 0);
    const std::vector<uint8_t> whole = ReadWholeFile(out);
    const std::string damaged = folder / "damaged.tdt";
    // Prefixes of a valid file: empty, 7 and 20 bytes, half, and all but the last byte. Each must
    // end with 1 and a message.
    for (size_t length : {size_t(0), size_t(7), size_t(20), whole.size() / 2, whole.size() - 1}) {
        WriteWholeFile(damaged, std::vector<uint8_t>(whole.begin(), whole.begin() + length));
        Result result = RunCli({"inspect", damaged});
        EXPECT_EQ(result.code, 1) << length;
        EXPECT_FALSE(result.err.empty()) << length;
    }
}

TEST_F(Cli, AnInterruptCancelsWithoutLeavingAFile) {
    const std::string out = folder / "out.tdt";
    // The handler is installed and SIGINT raised before the run, so the cancellation is already
    // pending when make starts. Clearing it afterwards keeps later tests from inheriting it.
    cli::ConsoleProgress::CatchInterrupts();
    std::raise(SIGINT);
    Result result = RunCli({"make", tone, "-o", out});
    cli::ConsoleProgress::ClearInterrupt();
    // A cancelled run exits with 130 and leaves no output file.
    EXPECT_EQ(result.code, 130);
    EXPECT_FALSE(FileExists(out));
}

#ifndef _WIN32
// A valid 24-bit bitmap of 26760 x 26760 pixels is more than 2 GB: it is
// refused as such, not with an overflow of the system's numbers. The file
// is sparse: it takes no disk space and no time.
TEST_F(Cli, BitmapsOver2GBAreRefusedAsSuch) {
    const std::string big = folder / "big.bmp";
    const uint32_t side = 26760;
    // Rows are padded to a multiple of 4 bytes. 26760 x 3 = 80280 is one already, so row is 80280.
    const uint32_t row = (side * 3 + 3) / 4 * 4;
    // 54 + 80280 x 26760 = 2148292854 bytes, just above 2^31 = 2147483648, yet still within the
    // uint32_t size field.
    const uint64_t length = 54 + uint64_t(row) * side;
    std::vector<uint8_t> head = {'B', 'M'};
    // Little-endian header fields: file size, reserved, pixel offset 54, info header size 40,
    // width and height.
    for (uint32_t value : {uint32_t(length), 0u, 54u, 40u, side, side}) {
        for (int shift = 0; shift < 32; shift += 8) head.push_back(uint8_t(value >> shift));
    }
    // One plane and 24 bits per pixel, two bytes each. Resizing to 54 zero-fills the rest, so
    // compression is none.
    for (uint8_t b : {1, 0, 24, 0}) head.push_back(b);
    head.resize(54, 0);
    WriteWholeFile(big, head);
    // Extending the file with truncate gives it its full length without writing any pixel bytes.
    ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(length)), 0);
    const std::string out = folder / "big.tdt";
    // Both make and inspect must refuse with exactly this one-line message.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"make", big, "-o", out}, {"inspect", big}}) {
        const Result result = RunCli(args);
        EXPECT_EQ(result.code, 1);
        EXPECT_EQ(result.err, "kelpmill-cli " + args[0] + ": " + big +
                                  ": is larger than 2 GB; files over 2 GB are not read\n");
    }
    EXPECT_FALSE(FileExists(out));
}
#endif

TEST_F(Cli, HostileToneFilesAreRefusedWithAMessageAndNoOutput) {
    const std::string out = folder / "out.bmp";
    for (const char* name : {"overflow", "tall", "wide", "thumbnail", "pixelbytes"}) {
        const std::string path = SourcePath(std::string("tests/data/tdt/hostile/") + name + ".tdt");
        // The file named thumbnail must fail on item 112, the others on item 111.
        const std::string item = std::string(name) == "thumbnail" ? "112" : "111";
        Result shown = RunCli({"inspect", path});
        EXPECT_EQ(shown.code, 1) << name;
        EXPECT_TRUE(Contains(shown.err, "kelpmill-cli inspect: " + path + ": item " + item))
            << shown.err;
        Result extracted = RunCli({"extract", path, "--item", item, "-o", out});
        EXPECT_EQ(extracted.code, 1) << name;
        EXPECT_TRUE(Contains(extracted.err, "kelpmill-cli extract: " + path + ": item " + item))
            << extracted.err;
        // A failing extract must not leave out.bmp behind.
        EXPECT_FALSE(FileExists(out)) << name;
    }
}

TEST_F(Cli, AnOutputThatIsAnInputIsRefusedHoweverItIsSpelled) {
    const std::string sep = PathSeparator();
    const std::string tdt = folder / "t.tdt";
    ASSERT_EQ(RunCli({"make", tone, "-o", tdt}).code, 0);
    const std::vector<std::string> inputs = {tone, thumbnail, tdt};
    std::vector<std::vector<uint8_t>> before;
    for (const std::string& input : inputs) before.push_back(ReadWholeFile(input));
    // Three spellings of existing inputs. One goes through ".". One goes up with ".." and back
    // down by the folder's own name, taken after its last separator: for a folder ending in "abc"
    // it gives folder/../abc/thumb.bmp. The last is an extract whose target is its own input.
    const std::vector<std::vector<std::string>> cases = {
        {"make", tone, "-o", folder.Path() + sep + "." + sep + "dots.bmp"},
        {"make", tone, "--thumbnail", thumbnail, "-o",
         folder / ".." + sep + folder.Path().substr(folder.Path().rfind(sep) + 1) + sep +
             "thumb.bmp"},
        {"extract", tdt, "--item", "111", "-o", folder.Path() + sep + "." + sep + "t.tdt"},
    };
    for (const std::vector<std::string>& args : cases) {
        Result result = RunCli(args);
        EXPECT_EQ(result.code, 1) << args.back();
        EXPECT_TRUE(Contains(result.err, ": is the input ")) << result.err;
    }
    // Every input keeps its bytes and no other file appears, so nothing was written before the
    // refusal.
    for (size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ(ReadWholeFile(inputs[i]), before[i]);
    EXPECT_EQ(ListNames(folder.Path()),
              (std::vector<std::string>{"dots.bmp", "t.tdt", "thumb.bmp"}));
}

TEST_F(Cli, ReadOnlyTargetsAreRefused) {
    const std::string out = folder / "out.tdt";
    WriteWholeFile(out, {'o', 'l', 'd'});
    // Owner read-only, so make must refuse and keep the three bytes already there.
    ASSERT_EQ(chmod(out.c_str(), S_IREAD), 0);
    Result result = RunCli({"make", tone, "-o", out});
    EXPECT_EQ(result.code, 1);
    EXPECT_TRUE(Contains(result.err, "out.tdt: is read-only")) << result.err;
    EXPECT_EQ(ReadWholeFile(out), (std::vector<uint8_t>{'o', 'l', 'd'}));
    // The listing shows no temporary file left beside the target.
    EXPECT_EQ(ListNames(folder.Path()),
              (std::vector<std::string>{"dots.bmp", "out.tdt", "thumb.bmp"}));
    // Write permission is given back so the file can be removed later; Windows refuses to delete
    // read-only files.
    chmod(out.c_str(), S_IREAD | S_IWRITE);
}

TEST_F(Cli, TerminationAndHangUpCancelLikeAnInterrupt) {
    const std::string tdt = folder / "t.tdt";
    ASSERT_EQ(RunCli({"make", tone, "-o", tdt}).code, 0);
    // The listing after one successful make is the baseline each cancelled run must leave.
    const std::vector<std::string> before = ListNames(folder.Path());
    // Each cancelling signal against each of the three commands, each raised while the handler is
    // installed, as in the interrupt test.
    for (int signal : CancellingSignals()) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"make", tone, "-o", folder / "out.tdt"},
              std::vector<std::string>{"extract", tdt, "--item", "111", "-o", folder / "out.bmp"},
              std::vector<std::string>{"inspect", tdt}}) {
            cli::ConsoleProgress::CatchInterrupts();
            std::raise(signal);
            Result result = RunCli(args);
            cli::ConsoleProgress::ClearInterrupt();
            EXPECT_EQ(result.code, 130) << signal << " " << args[0];
            EXPECT_EQ(ListNames(folder.Path()), before) << signal << " " << args[0];
        }
    }
}

TEST_F(Cli, BareOutputNamesReplaceFilesInTheCurrentFolder) {
    StWorkingFolder inside(folder.Path());
    // The second round replaces the out.tdt and out.bmp made by the first, through names with no
    // folder part.
    for (int round = 0; round < 2; ++round) {
        Result made = RunCli({"make", "dots.bmp", "-o", "out.tdt"});
        EXPECT_EQ(made.code, 0) << round << made.err;
        Result extracted = RunCli({"extract", "out.tdt", "--item", "111", "-o", "out.bmp"});
        EXPECT_EQ(extracted.code, 0) << round << extracted.err;
    }
    EXPECT_EQ(PixelRows(ReadWholeFile("out.bmp")), PixelRows(ReadWholeFile("dots.bmp")));
    // Exactly four names remain, so replacing the files left no temporary files.
    EXPECT_EQ(ListNames("."),
              (std::vector<std::string>{"dots.bmp", "out.bmp", "out.tdt", "thumb.bmp"}));
}

TEST_F(Cli, InspectShowsWholeRepeatPeriods) {
    // A minimal file built by hand: the magic bytes and three integer items. Two values are in
    // 16.16 fixed point: 30000 << 16 = 1966080000, and (5 << 16) + 32768 = 360448, which is 5.5.
    tdt::Bytes bytes = tdt::Magic();
    tdt::PutInteger(bytes, 121, 1);
    tdt::PutInteger(bytes, 126, 30000 << 16);
    tdt::PutInteger(bytes, 127, (5 << 16) + 32768);
    const std::string path = folder / "periods.tdt";
    WriteWholeFile(path, bytes);
    Result shown = RunCli({"inspect", path});
    EXPECT_TRUE(Contains(shown.out, "1966080000 = 30000 pixels")) << shown.out;
    EXPECT_TRUE(Contains(shown.out, "360448 = 5.5000 pixels")) << shown.out;
    Result json = RunCli({"inspect", path, "--json"});
    // JSON gives the meaning of a whole period without decimals.
    EXPECT_TRUE(Contains(json.out, "\"meaning\": \"30000 pixels\"")) << json.out;
}

#ifndef _WIN32
TEST_F(Cli, JsonStaysValidForPathsThatAreNotUtf8) {
    ASSERT_EQ(RunCli({"make", tone, "-o", folder / "t.tdt"}).code, 0);
    struct Case {
        const char* name;
        const char* json;  // how the name shows in the JSON
    };
    const Case cases[] = {{"a\xff.tdt", "a\\ufffd.tdt"},
                          {"b\xe7\xbd.tdt", "b\\ufffd\\ufffd.tdt"},             // cut short
                          {"c\xc0\xaf.tdt", "c\\ufffd\\ufffd.tdt"},             // overlong
                          {"d\xed\xa0\x80.tdt", "d\\ufffd\\ufffd\\ufffd.tdt"},  // surrogate
                          {"e\xe7\xbd\x91.tdt", "e\xe7\xbd\x91.tdt"}};          // 网, kept
    for (const Case& c : cases) {
        const std::string path = folder / c.name;
        ASSERT_EQ(rename((folder / "t.tdt").c_str(), path.c_str()), 0);
        Result json = RunCli({"inspect", path, "--json"});
        EXPECT_EQ(json.code, 0) << json.err;
        EXPECT_TRUE(Contains(json.out, c.json)) << json.out;
        ASSERT_EQ(rename(path.c_str(), (folder / "t.tdt").c_str()), 0);
    }
}

// File names here are UTF-8, whose characters never hold a byte that looks
// like a dot: the default name drops what follows the last dot of the name
// as it is, also where the bytes before it would pair with it in GBK.
TEST_F(Cli, DefaultNamesOfUtf8NamesDropTheLastExtension) {
    // Inside the temporary folder, so the default outputs land there.
    StWorkingFolder inside(folder.Path());
    const struct {
        const char* input;
        const char* output;
    } cases[] = {{"\xe5\x90\x8d.bmp", "\xe5\x90\x8d.tdt"},       // 名.bmp
                 {"a.\xe5\x90\x8d.bmp", "a.\xe5\x90\x8d.tdt"},   // a.名.bmp
                 {"\xe7\xbd\x91 x.bmp", "\xe7\xbd\x91 x.tdt"}};  // 网 x.bmp
    // Each single run makes its output in the working folder. One run with all the inputs and -d
    // out must then print each output as out/name, one per line, in argument order.
    std::string batch;
    std::vector<std::string> args = {"make"};
    for (const auto& c : cases) {
        WriteWholeFile(c.input, ReadWholeFile(tone));
        const Result made = RunCli({"make", c.input});
        EXPECT_EQ(made.code, 0) << made.err;
        EXPECT_EQ(made.out, std::string(c.output) + "\n");
        EXPECT_TRUE(FileExists(c.output)) << c.output;
        args.push_back(c.input);
        batch += std::string("out/") + c.output + "\n";
    }
    ASSERT_EQ(mkdir("out", 0777), 0);
    args.insert(args.end(), {"-d", "out"});
    const Result made = RunCli(args);
    EXPECT_EQ(made.code, 0) << made.err;
    EXPECT_EQ(made.out, batch);
}

// What is at the path, as lstat sees it.
mode_t KindAt(const std::string& path) {
    // Returns the file type bits, or 0 when nothing is at the path. lstat does not follow links,
    // so a link reports S_IFLNK.
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

TEST_F(Cli, TargetsThatAreNotRegularFilesAreRefused) {
    const std::string tdt = folder / "t.tdt";
    ASSERT_EQ(RunCli({"make", tone, "-o", tdt}).code, 0);
    const std::string fifo = folder / "fifo";
    const std::string device = folder / "null";
    const std::string dangling = folder / "dangling";
    const std::string sub = folder / "sub";
    // A named pipe, a link to a device, a link to nothing and a folder: not one of them is a
    // regular file a target may replace.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    ASSERT_EQ(symlink("/dev/null", device.c_str()), 0);
    ASSERT_EQ(symlink("gone", dangling.c_str()), 0);
    ASSERT_EQ(mkdir(sub.c_str(), 0777), 0);
    FifoPartner partner(fifo, false);
    struct Case {
        std::string target;
        const char* message;
    };
    const Case cases[] = {{fifo, "is not a regular file"},
                          {device, "is not a regular file"},
                          {dangling, "is a link to a file that does not exist"},
                          {sub, "is a folder"}};
    const std::vector<std::string> before = ListNames(folder.Path());
    for (const Case& c : cases) {
        // The kind of each target is recorded first. After both make and extract are refused, the
        // path must still be the same kind of thing.
        const mode_t kind = KindAt(c.target);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"make", tone, "-o", c.target},
              std::vector<std::string>{"extract", tdt, "--item", "111", "-o", c.target}}) {
            Result result = RunCli(args);
            EXPECT_EQ(result.code, 1) << c.target;
            EXPECT_TRUE(Contains(result.err,
                                 "kelpmill-cli " + args[0] + ": " + c.target + ": " + c.message))
                << result.err;
            EXPECT_EQ(KindAt(c.target), kind) << c.target;
        }
    }
    // No new names either, such as a leftover temporary output.
    EXPECT_EQ(ListNames(folder.Path()), before);
}

TEST_F(Cli, ALinkedTargetIsReplacedThroughTheLink) {
    const std::string real = folder / "real.tdt";
    const std::string link = folder / "link.tdt";
    WriteWholeFile(real, {'o', 'l', 'd'});
    ASSERT_EQ(symlink("real.tdt", link.c_str()), 0);
    // make writes through the link: the link stays a link and real.tdt becomes a valid tone data
    // file.
    ASSERT_EQ(RunCli({"make", tone, "-o", link}).code, 0);
    EXPECT_EQ(KindAt(link), S_IFLNK);
    EXPECT_EQ(RunCli({"inspect", real}).code, 0);
    EXPECT_EQ(ListNames(folder.Path()),
              (std::vector<std::string>{"dots.bmp", "link.tdt", "real.tdt", "thumb.bmp"}));
}

TEST_F(Cli, InputsThatAreNotRegularFilesAreRefusedWithoutWaiting) {
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    FifoPartner partner(fifo, true);
    const std::string out = folder / "out";
    // A named pipe as tone, as thumbnail and as tone data file, and a device that never ends. Each
    // must be refused with 1, and no out file may appear.
    const std::vector<std::vector<std::string>> cases = {
        {"make", fifo, "-o", out},
        {"make", tone, "--thumbnail", fifo, "-o", out},
        {"make", "/dev/zero", "-o", out},
        {"inspect", fifo},
        {"extract", fifo, "--item", "111", "-o", out},
    };
    for (const std::vector<std::string>& args : cases) {
        Result result = RunCli(args);
        EXPECT_EQ(result.code, 1) << args[1];
        EXPECT_TRUE(Contains(result.err, "is not a regular file")) << result.err;
        EXPECT_FALSE(FileExists(out));
    }
}
#endif

}  // namespace

namespace {

TEST(ConsoleProgress, DrawsABarOnlyOnATerminalAndClearsItAtTheEnd) {
    // English labels, whatever the environment running the tests has set.
    const StLocale english("C", nullptr, nullptr);
    // A temporary file receives everything the progress draws.
    FILE* terminal = std::tmpfile();
    {
        // 建立网纸文件
        cli::ConsoleProgress progress("\xbd\xa8\xc1\xa2\xcd\xf8\xd6\xbd\xce\xc4\xbc\xfe",
                                      XProgress::kAlways, true, terminal);
        ProgressBegin(4);
        for (int i = 0; i < 4; ++i) ProgressStep();
        // Updates in a row cost one, and draw nothing new so soon after.
        ProgressUpdates(1000000);
    }
    const std::string drawn = Drain(terminal);
    // Label and bar open with a carriage return. The title is given in another encoding and must
    // come out in UTF-8.
    EXPECT_TRUE(Contains(drawn, "\rwriting the tone data file [\xe5\xbb\xba\xe7\xab\x8b"))
        << "the label and the title in UTF-8";
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '%'), 1) << "one drawing within 100 ms";
    // The last carriage return must end the output, with only spaces between it and the one
    // before. So the bar line is overwritten with blanks and the cursor returned to its start.
    const size_t cleared = drawn.rfind('\r');
    ASSERT_NE(cleared, std::string::npos);
    EXPECT_EQ(cleared, drawn.size() - 1) << "the line is blanked and the cursor back at its start";
    EXPECT_EQ(drawn.find_first_not_of(' ', drawn.rfind('\r', cleared - 1) + 1), cleared);

    FILE* quiet = std::tmpfile();
    {
        // kAuto over work this short: nothing is drawn at all.
        cli::ConsoleProgress progress("t", XProgress::kAuto, true, quiet);
        ProgressBegin(4);
        for (int i = 0; i < 4; ++i) ProgressStep();
    }
    EXPECT_EQ(Drain(quiet), "") << "work shorter than a second shows nothing";
}

}  // namespace
