/*
 * Starts the console program: installs the platform's file and PNG decoder factories, gathers the
 * arguments in UTF-8 and returns cli::Run's result as the exit status. On Windows the arguments
 * come from the wide command line, converted to UTF-8, and the program's own path is recorded for
 * the worker processes of a batch; elsewhere argv is passed on byte for byte.
 */
#include <string>
#include <vector>

#include "app/cli/CliWorkers.h"
#include "app/cli/KelpmillCli.h"
#include "tonefile/XFile.h"
#include "tonefile/XImageDecoder.h"

#ifdef _WIN32
#include "framework/win/WinApi.h"
#if __has_include("tonefile/win/WFile.h")
#include "tonefile/wic/WPngDecoder.h"
#include "tonefile/win/WFile.h"
#define KELPMILL_PLATFORM_FILE WFile
#define KELPMILL_PLATFORM_PNG WPngDecoder
#endif
#else
#include "tonefile/libpng/PPngDecoder.h"
#include "tonefile/posix/PFile.h"
#define KELPMILL_PLATFORM_FILE PFile
#define KELPMILL_PLATFORM_PNG PPngDecoder
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args;
#ifdef KELPMILL_PLATFORM_FILE
    XFile::SetFactory(&KELPMILL_PLATFORM_FILE::Make);
    XImageDecoder::SetPngFactory(&KELPMILL_PLATFORM_PNG::Make);
#endif
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);
    // The arguments as the user typed them, in UTF-8.
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; wide && i < count; ++i) {
        // The first call only measures: with -1 as the length the count includes the terminating
        // null, so the string gets n - 1 characters and the second call writes that null into the
        // string's own terminator.
        const int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(n > 0 ? static_cast<size_t>(n - 1) : 0, '\0');
        if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, &arg[0], n, nullptr, nullptr);
        args.push_back(arg);
    }
    LocalFree(wide);
    // Batches run their files in more of this program.
    wchar_t self[MAX_PATH];
    // A path too long for MAX_PATH, or a failed call, leaves no program recorded.
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        // Here the length is given, so no null is counted and the string takes all n bytes.
        const int n = WideCharToMultiByte(CP_UTF8, 0, self, static_cast<int>(length), nullptr, 0,
                                          nullptr, nullptr);
        std::string program(n > 0 ? static_cast<size_t>(n) : 0, '\0');
        if (n > 0) {
            WideCharToMultiByte(CP_UTF8, 0, self, static_cast<int>(length), &program[0], n, nullptr,
                                nullptr);
        }
        cli::Workers::SetProgram(program);
    }
    (void)argc;
    (void)argv;
#else
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
#endif
    return cli::Run(args, stdout, stderr);
}
