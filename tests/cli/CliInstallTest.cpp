#include <gtest/gtest.h>

#include <cstdlib>

#include "TestSupport.h"

namespace {

#ifndef _WIN32
// cmake --install puts the tool into bin and its manual page into
// share/man/man1 under the prefix, and the installed tool runs.
TEST(CliInstall, PutsTheToolAndItsManualPageUnderThePrefix) {
    TempFolder prefix;
    const std::string install = std::string("cmake --install '") + KELPMILL_BINARY_DIR +
                                "' --prefix '" + prefix.Path() + "' >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    const std::string tool = prefix / "bin/kelpmill-cli";
    const std::string page = prefix / "share/man/man1/kelpmill-cli.1";
    ASSERT_TRUE(FileExists(tool));
    ASSERT_TRUE(FileExists(page));
    const std::vector<uint8_t> text = ReadWholeFile(page);
    EXPECT_EQ(std::string(text.begin(), text.begin() + 16), ".TH KELPMILL-CLI");
    const std::string version = prefix / "version.txt";
    ASSERT_EQ(std::system(("'" + tool + "' --version > '" + version + "'").c_str()), 0);
    const std::vector<uint8_t> said = ReadWholeFile(version);
    EXPECT_EQ(std::string(said.begin(), said.begin() + 13), "kelpmill-cli ");
    // What cmake --install wrote beside the build is not the test's business.
    std::remove((std::string(KELPMILL_BINARY_DIR) + "/install_manifest.txt").c_str());
}
#endif

}  // namespace
