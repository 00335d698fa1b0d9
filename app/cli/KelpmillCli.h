#pragma once

#include <cstdio>
#include <string>
#include <vector>

// kelpmill-cli: makes, inspects and extracts tone data files without the
// window, through the same command handler the window drives.
namespace cli {

enum ExitCode { kExitOk = 0, kExitError = 1, kExitUsage = 2, kExitCancelled = 130 };

// Runs one command line (arguments in UTF-8, without the program name);
// reports go to out and err. Returns the exit code. The platform's file
// factory must be installed.
int Run(const std::vector<std::string>& args, FILE* out, FILE* err);

}  // namespace cli
