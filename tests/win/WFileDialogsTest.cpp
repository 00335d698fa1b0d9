/*
 * Drives the system open and save dialogs that WFile shows, using DialogDriver, which is given the
 * dialog's title and a callback to run on it. Each test builds a one-entry filter with
 * WFileFilter, runs ChooseOpen or ChooseSave, and then checks the answer and the path WFile holds.
 * The tests expect Found to be true and Forced to be false.
 */
#include <gtest/gtest.h>

#include <string>

#include "DialogDriver.h"
#include "TestSupport.h"
#include "WinTestSupport.h"
#include "framework/XError.h"
#include "framework/win/WFileFilter.h"
#include "tonefile/win/WFile.h"

namespace {

// The file name box of the system's file dialogs: a plain edit box (edt1)
// in some forms, the edit box of a combo box (cmb13) in others.
HWND NameBox(HWND dialog) {
    if (HWND edit = GetDlgItem(dialog, 0x480)) return edit;
    HWND combo = GetDlgItem(dialog, 0x47C);
    // A combo box of the extended kind hands out its edit control on request. Asking this on a
    // plain combo box gives null, and then the combo itself is used.
    HWND edit = reinterpret_cast<HWND>(SendMessageA(combo, CBEM_GETEDITCONTROL, 0, 0));
    return edit ? edit : combo;
}

const char* Filter(XBuffer& buffer) {
    WFileFilter filter;
    filter.AddFilter("Tone", "tdt");
    // The returned text points into buffer, so the caller's buffer must outlive every use of the
    // filter string.
    return filter.GetFilterString(buffer);
}

void Cancel(HWND dialog) {
    // The message is posted rather than sent, so the dialog handles it from its own message loop
    // and ChooseOpen or ChooseSave can return.
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST(WFileDialogsTest, CancelAnswersFalseAndKeepsThePath) {
    EnsureFramework();
    XBuffer buffer;
    const char* filter = Filter(buffer);
    for (bool save : {false, true}) {
        SCOPED_TRACE(save);
        WFile file("C:\\tone.tdt");
        const char* title = save ? "Kelpmill save test" : "Kelpmill open test";
        // chosen starts as true, so a false afterwards proves the call itself answered false.
        bool chosen = true;
        DialogDriver driver(title, Cancel);
        EXPECT_NO_THROW(chosen = save ? file.ChooseSave(nullptr, title, "tdt", filter, 0)
                                      : file.ChooseOpen(nullptr, title, filter, 0));
        EXPECT_TRUE(driver.Found());
        EXPECT_FALSE(driver.Forced());
        EXPECT_FALSE(chosen);
        XString path;
        file.GetPath(path);
        EXPECT_STREQ("C:\\tone.tdt", path.CStr());
    }
}

TEST(WFileDialogsTest, ChosenNameBecomesThePath) {
    EnsureFramework();
    TempFolder folder;
    const std::string target = folder / "chosen.tdt";
    XBuffer buffer;
    WFile file;
    DialogDriver driver("Kelpmill choose test", [&target](HWND dialog) {
        // The full path is typed into the name box and then confirmed as if OK had been pressed.
        SendMessageA(NameBox(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(target.c_str()));
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(file.ChooseSave(nullptr, "Kelpmill choose test", "tdt", Filter(buffer), 0));
    EXPECT_FALSE(driver.Forced());
    XString path;
    file.GetPath(path);
    // The chosen path is compared without regard to case.
    EXPECT_EQ(0, lstrcmpiA(target.c_str(), path.CStr())) << path.CStr();
}

TEST(WFileDialogsTest, PathTooLongForTheDialogStartsWithTheNameOnly) {
    EnsureFramework();
    struct Case {
        const char* name;
        std::string path;
        std::string shown;
    };
    // The folder alone is 283 characters, too long for the dialog's path.
    const std::string folder = "C:\\" + std::string(280, 'f');
    const Case cases[] = {
        {"long folder", folder + "\\tone.tdt", "tone.tdt"},
        {"long name", "C:\\" + std::string(300, 'n'), ""},
    };
    XBuffer buffer;
    const char* filter = Filter(buffer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WFile file(c.path.c_str());
        // The value "?" survives only if the callback never ran.
        std::string shown = "?";
        DialogDriver driver("Kelpmill long test", [&shown](HWND dialog) {
            char text[600] = {};
            GetWindowTextA(NameBox(dialog), text, sizeof text);
            shown = text;
            Cancel(dialog);
        });
        EXPECT_FALSE(file.ChooseSave(nullptr, "Kelpmill long test", "tdt", filter, 0));
        EXPECT_EQ(c.shown, shown);
        XString path;
        file.GetPath(path);
        // Cancelling keeps the original long path untouched.
        EXPECT_EQ(c.path, path.CStr());
    }
}

}  // namespace
