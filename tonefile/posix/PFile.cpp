#include "tonefile/posix/PFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tonefile/XPath.h"
#include "tonefile/posix/PError.h"
#include "tonefile/posix/PStream.h"

namespace {

constexpr char kSeparator = '/';

// Closes a folder listing when the scope ends.
class StFolder {
  public:
    explicit StFolder(DIR* folder) : folder(folder) {}
    StFolder(const StFolder&) = delete;
    StFolder& operator=(const StFolder&) = delete;
    ~StFolder() {
        if (folder) closedir(folder);
    }
    DIR* Get() const { return folder; }

  private:
    DIR* folder;  // owned
};

}  // namespace

XFile* PFile::Make() {
    return new PFile;
}

bool PFile::IsRoot() {
    return path.Length() == 1 && path.CStr()[0] == kSeparator;
}

void PFile::ToRoot() {
    while (!IsRoot()) ToParent();
}

void PFile::ToParent() {
    if (IsRoot()) return;
    if (!XPath::CutLast(path, kSeparator)) PError::Throw(ENOENT);
    if (path.IsEmpty()) path = "/";
}

void PFile::ToChild(const XString& name) {
    XPath::AppendChild(path, name, kSeparator);
}

void PFile::ListFolder(std::vector<XString>& names) {
    names.clear();
    StFolder folder(opendir(path.CStr()));
    if (!folder.Get()) PError::ThrowErrno();
    for (;;) {
        errno = 0;
        dirent* entry = readdir(folder.Get());
        if (!entry) break;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        names.push_back(XString(entry->d_name));
    }
    if (errno != 0) PError::ThrowErrno();
}

void PFile::SetName(const XString& name) {
    if (path.IsEmpty()) {
        path = name;
        return;
    }
    ToParent();
    ToChild(name);
}

void PFile::GetName(XString& name) {
    XPath::GetName(path, kSeparator, name);
}

void PFile::ToSystemFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == kSeparator) {
        path = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != kSeparator) {
            const passwd* user = getpwuid(getuid());
            home = user ? user->pw_dir : nullptr;
        }
        if (!home) PError::Throw(ENOENT);
        path = home;
        ToChild(".config");
    }
    // A fresh account may not have the folder yet, where Windows always has
    // its directory. When it cannot be made, creating what goes inside it
    // reports the failure.
    if (!Exists()) mkdir(path.CStr(), 0700);
}

void PFile::ToContainer() {
    ToParent();
}

void PFile::CreateFile() {
    int descriptor = open(path.CStr(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) PError::ThrowErrno();
    close(descriptor);
}

void PFile::CreateFolder() {
    if (mkdir(path.CStr(), 0777) != 0) PError::ThrowErrno();
}

void PFile::Delete() {
    if (unlink(path.CStr()) != 0) PError::ThrowErrno();
}

bool PFile::Exists() {
    struct stat info;
    return stat(path.CStr(), &info) == 0;
}

bool PFile::IsFolder() {
    struct stat info;
    return stat(path.CStr(), &info) == 0 && S_ISDIR(info.st_mode);
}

XFile* PFile::Clone() {
    return new PFile(path.CStr());
}

void PFile::ReplaceWith(XFile& source) {
    PFile* from = dynamic_cast<PFile*>(&source);
    if (!from) return;
    struct stat info;
    if (stat(path.CStr(), &info) != 0) PError::ThrowErrno();
    if (chmod(from->path.CStr(), info.st_mode & 07777) != 0) PError::ThrowErrno();
    // rename puts the source in place in one step, so the target is never
    // missing in between.
    if (rename(from->path.CStr(), path.CStr()) != 0) PError::ThrowErrno();
}

bool PFile::IsSame(XFile& other) {
    PFile* file = dynamic_cast<PFile*>(&other);
    return file && file->path == path;
}

XStream* PFile::OpenStream(uint8_t mode) {
    return new PStream(path.CStr(), mode);
}
