// clang-format off
// The system headers come first, so that their macros are gone before the
// framework's own names appear.
#include "framework/win/WinApi.h"
// clang-format on

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "framework/win/WError.h"
#include "tonefile/XGetStream.h"
#include "tonefile/XSetStream.h"
#include "tonefile/win/WFile.h"

namespace {

// GBK characters whose second byte is a backslash: 淺 (9C 5C), 礬 (B5 5C).
#define SHALLOW "\x9c\x5c"
#define ALUM "\xb5\x5c"

// ToParent drops the last part of the path. A root stays as it is and a trailing backslash is
// ignored. A path without a drive root raises ERROR_PATH_NOT_FOUND from the system source. Paths
// holding SHALLOW or ALUM check that their backslash second byte is not taken as a separator.
TEST(WFile, ParentTable) {
    struct Case {
        const char* path;
        const char* parent;  // null: raises "path not found"
    };
    const Case cases[] = {
        {"C:\\work\\a.tdt", "C:\\work"},
        {"C:\\work", "C:\\"},
        {"C:\\", "C:\\"},
        {"C:\\work\\dir\\", "C:\\work"},
        {"a.tdt", nullptr},
        {"", nullptr},
        {"C:\\" SHALLOW "\\" ALUM ".bmp", "C:\\" SHALLOW},
        {"C:\\w\\" SHALLOW, "C:\\w"},
        {"C:\\" ALUM, "C:\\"},
        {SHALLOW ALUM, nullptr},
    };
    for (const Case& c : cases) {
        WFile f(c.path);
        if (c.parent) {
            f.ToParent();
            EXPECT_EQ(PathOf(f), c.parent) << c.path;
        } else {
            try {
                f.ToParent();
                ADD_FAILURE() << c.path;
            } catch (const WError& error) {
                EXPECT_EQ(error.code, static_cast<int32_t>(ERROR_PATH_NOT_FOUND));
                EXPECT_EQ(error.source, WError::kSystem);
            }
        }
    }
}

// Only "C:\" counts as a root. ToChild adds a backslash unless one already ends the path, and it
// adds one to an empty path too. GetName is empty when the path ends in a backslash, and "C:" is
// its own name.
TEST(WFile, ChildNameAndRootTable) {
    struct Case {
        const char* path;
        const char* child;  // path after ToChild("x")
        const char* name;   // GetName
        bool root;
    };
    const Case cases[] = {
        {"C:\\", "C:\\x", "", true},
        {"C:\\work", "C:\\work\\x", "work", false},
        {"C:\\work\\", "C:\\work\\x", "", false},
        {"", "\\x", "", false},
        {"C:", "C:\\x", "C:", false},
        {"C:\\work\\a.tdt", "C:\\work\\a.tdt\\x", "a.tdt", false},
        {"C:\\w\\" SHALLOW, "C:\\w\\" SHALLOW "\\x", SHALLOW, false},
        {"C:\\" ALUM "\\" SHALLOW ALUM, "C:\\" ALUM "\\" SHALLOW ALUM "\\x", SHALLOW ALUM, false},
        {SHALLOW, SHALLOW "\\x", SHALLOW, false},
    };
    for (const Case& c : cases) {
        WFile f(c.path);
        EXPECT_EQ(f.IsRoot(), c.root) << c.path;
        // The name starts as "old", so a call that failed to overwrite it would show.
        XString name("old");
        f.GetName(name);
        EXPECT_STREQ(name.CStr(), c.name) << c.path;
        f.ToChild("x");
        EXPECT_EQ(PathOf(f), c.child) << c.path;
    }
    WFile deep("D:\\a\\b\\" SHALLOW);
    // ToRoot keeps only the drive and its backslash, even past a two-byte final name.
    deep.ToRoot();
    EXPECT_EQ(PathOf(deep), "D:\\");
    WFile renamed("C:\\a\\b.bmp");
    // SetName replaces only the last part, here "b.bmp" becoming "c.tdt".
    renamed.SetName("c.tdt");
    EXPECT_EQ(PathOf(renamed), "C:\\a\\c.tdt");
}

// IsSame ignores letter case but still tells SHALLOW and ALUM apart, since their first bytes
// differ.
TEST(WFile, SameIgnoresCaseAndOtherKinds) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"C:\\Work\\A.TDT", "c:\\work\\a.tdt", true},
        {"C:\\work\\a.tdt", "C:\\work\\b.tdt", false},
        {"C:\\" SHALLOW, "c:\\" SHALLOW, true},
        {"C:\\" SHALLOW, "C:\\" ALUM, false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        WFile a(c.a);
        WFile b(c.b);
        EXPECT_EQ(a.IsSame(b), c.same) << c.a << " / " << c.b;
    }
    WFile a("C:\\a");
    XFile base;
    // A plain XFile is never the same as a WFile, even though both are files.
    EXPECT_FALSE(a.IsSame(base));
}

TEST(WFile, SystemFolderIsTheWindowsDirectory) {
    char expected[MAX_PATH];
    GetWindowsDirectoryA(expected, MAX_PATH);
    WFile f;
    f.ToSystemFolder();
    EXPECT_EQ(PathOf(f), expected);
    EXPECT_TRUE(f.IsFolder());
}

// The file is made through a two-byte folder and name. PutUInt32(0x01020304) is read back as bytes
// 1, 2, 3, 4, which shows the most significant byte is written first.
TEST(WFile, FilesWithTwoByteNamesWork) {
    TempFolder folder;
    std::unique_ptr<XFile> f(NewFile(folder.Path()));
    f->ToChildFolder(SHALLOW);
    f->ToChildFile(ALUM ".tdt");
    {
        // The stream is closed at the end of this scope, before the file is read back by path.
        XSetStream out(*f);
        out.PutUInt32(0x01020304);
    }
    XString name;
    f->GetName(name);
    EXPECT_STREQ(name.CStr(), ALUM ".tdt");
    EXPECT_EQ(ReadWholeFile(folder / SHALLOW "\\" ALUM ".tdt"), (std::vector<uint8_t>{1, 2, 3, 4}));
    std::vector<XString> names;
    f->ToParent();
    // After ToParent the WFile names the SHALLOW folder, and its one file is listed by its
    // two-byte name.
    f->ListFolder(names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_STREQ(names[0].CStr(), ALUM ".tdt");
}

TEST(WFile, TempSiblingIsHidden) {
    TempFolder folder;
    // "0" exists and is not hidden, so the temporary takes the next number, "1", and is marked
    // hidden.
    WriteWholeFile(folder / "0", {});
    std::unique_ptr<XFile> target(NewFile(folder / "t.tdt"));
    std::unique_ptr<XFile> temp(target->MakeTempSibling());
    EXPECT_EQ(PathOf(*temp), folder / "1");
    DWORD attributes = GetFileAttributesA((folder / "1").c_str());
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
}

// A hidden temporary left by a killed run (empty, or begun as a tone data
// file) is taken again; one a live run holds open, and files that are not
// this program's temporaries, stay.
TEST(WFile, StaleTemporariesAreTakenAgain) {
    TempFolder folder;
    // Left two minutes ago.
    const auto hidden = [&folder](const char* name, const std::vector<uint8_t>& bytes) {
        WriteWholeFile(folder / name, bytes);
        HANDLE file = CreateFileA((folder / name).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        FILETIME time;
        GetSystemTimeAsFileTime(&time);
        ULARGE_INTEGER ticks;
        ticks.LowPart = time.dwLowDateTime;
        ticks.HighPart = time.dwHighDateTime;
        // Two minutes in FILETIME's 100-nanosecond ticks is 120 * 10,000,000 = 1,200,000,000.
        ticks.QuadPart -= 120ull * 10000000ull;
        time.dwLowDateTime = ticks.LowPart;
        time.dwHighDateTime = ticks.HighPart;
        // Only the last write time is set, backdating the file's contents.
        SetFileTime(file, nullptr, nullptr, &time);
        CloseHandle(file);
        // The file is made hidden last, after the timestamp has been set.
        SetFileAttributesA((folder / name).c_str(), FILE_ATTRIBUTE_HIDDEN);
    };
    // This file begins with the bytes of a tone data file, so it is taken again and emptied.
    hidden("0", {'T', 'o', 'n', 'e', 'D', 'a', 't', 'a', 0, 0});
    hidden("1", {});
    // Content that does not begin as a tone data file marks this as someone else's file. It is
    // skipped and keeps its 8 bytes.
    hidden("2", {'n', 'o', 't', 'e', 's', '.', '.', '.'});
    WriteWholeFile(folder / "3", {});  // not hidden: a user's file
    hidden("4", {});
    // A share mode of 0 holds "4" open exclusively, standing for a live run's temporary.
    HANDLE live = CreateFileA((folder / "4").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(live, INVALID_HANDLE_VALUE);
    WriteWholeFile(folder / "t.tdt", {1});
    std::unique_ptr<XFile> target(NewFile(folder / "t.tdt"));
    std::unique_ptr<XFile> first(target->MakeTempSibling());
    EXPECT_EQ(PathOf(*first), folder / "0");
    EXPECT_TRUE(ReadWholeFile(folder / "0").empty());
    std::unique_ptr<XFile> second(target->MakeTempSibling());
    EXPECT_EQ(PathOf(*second), folder / "1");
    std::unique_ptr<XFile> third(target->MakeTempSibling());
    EXPECT_EQ(PathOf(*third), folder / "5") << "2 is not a temporary, 3 not hidden, 4 held";
    // "5" was just made and is fresh, so it is not taken back, and the next number, "6", is used.
    std::unique_ptr<XFile> fourth(target->MakeTempSibling());
    EXPECT_EQ(PathOf(*fourth), folder / "6") << "a fresh temporary belongs to a live run";
    CloseHandle(live);
    EXPECT_EQ(ReadWholeFile(folder / "2").size(), 8u);
}

TEST(WFile, ReplaceWithKeepsTheTargetsAttributes) {
    TempFolder folder;
    const std::string target = folder / "t.tdt";
    WriteWholeFile(target, {1});
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    std::unique_ptr<XFile> t(NewFile(target));
    // The folder holds only t.tdt, so the temporary is "0".
    std::unique_ptr<XFile> temp(t->MakeTempSibling());
    WriteWholeFile(folder / "0", {2, 2});
    // The target's contents are replaced by the temporary's, the target's hidden attribute
    // survives, and the temporary no longer exists afterwards.
    t->ReplaceWith(*temp);
    EXPECT_EQ(ReadWholeFile(target), (std::vector<uint8_t>{2, 2}));
    DWORD attributes = GetFileAttributesA(target.c_str());
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_FALSE(FileExists(folder / "0"));
}

TEST(WFile, ReadOnlyTargetIsRefusedAndTheTemporaryFileStaysDeletable) {
    TempFolder folder;
    const std::string target = folder / "t.tdt";
    WriteWholeFile(target, {1});
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
    std::unique_ptr<XFile> t(NewFile(target));
    try {
        // When the replace throws, the guard's scope ends and the temporary "0" is gone, as
        // checked below.
        StTempFile guard(t.get(), t->MakeTempSibling(), true);
        t->ReplaceWith(guard.Written());
        ADD_FAILURE() << "replaced a read-only file";
    } catch (const WError& error) {
        EXPECT_EQ(error.code, static_cast<int32_t>(ERROR_ACCESS_DENIED));
    }
    EXPECT_EQ(ReadWholeFile(target), std::vector<uint8_t>{1});
    EXPECT_FALSE(FileExists(folder / "0"));
    // A read-only file cannot be deleted, so the attribute is cleared so that the file can be
    // deleted afterwards.
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
