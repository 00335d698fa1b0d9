/*
 * Checks XFile against the platform files installed by InstallPlatformFiles, and checks the
 * StTempFile guard. ToChildFolder and ToChildFile move the object to a child path and create or
 * replace what is there. MakeTempSibling picks a free numbered name beside a file, and ReplaceWith
 * moves one file over another. Two small subclasses stand in for other behaviour: UnlistedFile
 * hides folder listings, and UndeletableFile fails every Delete.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "framework/XError.h"
#include "tonefile/XFile.h"
#include "tonefile/XStream.h"

namespace {

typedef std::vector<std::string> Names;

TEST(XFile, NewNeedsAFactory) {
    // With no factory, New raises kBadAccess instead of returning an object; the platform factory
    // is put back afterwards.
    XFile::SetFactory(nullptr);
    try {
        delete XFile::New();
        ADD_FAILURE() << "no error";
    } catch (const XError& error) {
        EXPECT_EQ(error.code, XError::kBadAccess);
    }
    InstallPlatformFiles();
    std::unique_ptr<XFile> file(XFile::New());
    EXPECT_NE(file, nullptr);
}

TEST(XFile, ChildFolderAndChildFileReplaceWhatIsInTheWay) {
    TempFolder folder;
    WriteWholeFile(folder / "was-file", {1});
    {
        std::unique_ptr<XFile> f(NewFile(folder.Path()));
        // A plain file with the child's name becomes a folder, and each call creates a missing
        // folder one level down.
        f->ToChildFolder("was-file");
        EXPECT_TRUE(f->IsFolder());
        f->ToChildFolder("new");
        f->ToChildFolder("nested");
        EXPECT_TRUE(f->IsFolder());
        EXPECT_EQ(PathOf(*f),
                  folder / "was-file" + PathSeparator() + "new" + PathSeparator() + "nested");
    }
    {
        std::unique_ptr<XFile> f(NewFile(folder.Path()));
        // A missing child file is created.
        f->ToChildFile("file");
        EXPECT_TRUE(f->Exists());
        EXPECT_FALSE(f->IsFolder());
        WriteWholeFile(folder / "file", {7});
        std::unique_ptr<XFile> again(NewFile(folder.Path()));
        again->ToChildFile("file");  // an existing file is kept as it is
        EXPECT_EQ(ReadWholeFile(folder / "file"), std::vector<uint8_t>{7});
        // A folder in the way cannot be deleted as a file: that raises.
        std::unique_ptr<XFile> blocked(NewFile(folder.Path()));
        EXPECT_THROW(blocked->ToChildFile("was-file"), XError);
    }
}

TEST(XFile, CreateDeleteAndStreamsReportFailures) {
    TempFolder folder;
    std::unique_ptr<XFile> f(NewFile(folder / "a.tdt"));
    EXPECT_FALSE(f->Exists());
    // Opening a missing file for reading raises, so the delete runs only if a stream comes back.
    EXPECT_THROW(delete f->OpenStream(XStream::kRead), XError);
    EXPECT_THROW(f->Delete(), XError);
    f->CreateFile();
    EXPECT_TRUE(f->Exists());
    // CreateFile refuses a file that exists, and CreateFolder refuses a folder that exists.
    EXPECT_THROW(f->CreateFile(), XError);
    std::unique_ptr<XFile> parent(NewFile(folder.Path()));
    EXPECT_THROW(parent->CreateFolder(), XError);
    f->Delete();
    EXPECT_FALSE(f->Exists());
}

TEST(XFile, ListFolderGivesTheNames) {
    TempFolder folder;
    WriteWholeFile(folder / "b", {});
    WriteWholeFile(folder / "a.bmp", {});
    std::unique_ptr<XFile> f(NewFile(folder.Path()));
    std::vector<XString> names;
    // ListFolder gives bare names, not paths. The sort keeps the check from depending on their
    // order.
    f->ListFolder(names);
    Names got;
    for (const XString& name : names) got.push_back(name.CStr());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (Names{"a.bmp", "b"}));
}

TEST(XFile, TempSiblingTakesTheFirstFreeNumber) {
    struct Case {
        Names before;
        const char* name;
    };
    // Worked: with target, 0, 1 and 3 present, the first free number is 2. The names 00 and 01 do
    // not count as 0 and 1, so 0 is still free.
    const Case cases[] = {
        {{"target"}, "0"},
        {{"target", "0"}, "1"},
        {{"target", "0", "1", "3"}, "2"},
        {{"target", "00", "01"}, "0"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        for (const std::string& name : c.before) WriteWholeFile(folder / name, {9});
        std::unique_ptr<XFile> target(NewFile(folder / "target"));
        // The numbering every platform may use; POSIX names its own.
        std::unique_ptr<XFile> temp(target->XFile::MakeTempSibling());
        ASSERT_NE(temp, nullptr);
        EXPECT_EQ(PathOf(*temp), folder / c.name);
        // The sibling is created empty, and the listing afterwards shows that nothing else in the
        // folder changed.
        EXPECT_TRUE(ReadWholeFile(folder / c.name).empty()) << c.name;
        Names after = c.before;
        after.push_back(c.name);
        std::sort(after.begin(), after.end());
        EXPECT_EQ(ListNames(folder.Path()), after);
    }
}

// A file of a platform that lists no folder, as Windows does here: the
// numbers are tried from 0 and a name found taken passes to the next one.
class UnlistedFile : public XFile {
  public:
    // Takes ownership of the wrapped file and forwards each overridden call to it, except
    // ListFolder, which reports an empty folder.
    explicit UnlistedFile(XFile* file) : file(file) {}
    void ToParent() override { file->ToParent(); }
    void ToChild(const XString& name) override { file->ToChild(name); }
    void ToContainer() override { file->ToContainer(); }
    void ListFolder(std::vector<XString>& names) override { names.clear(); }
    void CreateFile() override { file->CreateFile(); }
    void Delete() override { file->Delete(); }
    bool Exists() override { return file->Exists(); }
    // Clone wraps a clone of the inner file, so copies stay unlisted too.
    XFile* Clone() override { return new UnlistedFile(file->Clone()); }
    void GetPath(XString& path) override { file->GetPath(path); }

  private:
    std::unique_ptr<XFile> file;
};

TEST(XFile, TempSiblingPassesNamesFoundTaken) {
    TempFolder folder;
    // 0 and 1 exist but are never listed, so MakeTempSibling must find them taken by trying. It
    // lands on 2 and leaves 0's contents alone.
    for (const char* name : {"target", "0", "1"}) WriteWholeFile(folder / name, {9});
    UnlistedFile target(NewFile(folder / "target"));
    std::unique_ptr<XFile> temp(target.XFile::MakeTempSibling());
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(PathOf(*temp), folder / "2");
    EXPECT_EQ(ReadWholeFile(folder / "0"), std::vector<uint8_t>{9});
}

TEST(XFile, ReplaceWithPutsTheSourceInPlace) {
    TempFolder folder;
    WriteWholeFile(folder / "target", {1, 1});
    WriteWholeFile(folder / "0", {2, 2, 2});
    std::unique_ptr<XFile> target(NewFile(folder / "target"));
    std::unique_ptr<XFile> source(NewFile(folder / "0"));
    // The source's bytes end up under the target's name, and the source's own name leaves the
    // folder.
    target->ReplaceWith(*source);
    EXPECT_EQ(ReadWholeFile(folder / "target"), (std::vector<uint8_t>{2, 2, 2}));
    EXPECT_EQ(ListNames(folder.Path()), Names{"target"});
    // Another kind of file object is left alone.
    XFile other;
    target->ReplaceWith(other);
    EXPECT_TRUE(FileExists(folder / "target"));
}

// A file object whose Delete fails, to see that the guard swallows it.
class UndeletableFile : public XFile {
  public:
    // Keeps a reference to the caller's counter, so the test can count delete attempts after the
    // guard is gone.
    explicit UndeletableFile(int& attempts) : attempts(attempts) {}
    void Delete() override {
        ++attempts;
        throw XError(XError::kGeneric);
    }

  private:
    int& attempts;
};

TEST(StTempFile, DeletesUnfinishedOutputAndKeepsFinishedOutput) {
    TempFolder folder;
    std::unique_ptr<XFile> target(NewFile(folder / "target"));
    try {
        // With true, the guard owns the temporary sibling. Leaving by an exception deletes that
        // unfinished file, so the folder ends up empty.
        StTempFile guard(target.get(), target->XFile::MakeTempSibling(), true);
        EXPECT_TRUE(FileExists(folder / "0"));
        throw XError(XError::kCancelled);
    } catch (const XError& error) {
        EXPECT_EQ(error.code, XError::kCancelled);
    }
    EXPECT_EQ(ListNames(folder.Path()), Names{});

    target->CreateFile();
    {
        // This guard watches the target without owning it. SetDone keeps the file, while the next
        // guard, never told SetDone, deletes it even with no exception.
        StTempFile guard(target.get(), target.get(), false);
        guard.SetDone();
    }
    EXPECT_TRUE(FileExists(folder / "target"));
    { StTempFile guard(target.get(), target.get(), false); }
    EXPECT_FALSE(FileExists(folder / "target"));
    EXPECT_TRUE(target != nullptr);  // not owned: still usable
    EXPECT_FALSE(target->Exists());
}

TEST(StTempFile, SwallowsASecondErrorWhileTheFirstTravels) {
    int attempts = 0;
    XFile target;
    try {
        // While kNoMemory unwinds, the owned file's Delete raises kGeneric. The guard must swallow
        // that so the first error is the one caught, after exactly one attempt.
        StTempFile guard(&target, new UndeletableFile(attempts), true);
        throw XError(XError::kNoMemory);
    } catch (const XError& error) {
        EXPECT_EQ(error.code, XError::kNoMemory);
    }
    EXPECT_EQ(attempts, 1);
}

}  // namespace
