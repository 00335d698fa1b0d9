/*
 * Gives the tests platform helpers: installing factories, spelling source paths, temporary
 * folders, whole-file reads and writes, sorted folder listings, a scoped working folder and a FIFO
 * partner thread. Each helper has a Windows branch and a POSIX branch under _WIN32 that behave
 * alike, so the tests themselves need no platform cases.
 */
#include "TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "tonefile/XFile.h"
#include "tonefile/XImageDecoder.h"

#ifdef _WIN32
#include <direct.h>

#include "framework/win/WinApi.h"
#include "tonefile/wic/WPngDecoder.h"
#include "tonefile/win/WFile.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tonefile/libpng/PPngDecoder.h"
#include "tonefile/posix/PFile.h"
#endif

void InstallPlatformFiles() {
#ifdef _WIN32
    XFile::SetFactory(&WFile::Make);
    XImageDecoder::SetPngFactory(&WPngDecoder::Make);
#else
    XFile::SetFactory(&PFile::Make);
    XImageDecoder::SetPngFactory(&PPngDecoder::Make);
#endif
}

// The caller owns the returned object.
XFile* NewFile(const std::string& path) {
    XFile* file = XFile::New();
    file->SetPath(XString(path.c_str()));
    return file;
}

std::string PathOf(XFile& file) {
    XString path;
    file.GetPath(path);
    return path.CStr();
}

const char* PathSeparator() {
#ifdef _WIN32
    return "\\";
#else
    return "/";
#endif
}

// KELPMILL_SOURCE_DIR comes from the build. On Windows it is prefixed with "Z:" and its slashes
// turned around: with a source folder "/src", "tests/data/x.bmp" becomes
// "Z:\src\tests\data\x.bmp".
std::string SourcePath(const std::string& relative) {
#ifdef _WIN32
    std::string path = std::string("Z:") + KELPMILL_SOURCE_DIR + "/" + relative;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
#else
    return std::string(KELPMILL_SOURCE_DIR) + "/" + relative;
#endif
}

namespace {

#ifdef _WIN32
void RemoveTree(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // Clears read-only attributes first so that files and folders a test protected can still be
    // deleted. Children go before the folder because RemoveDirectoryA needs it empty.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        for (const std::string& name : ListNames(path)) RemoveTree(path + "\\" + name);
        RemoveDirectoryA(path.c_str());
    } else {
        DeleteFileA(path.c_str());
    }
}
#else
void RemoveTree(const std::string& path) {
    struct stat info;
    // lstat, not stat, so a symbolic link is unlinked itself rather than followed into its target.
    // A path that does not exist is ignored.
    if (lstat(path.c_str(), &info) != 0) return;
    if (S_ISDIR(info.st_mode)) {
        // Restores full owner rights so that a folder a test made unreadable or unwritable can be
        // listed and emptied.
        chmod(path.c_str(), 0700);
        for (const std::string& name : ListNames(path)) RemoveTree(path + "/" + name);
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}
#endif

}  // namespace

TempFolder::TempFolder() {
#ifdef _WIN32
    char base[MAX_PATH + 1];
    GetTempPathA(sizeof base, base);
    // The process id plus a static serial gives a new name on each attempt. An existing folder
    // means another try, and any other failure throws.
    static unsigned serial = 0;
    for (;;) {
        char name[64];
        std::snprintf(name, sizeof name, "kelpmill-test-%lu-%u", GetCurrentProcessId(), serial++);
        path = std::string(base) + name;
        if (CreateDirectoryA(path.c_str(), nullptr)) break;
        if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("no temp folder");
    }
#else
    const char* tmp = getenv("TMPDIR");
    // Falls back to /tmp when TMPDIR is unset or empty. mkdtemp rewrites the XXXXXX in place,
    // hence the writable NUL-terminated copy.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kelpmill-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("no temp folder");
    path = buffer.data();
#endif
}

TempFolder::~TempFolder() {
    RemoveTree(path);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot open " + path);
    uint8_t chunk[65536];
    size_t n;
    // Reads in 64 KiB chunks until fread gives 0, so an empty file gives an empty vector.
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot create " + path);
    // An empty vector still creates or truncates the file to zero length. fwrite is skipped
    // because data() may be null.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

bool FileExists(const std::string& path) {
#ifdef _WIN32
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    struct stat info;
    return stat(path.c_str(), &info) == 0;
#endif
}

std::vector<std::string> ListNames(const std::string& folder) {
    std::vector<std::string> names;
#ifdef _WIN32
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = data.cFileName;
            if (name != "." && name != "..") names.push_back(name);
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
#else
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
#endif
    // Sorted because readdir and FindFirstFileA return names in no fixed order. A folder that
    // cannot be opened gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

StWorkingFolder::StWorkingFolder(const std::string& folder) {
    char buffer[4096];
#ifdef _WIN32
    if (_getcwd(buffer, sizeof buffer)) saved = buffer;
    if (_chdir(folder.c_str()) != 0) throw std::runtime_error("cannot enter " + folder);
#else
    if (getcwd(buffer, sizeof buffer)) saved = buffer;
    // If chdir fails, the constructor throws and no destructor runs, so the working folder is left
    // as it was.
    if (chdir(folder.c_str()) != 0) throw std::runtime_error("cannot enter " + folder);
#endif
}

StWorkingFolder::~StWorkingFolder() {
#ifdef _WIN32
    if (_chdir(saved.c_str()) != 0) std::perror("chdir");
#else
    // A failed restore is reported on stderr instead of thrown, since it happens in a destructor.
    if (chdir(saved.c_str()) != 0) std::perror("chdir");
#endif
}

#ifndef _WIN32
struct FifoPartner::Worker {
    std::atomic<bool> stop{false};
    std::thread thread;
};

FifoPartner::FifoPartner(const std::string& fifo, bool writer) : worker(new Worker) {
    Worker* w = worker;
    // Captures the Worker pointer, not this, so the thread only touches the Worker, which lives
    // until the destructor has joined it.
    w->thread = std::thread([w, fifo, writer] {
        while (!w->stop) {
            // O_NONBLOCK keeps the partner itself from waiting. A non-blocking writer open fails
            // while no reader is there, so the loop simply tries again every 5 ms.
            const int descriptor = open(fifo.c_str(), (writer ? O_WRONLY : O_RDONLY) | O_NONBLOCK);
            if (descriptor >= 0) close(descriptor);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

FifoPartner::~FifoPartner() {
    // Stops and joins the thread before deleting the Worker it reads.
    worker->stop = true;
    worker->thread.join();
    delete worker;
}
#endif

std::vector<std::string> SampleNames(const std::string& folder, const std::string& extension) {
    std::vector<std::string> names;
    for (const std::string& name : ListNames(folder)) {
        // The name must be longer than the extension, so a bare ".png" is skipped. "bomb.png"
        // gives "bomb", in ListNames' sorted order.
        if (name.size() > extension.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
            names.push_back(name.substr(0, name.size() - extension.size()));
        }
    }
    return names;
}
