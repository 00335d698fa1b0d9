#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/XKMCommand.h"
#include "app/cli/CliSupport.h"
#include "app/cli/KelpmillCli.h"

class XHeadlessInterface;

namespace cli {

// The longest texts the window's edit fields accept, in bytes.
const size_t kLineCountLimit = 5;
const size_t kNameLimit = 16;
const size_t kDensityLimit = 3;
const size_t kFileInfoLimit = 256;

// A refusal of the settings asked for.
struct Refusal {
    std::string message;
    int code;
};

// The command handler as the window has it, except that the command line
// neither reads nor writes the window's preferences.
class CliCommand : public XKMCommand {
  protected:
    void DoCommand(int32_t id, void* argument) override;
};

// Makes one tone data file through the command handler, setting the fields
// as a user of the window would.
class Maker {
  public:
    explicit Maker(FILE* err);

    // Runs one command; a message shown for it becomes a refusal.
    void Run(int32_t id, void* argument);

    // Selects a list entry by index, alias or text and announces it.
    template <class Entry, int32_t N>
    void Choose(int32_t id, const char* option, const Entry (&entries)[N],
                const std::string& value);

    // Puts a command line text into an edit field as the user would type it.
    void Type(int32_t id, const char* option, const std::string& utf8, size_t limit);
    void RequireEnabled(int32_t id, const char* option);

    // --density A or A-B: one density, or a range where the image kind has
    // one.
    void SetDensity(const std::string& value);
    // Checks the repeat box.
    void SetRepeat();
    // --thumbnail FILE, or auto for the catalogue cut of the tone image.
    void SetThumbnail(const std::string& value);
    // The options both make and pattern take after the tone image is in:
    // --name, --size and --info.
    void Describe(const Arguments& parsed);
    // Validates, then writes the tone data file to -o or the default name;
    // returns the path written.
    std::string Write(const Arguments& parsed);

    XKMCommand& Command() { return command; }
    // Standard error when it is a terminal, else null.
    FILE* Terminal() const { return terminal; }

  private:
    // Which setting disables the field.
    std::string Why(int32_t id);
    std::string DefaultOutput();

    FILE* terminal;          // not owned
    XHeadlessInterface* ui;  // owned by the command
    CliCommand command;
};

template <class Entry, int32_t N>
void Maker::Choose(int32_t id, const char* option, const Entry (&entries)[N],
                   const std::string& value) {
    int32_t chosen = -1;
    for (int32_t i = 0; i < N && chosen < 0; ++i) {
        if (value == entries[i].alias || value == InterfaceText(entries[i].text) ||
            value == std::to_string(i)) {
            chosen = i;
        }
    }
    if (chosen < 0) {
        std::string known;
        for (int32_t i = 0; i < N; ++i) {
            known += (i ? ", " : "") + std::string(entries[i].alias);
        }
        throw Refusal{std::string(option) + ": unknown entry \"" + value + "\" (one of " + known +
                          ", or an index from 0 to " + std::to_string(N - 1) + ")",
                      kExitUsage};
    }
    RequireEnabled(id, option);
    command.SetControlSelection(id, chosen);
    Run(id, nullptr);
}

// Prints the refusal (a cancellation quietly) and returns its exit code.
int Report(FILE* err, const char* subcommand, const Refusal& refusal);

}  // namespace cli
