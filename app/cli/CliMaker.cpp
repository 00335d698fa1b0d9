/*
 * Drives the tone-image command handler without a window for the make subcommand. A Maker owns a
 * headless interface whose progress bars print to the terminal, and each option becomes a control
 * change followed by Run of the matching command id. Run turns a cancellation, or the first
 * message the command showed, into a Refusal that carries an exit code; Import, Write and the
 * setters then put the path or option name in front of it. The caller imports the tone image
 * first, since that records toneInput and the inputs CheckOutput guards, then applies settings and
 * Describe, and calls Write last to validate and generate. Free helpers parse whole numbers, build
 * default names and folder paths, and print a Refusal.
 */
#include "app/cli/CliMaker.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "app/XHeadlessInterface.h"
#include "app/XKMIds.h"
#include "app/XKMSettings.h"
#include "app/XKMToneOpener.h"
#include "app/cli/CliFileKind.h"
#include "app/cli/CliFiles.h"
#include "app/cli/CliLanguage.h"
#include "app/cli/CliText.h"
#include "app/cli/ConsoleProgress.h"
#include "tonefile/XFile.h"

namespace cli {

// Loading and saving preferences are ignored here; every other id goes to XKMCommand's handler
// unchanged.
void CliCommand::DoCommand(int32_t id, void* argument) {
    if (id == km::kLoadPreferences || id == km::kSavePreferences) return;
    XKMCommand::DoCommand(id, argument);
}

// The progress maker captures a copy of the chosen stream, not this, so every progress the
// interface creates writes to the stream Terminal picked for err.
Maker::Maker(FILE* err) : err(err), terminal(ConsoleProgress::Terminal(err)) {
    ui = new XHeadlessInterface;
    ui->AddMainWindowControls();
    FILE* shown = terminal;
    ui->SetProgressMaker([shown](const XString& title, uint8_t mode, bool cancellable) {
        return new ConsoleProgress(title, mode, cancellable, shown);
    });
    command.SetInterface(ui);
}

int64_t WholeNumber(const Arguments& parsed, const char* option, int64_t low, int64_t high) {
    const std::string& text = parsed.Value(option);
    char* end = nullptr;
    // errno is cleared first so that ERANGE reflects this call alone; strtoll skips leading
    // spaces, so " 5" passes while "5x" leaves end on 'x' and is refused.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // Example: "--jobs 0" with the range 1 to 256 parses to 0, which is below low, so it is
    // refused with kExitUsage.
    if (text.empty() || *end != '\0' || errno == ERANGE || value < low || value > high) {
        throw Refusal{std::string(option) + Say(": \"", ": “") + text +
                          Say("\" is not a whole number from ", "”不是整数，应为 ") +
                          std::to_string(low) + Say(" to ", " 至 ") + std::to_string(high),
                      kExitUsage};
    }
    return value;
}

void Maker::Run(int32_t id, void* argument) {
    // Clearing the messages and resetting shown keeps a message from an earlier command from being
    // blamed on this one.
    ui->ClearMessages();
    shown = XHeadlessInterface::Message();
    command.Command(id, argument);
    // Cancellation is checked before the messages, and Report prints nothing for kExitCancelled.
    if (ConsoleProgress::CancelledWork()) throw Refusal{"cancelled", kExitCancelled};
    // Only the first message besides the opener's warning becomes the Refusal; any after it go
    // unreported.
    for (const XHeadlessInterface::Message& message : ui->Messages()) {
        // The warning of an opened file is told on its own (WarnOfChanges).
        if (message.title == XString(XKMToneOpener::WarningTitle())) continue;
        shown = message;
        throw Refusal{ShownMessage(), kExitError};
    }
}

std::string Maker::ShownMessage(const std::string& detail) const {
    // A message not raised by an error is the system's own text; one from an error lets its source
    // and code pick the English.
    if (!shown.fromError) return ProgramMessage(shown.text, detail);
    return ProgramMessage(shown.source, shown.code, shown.text, detail);
}

// The result is a parenthesised detail for ShownMessage; it is empty for any other reason, and
// Import then keeps Run's message.
std::string WhyRefused(XError::Reason why, const std::string& path) {
    switch (why) {
        case XError::kNotImage:
            // Bitmaps and PNG images are read, so say what the file is instead.
            return WhatItIs(SniffFileKind(path));
        case XError::kDamagedBitmap:
            return Say(" (a damaged bitmap, or one of a kind this program does not read)",
                       "（位图已损坏，或本程序不能读取该种位图）");
        case XError::kDamagedPng:
            return Say(" (a damaged PNG image)", "（PNG图像已损坏）");
        default:
            return std::string();
    }
}

void Maker::Import(int32_t id, const std::string& path) {
    // A refused path throws before the file is opened; an accepted one joins inputs, so that
    // CheckOutput can refuse to write over it.
    UseInput(path);
    if (id == km::kImportTone) toneInput = path;
    std::unique_ptr<XFile> file(NewFile(path));
    try {
        Run(id, file.get());
        if (id == km::kImportTone) WarnOfChanges(path);
    } catch (Refusal& refusal) {
        // A cancellation passes through without the path, since nothing is printed for it.
        if (refusal.code == kExitCancelled) throw;
        if (shown.why == XError::kDamagedToneData) {
            // The program's text names the file and the damage found.
            const std::string own =
                ToUtf8(std::string(shown.text.CStr(), shown.text.Length()), kGbk);
            refusal.message = SpeaksChinese() ? own
                                              : "a damaged tone data file, or one larger than this "
                                                "program writes [" +
                                                    own + "]";
        } else {
            const std::string why = WhyRefused(shown.why, path);
            if (!why.empty()) refusal.message = ShownMessage(why);
        }
        refusal.message = path + ": " + refusal.message;
        // aboutFile tells MakeOne that the message already names a file, so it does not add the
        // tone image's path again.
        refusal.aboutFile = true;
        throw;
    }
}

void Maker::WarnOfChanges(const std::string& path) {
    // Each change the opened file reported prints one warning line; none of them stops the run.
    for (const XKMOpenedTone::Change& change : command.OpenedChanges()) {
        XString text;
        XKMToneOpener::ChangeText(change, text);
        const std::string own = ToUtf8(std::string(text.CStr(), text.Length()), kGbk);
        const std::string said =
            SpeaksChinese() ? own : XKMToneOpener::ChangeInEnglish(change) + " [" + own + "]";
        std::fprintf(err, "kelpmill-cli make: %s: %s%s\n", path.c_str(), Say("warning: ", "警告: "),
                     said.c_str());
    }
}

void Maker::Type(int32_t id, const char* option, const std::string& utf8, size_t limit) {
    RequireEnabled(id, option);
    std::string bytes;
    // The limit counts GBK bytes, not UTF-8 ones: a Chinese character is three bytes in UTF-8 but
    // two in GBK, so 10 such characters are 20 bytes here.
    if (!FromUtf8(utf8, kGbk, bytes)) {
        throw Refusal{std::string(option) + Say(": the text cannot be written in the GBK code page",
                                                ": 该文字无法用 GBK 代码页表示"),
                      kExitUsage};
    }
    if (bytes.size() > limit) {
        throw Refusal{std::string(option) + Say(": at most ", ": 该栏最多容纳 ") +
                          std::to_string(limit) + Say(" bytes fit into the field", " 字节"),
                      kExitUsage};
    }
    // Setting the text and then running the same id mimics typing into the field, and Run reports
    // whatever the handler objects to.
    command.SetControlText(id, XString(bytes.data(), static_cast<int32_t>(bytes.size())));
    Run(id, nullptr);
}

void Maker::RequireEnabled(int32_t id, const char* option) {
    if (command.IsControlEnabled(id)) return;
    throw Refusal{std::string(option) + Say(" is not available with ", " 不可用于 ") + Why(id),
                  kExitUsage};
}

std::string Maker::Why(int32_t id) {
    // Only the line count is blamed on the expression list; any other id is blamed on the image
    // kind selection.
    const bool byExpression = id == km::kLineCount;
    const int32_t list = byExpression ? km::kExpression : km::kImageKind;
    const int32_t index = command.GetControlSelection(list);
    const char* text = byExpression ? km::Expression(index).text : km::ImageKind(index).text;
    const char* alias = byExpression ? km::Expression(index).alias : km::ImageKind(index).alias;
    return std::string(byExpression ? Say("expression ", "表现 ")
                                    : Say("image kind ", "图像种类 ")) +
           alias + " (" + InterfaceText(text) + ")";
}

namespace {

// The digits of the text from the position on; their count.
size_t Digits(const std::string& text, size_t from) {
    size_t n = 0;
    while (from + n < text.size() && text[from + n] >= '0' && text[from + n] <= '9') ++n;
    return n;
}

}  // namespace

void Maker::SetLineCount(const std::string& value) {
    // A decimal number as written by hand: digits with an optional point and
    // decimals, perhaps a sign.
    const size_t sign = !value.empty() && (value[0] == '-' || value[0] == '+') ? 1 : 0;
    const size_t whole = Digits(value, sign);
    const bool point = sign + whole < value.size() && value[sign + whole] == '.';
    const size_t decimals = point ? Digits(value, sign + whole + 1) : 0;
    if (whole + decimals == 0 || sign + whole + point + decimals != value.size()) {
        throw Refusal{
            Say("--lines: \"", "--lines: “") + value + Say("\" is not a number", "”不是数字"),
            kExitUsage};
    }
    // A sign is refused even though it parses. The upper bound of 1000 is not compared here; only
    // the length against kLineCountBytes is.
    if (sign || decimals > 1 || value.size() > static_cast<size_t>(km::kLineCountBytes)) {
        throw Refusal{Say("--lines: a number from 0 to 1000 with at most one decimal",
                          "--lines: 应为 0 至 1000 的数，最多一位小数"),
                      kExitUsage};
    }
    Type(km::kLineCount, "--lines", value, km::kLineCountBytes);
}

void Maker::SetDensity(const std::string& value) {
    // The search starts at 1, so a leading dash is never a separator: "-5" stays whole and fails
    // the digit check, while "20-80" splits into "20" and "80".
    const size_t dash = value.find('-', 1);
    const std::string from = value.substr(0, dash);
    const std::string to = dash == std::string::npos ? from : value.substr(dash + 1);
    for (const std::string& part : {from, to}) {
        if (part.empty() || Digits(part, 0) != part.size() ||
            part.size() > static_cast<size_t>(km::kDensityBytes)) {
            throw Refusal{Say("--density: whole percents from 0 to 100",
                              "--density: 应为 0 至 100 的整数百分比"),
                          kExitUsage};
        }
    }
    // A single value sets To, and From as well when it is enabled, so the range covers that one
    // density.
    if (dash == std::string::npos) {
        RequireEnabled(km::kDensityTo, "--density");
        if (command.IsControlEnabled(km::kDensityFrom)) {
            Type(km::kDensityFrom, "--density", from, km::kDensityBytes);
        }
        Type(km::kDensityTo, "--density", from, km::kDensityBytes);
        return;
    }
    // A range needs From enabled; From is typed before To, as a user would fill the fields.
    RequireEnabled(km::kDensityFrom, "--density with a range");
    Type(km::kDensityFrom, "--density", from, km::kDensityBytes);
    Type(km::kDensityTo, "--density", value.substr(dash + 1), km::kDensityBytes);
}

void Maker::SetResolution(int32_t dotsPerInch) {
    XString lines;
    command.GetControlText(km::kLineCount, lines);
    const bool opened = SniffFileKind(toneInput) == FileKind::kToneData;
    // The pitch must be taken from the old resolution and line count before UseResolution changes
    // Resolution().
    const bool pitched = command.IsControlEnabled(km::kLineCount) && lines.ToFloat() >= 1.0;
    const int32_t pitch = XKMCommand::CellPitch(command.Resolution(), lines.ToFloat());
    command.UseResolution(dotsPerInch);
    // Only for an opened tone data file with a line count of at least 1 in use may LineCountFor
    // rewrite lines; when it returns true, the new count is typed and run.
    if (opened && pitched && XKMToneOpener::LineCountFor(pitch, dotsPerInch, lines)) {
        command.SetControlText(km::kLineCount, lines);
        Run(km::kLineCount, nullptr);
    }
}

void Maker::SetRepeat() {
    RequireEnabled(km::kRepeat, "--repeat");
    command.SetControlChecked(km::kRepeat, true);
    Run(km::kRepeat, nullptr);
}

void Maker::SetThumbnail(const std::string& value) {
    // "auto" cuts the thumbnail from the tone image, so a file named auto must be given with a
    // folder, such as ./auto.
    if (value == "auto") {
        Run(km::kCutThumbnail, nullptr);
        return;
    }
    // A thumbnail is checked and added to inputs like any input, but it does not become toneInput.
    Import(km::kImportThumbnail, value);
}

void Maker::UseInput(const std::string& path) {
    const std::string refusal = InputRefusal(path);
    // The third field marks the message as already naming its file.
    if (!refusal.empty()) throw Refusal{refusal, kExitError, true};
    inputs.push_back(path);
}

void Maker::CheckOutput(const std::string& path) const {
    const std::string refusal = OutputRefusal(path, inputs);
    if (!refusal.empty()) throw Refusal{refusal, kExitError, true};
}

void Maker::Describe(const Arguments& parsed) {
    if (parsed.Has("--name")) Type(km::kName, "--name", parsed.Value("--name"), km::kNameBytes);
    if (parsed.Has("--size")) Choose(km::kSize, "--size", km::kSizeEntries, parsed.Value("--size"));
    if (parsed.Has("--info")) {
        Type(km::kFileInfo, "--info", parsed.Value("--info"), km::kFileInfoBytes);
    }
}

std::string Maker::Write(const Arguments& parsed) {
    bool valid = false;
    // Validation runs before the output is chosen, so a setting the handler refuses stops the run
    // before any file is created.
    Run(km::kValidate, &valid);
    const std::string output = Output(parsed);
    // The output is checked against every input before NewFile, so a refused output is never
    // opened.
    CheckOutput(output);
    std::unique_ptr<XFile> target(NewFile(output));
    try {
        Run(km::kGenerate, target.get());
    } catch (Refusal& refusal) {
        if (refusal.code == kExitCancelled) throw;
        refusal.message = output + ": " + refusal.message;
        refusal.aboutFile = true;
        throw;
    }
    return output;
}

std::string Maker::Output(const Arguments& parsed) {
    // -o wins over -d; Make refuses the two together.
    if (parsed.Has("-o")) return parsed.Value("-o");
    if (parsed.Has("-d")) return InFolder(parsed.Value("-d"), DefaultOutput());
    return DefaultOutput();
}

bool Maker::PitchWithoutResolution() {
    // True only without a resolution and with a line count of at least 1 in use, the case where
    // MakeOne warns that the pitch is written as 0.
    if (command.Resolution() != 0 || !command.IsControlEnabled(km::kLineCount)) return false;
    XString lines;
    command.GetControlText(km::kLineCount, lines);
    return lines.ToFloat() >= 1.0;
}

std::string Maker::DefaultOutput() {
#ifndef _WIN32
    // The command handler finds the extension by the rules of the window's
    // code page, where a UTF-8 name may hide its dot inside a character.
    if (!toneInput.empty()) return DefaultName(toneInput);
#endif
    XString name;
    command.Command(km::kDefaultFileName, &name);
    // The handler's name is in the system code page and is converted to UTF-8.
    return ToUtf8(std::string(name.CStr(), static_cast<size_t>(name.Length())), kSystem);
}

namespace {

// The name of the file at the path, without its folders.
std::string BaseName(const std::string& path) {
#ifdef _WIN32
    // On Windows a drive colon also ends the folder part: "C:tone.bmp" gives "tone.bmp".
    const size_t slash = path.find_last_of("/\\:");
#else
    const size_t slash = path.rfind('/');
#endif
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string DefaultName(const std::string& input) {
    const std::string name = BaseName(input);
#ifdef _WIN32
    std::string bytes;
    // A name the system code page cannot hold is passed on as its UTF-8 bytes.
    if (!FromUtf8(name, kSystem, bytes)) bytes = name;
    XString target;
    XKMCommand::MakeDefaultFileName(XString(bytes.data(), static_cast<int32_t>(bytes.size())),
                                    target);
    return ToUtf8(std::string(target.CStr(), static_cast<size_t>(target.Length())), kSystem);
#else
    // No byte of a UTF-8 character is a dot, so the last dot is the one.
    const size_t dot = name.rfind('.');
    XString extension;
    // An empty name is passed only to get the extension the handler appends.
    XKMCommand::MakeDefaultFileName(XString(), extension);
    return name.substr(0, dot) + extension.CStr();
#endif
}

std::string WhatItIs(FileKind kind) {
    if (kind == FileKind::kUnknown) return Say(" (unknown)", "（未知）");
    return Say(" (this is ", "（这是") + FileKindName(kind) + Say(")", "）");
}

std::string InFolder(const std::string& folder, const std::string& name) {
    // An empty folder means the current one, so the bare name is returned.
    if (folder.empty()) return name;
    const char last = folder.back();
    const bool separated = last == '/'
#ifdef _WIN32
                           || last == '\\' || last == ':'
#endif
        ;
    return separated ? folder + name : folder + "/" + name;
}

int Report(FILE* err, const char* subcommand, const Refusal& refusal) {
    // A cancellation prints nothing but still returns its exit code.
    if (refusal.code != kExitCancelled) {
        std::fprintf(err, "kelpmill-cli %s: %s\n", subcommand, refusal.message.c_str());
    }
    return refusal.code;
}

}  // namespace cli
