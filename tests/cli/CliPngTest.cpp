/*
 * Checks that make treats a PNG like a bitmap: a PNG tile and its BMP copy give byte-identical
 * tone data files, while cut, corrupt or oversized PNG files are refused with exit code 1, a
 * message naming the fault, and no output file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "TestSupport.h"

// kelpmill-cli make takes PNG files for the tone image and the thumbnail
// through the window's own import.

namespace {

std::string Sample(const std::string& name) {
    return SourcePath("tests/data/png/" + name);
}

TEST(CliPng, MakeFromAPngWritesWhatTheSameBitmapWrites) {
    TempFolder folder;
    std::vector<uint8_t> written[2];
    const char* const formats[] = {"png", "bmp"};
    // The PNG run fills written[0] and the BMP run fills written[1]; each uses one image as both
    // tone and thumbnail, so a difference in either import shows up as differing bytes.
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(formats[i]);
        const std::string image = Sample(std::string("import/tile.") + formats[i]);
        const std::string out = folder / (std::string("tile-") + formats[i] + ".tdt");
        const CliResult made = RunCli({"make", image, "--thumbnail", image, "--expression",
                                       "screen", "--lines", "60", "-o", out});
        ASSERT_EQ(made.code, 0) << made.err;
        written[i] = ReadWholeFile(out);
    }
    // Keeps two empty or near-empty outputs from passing the equality check below.
    EXPECT_GT(written[0].size(), 8u);
    EXPECT_EQ(written[0], written[1]);
}

TEST(CliPng, RefusedPngFilesWriteNothing) {
    TempFolder folder;
    const std::string out = folder / "out.tdt";
    const std::string tile = Sample("import/tile.png");
    // 不是BMP文件 and 图像过大 in UTF-8.
    const std::string unreadable =
        "\xe4\xb8\x8d\xe6\x98\xaf"
        "BMP";
    const std::string tooLarge = "\xe5\x9b\xbe\xe5\x83\x8f\xe8\xbf\x87\xe5\xa4\xa7";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"make", Sample("malformed/cut-in-idat.png"), "-o", out}, unreadable},
        {{"make", Sample("malformed/bomb.png"), "-o", out}, unreadable},
        {{"make", Sample("import/wide-30001x1.png"), "-o", out}, tooLarge},
        {{"make", tile, "--thumbnail", Sample("valid/thumbnail-49x48.png"), "-o", out}, tooLarge},
        {{"make", tile, "--thumbnail", Sample("malformed/idat-bad-crc.png"), "-o", out},
         unreadable},
    };
    for (const Case& c : cases) {
        // args[1] is the tone image, and both thumbnail cases share it, so only their messages
        // tell those two apart.
        SCOPED_TRACE(c.args[1]);
        const CliResult result = RunCli(c.args);
        EXPECT_EQ(result.code, 1) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // All cases share one output path, so a file left by one refusal would also fail every
        // later case.
        EXPECT_FALSE(FileExists(out));
    }
}

}  // namespace
