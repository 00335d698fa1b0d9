// clang-format off
// The system headers come first, so that their macros are gone before the
// framework's own names appear.
#include "framework/win/WinApi.h"
// clang-format on

#include "tonefile/win/WFile.h"

#include <cstring>

#include "framework/win/WError.h"
#include "tonefile/XPath.h"
#include "tonefile/XToneDataExport.h"
#include "tonefile/win/WStream.h"

namespace {

constexpr char kSeparator = '\\';
constexpr DWORD kSystemFolderArea = 264;  // bytes for the Windows directory
// A temporary untouched this long (in 100 ns ticks: a minute) and held by no
// one was left by a run that ended.
constexpr uint64_t kStaleAge = 60ull * 10000000ull;

// The path as a lower-case copy.
XString Lowered(const XString& path) {
    XString copy;
    char* characters = copy.SetLength(path.Length());
    if (path.Length() > 0) {
        std::memcpy(characters, path.CStr(), static_cast<size_t>(path.Length()));
        CharLowerA(characters);
    }
    return copy;
}

// Ends a folder search when the scope ends.
class StFind {
  public:
    explicit StFind(HANDLE find) : find(find) {}
    StFind(const StFind&) = delete;
    StFind& operator=(const StFind&) = delete;
    ~StFind() {
        if (find != INVALID_HANDLE_VALUE) FindClose(find);
    }
    HANDLE Get() const { return find; }

  private:
    HANDLE find;  // owned
};

}  // namespace

XFile* WFile::Make() {
    return new WFile;
}

bool WFile::IsRoot() {
    int32_t colon;
    return path.FindChar(':', 0, &colon) && path.Length() == colon + 2 &&
           path.CStr()[colon + 1] == kSeparator;
}

void WFile::ToRoot() {
    while (!IsRoot()) ToParent();
}

void WFile::ToParent() {
    if (IsRoot()) return;
    if (!XPath::CutLast(path, kSeparator, XPath::kAnsi))
        WError::Throw(WError::kSystem, ERROR_PATH_NOT_FOUND);
    // "C:" alone is the current folder of the drive; its root is "C:\".
    if (path.Length() > 0 && path.CStr()[path.Length() - 1] == ':') path.Append("\\");
}

void WFile::ToChild(const XString& name) {
    XPath::AppendChild(path, name, kSeparator, XPath::kAnsi);
}

void WFile::ListFolder(std::vector<XString>& names) {
    names.clear();
    XString pattern(path);
    if (!XPath::EndsWithSeparator(pattern, kSeparator, XPath::kAnsi)) pattern.Append("\\");
    pattern.Append("*");
    WIN32_FIND_DATAA entry;
    StFind find(FindFirstFileA(pattern.CStr(), &entry));
    if (find.Get() == INVALID_HANDLE_VALUE) {
        // An empty drive root has not even "." in it.
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return;
        WError::ThrowFailure();
    }
    do {
        if (std::strcmp(entry.cFileName, ".") != 0 && std::strcmp(entry.cFileName, "..") != 0) {
            names.push_back(XString(entry.cFileName));
        }
    } while (FindNextFileA(find.Get(), &entry));
    if (GetLastError() != ERROR_NO_MORE_FILES) WError::ThrowFailure();
}

void WFile::SetName(const XString& name) {
    if (path.IsEmpty()) {
        path = name;
        return;
    }
    ToParent();
    ToChild(name);
}

void WFile::GetName(XString& name) {
    XPath::GetName(path, kSeparator, XPath::kAnsi, name);
}

void WFile::ToSystemFolder() {
    char area[kSystemFolderArea];
    UINT n = GetWindowsDirectoryA(area, kSystemFolderArea);
    if (n == 0) WError::ThrowFailure();
    // A longer answer is the size the directory needs, and the area is empty.
    if (n >= kSystemFolderArea) WError::Throw(WError::kSystem, ERROR_INSUFFICIENT_BUFFER);
    path = XString(area, static_cast<int32_t>(n));
}

void WFile::ToContainer() {
    ToParent();
}

void WFile::CreateFile() {
    HANDLE file = CreateFileA(path.CStr(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) WError::ThrowFailure();
    CloseHandle(file);
}

void WFile::CreateFolder() {
    if (!CreateDirectoryA(path.CStr(), nullptr)) WError::ThrowFailure();
}

void WFile::Delete() {
    if (!DeleteFileA(path.CStr())) WError::ThrowFailure();
}

bool WFile::Exists() {
    return GetFileAttributesA(path.CStr()) != INVALID_FILE_ATTRIBUTES;
}

bool WFile::IsFolder() {
    DWORD attributes = GetFileAttributesA(path.CStr());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void WFile::SetHidden() {
    DWORD attributes = GetFileAttributesA(path.CStr());
    if (attributes == INVALID_FILE_ATTRIBUTES) WError::ThrowFailure();
    // The normal attribute is only valid alone.
    attributes = (attributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_HIDDEN;
    if (!SetFileAttributesA(path.CStr(), attributes)) WError::ThrowFailure();
}

XFile* WFile::Clone() {
    return new WFile(path.CStr());
}

void WFile::ReplaceWith(XFile& source) {
    WFile* from = dynamic_cast<WFile*>(&source);
    if (!from) return;
    DWORD attributes = GetFileAttributesA(path.CStr());
    if (attributes == INVALID_FILE_ATTRIBUTES) WError::ThrowFailure();
    // A read-only target cannot be deleted. Refusing before the source takes
    // its attributes leaves the source deletable, so the caller can clean up.
    if (attributes & FILE_ATTRIBUTE_READONLY) WError::Throw(WError::kSystem, ERROR_ACCESS_DENIED);
    if (!SetFileAttributesA(from->path.CStr(), attributes)) WError::ThrowFailure();
    // One replacing move instead of a delete followed by a move: when the move
    // fails, the target still holds its old content.
    if (!MoveFileExA(from->path.CStr(), path.CStr(), MOVEFILE_REPLACE_EXISTING)) {
        WError::ThrowFailure();
    }
}

bool WFile::RemoveIfStale() {
    const DWORD attributes = GetFileAttributesA(path.CStr());
    const DWORD refused =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM;
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_HIDDEN) ||
        (attributes & refused)) {
        return false;
    }
    HANDLE file = CreateFileA(path.CStr(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;  // held by a live run, or unreadable
    // A live run holds its temporary open while it writes; in the moments
    // before its stream opens and after it closes, the file is fresh.
    FILETIME written = {};
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    const bool got = GetFileTime(file, nullptr, nullptr, &written) != 0;
    const auto ticks = [](const FILETIME& time) {
        return static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
    };
    const bool old = got && ticks(now) > ticks(written) && ticks(now) - ticks(written) >= kStaleAge;
    char head[sizeof XToneDataExport::kMagic - 1] = {};
    DWORD n = 0;
    const bool read = old && ReadFile(file, head, sizeof head, &n, nullptr) != 0;
    CloseHandle(file);
    const bool ours =
        read &&
        (n == 0 || (n == sizeof head && std::memcmp(head, XToneDataExport::kMagic, n) == 0) ||
         (n >= 2 && head[0] == 'B' && head[1] == 'M'));
    return ours && DeleteFileA(path.CStr());
}

bool WFile::IsSame(XFile& other) {
    WFile* file = dynamic_cast<WFile*>(&other);
    return file && Lowered(path) == Lowered(file->path);
}

XStream* WFile::OpenStream(uint8_t mode) {
    return new WStream(path.CStr(), mode);
}
