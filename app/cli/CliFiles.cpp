/*
 * Answers questions about paths named on the command line through Examine, which gathers Facts for
 * one path. The facts are the kind of object, the system error when nothing is there, the
 * read-only state, the size and a device-and-node identity; POSIX reads them with lstat and stat,
 * Windows with attributes plus an opened handle. The refusal functions turn facts into "PATH:
 * reason" or an empty string. MakeFolder creates missing folders and then checks. FileKey,
 * SameFile and OutputRefusal compare identities, so differently spelled paths to one file are
 * caught. Paths arrive as UTF-8 and are converted to the system's encoding before each call.
 */
#include "app/cli/CliFiles.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "app/cli/CliLanguage.h"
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
    // Starting as kMissing means an early return after a failed lookup reports that nothing is
    // there.
    Kind kind = Kind::kMissing;
    // Why the system found nothing there (errno, or the Windows error).
    int missing = 0;
    bool readOnly = false;
    int64_t size = 0;  // bytes of a regular file
    // Identifies the file whatever the spelling of its path; valid when
    // identified.
    bool identified = false;
    uint64_t device = 0;
    uint64_t node = 0;
};

// When conversion fails, the UTF-8 bytes are used unchanged, so the system call still runs and
// reports its own error.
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
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        facts.missing = static_cast<int>(GetLastError());
        return facts;
    }
    // Anything that is not a directory counts as regular here; devices are only told apart once
    // the handle below has opened.
    facts.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::kFolder : Kind::kRegular;
    facts.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    // The file is opened with no access rights and full sharing, only to query it; backup
    // semantics allows a directory to be opened. If this fails, kind and read-only state stand but
    // the file stays unidentified, with no size.
    HANDLE handle =
        CreateFileA(bytes.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return facts;
    if (facts.kind == Kind::kRegular && GetFileType(handle) != FILE_TYPE_DISK) {
        facts.kind = Kind::kOther;  // a device such as NUL or CON
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(handle, &information)) {
        // The two 32-bit halves are joined into one value. The volume serial number and the 64-bit
        // file index then serve as device and node.
        facts.size = static_cast<int64_t>(static_cast<uint64_t>(information.nFileSizeHigh) << 32 |
                                          information.nFileSizeLow);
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
    // lstat comes first so that a link is seen as a link; for a missing path, errno is kept for
    // the message.
    if (lstat(bytes.c_str(), &info) != 0) {
        facts.missing = errno;
        return facts;
    }
    // A link whose target stat cannot reach is a broken link. Otherwise info now describes the
    // target, so a link to a regular file counts as regular.
    if (S_ISLNK(info.st_mode) && stat(bytes.c_str(), &info) != 0) {
        facts.kind = Kind::kBrokenLink;
        return facts;
    }
    facts.kind = S_ISREG(info.st_mode)   ? Kind::kRegular
                 : S_ISDIR(info.st_mode) ? Kind::kFolder
                                         : Kind::kOther;
    // The file counts as read-only when no write bit is set at all, or when access says the
    // current user may not write it.
    facts.readOnly = (info.st_mode & 0222) == 0 || access(bytes.c_str(), W_OK) != 0;
    facts.size = static_cast<int64_t>(info.st_size);
    facts.identified = true;
    facts.device = static_cast<uint64_t>(info.st_dev);
    facts.node = static_cast<uint64_t>(info.st_ino);
    return facts;
}

#endif

// The system's description of the error number, in UTF-8.
std::string SystemReason(int number) {
#ifdef _WIN32
    char* message = nullptr;
    const DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    const DWORD n = FormatMessageA(flags, nullptr, static_cast<DWORD>(number), 0,
                                   reinterpret_cast<char*>(&message), 0, nullptr);
    // The allocated message is converted from the system code page. Trailing newlines, carriage
    // returns, spaces and a final period are stripped, and an empty result falls back to "error N"
    // with the number.
    std::string text = n > 0 && message ? ToUtf8(std::string(message, n), kSystem) : "";
    if (message) LocalFree(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
        text.pop_back();
    }
    if (text.empty()) text = Say("error ", "错误 ") + std::to_string(number);
    return text;
#else
    return std::strerror(number);
#endif
}

// The message for what is at the path when it is not a regular file.
std::string KindProblem(const Facts& facts) {
    // Only kRegular returns empty, which callers take as no problem; a missing path is described
    // by its saved system error.
    switch (facts.kind) {
        case Kind::kMissing:
            return SystemReason(facts.missing);
        case Kind::kFolder:
            return Say("is a folder", "是文件夹");
        case Kind::kBrokenLink:
            return Say("is a link to a file that does not exist", "是指向不存在的文件的链接");
        case Kind::kOther:
            return Say("is not a regular file (a device, pipe or socket)",
                       "不是普通文件（设备、管道或套接字）");
        case Kind::kRegular:
            break;
    }
    return std::string();
}

// The folder part of a path ("." for a bare name) and the name in it.
void Split(const std::string& path, std::string& folder, std::string& name) {
#ifdef _WIN32
    // On Windows a drive colon also counts as a separator, so "C:name" splits into "C:" and
    // "name". The folder keeps its trailing separator: "/a/b" gives "/a/" and "b".
    const size_t cut = path.find_last_of("/\\:");
#else
    const size_t cut = path.rfind('/');
#endif
    if (cut == std::string::npos) {
        folder = ".";
        name = path;
        return;
    }
    folder = path.substr(0, cut + 1);
    name = path.substr(cut + 1);
}

// Both sides must be identified; two unidentified facts never match, even when they come from the
// same path.
bool SameIdentity(const Facts& facts, const Facts& other) {
    return facts.identified && other.identified && facts.device == other.device &&
           facts.node == other.node;
}

}  // namespace

// The largest file the program reads: its streams count in 32 bits.
const int64_t kLargestInput = 0x7FFFFFFF;

// Kind problems are checked first, so a folder or a missing file is never judged by its size.
std::string InputRefusal(const std::string& path) {
    const Facts facts = Examine(path);
    const std::string problem = KindProblem(facts);
    if (!problem.empty()) return path + ": " + problem;
    if (facts.size > kLargestInput) {
        return path + Say(": is larger than 2 GB; files over 2 GB are not read",
                          ": 大于 2 GB；不读取超过 2 GB 的文件");
    }
    return std::string();
}

std::string FolderRefusal(const std::string& path) {
    const Facts facts = Examine(path);
    // A folder is accepted and a missing path gets the system's reason. Anything else, including a
    // broken link, is reported as not a folder.
    if (facts.kind == Kind::kFolder) return std::string();
    if (facts.kind == Kind::kMissing) return path + ": " + SystemReason(facts.missing);
    return path + ": " + Say("is not a folder", "不是文件夹");
}

std::string MakeFolder(const std::string& path) {
#ifdef _WIN32
    const char* const separators = "/\\";
#else
    const char* const separators = "/";
#endif
    // The folders on the way, from the top; the missing ones below the
    // deepest that is there are made (a share or a drive above them is
    // never made, only found).
    std::vector<std::string> folders;
    // Prefixes end at each separator after the first byte, so a leading "/" never yields an empty
    // name. For "/a//b" the ends are 2, then 3 (skipped, since the byte before it is also a
    // separator), then npos, giving "/a" and "/a//b".
    for (size_t end = path.find_first_of(separators, 1);;
         end = path.find_first_of(separators, end + 1)) {
        if (end != 0 && end != std::string::npos &&
            path.find_first_of(separators, end - 1) == end - 1) {
            continue;  // doubled separators
        }
        folders.push_back(path.substr(0, end));
        if (end == std::string::npos) break;
    }
    // The loop walks up from the deepest prefix while each one is missing. missing ends as the
    // index of the first folder in that missing run (folders.size() when the whole path exists),
    // and only those folders are created, from the top down.
    size_t missing = folders.size();
    while (missing > 0 && Examine(folders[missing - 1]).kind == Kind::kMissing) --missing;
    for (size_t i = missing; i < folders.size(); ++i) {
        const std::string bytes = SystemBytes(folders[i]);
#ifdef _WIN32
        const bool made =
            CreateDirectoryA(bytes.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
        const int why = static_cast<int>(GetLastError());
#else
        // EEXIST, as when the folder appeared in the meantime, is taken as success; errno is read
        // straight after the call.
        const bool made = mkdir(bytes.c_str(), 0777) == 0 || errno == EEXIST;
        const int why = errno;
#endif
        if (!made) return folders[i] + ": " + SystemReason(why);
    }
    // The final check catches a path that exists but is not a folder, which the EEXIST test above
    // lets through.
    return FolderRefusal(path);
}

std::string OutputRefusal(const std::string& path, const std::vector<std::string>& inputs) {
    // A path with nothing there is accepted at once: a new output has nothing to clash with.
    const Facts output = Examine(path);
    if (output.kind == Kind::kMissing) return std::string();
    const std::string problem = KindProblem(output);
    if (!problem.empty()) return path + ": " + problem + Say("; it is not replaced", "；不予替换");
    // Read-only is checked before identity, so a read-only input named as the output is reported
    // as read-only.
    if (output.readOnly) {
        return path + Say(": is read-only; it is not replaced", ": 是只读文件；不予替换");
    }
    for (const std::string& input : inputs) {
        // Inputs are compared by identity, so a link, a relative path or (on Windows) a
        // differently cased name leading to the same file is caught. An input that cannot be
        // identified matches nothing.
        if (SameIdentity(output, Examine(input))) {
            return path + Say(": is the input ", ": 就是输入文件 ") + input +
                   Say("; give another output file", "；请指定其他输出文件");
        }
    }
    return std::string();
}

std::string NameKey(const std::string& path) {
    std::string key = path;
#ifdef _WIN32
    // Only ASCII letters are folded; other bytes compare as they are. Elsewhere than Windows the
    // path comes back unchanged.
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
#endif
    return key;
}

std::string FileKey(const std::string& path) {
    const Facts facts = Examine(path);
    if (!facts.identified) return NameKey(path);
    // No name starts with this byte.
    return "\x01" + std::to_string(facts.device) + ":" + std::to_string(facts.node);
}

bool SameFile(const std::string& path, const std::string& other) {
    const Facts facts = Examine(path);
    const Facts otherFacts = Examine(other);
    // When either path exists, identity alone decides, so an existing path and a missing one are
    // never the same.
    if (facts.kind != Kind::kMissing || otherFacts.kind != Kind::kMissing) {
        return SameIdentity(facts, otherFacts);
    }
    std::string folder, name, otherFolder, otherName;
    Split(path, folder, name);
    Split(other, otherFolder, otherName);
    // With both missing, the names are compared by NameKey and the folders by identity. On
    // Windows, run in the folder itself, "out.bmp" and "./OUT.bmp" therefore count as one.
    return NameKey(name) == NameKey(otherName) &&
           SameIdentity(Examine(folder), Examine(otherFolder));
}

}  // namespace cli
