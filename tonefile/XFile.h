#pragma once

#include <cstdint>
#include <vector>

#include "tonefile/XString.h"

class XStream;

// A place in the file system: a path with navigation, creation, deletion,
// replacement and streams. Platform layers derive from it; objects are made
// by XFile::New() through the installed factory and owned by the caller.
class XFile {
  public:
    typedef XFile* (*Factory)();

    // A new empty file object of the platform; kBadAccess without a factory.
    static XFile* New();
    static void SetFactory(Factory factory);

    XFile() = default;
    XFile(const XFile&) = delete;
    XFile& operator=(const XFile&) = delete;
    virtual ~XFile() {}

    virtual bool IsRoot() { return false; }
    virtual void ToRoot() {}
    virtual void ToParent() {}
    virtual void ToChild(const XString& name) { (void)name; }
    virtual void ListFolder(std::vector<XString>& names) { names.clear(); }
    virtual void SetName(const XString& name) { (void)name; }
    virtual void GetName(XString& name) { (void)name; }
    virtual void ToSystemFolder() {}
    virtual void ToContainer() {}
    // An empty file that must not exist yet.
    virtual void CreateFile() {}
    virtual void CreateFolder() {}
    virtual void Delete() {}
    virtual bool Exists() { return false; }
    virtual bool IsFolder() { return false; }
    virtual void SetHidden() {}
    // A new file object on the same path, owned by the caller.
    virtual XFile* Clone() { return nullptr; }
    // Puts the source in this file's place, with this file's attributes.
    virtual void ReplaceWith(XFile& source) { (void)source; }
    virtual bool IsSame(XFile& other) {
        (void)other;
        return false;
    }
    // A new stream owned by the caller: mode 0 reads, 1 writes.
    virtual XStream* OpenStream(uint8_t mode);
    // The whole path as the platform spells it.
    virtual void SetPath(const XString& path) { (void)path; }
    virtual void GetPath(XString& path) { path = ""; }

    // Whether output to a path where nothing exists yet also goes through a
    // temporary sibling rather than being written in place.
    virtual bool StagesNewFiles() { return false; }
    // A new empty hidden file beside this one that output goes to before it
    // replaces this file; owned by the caller. Here: named by the first free
    // decimal number; a name taken by a temporary that no live run holds
    // (see RemoveIfStale) is taken again.
    virtual XFile* MakeTempSibling();
    // Deletes this file when it is a temporary left by a run that ended
    // before its output was complete, and no live run holds it; true when
    // deleted. Here: never.
    virtual bool RemoveIfStale() { return false; }

    void ToChildFolder(const XString& name);
    void ToChildFile(const XString& name);

  private:
    static Factory factory;
};

// Owns a file object for a scope.
class StFile {
  public:
    explicit StFile(XFile* file) : file(file) {}
    StFile(const StFile&) = delete;
    StFile& operator=(const StFile&) = delete;
    virtual ~StFile() { delete file; }

    XFile* Get() const { return file; }
    XFile* operator->() const { return file; }
    XFile& operator*() const { return *file; }

  private:
    XFile* file;  // owned
};

// Guards output that is not finished: unless SetDone() was called, the
// destructor deletes the written file, swallowing any error of that delete.
// The written file object is owned (and freed) when it is a temporary one.
class StTempFile {
  public:
    StTempFile(XFile* target, XFile* written, bool isTemporary)
        : isTemporary(isTemporary), target(target), written(written) {}
    StTempFile(const StTempFile&) = delete;
    StTempFile& operator=(const StTempFile&) = delete;
    virtual ~StTempFile();

    XFile& Target() const { return *target; }
    XFile& Written() const { return *written; }
    bool IsTemporary() const { return isTemporary; }
    void SetDone() { done = true; }

  private:
    bool done = false;
    bool isTemporary;
    XFile* target;   // not owned
    XFile* written;  // owned when isTemporary
};
