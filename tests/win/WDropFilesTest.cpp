/*
 * Checks WDropFiles, which reads file names from a drop handle, and checks that a drop handle
 * delivered by WM_DROPFILES is released once on every path the window's handler takes. MakeDrop
 * builds each handle, and Released treats a GlobalSize of zero as a freed handle. The window test
 * sends one fresh drop per case and compares the counts read and the errors reported against that
 * case.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "WinTestSupport.h"
#include "framework/win/WDropFiles.h"
#include "tonefile/XString.h"

namespace {

bool Released(HDROP drop) {
    // GlobalSize answers 0 for a handle that has been freed, so this can be asked after release.
    return GlobalSize(drop) == 0;
}

TEST(WDropFilesTest, NamesByIndexAndNothingOutsideTheRange) {
    // The name is 3 + 280 + 4 = 287 characters, longer than MAX_PATH, so it cannot fit a fixed
    // path-sized buffer.
    const std::string longName = "C:\\" + std::string(280, 'n') + ".bmp";
    HDROP drop = MakeDrop({"C:\\tone.bmp", longName, "D:\\\x8D\x95.bmp"});
    {
        WDropFiles files(drop);
        EXPECT_EQ(3, files.Count());
        XString name("stale");
        files.GetName(0, name);
        EXPECT_STREQ("C:\\tone.bmp", name.CStr());
        files.GetName(1, name);
        EXPECT_EQ(longName, std::string(name.CStr(), name.Length()));
        files.GetName(2, name);
        EXPECT_STREQ("D:\\\x8D\x95.bmp", name.CStr());
        // Indexes past the end, negative indexes and the most negative value all leave the name
        // empty rather than stale.
        for (int32_t outside : {3, -1, INT32_MIN}) {
            name = "stale";
            files.GetName(outside, name);
            EXPECT_EQ(0, name.Length()) << outside;
        }
        EXPECT_FALSE(Released(drop));
    }
    EXPECT_TRUE(Released(drop));
}

// Handles drops in the way the test asks.
class DropWindow : public TestWindow {
  public:
    enum Mode { kReadThenThrow, kThrowAtOnce, kTwoReaders, kIgnore };
    using TestWindow::TestWindow;
    void OnDropFiles(HDROP drop) override {
        // kIgnore leaves the drop to the base handler.
        if (mode == kIgnore) return TestWindow::OnDropFiles(drop);
        if (mode == kThrowAtOnce) throw XError(XError::kBadAccess);
        {
            WDropFiles files(drop);
            // The first reader's scope closes before the second opens. The expected second count
            // of 0 shows that the handle no longer lists any files by then.
            counts.push_back(files.Count());
        }
        if (mode == kTwoReaders) {
            WDropFiles again(drop);
            counts.push_back(again.Count());
            return;
        }
        throw XError(XError::kGeneric);
    }
    Mode mode = kIgnore;
    std::vector<int32_t> counts;
};

TEST(WDropFilesTest, ADropIsReleasedOnceOnEveryPath) {
    DropWindow* window = new DropWindow(10, 10, 100, 100);
    window->AcceptFiles(true);
    struct Case {
        DropWindow::Mode mode;
        std::vector<int32_t> counts;
        std::vector<int32_t> reported;
    };
    const Case cases[] = {
        {DropWindow::kReadThenThrow, {2}, {XError::kGeneric}},
        {DropWindow::kThrowAtOnce, {}, {XError::kBadAccess}},
        {DropWindow::kTwoReaders, {2, 0}, {}},
        {DropWindow::kIgnore, {}, {}},
    };
    for (const Case& c : cases) {
        window->mode = c.mode;
        window->counts.clear();
        window->reported.clear();
        HDROP drop = MakeDrop({"a.bmp", "b.bmp"});
        SetLastError(0);
        // SendMessageA runs the handler synchronously, so the drop's state can be checked as soon
        // as it returns.
        EXPECT_EQ(0,
                  SendMessageA(window->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0));
        // A second release would be refused as an invalid handle.
        EXPECT_NE(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError()) << c.mode;
        EXPECT_TRUE(Released(drop)) << c.mode;
        EXPECT_EQ(c.counts, window->counts) << c.mode;
        EXPECT_EQ(c.reported, window->reported) << c.mode;
    }
    delete window;
}

}  // namespace
