#include "app/cli/CliFiles.h"

#include <cstdint>

#include "app/cli/CliText.h"

#ifdef _WIN32
#include "framework/win/WinApi.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cli {

namespace {

enum class Kind { kMissing, kRegular, kFolder, kBrokenLink, kOther };

// What is at a path, as far as the checks need it.
struct Facts {
    Kind kind = Kind::kMissing;
    bool readOnly = false;
    // Identifies the file whatever the spelling of its path; valid when
    // identified.
    bool identified = false;
    uint64_t device = 0;
    uint64_t node = 0;
};

std::string SystemBytes(const std::string& path) {
    std::string bytes;
    if (!FromUtf8(path, kSystem, bytes)) bytes = path;
    return bytes;
}

#ifdef _WIN32

Facts Examine(const std::string& path) {
    Facts facts;
    const std::string bytes = SystemBytes(path);
    const DWORD attributes = GetFileAttributesA(bytes.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return facts;
    facts.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::kFolder : Kind::kRegular;
    facts.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    HANDLE handle =
        CreateFileA(bytes.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return facts;
    if (facts.kind == Kind::kRegular && GetFileType(handle) != FILE_TYPE_DISK) {
        facts.kind = Kind::kOther;  // a device such as NUL or CON
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(handle, &information)) {
        facts.identified = true;
        facts.device = information.dwVolumeSerialNumber;
        facts.node =
            (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    }
    CloseHandle(handle);
    return facts;
}

#else

Facts Examine(const std::string& path) {
    Facts facts;
    const std::string bytes = SystemBytes(path);
    struct stat info;
    if (lstat(bytes.c_str(), &info) != 0) return facts;
    if (S_ISLNK(info.st_mode) && stat(bytes.c_str(), &info) != 0) {
        facts.kind = Kind::kBrokenLink;
        return facts;
    }
    facts.kind = S_ISREG(info.st_mode)   ? Kind::kRegular
                 : S_ISDIR(info.st_mode) ? Kind::kFolder
                                         : Kind::kOther;
    facts.readOnly = (info.st_mode & 0222) == 0 || access(bytes.c_str(), W_OK) != 0;
    facts.identified = true;
    facts.device = static_cast<uint64_t>(info.st_dev);
    facts.node = static_cast<uint64_t>(info.st_ino);
    return facts;
}

#endif

// The message for what is at the path when it is not a regular file.
const char* KindProblem(Kind kind) {
    switch (kind) {
        case Kind::kMissing:
            return "no such file";
        case Kind::kFolder:
            return "is a folder";
        case Kind::kBrokenLink:
            return "is a link to a file that does not exist";
        case Kind::kOther:
            return "is not a regular file (a device, pipe or socket)";
        case Kind::kRegular:
            break;
    }
    return nullptr;
}

}  // namespace

std::string InputRefusal(const std::string& path) {
    const char* problem = KindProblem(Examine(path).kind);
    return problem ? path + ": " + problem : std::string();
}

std::string OutputRefusal(const std::string& path, const std::vector<std::string>& inputs) {
    const Facts output = Examine(path);
    if (output.kind == Kind::kMissing) return std::string();
    const char* problem = KindProblem(output.kind);
    if (problem) return path + ": " + problem + "; it is not replaced";
    if (output.readOnly) return path + ": is read-only; it is not replaced";
    for (const std::string& input : inputs) {
        const Facts facts = Examine(input);
        if (output.identified && facts.identified && facts.device == output.device &&
            facts.node == output.node) {
            return path + ": is the input " + input + "; give another output file";
        }
    }
    return std::string();
}

}  // namespace cli
