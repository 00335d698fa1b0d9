/*
 * On systems other than Windows, checks how a document loads and saves the preferences file found
 * under XDG_CONFIG_HOME. On a first start an empty file is created and defaults apply. The save
 * command writes values that a later document reads back, and a folder standing where the file
 * should be is reported with nothing applied. ConfigHome points XDG_CONFIG_HOME at a temporary
 * folder for each test and puts the variable back afterwards.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>

#include <cstdlib>

#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/XKMIds.h"
#include "imaging/XImagePreview.h"

namespace {

// Points the system folder at a test folder for the life of the object.
class ConfigHome {
  public:
    // Whether the variable existed is kept so the destructor can unset it instead of leaving it
    // set to an empty string.
    ConfigHome() {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        saved = old ? old : "";
        hadOld = old != nullptr;
        setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
    }
    ~ConfigHome() {
        if (hadOld) {
            setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
    }
    // Public so tests can build paths under it; as a member it is built before the constructor
    // body runs, so Path() is ready for setenv.
    TempFolder folder;

  private:
    std::string saved;
    bool hadOld;
};

TEST(XKMPreferencesCommands, FirstStartCreatesTheFileAndCloseSavesIt) {
    ConfigHome home;
    const std::string path = home.folder / "Osterfeld/Brindle/Kelpmill/KelpmillPref";
    {
        TestDocument doc(true);
        EXPECT_TRUE(FileExists(path));
        EXPECT_TRUE(ReadWholeFile(path).empty());
        // 7 is the scale selection a new document starts with when the file is empty.
        EXPECT_EQ(doc.command.GetControlSelection(km::kScaleList), 7);
        EXPECT_TRUE(doc.ui->Messages().empty());

        doc.command.SetWindowBounds(XRect(5, 6, 600, 500), true);
        doc.Select(km::kScaleList, 8);
        doc.command.SetControlText(km::kFileInfo, "kept");
        doc.command.Command(km::kSavePreferences, nullptr);
        EXPECT_TRUE(doc.ui->Messages().empty());
        EXPECT_EQ(ListNames(home.folder / "Osterfeld/Brindle/Kelpmill"),
                  std::vector<std::string>{"KelpmillPref"})
            << "the temporary file replaced the old one";
    }
    // A fresh document must restore the scale, the preview step that scale selects, the file info
    // text and the window bounds saved above.
    TestDocument next(true);
    EXPECT_EQ(next.command.GetControlSelection(km::kScaleList), 8);
    auto* preview = dynamic_cast<XImagePreview*>(next.ui->GetControl(km::kTonePreview));
    EXPECT_EQ(preview->Step(), 0x8000);
    EXPECT_EQ(next.Text(km::kFileInfo), "kept");
    XRect rect;
    bool maximized = false;
    next.command.GetWindowBounds(rect, maximized);
    EXPECT_EQ(rect.right, 600);
    EXPECT_TRUE(maximized);
}

TEST(XKMPreferencesCommands, AFolderInTheWayIsReported) {
    ConfigHome home;
    const std::string kelpmill = home.folder / "Osterfeld/Brindle/Kelpmill";
    { TestDocument first(true); }
    std::remove((kelpmill + "/KelpmillPref").c_str());
    ASSERT_EQ(mkdir((kelpmill + "/KelpmillPref").c_str(), 0777), 0);
    TestDocument doc(true);
    EXPECT_FALSE(doc.ui->Messages().empty());
    // -1 shows that not even the default scale was selected.
    EXPECT_EQ(doc.command.GetControlSelection(km::kScaleList), -1) << "nothing was applied";
}
}  // namespace
#endif
