#pragma once

#include "tonefile/XFile.h"
#include "tonefile/XString.h"

// A file of a POSIX system: paths separated by "/", the root is "/"; a name
// without a folder lives in the current folder. Output never goes to its
// final name directly: it goes to a hidden sibling named after the target
// that replaces the target in one step once complete. A target that is a
// link to a regular file is followed, so the linked file is replaced and the
// link kept; any other target that exists and is not a regular file is
// refused (EINVAL), and so is a read-only one (EACCES).
class PFile : public XFile {
  public:
    PFile() = default;
    explicit PFile(const char* path) : path(path) {}
    // Lets go of the temporary's lock.
    ~PFile() override;

    // The factory that XFile::New() calls.
    static XFile* Make();

    bool IsRoot() override;
    void ToRoot() override;
    void ToParent() override;
    void ToChild(const XString& name) override;
    // The names in the folder, without "." and "..".
    void ListFolder(std::vector<XString>& names) override;
    void SetName(const XString& name) override;
    void GetName(XString& name) override;
    // The user's configuration folder.
    void ToSystemFolder() override;
    void ToContainer() override;
    void CreateFile() override;
    void CreateFolder() override;
    void Delete() override;
    bool Exists() override;
    bool IsFolder() override;
    // Names decide visibility here; there is no attribute to set.
    void SetHidden() override {}
    XFile* Clone() override;
    // Puts the source in the place of this file (or of the file a link here
    // leads to), with its mode when it exists; a missing target is created.
    void ReplaceWith(XFile& source) override;
    bool IsSame(XFile& other) override;
    bool StagesNewFiles() override { return true; }
    // ".NAME.tmp" beside the target (".NAME-2.tmp" and so on when taken).
    // The temporary holds a lock for as long as its file object lives, so
    // one that can be locked belongs to no live run: such stale temporaries
    // of the target, left by a run that was killed, are removed on the way.
    XFile* MakeTempSibling() override;
    XStream* OpenStream(uint8_t mode) override;
    void SetPath(const XString& newPath) override { path = newPath; }
    void GetPath(XString& out) override { out = path; }

  private:
    // The path output to this file replaces: this one, or for a link the
    // file it leads to. Raises when that must not be replaced.
    XString ReplacedPath();

    XString path;
    int lock = -1;  // open and locked while this is a temporary being written
};
