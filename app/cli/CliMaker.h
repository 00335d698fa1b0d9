#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/XHeadlessInterface.h"
#include "app/XKMCommand.h"
#include "app/cli/CliFileKind.h"
#include "app/cli/CliLanguage.h"
#include "app/cli/CliSupport.h"
#include "app/cli/KelpmillCli.h"

namespace cli {

// A refusal of the settings asked for. One about a file names it at the
// start of its message.
struct Refusal {
    std::string message;
    int code;
    bool aboutFile = false;
};

// The value of a whole-number option, from low to high; refused as wrong
// usage otherwise.
int64_t WholeNumber(const Arguments& parsed, const char* option, int64_t low, int64_t high);

// The command handler as the window has it, except that the command line
// neither reads nor writes the window's preferences.
class CliCommand : public XKMCommand {
  public:
    // The tone image is of this resolution, whatever its file said.
    void UseResolution(int32_t dotsPerInch) { SetToneResolution(dotsPerInch); }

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
    // Runs an import command (the tone image or the thumbnail) on the file
    // at the path; a refusal names the file, and for one that is no bitmap
    // says what the file is. A tone data file given as the tone image is
    // opened: its settings become the starting values, and what will not be
    // written as it was is told as warnings.
    void Import(int32_t id, const std::string& path);

    // Selects a list entry by index, alias or text and announces it.
    template <class Entry, int32_t N>
    void Choose(int32_t id, const char* option, const Entry (&entries)[N],
                const std::string& value);

    // Puts a command line text into an edit field as the user would type it.
    void Type(int32_t id, const char* option, const std::string& utf8, size_t limit);
    void RequireEnabled(int32_t id, const char* option);

    // --dpi N: the tone image is of that resolution. For a tone data file,
    // whose line count was found from its cell pitch, the line count becomes
    // the one that keeps the pitch at the new resolution, where one does.
    void SetResolution(int32_t dotsPerInch);
    // --lines N as the user typed it: a decimal number with at most one
    // decimal; whether the field takes its value is the program's to say.
    void SetLineCount(const std::string& value);
    // --density A or A-B: one density, or a range where the image kind has
    // one.
    void SetDensity(const std::string& value);
    // Checks the repeat box.
    void SetRepeat();
    // A file the command reads: refused unless it is a regular file, and
    // remembered so that no output replaces it.
    void UseInput(const std::string& path);
    // Refuses an output that must not be written (see OutputRefusal).
    void CheckOutput(const std::string& path) const;
    // --thumbnail FILE, or auto for the catalogue cut of the tone image.
    void SetThumbnail(const std::string& value);
    // The options both make and pattern take after the tone image is in:
    // --name, --size and --info.
    void Describe(const Arguments& parsed);
    // Validates, then writes the tone data file to -o, or under the default
    // name into -d or the current folder; returns the path written.
    std::string Write(const Arguments& parsed);
    // The path Write writes to.
    std::string Output(const Arguments& parsed);
    // True when the file would hold a cell pitch from a line count but the
    // tone image has no resolution, so the pitch is written as 0.
    bool PitchWithoutResolution();

    CliCommand& Command() { return command; }
    // Standard error when it is a terminal, else null.
    FILE* Terminal() const { return terminal; }

  private:
    // Which setting disables the field.
    std::string Why(int32_t id);
    std::string DefaultOutput();
    // The last refusal's message, with the detail after the program's text.
    std::string ShownMessage(const std::string& detail = std::string()) const;

    // Tells what an opened tone data file will not keep.
    void WarnOfChanges(const std::string& path);

    FILE* err;               // not owned
    FILE* terminal;          // not owned
    XHeadlessInterface* ui;  // owned by the command
    CliCommand command;
    std::vector<std::string> inputs;
    std::string toneInput;              // the tone image's path, when one was imported
    XHeadlessInterface::Message shown;  // the last refusal as the program showed it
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
        throw Refusal{std::string(option) + Say(": unknown entry \"", ": 未知项“") + value +
                          Say("\" (one of ", "”（可用 ") + known +
                          Say(", or an index from 0 to ", "，或序号 0 至 ") +
                          std::to_string(N - 1) + Say(")", "）"),
                      kExitUsage};
    }
    RequireEnabled(id, option);
    command.SetControlSelection(id, chosen);
    Run(id, nullptr);
}

// " (this is a PNG image)" and the like, after "not a BMP file".
std::string WhatItIs(FileKind kind);
// What to say after the message of an image file refused for the reason:
// what kind of damage, or for a file of no image format what the file at the
// path is; empty for the reasons the message says itself.
std::string WhyRefused(XError::Reason why, const std::string& path);

// The path of the file name inside the folder.
std::string InFolder(const std::string& folder, const std::string& name);

// The name of the tone data file made from the tone image at the path: its
// name without folders, the extension replaced by the tone data file's.
std::string DefaultName(const std::string& input);

// Prints the refusal (a cancellation quietly) and returns its exit code.
int Report(FILE* err, const char* subcommand, const Refusal& refusal);

}  // namespace cli
