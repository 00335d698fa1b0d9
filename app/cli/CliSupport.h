#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class XFile;
class XError;
class XString;

namespace cli {

// Parsed arguments of one subcommand: options with values, flags and the
// remaining positional arguments.
struct Arguments {
    std::map<std::string, std::string> values;
    std::map<std::string, bool> flags;
    std::vector<std::string> positional;

    bool Has(const std::string& name) const { return values.count(name) != 0; }
    const std::string& Value(const std::string& name) const { return values.at(name); }
    bool Flag(const std::string& name) const { return flags.count(name) != 0; }
};

// Splits args into options (each name in valued takes a value, as the next
// argument or after "="), flags (names in flags) and positional arguments;
// after "--" every argument is positional. False, with a message in problem,
// for an unknown option, a missing value or an option given twice.
bool ParseArguments(const std::vector<std::string>& args, const std::vector<std::string>& valued,
                    const std::vector<std::string>& flagNames, Arguments& parsed,
                    std::string& problem);

// A new file object on the path; owned by the caller.
XFile* NewFile(const std::string& path);

// Reports an error met on the file at the path, "kelpmill-cli COMMAND:
// PATH: reason", and returns the exit code; a cancellation is quiet.
int ReportError(FILE* err, const char* command, const std::string& path, const XError& error);

// A text of the interface (GBK) in UTF-8.
std::string InterfaceText(const char* text);

int Make(const std::vector<std::string>& args, FILE* out, FILE* err);
int Pattern(const std::vector<std::string>& args, FILE* out, FILE* err);
int Inspect(const std::vector<std::string>& args, FILE* out, FILE* err);
int Extract(const std::vector<std::string>& args, FILE* out, FILE* err);

}  // namespace cli
