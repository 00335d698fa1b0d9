#pragma once

#include <memory>
#include <string>

class XFile;

// For benchmarks that read a file they write first: installs the platform's
// files and gives the file at the path once `write` has put it there. Null,
// after a message naming the benchmark, when the build has no platform file
// layer or the file could not be written.
std::unique_ptr<XFile> BenchWrittenFile(const char* name, const std::string& path,
                                        bool (*write)(const std::string& path));
