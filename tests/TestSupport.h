#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Installs the file factory of the platform the tests run on.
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

class XFile;
// A new platform file object (XFile::New) on a platform path; owned by the
// caller.
XFile* NewFile(const std::string& path);

// Whole-file helpers on platform paths, for setting up and checking tests.
std::vector<uint8_t> ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool FileExists(const std::string& path);
// The names in a folder, sorted, without "." and "..".
std::vector<std::string> ListNames(const std::string& folder);
