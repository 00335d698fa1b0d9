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
#include <memory>

#include "framework/XError.h"
#include "tonefile/XPath.h"
#include "tonefile/posix/PError.h"
#include "tonefile/posix/PStream.h"

namespace {

constexpr char kSeparator = '/';
// Temporary siblings take the attempts below this one.
constexpr int32_t kTempAttempts = 100000;
// The longest name a folder entry may have on common file systems.
constexpr int32_t kLongestName = 255;

// The name of temporary sibling number n of a target: ".NAME.tmp", then
// ".NAME-2.tmp" and so on, the target's name shortened (at a character
// boundary) when the whole would be too long for a folder entry.
XString TempName(const XString& name, int32_t n) {
    XString suffix(".tmp");
    if (n > 0) {
        XString number;
        number.FromInt(n + 1);
        suffix = XString("-");
        suffix.Append(number);
        suffix.Append(XString(".tmp"));
    }
    int32_t kept = name.Length();
    const int32_t room = kLongestName - 1 - suffix.Length();
    if (kept > room) {
        kept = room;
        // Never cut inside a UTF-8 sequence.
        while (kept > 0 && (static_cast<uint8_t>(name.CStr()[kept]) & 0xC0) == 0x80) --kept;
    }
    XString temp(".");
    temp.Append(XString(name.CStr(), kept));
    temp.Append(suffix);
    return temp;
}

// Takes the write lock of a temporary being written, without waiting; true
// when taken. It is a record lock of the open file (released when the
// descriptor closes, whatever else the process opens and closes), apart
// from the lock of streams, which are not shared.
bool LockTemporary(int descriptor) {
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
    return fcntl(descriptor, F_OFD_SETLK, &whole) == 0;
#else
    return fcntl(descriptor, F_SETLK, &whole) == 0;
#endif
}

// Removes the temporary at the path when no live run holds its lock; true
// when it was removed. The lock is taken on the file itself, so a file that
// another run put in its place meanwhile is left alone.
bool RemoveStaleTemporary(const char* path) {
    const int descriptor = open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return false;
    bool removed = false;
    struct stat held, named;
    if (LockTemporary(descriptor) && fstat(descriptor, &held) == 0 && S_ISREG(held.st_mode) &&
        lstat(path, &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
        removed = unlink(path) == 0;
    }
    close(descriptor);
    return removed;
}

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

PFile::~PFile() {
    if (lock >= 0) close(lock);
}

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
    if (!XPath::CutLast(path, kSeparator, XPath::kUtf8)) {
        // A name without a folder lives in the current folder.
        if (path.IsEmpty() || path == XString(".") || path == XString("..")) {
            PError::Throw(ENOENT);
        }
        path = ".";
        return;
    }
    if (path.IsEmpty()) path = "/";
}

void PFile::ToChild(const XString& name) {
    XPath::AppendChild(path, name, kSeparator, XPath::kUtf8);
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
    XString folder(path);
    if (!XPath::CutLast(folder, kSeparator, XPath::kUtf8)) {
        path = name;
        return;
    }
    ToParent();
    ToChild(name);
}

void PFile::GetName(XString& name) {
    XPath::GetName(path, kSeparator, XPath::kUtf8, name);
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

XString PFile::ReplacedPath() {
    struct stat info;
    if (lstat(path.CStr(), &info) != 0) {
        if (errno == ENOENT) return path;
        PError::ThrowErrno();
    }
    XString replaced = path;
    if (S_ISLNK(info.st_mode)) {
        char* resolved = realpath(path.CStr(), nullptr);
        // A link that leads nowhere is not a file to write through.
        if (!resolved) PError::Throw(errno == ENOENT ? EINVAL : errno);
        replaced = resolved;
        std::free(resolved);
        if (stat(replaced.CStr(), &info) != 0) PError::ThrowErrno();
    }
    // Devices, pipes, sockets and folders are never replaced by a file.
    if (!S_ISREG(info.st_mode)) PError::Throw(EINVAL);
    // A file nobody may write, or this user may not, is read-only.
    if ((info.st_mode & 0222) == 0 || access(replaced.CStr(), W_OK) != 0) PError::Throw(EACCES);
    return replaced;
}

XFile* PFile::MakeTempSibling() {
    const XString replaced = ReplacedPath();
    XString name;
    XPath::GetName(replaced, kSeparator, XPath::kUtf8, name);
    for (int32_t n = 0; n < kTempAttempts; ++n) {
        std::unique_ptr<PFile> sibling(new PFile(replaced.CStr()));
        sibling->SetName(TempName(name, n));
        const int descriptor =
            open(sibling->path.CStr(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            // Held until the temporary has replaced the target or is gone.
            LockTemporary(descriptor);
            sibling->lock = descriptor;
            // Stale temporaries after this one go too, up to the first gap.
            for (int32_t m = n + 1; m < kTempAttempts; ++m) {
                PFile later(replaced.CStr());
                later.SetName(TempName(name, m));
                struct stat info;
                if (lstat(later.path.CStr(), &info) != 0) break;
                RemoveStaleTemporary(later.path.CStr());
            }
            return sibling.release();
        }
        if (errno != EEXIST) PError::ThrowErrno();
        // The name is taken: by a live run, or by one that was killed, whose
        // temporary is removed and the name taken again.
        if (RemoveStaleTemporary(sibling->path.CStr())) --n;
    }
    throw XError(XError::kGeneric);
}

void PFile::ReplaceWith(XFile& source) {
    PFile* from = dynamic_cast<PFile*>(&source);
    if (!from) return;
    const XString replaced = ReplacedPath();
    struct stat info;
    if (stat(replaced.CStr(), &info) == 0) {
        if (chmod(from->path.CStr(), info.st_mode & 07777) != 0) PError::ThrowErrno();
    } else if (errno != ENOENT) {
        PError::ThrowErrno();
    }
    // rename puts the source in place in one step, so the target is never
    // missing or partly written in between.
    if (rename(from->path.CStr(), replaced.CStr()) != 0) PError::ThrowErrno();
}

bool PFile::IsSame(XFile& other) {
    PFile* file = dynamic_cast<PFile*>(&other);
    return file && file->path == path;
}

XStream* PFile::OpenStream(uint8_t mode) {
    return new PStream(path.CStr(), mode);
}
