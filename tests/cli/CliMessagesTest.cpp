/*
 * Runs the command-line tool through RunCli and checks what it writes to its output and error
 * streams. The tests cover the language chosen from locale variables, how refused inputs are
 * described from their first bytes, and the system's reason after a failing path. They also cover
 * progress labels, the version line and the --dpi option. Error lines begin with the tool, the
 * command and the path, so the tests compare whole lines or prefixes. StLocale sets the locale
 * variables for one case's scope. One test also checks that the tool's file matches one made
 * through the window's test document.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "../app/AppTestSupport.h"
#include "TestSupport.h"
#include "app/XKMIds.h"
#include "app/cli/CliLanguage.h"
#include "app/cli/ConsoleProgress.h"
#include "cli/CliTestSupport.h"
#include "tonefile/XString.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A 3 by 3 checkerboard. For example, (4,1) gives 1+0=1, which is odd, so 255.
uint8_t Dots(int32_t x, int32_t y) {
    return ((x / 3 + y / 3) % 2) ? 255 : 0;
}

// 线数参数不正确，请不大于1000的数值。 in UTF-8: the program's own text.
const char kLineCountChinese[] =
    "\xe7\xba\xbf\xe6\x95\xb0\xe5\x8f\x82\xe6\x95\xb0\xe4\xb8\x8d\xe6\xad\xa3\xe7\xa1\xae\xef\xbc"
    "\x8c\xe8\xaf\xb7\xe4\xb8\x8d\xe5\xa4\xa7\xe4\xba\x8e"
    "1000"
    "\xe7\x9a\x84\xe6\x95\xb0\xe5\x80\xbc\xe3\x80\x82";

// StLocale takes the variables in the order all, messages, lang, and the first non-empty one
// decides. For example, "C" in all wins over Chinese in the other two. A messages value of zh_TW
// wins over an English LANG, and a non-UTF-8 zh_CN.GBK still chooses Chinese.
TEST(CliMessages, FollowTheFirstLocaleVariableThatIsSet) {
    TempFolder folder;
    const std::string tone = folder / "dots.bmp";
    WriteGreyBitmap(tone, 12, 12, 11811, Dots);
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        bool chinese;
    };
    const Case cases[] = {
        {"zh_CN.UTF-8", nullptr, nullptr, true},
        {"C", "zh_CN.UTF-8", "zh_CN.UTF-8", false},
        {nullptr, "zh_TW.UTF-8", "en_US.UTF-8", true},
        {nullptr, "en_GB.UTF-8", "zh_CN.UTF-8", false},
        {nullptr, nullptr, "zh_CN.GBK", true},
        {"", nullptr, "zh_SG", true},  // empty counts as not set
        {nullptr, nullptr, "en_US.UTF-8", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.messages ? c.messages : "-") +
                     " " + (c.lang ? c.lang : "-"));
        StLocale locale(c.all, c.messages, c.lang);
        // A line count of 2000 is over the limit of 1000, so the make is always refused.
        const CliResult refused =
            RunCli({"make", tone, "--expression", "2", "--lines", "2000", "-o", folder / "x.tdt"},
                   nullptr);
        EXPECT_EQ(refused.code, 1);
        // English gives its sentence with the program's own text in brackets after it; Chinese
        // gives the program's text alone.
        const std::string expected =
            "kelpmill-cli make: " + tone + ": " +
            (c.chinese ? std::string(kLineCountChinese)
                       : "the line count is not valid: give a number no greater than 1000 [" +
                             std::string(kLineCountChinese) + "]") +
            "\n";
        EXPECT_EQ(refused.err, expected);
        // The help text must switch language by the same rule.
        const CliResult help = RunCli({"--help"}, nullptr);
        EXPECT_EQ(Contains(help.out, "\xe7\x94\xa8\xe6\xb3\x95"), c.chinese) << help.out;  // 用法
        EXPECT_EQ(Contains(help.out, "Usage"), !c.chinese);
    }
}

// Each head holds only the opening bytes of its format, so the description comes from those bytes:
// too short a PNG or bitmap is called damaged.
TEST(CliMessages, NameTheCommandAndTheFileAndSayWhatARefusedFileIs) {
    TempFolder folder;
    const std::string tone = folder / "dots.bmp";
    WriteGreyBitmap(tone, 12, 12, 11811, Dots);
    const std::string tdt = folder / "dots.tdt";
    // A real tone data file, used to check that the tool also recognises its own format as an
    // input.
    ASSERT_EQ(RunCli({"make", tone, "-o", tdt}).code, 0);
    struct Case {
        const char* name;
        std::vector<uint8_t> head;
        const char* english;
    };
    const Case cases[] = {
        {"a.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0}, "(a damaged PNG image)"},
        {"b.jpg", {0xff, 0xd8, 0xff, 0xe0, 0, 0x10}, "(this is a JPEG image)"},
        {"c.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0}, "(this is a GIF image)"},
        {"d.tif", {'I', 'I', '*', 0, 8, 0, 0, 0}, "(this is a TIFF image)"},
        {"e.tiff", {'M', 'M', 0, '*', 0, 0, 0, 8}, "(this is a TIFF image)"},
        {"f.txt", {'h', 'e', 'l', 'l', 'o'}, "(unknown)"},
        {"g", {}, "(unknown)"},
        {"h.bmp", {'B', 'M', 1, 2}, "(a damaged bitmap"},
    };
    const std::string out = folder / "out.tdt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / c.name;
        WriteWholeFile(path, c.head);
        const CliResult made = RunCli({"make", path, "-o", out});
        EXPECT_EQ(made.code, 1);
        EXPECT_TRUE(
            Contains(made.err, "kelpmill-cli make: " + path + ": not a BMP file " + c.english))
            << made.err;
        // A thumbnail input is refused with the same message.
        const CliResult thumbnail = RunCli({"make", tone, "--thumbnail", path, "-o", out});
        EXPECT_TRUE(Contains(thumbnail.err, "kelpmill-cli make: " + path + ": not a BMP file"))
            << thumbnail.err;
        // No output file is left behind after any refusal.
        EXPECT_FALSE(FileExists(out));
    }
    const CliResult toneData = RunCli({"make", tdt, "-o", out});
    EXPECT_EQ(toneData.err,
              "kelpmill-cli make: " + tdt +
                  ": not a BMP file (this is a tone data file) [\xe4\xb8\x8d\xe6\x98\xaf"
                  "BMP\xe6\x96\x87\xe4\xbb\xb6]\n");  // 不是BMP文件, the program's own text
    // 不是BMP文件（这是JPEG图像）: the program's text, then what the file is.
    const CliResult chinese = RunCli({"make", folder / "b.jpg", "-o", out}, "zh_CN.UTF-8");
    EXPECT_TRUE(Contains(chinese.err, folder / "b.jpg" +
                                          ": \xe4\xb8\x8d\xe6\x98\xaf"
                                          "BMP\xe6\x96\x87\xe4\xbb\xb6\xef\xbc\x88\xe8\xbf\x99"
                                          "\xe6\x98\xaf"
                                          "JPEG\xe5\x9b\xbe\xe5\x83\x8f\xef\xbc\x89"))
        << chinese.err;
    const CliResult inspected = RunCli({"inspect", folder / "a.png"});
    EXPECT_EQ(inspected.err, "kelpmill-cli inspect: " + (folder / "a.png") +
                                 ": not a tone data file (this is a PNG image)\n");
}

// Every case names a missing file or a path inside a missing folder. The prefix must match
// exactly, and on non-Windows systems the rest must be the text for ENOENT.
TEST(CliMessages, SystemErrorsGiveTheSystemsReasonAndThePath) {
    TempFolder folder;
    const std::string tone = folder / "dots.bmp";
    WriteGreyBitmap(tone, 12, 12, 11811, Dots);
    const std::string missing = folder / "missing.bmp";
    const std::string nowhere = folder / "none" + PathSeparator() + "out.tdt";
    struct Case {
        std::vector<std::string> args;
        std::string path;
    };
    const Case cases[] = {
        {{"make", missing}, missing},
        {{"make", tone, "--thumbnail", missing, "-o", folder / "x.tdt"}, missing},
        {{"make", tone, "-o", nowhere}, nowhere},
        {{"inspect", folder / "missing.tdt"}, folder / "missing.tdt"},
        {{"pattern", "dither", "--density", "50", "--bmp", nowhere, "-o", folder / "p.tdt"},
         nowhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const CliResult result = RunCli(c.args);
        EXPECT_EQ(result.code, 1);
        const std::string start = "kelpmill-cli " + c.args[0] + ": " + c.path + ": ";
        ASSERT_EQ(result.err.compare(0, start.size(), start), 0) << result.err;
        const std::string reason = result.err.substr(start.size());
        // More than two bytes, so the rest is more than a newline.
        EXPECT_GT(reason.size(), 2u) << "the system's reason follows the path";
#ifndef _WIN32
        EXPECT_EQ(reason, std::string(std::strerror(ENOENT)) + "\n");
#endif
    }
}

// The bar's label is the program's title in a Chinese locale and an English
// label beside it elsewhere.
TEST(CliMessages, ProgressLabelsFollowTheLocale) {
    // The label goes in as XString bytes and must reach the terminal as the UTF-8 bytes held in
    // own.
    const XString title("\xb5\xbc\xc8\xeb\xce\xbb\xcd\xbc\xce\xc4\xbc\xfe");  // 导入位图文件
    const std::string own =
        "\xe5\xaf\xbc\xe5\x85\xa5\xe4\xbd\x8d\xe5\x9b\xbe\xe6\x96\x87\xe4\xbb\xb6";
    for (const char* locale : {"C", "zh_CN.UTF-8"}) {
        const StLocale set(locale, nullptr, nullptr);
        // Progress writes to a temporary file, so Drain can read back what was shown.
        FILE* terminal = std::tmpfile();
        ASSERT_NE(terminal, nullptr);
        {
            cli::ConsoleProgress progress(title, XProgress::kAlways, true, terminal);
            progress.Begin(4);
            progress.Step();
            progress.Update();
        }
        const std::string shown = Drain(terminal);
        const bool chinese = locale[0] == 'z';
        // English shows a carriage return, the English label, the program's text in brackets, and
        // then the bar.
        EXPECT_EQ(Contains(shown, "\rimporting the bitmap [" + own + "] ["), !chinese) << shown;
        EXPECT_EQ(Contains(shown, "\r" + own + " ["), chinese) << shown;
    }
}

TEST(CliMessages, VersionNamesTheProgramAndTheZlibItWasBuiltWith) {
    const CliResult version = RunCli({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.compare(0, 13, "kelpmill-cli "), 0) << version.out;
    // ZLIB_VERSION is the version in the zlib header this test is compiled with.
    EXPECT_TRUE(Contains(version.out, std::string("built with zlib ") + ZLIB_VERSION))
        << version.out;
    EXPECT_EQ(version.err, "");
}

TEST(CliMake, DpiGivesTheResolutionAndItsAbsenceAWarning) {
    TempFolder folder;
    const std::string bare = folder / "bare.bmp";
    const std::string resolved = folder / "resolved.bmp";
    WriteGreyBitmap(bare, 24, 24, 0, Dots);
    WriteGreyBitmap(resolved, 24, 24, 11811, Dots);  // 300 dpi
    const std::string out = folder / "out.tdt";
    const std::vector<std::string> screen = {"--expression", "2", "--lines", "60", "-o", out};
    const auto make = [&](const std::string& input, std::vector<std::string> extra) {
        std::vector<std::string> args = {"make", input};
        args.insert(args.end(), screen.begin(), screen.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return RunCli(args);
    };

    // Without a resolution the file is still the window's, with a warning.
    const CliResult warned = make(bare, {});
    ASSERT_EQ(warned.code, 0) << warned.err;
    EXPECT_TRUE(Contains(warned.err, "kelpmill-cli make: " + bare + ": warning:")) << warned.err;
    EXPECT_TRUE(Contains(warned.err, "cell pitch is written as 0")) << warned.err;
    EXPECT_TRUE(Contains(warned.err, "--dpi")) << warned.err;
    TestDocument doc;
    doc.Run(km::kImportTone, bare);
    doc.Select(km::kExpression, 2);
    doc.Type(km::kLineCount, "60");
    ASSERT_TRUE(doc.Validate());
    const std::string fromWindow = folder / "window.tdt";
    doc.Run(km::kGenerate, fromWindow);
    // A file made without a resolution is the same file the window makes.
    EXPECT_EQ(ReadWholeFile(out), ReadWholeFile(fromWindow));
    // Without --lines the pitch is not written, so no warning appears.
    EXPECT_EQ(RunCli({"make", bare, "-o", out}).err, "") << "no line count, no warning";

    struct Case {
        const std::string* input;
        const char* dpi;
        const char* pitch;  // as inspect shows it
    };
    // The pitch is the resolution divided by the 60 lines. For example, 600/60=10 and 1200/60=20;
    // the file's 11811 gives 5; 1/60 and 10000/60 show as 0.01 and 166.66.
    const Case cases[] = {{&bare, "600", "10.0000 pixels per line"},
                          {&resolved, nullptr, "5.0000 pixels per line"},
                          {&resolved, "1200", "20.0000 pixels per line"},
                          {&bare, "1", " = 0.01"},
                          {&bare, "10000", " = 166.66"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi ? c.dpi : "-");
        const CliResult made = make(*c.input, c.dpi ? std::vector<std::string>{"--dpi", c.dpi}
                                                    : std::vector<std::string>{});
        // --dpi 1200 overrides the 300 stored in the resolved bitmap.
        ASSERT_EQ(made.code, 0) << made.err;
        EXPECT_EQ(made.err, "");
        const CliResult shown = RunCli({"inspect", out});
        EXPECT_TRUE(Contains(shown.out, c.pitch)) << shown.out;
    }
    // Removed so the refusals below can show that none of them writes a file.
    std::remove(out.c_str());
    // Since 1 and 10000 are accepted, 0 and 10001 fall outside the range, and the other three
    // values are not whole numbers. All of them exit with code 2.
    for (const char* dpi : {"0", "10001", "6x", "-5", ""}) {
        const CliResult refused = make(bare, {"--dpi", dpi});
        EXPECT_EQ(refused.code, 2) << dpi;
        EXPECT_TRUE(Contains(refused.err, "--dpi")) << refused.err;
        EXPECT_FALSE(FileExists(out)) << dpi;
    }
}

}  // namespace

// An empty reason and one holding only CR LF both give the same non-empty text in either locale.
TEST(CliMessages, AFailureWithoutTheSystemsTextStillSaysItFailed) {
    for (const char* locale : {"en_US.UTF-8", "zh_CN.UTF-8"}) {
        SCOPED_TRACE(locale);
        StLocale chosen(locale, nullptr, nullptr);
        EXPECT_FALSE(cli::ProgramMessage(XString("")).empty());
        EXPECT_EQ(cli::ProgramMessage(XString("\r\n")), cli::ProgramMessage(XString("")));
    }
}
