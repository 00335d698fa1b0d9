#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/XError.h"
#include "framework/XProgress.h"

// Installs the file and PNG decoder factories of the platform the tests run
// on.
void InstallPlatformFiles();

// The platform's spelling of a file in the source tree ("tests/data/x.bmp").
std::string SourcePath(const std::string& relative);

// The platform's path separator: "\\" on Windows, "/" elsewhere.
const char* PathSeparator();

// A fresh empty folder for one test, removed with everything in it when the
// object goes away.
class TempFolder {
  public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::string& Path() const { return path; }
    // The path of a name inside the folder.
    std::string operator/(const std::string& name) const { return path + PathSeparator() + name; }

  private:
    std::string path;
};

// Counts the progress steps a reader takes, as the current progress.
class StepCounter : public XProgress {
  public:
    StepCounter() : XProgress(XString("rows"), kNever, true) { Begin(1000); }
    int32_t steps = 0;
    bool Step() override {
        steps++;
        return XProgress::Step();
    }
};

class XFile;
// A new platform file object (XFile::New) on a platform path; owned by the
// caller.
XFile* NewFile(const std::string& path);
// The file object's path.
std::string PathOf(XFile& file);

// The code of the XError that the action raises, or -1 when it raises none.
template <typename Action>
int32_t CodeOf(Action action) {
    try {
        action();
    } catch (const XError& error) {
        return error.code;
    }
    return -1;
}

// The big-endian 32-bit number at p.
inline uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Whole-file helpers on platform paths, for setting up and checking tests.
std::vector<uint8_t> ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool FileExists(const std::string& path);
// The names in a folder, sorted, without "." and "..".
std::vector<std::string> ListNames(const std::string& folder);
// The names in a folder that end in the extension (".bmp"), sorted and
// without it: the sample files of a folder of test data.
std::vector<std::string> SampleNames(const std::string& folder, const std::string& extension);

// Makes the folder the working folder for a scope.
class StWorkingFolder {
  public:
    explicit StWorkingFolder(const std::string& folder);
    StWorkingFolder(const StWorkingFolder&) = delete;
    StWorkingFolder& operator=(const StWorkingFolder&) = delete;
    ~StWorkingFolder();

  private:
    std::string saved;
};

#ifndef _WIN32
// Opens and closes the other end of a FIFO, over and over, until destroyed:
// code that wrongly waits in open() on the FIFO is released (and then reads
// an empty stream) instead of hanging the tests.
class FifoPartner {
  public:
    FifoPartner(const std::string& fifo, bool writer);
    FifoPartner(const FifoPartner&) = delete;
    FifoPartner& operator=(const FifoPartner&) = delete;
    ~FifoPartner();

  private:
    struct Worker;
    Worker* worker;  // owned
};
#endif
