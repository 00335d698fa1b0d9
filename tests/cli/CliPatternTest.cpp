#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>
#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "../app/AppTestSupport.h"
#include "TestSupport.h"
#include "app/XKMIds.h"
#include "app/XKMPatternMaker.h"
#include "app/cli/ConsoleProgress.h"
#include "cli/CliTestSupport.h"
#include "pattern/XPatternRequest.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

uint32_t LittleEndian32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// A generated tone writes exactly the file that make writes from the same
// tile with the same fields: the settings come from the field rules.
TEST(CliPatternTest, WritesWhatMakeWritesWithTheSameFields) {
    struct Case {
        std::vector<std::string> pattern;
        std::vector<std::string> make;
    };
    const Case cases[] = {
        {{"screen", "--lines", "60", "--density", "30", "--thumbnail", "auto"},
         {"--expression", "screen", "--lines", "59.8", "--image-kind", "smear", "--density", "30",
          "--thumbnail", "auto"}},
        {{"lines", "--lines", "27.5", "--density", "10-90", "--gradient", "vertical", "--length",
          "300", "--repeat", "--size", "vertical"},
         {"--expression", "lines", "--lines", "27.6", "--image-kind", "shading", "--density",
          "10-90", "--repeat", "--size", "vertical"}},
        {{"dither", "--matrix", "4", "--density", "45", "--info", "Bayer"},
         {"--expression", "dither", "--image-kind", "smear", "--density", "45", "--info", "Bayer"}},
        {{"sand", "--lines", "80", "--density", "35", "--grey", "--seed", "3"},
         {"--expression", "sand", "--lines", "80.0", "--image-kind", "smear", "--density", "35"}},
        {{"sand", "--lines", "80", "--grain", "3", "--density", "35"},
         {"--expression", "sand", "--lines", "80.0", "--image-kind", "smear", "--density", "35"}},
        {{"stipple", "--dot", "5", "--density", "0-60", "--gradient", "horizontal", "--length",
          "200", "--dpi", "300"},
         {"--expression", "stipple", "--image-kind", "shading", "--density", "0-60"}},
        // The count achieved may take a character more than the field lets
        // a user type; it is stored as the window stores it.
        {{"lines", "--lines", "999.9", "--dpi", "2000", "--density", "30"},
         {"--expression", "lines", "--lines", "1000", "--image-kind", "smear", "--density", "30"}},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        std::vector<std::string> pattern = {"pattern"};
        pattern.insert(pattern.end(), c.pattern.begin(), c.pattern.end());
        // A gradation's thumbnail is cut from the middle of its ramp, which
        // make cannot know of a bitmap; those cases leave it out on both sides.
        const bool gradation =
            std::find(c.pattern.begin(), c.pattern.end(), "--gradient") != c.pattern.end();
        if (gradation) pattern.insert(pattern.end(), {"--thumbnail", "none"});
        pattern.insert(pattern.end(), {"-o", folder / "made.tdt", "--bmp", folder / "tile.bmp"});
        const CliResult made = RunCli(pattern);
        ASSERT_EQ(0, made.code) << made.err;
        SCOPED_TRACE(made.out);

        std::vector<std::string> make = {"make", folder / "tile.bmp"};
        make.insert(make.end(), c.make.begin(), c.make.end());
        // pattern cuts the thumbnail unless told otherwise.
        if (!gradation && std::find(c.make.begin(), c.make.end(), "--thumbnail") == c.make.end()) {
            make.insert(make.end(), {"--thumbnail", "auto"});
        }
        make.insert(make.end(), {"-o", folder / "same.tdt"});
        const CliResult same = RunCli(make);
        ASSERT_EQ(0, same.code) << same.err;
        EXPECT_EQ(ReadWholeFile(folder / "same.tdt"), ReadWholeFile(folder / "made.tdt"));
    }
}

// The window's pattern dialog and pattern make the same file from the same
// values: both cut the thumbnail from the tile unless one is given, and
// --thumbnail none leaves it out.
TEST(CliPatternTest, TheDialogAndPatternMakeTheSameFile) {
    TempFolder folder;
    XPatternRequest request;
    request.kind = XPatternRequest::kScreen;
    request.lines = 85;
    request.angle = 30;
    request.SetDensity(20);
    TestDocument doc;
    ASSERT_TRUE(XKMPatternMaker::Make(doc.command, request));
    doc.Run(km::kGenerate, folder / "dialog.tdt");
    ASSERT_EQ(doc.LastMessage(), "");
    const std::vector<std::string> args = {"pattern", "screen", "--lines",   "85",
                                           "--angle", "30",     "--density", "20"};
    std::vector<std::string> cli = args;
    cli.insert(cli.end(), {"-o", folder / "cli.tdt"});
    ASSERT_EQ(0, RunCli(cli).code);
    EXPECT_EQ(ReadWholeFile(folder / "dialog.tdt"), ReadWholeFile(folder / "cli.tdt"));

    cli = args;
    cli.insert(cli.end(), {"--thumbnail", "none", "-o", folder / "bare.tdt"});
    ASSERT_EQ(0, RunCli(cli).code);
    const CliResult shown = RunCli({"inspect", folder / "bare.tdt"});
    EXPECT_FALSE(Contains(shown.out, "thumbnail")) << shown.out;
    EXPECT_LT(ReadWholeFile(folder / "bare.tdt").size(), ReadWholeFile(folder / "cli.tdt").size());
}

// The report names what was made next to what was asked; the default name
// comes from the kind and its parameters; the bitmap keeps the resolution.
TEST(CliPatternTest, ReportsTheTileAndNamesIt) {
    TempFolder folder;
    const CliResult made = RunCli({"pattern", "screen", "--lines", "60", "--density", "30", "--bmp",
                                   folder / "tile.bmp", "-o", folder / "screen.tdt"});
    ASSERT_EQ(0, made.code) << made.err;
    EXPECT_EQ(
        "screen 59.8 L at 45.00 deg (asked 60 L at 45 deg), round, density 30%, tile 71 x "
        "71, 600 dpi: " +
            folder / "screen.tdt" + "\n",
        made.out);
    EXPECT_EQ("", made.err);
    const std::vector<uint8_t> bitmap = ReadWholeFile(folder / "tile.bmp");
    ASSERT_GT(bitmap.size(), 54u);
    EXPECT_EQ(71u, LittleEndian32(bitmap, 18));
    EXPECT_EQ(23622u, LittleEndian32(bitmap, 38));  // 600 dpi

    // Nothing within the tolerance: the closest tile, and a word on it.
    const CliResult closest =
        RunCli({"pattern", "screen", "--lines", "61.7", "--angle", "17", "--density", "30",
                "--max-size", "20", "--tolerance", "0,0", "-o", folder / "closest.tdt"});
    EXPECT_EQ(0, closest.code);
    EXPECT_TRUE(Contains(closest.err, "within the tolerance")) << closest.err;
    EXPECT_TRUE(FileExists(folder / "closest.tdt"));

    // A screen gradation holds whole tiles; the line says the length made
    // when it is not the one asked, and nothing when it is.
    for (const char* length : {"500", "497"}) {
        const CliResult ramp =
            RunCli({"pattern", "screen", "--lines", "60", "--density", "10-90", "--gradient",
                    "horizontal", "--length", length, "-o", folder / "ramp.tdt"});
        ASSERT_EQ(0, ramp.code) << ramp.err;
        EXPECT_TRUE(Contains(ramp.out, "over 497 px")) << ramp.out;
        EXPECT_EQ(Contains(ramp.out, "(asked 500 px)"), std::string(length) == "500") << ramp.out;
    }
}

// Bad parameters say what is wrong, exit 2 and write nothing.
TEST(CliPatternTest, BadParametersWriteNothing) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{}, "one kind"},
        {{"circles", "--density", "3"}, "unknown \"circles\""},
        {{"screen", "--density", "3"}, "needs --lines"},
        {{"screen", "--lines", "6o", "--density", "3"}, "not a number"},
        {{"screen", "--lines", "0", "--density", "3"}, "--lines"},
        {{"screen", "--lines", "400", "--density", "3"}, "two pixels"},
        {{"screen", "--lines", "60"}, "--density"},
        {{"screen", "--lines", "60", "--density", "101"}, "0 to 100"},
        {{"screen", "--lines", "60", "--density", "10-20"}, "--gradient"},
        {{"screen", "--lines", "60", "--density", "10-20", "--gradient", "vertical"}, "--length"},
        {{"screen", "--lines", "60", "--density", "10", "--dpi", "10001"}, "--dpi"},
        {{"screen", "--lines", "60", "--density", "10", "--angle", "nan"}, "--angle"},
        {{"screen", "--lines", "60", "--density", "10", "--shape", "star"}, "--shape"},
        {{"lines", "--lines", "60", "--density", "10", "--shape", "round"},
         "straight, wave, zigzag"},
        {{"screen", "--lines", "60", "--density", "10", "--amplitude", "1"}, "does not apply"},
        {{"lines", "--lines", "60", "--density", "10", "--wavelength", "3"}, "--shape wave"},
        {{"lines", "--lines", "60", "--density", "10", "--shape", "zigzag", "--wavelength", "0.1"},
         "--wavelength: from 0.5"},
        {{"cross", "--lines", "60", "--density", "10", "--shape", "round"}, "does not apply"},
        {{"screen", "--lines", "60", "--density", "10", "--max-size", "0"}, "--max-size"},
        {{"screen", "--lines", "60", "--density", "10", "--tolerance", "-1"}, "--tolerance"},
        {{"dither", "--matrix", "3", "--density", "10"}, "--matrix"},
        {{"stipple", "--dot", "0", "--density", "10"}, "--dot"},
        {{"sand", "--lines", "60", "--grain", "0", "--density", "10"}, "--grain"},
        {{"stipple", "--grain", "3", "--density", "10"}, "does not apply"},
        {{"sand", "--lines", "60", "--density", "10", "--seed", "-4"}, "--seed"},
        {{"screen", "--lines", "60", "--density", "10", "--name", "dots"}, "--name"},
        {{"screen", "--lines", "60", "--density", "10", "--size", "diagonal"}, "--size"},
        {{"screen", "--lines", "60", "--density", "10", "--thumbnail", "missing.bmp"}, "missing"},
        {{"screen", "--lines", "999", "--dpi", "2000", "--tolerance", "5", "--density", "30"},
         "1028.5 L, more than a tone data file holds"},
        // Line counts are checked before a tile is planned.
        {{"screen", "--lines", "1e-300", "--density", "50"}, "--lines: a number from 1 to 300"},
        {{"lines", "--lines", "0.1", "--density", "50"}, "--lines: a number from 1 to 300"},
        {{"screen", "--lines", "inf", "--density", "50"}, "--lines"},
        {{"screen", "--lines", "1", "--dpi", "10", "--max-size", "10", "--density", "50"},
         "--lines: no tile of up to 10 pixels comes near 1 L"},
        // No tile within the size limit comes near: the fewest lines it holds
        // are named, and nothing far off is made instead.
        {{"lines", "--lines", "2", "--density", "50", "--max-size", "100"},
         "no tile of up to 100 pixels comes near 2 L at 600 dpi; the fewest lines it holds are 6"},
        {{"screen", "--lines", "2.5", "--angle", "45", "--dpi", "5000", "--density", "50"},
         "the fewest lines it holds are 2.5"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        std::vector<std::string> args = {"pattern"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", folder / "out.tdt", "--bmp", folder / "out.bmp"});
        const CliResult result = RunCli(args);
        SCOPED_TRACE(c.says);
        EXPECT_NE(0, result.code);
        EXPECT_TRUE(Contains(result.err, c.says)) << result.err;
        EXPECT_TRUE(ListNames(folder.Path()).empty());
    }
}

// make and pattern take the same resolutions and refuse others in the same words.
TEST(CliPatternTest, MakeAndPatternShareOneResolutionRange) {
    TempFolder folder;
    WriteWholeFile(folder / "tile.bmp",
                   ReadWholeFile(SourcePath("tests/data/bmp/valid/8bit-clrused16.bmp")));
    for (const char* dpi : {"1", "10000"}) {
        SCOPED_TRACE(dpi);
        EXPECT_EQ(
            RunCli({"pattern", "dither", "--density", "30", "--dpi", dpi, "-o", folder / "p.tdt"})
                .code,
            0);
        EXPECT_EQ(RunCli({"make", folder / "tile.bmp", "--dpi", dpi, "-o", folder / "m.tdt"}).code,
                  0);
    }
    for (const char* dpi : {"0", "10001", "20000"}) {
        SCOPED_TRACE(dpi);
        const std::string says =
            std::string("--dpi: \"") + dpi + "\" is not a whole number from 1 to 10000\n";
        const CliResult pattern =
            RunCli({"pattern", "dither", "--density", "30", "--dpi", dpi, "-o", folder / "p2.tdt"});
        EXPECT_EQ(pattern.code, 2);
        EXPECT_EQ(pattern.err, "kelpmill-cli pattern: " + says);
        const CliResult make =
            RunCli({"make", folder / "tile.bmp", "--dpi", dpi, "-o", folder / "m2.tdt"});
        EXPECT_EQ(make.code, 2);
        EXPECT_EQ(make.err, "kelpmill-cli make: " + says);
    }
    EXPECT_FALSE(FileExists(folder / "p2.tdt"));
    EXPECT_FALSE(FileExists(folder / "m2.tdt"));
}

// The tile's bitmap never takes the place of the tone data file, however
// its path is spelled: the request is refused before either is written,
// and a tone data file already there stays as it was.
TEST(CliPatternTest, BitmapThatIsTheToneDataFileIsRefused) {
    TempFolder folder;
    StWorkingFolder inside(folder.Path());
    const std::string tdt = folder / "tile.tdt";
    struct Case {
        std::vector<std::string> outputs;
        bool existing;  // tile.tdt is there before the run
    };
    std::vector<Case> cases = {
        {{"-o", tdt, "--bmp", tdt}, false},
        {{"-o", tdt, "--bmp", folder / ("." + std::string(PathSeparator()) + "tile.tdt")}, false},
        {{"-o", "tile.tdt", "--bmp", tdt}, true},
        {{"--bmp", "screen-60L-45d-30p.tdt"}, false},  // the default name
    };
#ifndef _WIN32
    ASSERT_EQ(symlink("tile.tdt", (folder / "link.bmp").c_str()), 0);
    cases.push_back({{"-o", tdt, "--bmp", folder / "link.bmp"}, true});
#endif
    const std::vector<uint8_t> before = {'k', 'e', 'e', 'p'};
    for (const Case& c : cases) {
        std::remove(tdt.c_str());
        if (c.existing) WriteWholeFile(tdt, before);
        std::vector<std::string> args = {"pattern", "screen", "--lines", "60", "--density", "30"};
        args.insert(args.end(), c.outputs.begin(), c.outputs.end());
        SCOPED_TRACE(c.outputs.back());
        const CliResult result = RunCli(args);
        EXPECT_EQ(1, result.code);
        EXPECT_EQ("", result.out);
        EXPECT_TRUE(Contains(result.err, "is the tone data file")) << result.err;
        if (c.existing) {
            EXPECT_EQ(before, ReadWholeFile(tdt));
        } else {
            EXPECT_FALSE(FileExists(tdt));
        }
        EXPECT_FALSE(FileExists(folder / "screen-60L-45d-30p.tdt"));
    }
}

// Refusals and the warning of pattern follow the locale as every other
// message does.
TEST(CliPatternTest, RefusalsAndTheWarningSpeakChineseInAChineseLocale) {
    TempFolder folder;
    const CliResult refused =
        RunCli({"pattern", "screen", "--lines", "60", "--density", "101"}, "zh_CN.UTF-8");
    EXPECT_EQ(2, refused.code);
    EXPECT_EQ(refused.err,
              "kelpmill-cli pattern: --density: "
              "\xe2\x80\x9c"
              "101\xe2\x80\x9d\xe4\xb8\x8d\xe6\x98\xaf 0 \xe8\x87\xb3 100 "
              "\xe7\x9a\x84\xe6\x95\xb4\xe6\x95\xb0\xe7\x99\xbe\xe5\x88\x86\xe6\xaf\x94\n")
        << refused.err;
    const CliResult warned =
        RunCli({"pattern", "screen", "--lines", "61.7", "--angle", "17", "--density", "30",
                "--max-size", "40", "--tolerance", "0", "-o", folder / "w.tdt"},
               "zh_CN.UTF-8");
    EXPECT_EQ(0, warned.code) << warned.err;
    EXPECT_TRUE(Contains(
        warned.err,
        "\xe5\xb7\xb2\xe7\x94\x9f\xe6\x88\x90\xe6\x9c\x80\xe6\x8e\xa5\xe8\xbf\x91\xe7\x9a\x84"))
        << warned.err;
    EXPECT_FALSE(Contains(warned.err, "tolerance")) << warned.err;
}

// The tone data file and its bitmap are made together or not at all: a
// bitmap that cannot be written (no folder, no room) leaves neither.
TEST(CliPatternTest, ABitmapThatFailsLeavesNeither) {
    TempFolder folder;
    const std::string tdt = folder / "tile.tdt";
    const std::string bitmap = folder / ("missing" + std::string(PathSeparator()) + "tile.bmp");
    const CliResult result = RunCli(
        {"pattern", "screen", "--lines", "60", "--density", "30", "-o", tdt, "--bmp", bitmap});
    EXPECT_EQ(1, result.code);
    EXPECT_EQ("", result.out);
    EXPECT_TRUE(Contains(result.err, bitmap + ": ")) << result.err;
    EXPECT_TRUE(ListNames(folder.Path()).empty());
#ifndef _WIN32
    // A disk that is full once the bitmap is half written.
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 40000;
    void (*was)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const CliResult full = RunCli({"pattern", "screen", "--lines", "60", "--density", "30",
                                   "--min-size", "300", "-o", tdt, "--bmp", folder / "tile.bmp"});
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, was);
    EXPECT_EQ(1, full.code);
    EXPECT_TRUE(Contains(full.err, folder / "tile.bmp: ")) << full.err;
    EXPECT_TRUE(ListNames(folder.Path()).empty());
#endif
}

#ifndef _WIN32
// A signal while the bitmap is written cancels both files. It comes from
// another thread once the bitmap's temporary exists; the tool's handlers
// stay in place until that thread is done, so a signal that arrives after
// the run cannot end the tests. A round whose run ended before the signal
// (a busy machine) must have made both files, and is tried again.
TEST(CliPatternTest, ASignalWhileTheBitmapIsWrittenLeavesNeither) {
    for (int signal : {SIGINT, SIGTERM}) {
        bool cancelled = false;
        for (int round = 0; round < 10 && !cancelled; ++round) {
            TempFolder folder;
            const std::string temporary = folder / ".tile.bmp.tmp";
            std::atomic<bool> sent(false);
            std::thread sender([&] {
                for (int i = 0; i < 20000 && !FileExists(temporary); ++i) usleep(500);
                sent = FileExists(temporary);
                if (sent) kill(getpid(), signal);
            });
            const CliResult result = RunCli(
                {"pattern", "screen", "--lines", "60", "--density", "30", "--min-size", "3000",
                 "--max-size", "3000", "-o", folder / "tile.tdt", "--bmp", folder / "tile.bmp"},
                nullptr, [&] { sender.join(); });
            cli::ConsoleProgress::ClearInterrupt();
            ASSERT_TRUE(sent);
            cancelled = result.code == 130;
            if (cancelled) {
                EXPECT_TRUE(ListNames(folder.Path()).empty());
            } else {
                EXPECT_EQ(0, result.code) << result.err;
                EXPECT_EQ(ListNames(folder.Path()),
                          (std::vector<std::string>{"tile.bmp", "tile.tdt"}));
            }
        }
        EXPECT_TRUE(cancelled) << signal;
    }
}
#endif

// make --thumbnail auto: the catalogue picture is the tone's top-left
// corner, a small tone repeated.
TEST(CliPatternTest, MakeCutsTheThumbnailFromTheTone) {
    TempFolder folder;
    auto grey = [](int32_t x, int32_t y) { return static_cast<uint8_t>(x * 37 + y * 11); };
    WriteGreyBitmap(folder / "tone.bmp", 19, 37, 11811, grey);
    const CliResult made =
        RunCli({"make", folder / "tone.bmp", "--thumbnail", "auto", "-o", folder / "tone.tdt"});
    ASSERT_EQ(0, made.code) << made.err;
    const CliResult extracted =
        RunCli({"extract", folder / "tone.tdt", "--item", "112", "-o", folder / "thumb.bmp"});
    ASSERT_EQ(0, extracted.code) << extracted.err;
    const std::vector<uint8_t> bitmap = ReadWholeFile(folder / "thumb.bmp");
    const size_t rows = 14 + 40 + 256 * 4;
    ASSERT_EQ(rows + 48 * 48, bitmap.size());
    int32_t wrong = 0;
    for (int32_t y = 0; y < 48; ++y) {
        for (int32_t x = 0; x < 48; ++x) {
            wrong += bitmap[rows + static_cast<size_t>(47 - y) * 48 + x] != grey(x % 19, y % 37);
        }
    }
    EXPECT_EQ(0, wrong);
}

}  // namespace
