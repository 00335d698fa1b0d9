/*
 * Writes a benchmark's data file and returns a platform file on its path. The platform file layer
 * is chosen at compile time, its factory is installed, and then the writer runs. With no layer or
 * a failed write, it prints the benchmark's name and the reason, and returns null.
 */
#include "BenchFiles.h"

#include <cstdio>

#include "tonefile/XFile.h"

#ifdef _WIN32
#if __has_include("tonefile/win/WFile.h")
#include "tonefile/win/WFile.h"
#define KELPMILL_BENCH_FILE WFile
#endif
#else
#include "tonefile/posix/PFile.h"
#define KELPMILL_BENCH_FILE PFile
#endif

std::unique_ptr<XFile> BenchWrittenFile(const char* name, const std::string& path,
                                        bool (*write)(const std::string& path)) {
#ifndef KELPMILL_BENCH_FILE
    (void)path;
    (void)write;
    std::printf("%s: no platform file layer\n", name);
    return nullptr;
#else
    // This is set before XFile::New below, so that New makes this platform's file.
    XFile::SetFactory(&KELPMILL_BENCH_FILE::Make);
    if (!write(path)) {
        std::printf("%s: cannot write %s\n", name, path.c_str());
        return nullptr;
    }
    std::unique_ptr<XFile> file(XFile::New());
    file->SetPath(XString(path.c_str()));
    return file;
#endif
}
