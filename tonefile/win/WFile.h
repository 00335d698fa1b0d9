#pragma once

#include "framework/win/WinApi.h"
#include "tonefile/XFile.h"
#include "tonefile/XString.h"

// A file of Windows: an ANSI path with "\" separators handed straight to the
// system; drive roots are "C:\".
class WFile : public XFile {
  public:
    WFile() = default;
    explicit WFile(const char* path) : path(path) {}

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
    // The Windows directory.
    void ToSystemFolder() override;
    void ToContainer() override;
    void CreateFile() override;
    void CreateFolder() override;
    void Delete() override;
    bool Exists() override;
    bool IsFolder() override;
    void SetHidden() override;
    XFile* Clone() override;
    void ReplaceWith(XFile& source) override;
    // A hidden file that is empty or begins as this program's outputs do (a
    // tone data file, a bitmap) and that no one holds open: a temporary of
    // a run that was killed. A live run holds its temporary open without
    // sharing while it writes, so it cannot be opened here.
    bool RemoveIfStale() override;
    // Paths compared without regard to case.
    bool IsSame(XFile& other) override;
    XStream* OpenStream(uint8_t mode) override;
    void SetPath(const XString& newPath) override { path = newPath; }
    void GetPath(XString& out) override { out = path; }

    // The system's open and save dialogs, started at this file's path; true
    // when the user chose a file, which becomes the path. A cancel answers
    // false; a failure of the dialog throws its error. A null title means the
    // system's own; filter is a list of WFileFilter.
    bool ChooseOpen(HWND owner, const char* title, const char* filter, int32_t filterIndex);
    bool ChooseSave(HWND owner, const char* title, const char* defaultExtension, const char* filter,
                    int32_t filterIndex);

  private:
    XString path;
};
