// POSIX paths; the Windows ones are in tests/win.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "tonefile/posix/PError.h"
#include "tonefile/posix/PFile.h"

namespace {

TEST(PFile, ParentTable) {
    struct Case {
        const char* path;
        const char* parent;  // null: raises
    };
    const Case cases[] = {
        {"/work/a.tdt", "/work"}, {"/work", "/"}, {"/", "/"},       {"/work/dir/", "/work"},
        {"a.tdt", "."},           {"", nullptr},  {"rel/x", "rel"}, {".", nullptr},
    };
    for (const Case& c : cases) {
        PFile f(c.path);
        if (c.parent) {
            f.ToParent();
            EXPECT_EQ(PathOf(f), c.parent) << c.path;
        } else {
            try {
                f.ToParent();
                ADD_FAILURE() << c.path;
            } catch (const PError& error) {
                EXPECT_EQ(error.code, ENOENT);
            }
        }
    }
}

TEST(PFile, ChildNameAndRootTable) {
    struct Case {
        const char* path;
        const char* child;  // path after ToChild("x")
        const char* name;   // GetName
        bool root;
    };
    const Case cases[] = {
        {"/", "/x", "", true},
        {"/work", "/work/x", "work", false},
        {"/work/", "/work/x", "", false},
        {"", "/x", "", false},
        {"a.tdt", "a.tdt/x", "a.tdt", false},
        {"/w/\xe4\xb8\xad.bmp", "/w/\xe4\xb8\xad.bmp/x", "\xe4\xb8\xad.bmp", false},  // 中
    };
    for (const Case& c : cases) {
        PFile f(c.path);
        EXPECT_EQ(f.IsRoot(), c.root) << c.path;
        XString name("old");
        f.GetName(name);
        EXPECT_STREQ(name.CStr(), c.name) << c.path;
        f.ToChild("x");
        EXPECT_EQ(PathOf(f), c.child) << c.path;
    }
    PFile deep("/a/b/c");
    deep.ToRoot();
    EXPECT_TRUE(deep.IsRoot());
    PFile renamed("/a/b.bmp");
    renamed.SetName("c.tdt");
    EXPECT_EQ(PathOf(renamed), "/a/c.tdt");
    PFile bare;
    bare.SetName("n");
    EXPECT_EQ(PathOf(bare), "n");
}

TEST(PFile, SameIsExactAndOnlyForPosixFiles) {
    PFile a("/w/A.tdt");
    PFile same("/w/A.tdt");
    PFile lower("/w/a.tdt");
    XFile base;
    EXPECT_TRUE(a.IsSame(same));
    EXPECT_FALSE(a.IsSame(lower));
    EXPECT_FALSE(a.IsSame(base));
}

// Sets an environment variable for a scope.
class StEnvironment {
  public:
    StEnvironment(const char* name, const char* value) : name(name) {
        const char* old = std::getenv(name);
        had = old != nullptr;
        if (had) saved = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~StEnvironment() {
        if (had) {
            setenv(name, saved.c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

  private:
    const char* name;
    bool had;
    std::string saved;
};

TEST(PFile, SystemFolderIsTheConfigFolderAndExists) {
    TempFolder folder;
    {
        StEnvironment config("XDG_CONFIG_HOME", (folder / "cfg").c_str());
        PFile f;
        f.ToSystemFolder();
        EXPECT_EQ(PathOf(f), folder / "cfg");
        EXPECT_TRUE(f.IsFolder());
    }
    StEnvironment config("XDG_CONFIG_HOME", nullptr);
    StEnvironment home("HOME", folder.Path().c_str());
    PFile f;
    f.ToSystemFolder();
    EXPECT_EQ(PathOf(f), folder / ".config");
    EXPECT_TRUE(f.IsFolder());
}

TEST(PFile, ReplaceWithKeepsTheTargetsMode) {
    TempFolder folder;
    WriteWholeFile(folder / "target", {1});
    WriteWholeFile(folder / "0", {2});
    chmod((folder / "target").c_str(), 0640);
    chmod((folder / "0").c_str(), 0600);
    PFile target((folder / "target").c_str());
    PFile source((folder / "0").c_str());
    target.ReplaceWith(source);
    struct stat info;
    ASSERT_EQ(stat((folder / "target").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadWholeFile(folder / "target"), std::vector<uint8_t>{2});
    // Replacing a target in a folder that is not there raises and keeps the
    // source.
    PFile missing((folder / "missing/t").c_str());
    PFile other((folder / "target").c_str());
    EXPECT_THROW(missing.ReplaceWith(other), PError);
    EXPECT_TRUE(FileExists(folder / "target"));
}

TEST(PError, MessageIsTheSystemText) {
    XString text;
    EXPECT_TRUE(PError(ENOENT).GetMessageText(text));
    EXPECT_STREQ(text.CStr(), std::strerror(ENOENT));
}

}  // namespace

#endif
