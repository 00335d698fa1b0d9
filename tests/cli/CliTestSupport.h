#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// One run of the tool with its exit code and what it printed.
struct CliResult {
    int code;
    std::string out;
    std::string err;
};

// Everything written to a temporary file, which is then closed.
std::string Drain(FILE* file);

// The signals the tool turns into a cancellation: interrupt, termination
// and, where there is one, hang-up.
const std::vector<int>& CancellingSignals();

// Sets the locale variables LC_ALL, LC_MESSAGES and LANG (null unsets one)
// for a scope, and restores them afterwards.
class StLocale {
  public:
    StLocale(const char* all, const char* messages, const char* lang);
    StLocale(const StLocale&) = delete;
    StLocale& operator=(const StLocale&) = delete;
    ~StLocale();

  private:
    std::vector<std::pair<std::string, std::string>> saved;  // name, value
    std::vector<bool> wasSet;
};

// Runs the tool on the arguments, capturing both outputs, with LC_ALL set
// to the locale (English unless told otherwise); a null locale leaves the
// variables as they are.
CliResult RunCli(const std::vector<std::string>& args, const char* locale = "C");

// As above, with a step just before the tool starts, once its outputs are
// open, and one just after it ends, while its signal handlers are still in
// place.
CliResult RunCli(const std::vector<std::string>& args, const std::function<void()>& before,
                 const std::function<void()>& after, const char* locale = "C");
