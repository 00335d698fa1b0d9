// POSIX paths; the Windows ones are in tests/win.
#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "tonefile/XSetStream.h"
#include "tonefile/XStream.h"
#include "tonefile/XToneDataExport.h"
#include "tonefile/posix/PError.h"
#include "tonefile/posix/PFile.h"
#include "tonefile/posix/PStream.h"

namespace {

// Each case starts a fresh PFile and calls ToParent once: "/" stays "/", a trailing separator is
// dropped before stepping up (so "/work/dir/" gives "/work"), and a bare name's parent is "."; a
// null parent marks the inputs, here "" and ".", for which ToParent must throw PError with ENOENT.
TEST(PFile, ParentTable) {
    struct Case {
        const char* path;
        const char* parent;  // null: raises
    };
    const Case cases[] = {
        {"/work/a.tdt", "/work"},
        {"/work", "/"},
        {"/", "/"},
        {"/work/dir/", "/work"},
        {"a.tdt", "."},
        {"", nullptr},
        {"rel/x", "rel"},
        {".", nullptr},
        // UTF-8 never holds "/" inside a character: 中 then a separator.
        {"/w/\xe4\xb8\xad/x.tdt", "/w/\xe4\xb8\xad"},
    };
    for (const Case& c : cases) {
        PFile f(c.path);
        if (c.parent) {
            f.ToParent();
            EXPECT_EQ(PathOf(f), c.parent) << c.path;
        } else {
            try {
                f.ToParent();
                // Runs only when ToParent returned instead of throwing.
                ADD_FAILURE() << c.path;
            } catch (const PError& error) {
                EXPECT_EQ(error.code, ENOENT);
            }
        }
    }
}

// Only "/" counts as root, and a path ending in a separator has an empty name; ToChild adds
// exactly one separator, so "/work" and "/work/" both give "/work/x", while the empty path gives
// "/x".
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
        {"/\xe4\xb8\xad/a", "/\xe4\xb8\xad/a/x", "a", false},
        {"/\xe4\xb8\xad/", "/\xe4\xb8\xad/x", "", false},
    };
    for (const Case& c : cases) {
        PFile f(c.path);
        EXPECT_EQ(f.IsRoot(), c.root) << c.path;
        // The name starts as "old" so that the cases expecting "" prove GetName overwrites the
        // string rather than leaving it untouched.
        XString name("old");
        f.GetName(name);
        EXPECT_STREQ(name.CStr(), c.name) << c.path;
        f.ToChild("x");
        EXPECT_EQ(PathOf(f), c.child) << c.path;
    }
    PFile deep("/a/b/c");
    deep.ToRoot();
    EXPECT_TRUE(deep.IsRoot());
    // SetName swaps only the last component, "b.bmp" for "c.tdt", and keeps "/a".
    PFile renamed("/a/b.bmp");
    renamed.SetName("c.tdt");
    EXPECT_EQ(PathOf(renamed), "/a/c.tdt");
    // A default PFile given a name becomes that bare name, with no separator in front.
    PFile bare;
    bare.SetName("n");
    EXPECT_EQ(PathOf(bare), "n");
}

// IsSame compares paths byte for byte, so "A.tdt" and "a.tdt" differ, and a plain XFile is never
// the same as a PFile.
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
    // The old value is copied into `saved` before setenv or unsetenv runs, because those calls may
    // overwrite the storage that getenv's pointer refers to; a null value unsets the variable.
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
    // Restores the variable as it was at construction: the saved value, or unset if it had none.
    ~StEnvironment() {
        if (had) {
            setenv(name, saved.c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

  private:
    // Kept as a pointer, not copied, so the caller's string must outlive this object; the tests
    // pass string literals.
    const char* name;
    bool had;
    std::string saved;
};

// With XDG_CONFIG_HOME set, that path is used as it stands; the inner block restores it before the
// second half, where it is unset and HOME + "/.config" is expected. Neither folder is created by
// the test itself, yet both must exist as folders afterwards.
TEST(PFile, SystemFolderIsTheConfigFolderAndExists) {
    TempFolder folder;
    {
        StEnvironment config("XDG_CONFIG_HOME", (folder / "cfg").c_str());
        PFile f;
        f.ToSystemFolder();
        EXPECT_EQ(PathOf(f), folder / "cfg");
        EXPECT_TRUE(f.IsFolder());
    }
    // Declared before `home`, so destruction restores HOME first and then XDG_CONFIG_HOME.
    StEnvironment config("XDG_CONFIG_HOME", nullptr);
    StEnvironment home("HOME", folder.Path().c_str());
    PFile f;
    f.ToSystemFolder();
    EXPECT_EQ(PathOf(f), folder / ".config");
    EXPECT_TRUE(f.IsFolder());
}

// The source has mode 0600 and the target 0640; after ReplaceWith the target holds the source's
// byte {2} but still has 0640. In the second half the target's folder does not exist, so
// ReplaceWith must throw PError and the source path must still be there.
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

// Writes the bytes to the path the safe way; the names in the folder while
// they are written go to `during`.
void WriteThrough(const std::string& path, const std::vector<uint8_t>& bytes,
                  std::vector<std::string>* during = nullptr, const std::string& folder = "") {
    PFile target(path.c_str());
    // The listing is taken inside the callback, while the new contents are being written and
    // before they reach the final name, so `during` shows the folder in mid-write.
    WriteReplacing(target, [&](XFile& written) {
        if (during) *during = ListNames(folder);
        XSetStream stream(written);
        stream.PutBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    });
}

// Holds the file's lock as a live run holds its temporary's; the
// descriptor to close.
int HoldLikeARun(const std::string& path) {
    // F_OFD_SETLK takes a lock owned by this open file description rather than by the process, so
    // it conflicts even with locks taken in the same test process. The zeroed l_start and l_len
    // cover the whole file, and O_CLOEXEC keeps forked children from inheriting the descriptor.
    const int descriptor = open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    EXPECT_EQ(fcntl(descriptor, F_OFD_SETLK, &whole), 0) << path;
    return descriptor;
}

TEST(PFile, OutputGoesThroughAHiddenSiblingNamedAfterTheTarget) {
    // 253 characters plus "." and ".tmp" would make a 258-character name, so the expected
    // temporary keeps only 250 of them: 1 + 250 + 4 = 255 characters.
    const std::string longName(253, 'a');
    struct Case {
        std::vector<std::string> before;
        std::string target;
        std::string temporary;
    };
    // A hidden name in `before` counts as held by a live run, so each one pushes the new temporary
    // to the next suffix: ".tmp", then "-2.tmp", then "-3.tmp".
    const Case cases[] = {
        {{}, "t.tdt", ".t.tdt.tmp"},
        {{"t.tdt"}, "t.tdt", ".t.tdt.tmp"},
        {{"t.tdt", ".t.tdt.tmp"}, "t.tdt", ".t.tdt-2.tmp"},
        {{".t.tdt.tmp", ".t.tdt-2.tmp"}, "t.tdt", ".t.tdt-3.tmp"},
        {{}, longName, "." + longName.substr(0, 250) + ".tmp"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        // Temporaries already there belong to live runs: they hold locks.
        std::vector<int> held;
        for (const std::string& name : c.before) {
            WriteWholeFile(folder / name, {'o', 'l', 'd'});
            // Only hidden temporaries are locked; a plain name in `before` is just the old target.
            if (name[0] != '.') continue;
            held.push_back(HoldLikeARun(folder / name));
        }
        std::vector<std::string> during;
        WriteThrough(folder / c.target, {1, 2, 3}, &during, folder.Path());
        // The locks are released only after the write, so the writer saw every earlier temporary
        // as live and had to keep it.
        for (int descriptor : held) close(descriptor);
        // The final name holds the old file or nothing until the new one is whole.
        std::vector<std::string> expected = c.before;
        expected.push_back(c.temporary);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(during, expected) << c.temporary;
        expected = c.before;
        if (std::find(expected.begin(), expected.end(), c.target) == expected.end()) {
            expected.push_back(c.target);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ListNames(folder.Path()), expected) << c.temporary;
        EXPECT_EQ(ReadWholeFile(folder / c.target), (std::vector<uint8_t>{1, 2, 3}));
    }
}

// A run killed while it wrote leaves its temporary; the next output to the
// same target removes the temporaries no live run holds and keeps the
// others.
TEST(PFile, StaleTemporariesOfTheTargetAreRemoved) {
    // The forked child creates a temporary sibling and then pauses forever. The parent polls every
    // millisecond until ".t.tdt.tmp" appears, kills the child with SIGKILL and reaps it, so
    // nothing holds that file any more.
    TempFolder folder;
    const std::string target = folder / "t.tdt";
    WriteWholeFile(target, {'o', 'l', 'd'});
    // A real run, killed.
    const pid_t run = fork();
    ASSERT_GE(run, 0);
    if (run == 0) {
        std::unique_ptr<XFile> file(new PFile(target.c_str()));
        file->MakeTempSibling();
        for (;;) pause();
    }
    while (!FileExists(folder / ".t.tdt.tmp")) usleep(1000);
    kill(run, SIGKILL);
    int status = 0;
    waitpid(run, &status, 0);
    // Left by earlier killed runs, and one of a live run.
    WriteWholeFile(folder / ".t.tdt-2.tmp", {1});
    WriteWholeFile(folder / ".t.tdt-3.tmp", {2});
    const int live = HoldLikeARun(folder / ".t.tdt-3.tmp");
    WriteWholeFile(folder / ".t.tdt-4.tmp", {3});

    std::vector<std::string> during;
    WriteThrough(target, {1, 2, 3}, &during, folder.Path());
    // By the time the callback runs, the unlocked ".tmp", "-2" and "-4" files are gone, and the
    // new temporary has taken the first free name, ".t.tdt.tmp"; only the locked "-3" file is left
    // beside it.
    EXPECT_EQ(during, (std::vector<std::string>{".t.tdt-3.tmp", ".t.tdt.tmp", "t.tdt"}));
    EXPECT_EQ(ListNames(folder.Path()), (std::vector<std::string>{".t.tdt-3.tmp", "t.tdt"}));
    EXPECT_EQ(ReadWholeFile(target), (std::vector<uint8_t>{1, 2, 3}));
    close(live);
}

// The temporary must be created in the UTF-8 folder beside the target, not in its parent. The
// second write sees the finished "t.tdt" next to its temporary, and afterwards only "t.tdt" is
// left.
TEST(PFile, OutputGoesBesideTheTargetInFoldersWithUtf8Names) {
    TempFolder folder;
    const std::string sub = folder / "\xe4\xb8\xad";  // 中
    ASSERT_EQ(mkdir(sub.c_str(), 0777), 0);
    const std::string target = sub + "/t.tdt";
    std::vector<std::string> during;
    WriteThrough(target, {1}, &during, sub);
    EXPECT_EQ(during, std::vector<std::string>{".t.tdt.tmp"});
    WriteThrough(target, {2}, &during, sub);
    EXPECT_EQ(during, (std::vector<std::string>{".t.tdt.tmp", "t.tdt"}));
    EXPECT_EQ(ListNames(sub), std::vector<std::string>{"t.tdt"});
    EXPECT_EQ(ListNames(folder.Path()), std::vector<std::string>{"\xe4\xb8\xad"});
}

// After the working folder changes, a bare name must be written in place with no temporary left
// over, and SetName on a bare path keeps it bare.
TEST(PFile, BareNamesLiveInTheCurrentFolder) {
    TempFolder folder;
    StWorkingFolder inside(folder.Path());
    WriteThrough("out.tdt", {1});
    WriteThrough("out.tdt", {2, 2});
    EXPECT_EQ(ListNames("."), std::vector<std::string>{"out.tdt"});
    EXPECT_EQ(ReadWholeFile("out.tdt"), (std::vector<uint8_t>{2, 2}));
    PFile bare("out.tdt");
    bare.SetName("other.tdt");
    EXPECT_EQ(PathOf(bare), "other.tdt");
}

// What is at the path, as lstat sees it: 'f' file, 'd' folder, 'l' link,
// 'p' FIFO, '-' nothing.
char KindAt(const std::string& path) {
    // Uses lstat, so a link reports 'l' whatever it points to, and anything that is not a link,
    // folder or FIFO (a device, say) counts as 'f'.
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return '-';
    return S_ISLNK(info.st_mode)    ? 'l'
           : S_ISDIR(info.st_mode)  ? 'd'
           : S_ISFIFO(info.st_mode) ? 'p'
                                    : 'f';
}

// Only a link to the real file is written through, and the link stays a link. A FIFO, a link to a
// device, a dangling link and a folder are refused with EINVAL, and a read-only hard link with
// EACCES. chmod on the hard link also makes real.tdt read-only, since both names share the same
// inode.
TEST(PFile, LinksAreFollowedAndOtherTargetsAreRefused) {
    struct Case {
        const char* name;
        int (*make)(const char* path);
        int error;  // 0: written through to real.tdt
    };
    const Case cases[] = {
        {"link", [](const char* p) { return symlink("real.tdt", p); }, 0},
        {"fifo", [](const char* p) { return mkfifo(p, 0666); }, EINVAL},
        {"device link", [](const char* p) { return symlink("/dev/null", p); }, EINVAL},
        {"dangling link", [](const char* p) { return symlink("gone", p); }, EINVAL},
        {"folder", [](const char* p) { return mkdir(p, 0777); }, EINVAL},
        {"read-only", [](const char* p) { return link("real.tdt", p) | chmod(p, 0444); }, EACCES},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        StWorkingFolder inside(folder.Path());
        WriteWholeFile("real.tdt", {7});
        // For "read-only", `link | chmod` is 0 only when both calls return 0, because a -1 from
        // either one sets every bit.
        ASSERT_EQ(c.make(c.name), 0) << c.name;
        const char kind = KindAt(c.name);
        const std::vector<std::string> before = ListNames(".");
        int error = 0;
        try {
            WriteThrough(c.name, {1, 2});
        } catch (const PError& refused) {
            error = refused.code;
        }
        EXPECT_EQ(error, c.error) << c.name;
        // A refusal leaves the name as it was and leaves no temporary behind, and real.tdt then
        // keeps its {7}.
        EXPECT_EQ(KindAt(c.name), kind) << c.name << " keeps what it was";
        EXPECT_EQ(ListNames("."), before) << c.name << ": nothing left behind";
        const std::vector<uint8_t> written =
            c.error ? std::vector<uint8_t>{7} : std::vector<uint8_t>{1, 2};
        EXPECT_EQ(ReadWholeFile("real.tdt"), written) << c.name;
    }
}

TEST(PStream, PipesAndDevicesAreRefusedWithoutWaiting) {
    TempFolder folder;
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    FifoPartner partner(fifo, true);
    // A FIFO and a character device are each opened for reading, and each must be refused with
    // EINVAL instead of being opened.
    for (const char* path : {fifo.c_str(), "/dev/zero"}) {
        try {
            PStream stream(path, XStream::kRead);
            ADD_FAILURE() << path << " was opened";
        } catch (const PError& error) {
            EXPECT_EQ(error.code, EINVAL) << path;
        }
    }
}

TEST(PError, MessageIsTheSystemText) {
    XString text;
    EXPECT_TRUE(PError(ENOENT).GetMessageText(text));
    EXPECT_STREQ(text.CStr(), std::strerror(ENOENT));
}

}  // namespace

#endif
