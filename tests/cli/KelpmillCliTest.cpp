#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include "../app/AppTestSupport.h"
#include "TestSupport.h"
#include "app/XKMIds.h"
#include "app/cli/ConsoleProgress.h"
#include "app/cli/KelpmillCli.h"
#include "cli/CliTestSupport.h"
#include "framework/XProgress.h"

namespace {

using Result = CliResult;

uint8_t Pattern(int32_t x, int32_t y) {
    return static_cast<uint8_t>(x * 37 + y * 11);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The pixel rows of an 8-bit bitmap written by the tool or the tests.
std::vector<uint8_t> PixelRows(const std::vector<uint8_t>& bitmap) {
    const size_t offset = 14 + 40 + 256 * 4;
    if (bitmap.size() < offset) return {};
    return std::vector<uint8_t>(bitmap.begin() + offset, bitmap.end());
}

class Cli : public ::testing::Test {
  protected:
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
    EXPECT_TRUE(Contains(shown.out, "327680 = 5.0000 pixels per line")) << shown.out;
    EXPECT_TRUE(Contains(shown.out, "\"hello \xe7\xbd\x91\"")) << "texts come out in UTF-8";
    EXPECT_TRUE(Contains(shown.out, "19 x 37 pixels")) << shown.out;
    EXPECT_TRUE(Contains(shown.out, "stored transposed")) << shown.out;
    EXPECT_TRUE(Contains(shown.out, "10.00 %")) << shown.out;
    EXPECT_TRUE(Contains(shown.out, "screen (\xe7\xbd\x91)")) << shown.out;

    Result json = RunCli({"inspect", out, "--json"});
    ASSERT_EQ(json.code, 0);
    EXPECT_TRUE(Contains(json.out, "{\"id\": 130, \"name\": \"repeat\"")) << json.out;
    EXPECT_TRUE(Contains(json.out, "\"transposed\": true")) << json.out;

    const std::string image = folder / "image.bmp";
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
    std::remove("dots.tdt");
}

TEST_F(Cli, RefusalsAndErrorsHaveTheirExitCodes) {
    const std::string notBitmap = folder / "notes.bmp";
    WriteWholeFile(notBitmap, {'h', 'i'});
    const std::string out = folder / "x.tdt";
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {{}, 2, "Usage"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"make"}, 2, "exactly one tone image"},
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
         // 线数参数不正确
         "\xe7\xba\xbf\xe6\x95\xb0\xe5\x8f\x82\xe6\x95\xb0\xe4\xb8\x8d\xe6\xad\xa3\xe7\xa1\xae"},
        {{"make", notBitmap, "-o", out},
         1,
         "\xe4\xb8\x8d\xe6\x98\xaf"
         "BMP"},  // 不是BMP
        {{"make", folder / "missing.bmp", "-o", out}, 1, "no such file"},
        {{"make", tone, "--thumbnail", notBitmap, "-o", out},
         1,
         "\xe4\xb8\x8d\xe6\x98\xaf"
         "BMP"},
        {{"inspect", tone}, 1, "kelpmill-cli"},
        {{"inspect", folder / "missing.tdt"}, 1, "no such file"},
        {{"extract", tone, "--item", "113", "-o", out}, 2, "111 or 112"},
    };
    for (const Case& c : cases) {
        Result result = RunCli(c.args);
        EXPECT_EQ(result.code, c.code) << result.err;
        EXPECT_TRUE(Contains(result.err, c.message)) << result.err;
        EXPECT_FALSE(FileExists(out));
    }
    EXPECT_EQ(RunCli({"--help"}).code, 0);
    EXPECT_EQ(RunCli({"make", "--help"}).code, 0);
}

TEST_F(Cli, DamagedToneFilesAreRefusedCleanly) {
    const std::string out = folder / "out.tdt";
    ASSERT_EQ(RunCli({"make", tone, "-o", out}).code, 0);
    const std::vector<uint8_t> whole = ReadWholeFile(out);
    const std::string damaged = folder / "damaged.tdt";
    for (size_t length : {size_t(0), size_t(7), size_t(20), whole.size() / 2, whole.size() - 1}) {
        WriteWholeFile(damaged, std::vector<uint8_t>(whole.begin(), whole.begin() + length));
        Result result = RunCli({"inspect", damaged});
        EXPECT_EQ(result.code, 1) << length;
        EXPECT_FALSE(result.err.empty()) << length;
    }
}

TEST_F(Cli, AnInterruptCancelsWithoutLeavingAFile) {
    const std::string out = folder / "out.tdt";
    cli::ConsoleProgress::CatchInterrupts();
    std::raise(SIGINT);
    Result result = RunCli({"make", tone, "-o", out});
    cli::ConsoleProgress::ClearInterrupt();
    EXPECT_EQ(result.code, 130);
    EXPECT_FALSE(FileExists(out));
}

}  // namespace

namespace {

TEST(ConsoleProgress, DrawsABarOnlyOnATerminalAndOnlyWhenShown) {
    FILE* terminal = std::tmpfile();
    {
        // 建立网纸文件
        cli::ConsoleProgress progress("\xbd\xa8\xc1\xa2\xcd\xf8\xd6\xbd\xce\xc4\xbc\xfe",
                                      XProgress::kAlways, true, terminal);
        ProgressBegin(4);
        for (int i = 0; i < 4; ++i) ProgressStep();
    }
    const std::string drawn = Drain(terminal);
    EXPECT_TRUE(Contains(drawn, "\xe5\xbb\xba\xe7\xab\x8b")) << "the title in UTF-8";
    EXPECT_TRUE(Contains(drawn, " 50%")) << drawn;
    EXPECT_TRUE(Contains(drawn, "100%\n")) << drawn;

    FILE* quiet = std::tmpfile();
    {
        cli::ConsoleProgress progress("t", XProgress::kAuto, true, quiet);
        ProgressBegin(4);
        for (int i = 0; i < 4; ++i) ProgressStep();
    }
    EXPECT_EQ(Drain(quiet), "") << "short work shows nothing";
}

}  // namespace
