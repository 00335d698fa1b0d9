#include "app/cli/CliMaker.h"

#include <memory>

#include "app/XHeadlessInterface.h"
#include "app/XKMIds.h"
#include "app/XKMSettings.h"
#include "app/cli/CliText.h"
#include "app/cli/ConsoleProgress.h"
#include "tonefile/XFile.h"

#ifdef _WIN32
#include <io.h>
#define KELPMILL_ISATTY(f) _isatty(_fileno(f))
#else
#include <unistd.h>
#define KELPMILL_ISATTY(f) isatty(fileno(f))
#endif

namespace cli {

void CliCommand::DoCommand(int32_t id, void* argument) {
    if (id == km::kLoadPreferences || id == km::kSavePreferences) return;
    XKMCommand::DoCommand(id, argument);
}

Maker::Maker(FILE* err) : terminal(KELPMILL_ISATTY(err) ? err : nullptr) {
    ui = new XHeadlessInterface;
    ui->AddMainWindowControls();
    FILE* shown = terminal;
    ui->SetProgressMaker([shown](const XString& title, uint8_t mode, bool cancellable) {
        return new ConsoleProgress(title, mode, cancellable, shown);
    });
    command.SetInterface(ui);
}

void Maker::Run(int32_t id, void* argument) {
    ui->ClearMessages();
    command.Command(id, argument);
    if (ConsoleProgress::CancelledWork()) throw Refusal{"cancelled", kExitCancelled};
    if (!ui->Messages().empty()) {
        throw Refusal{MessageToUtf8(ui->Messages().front().text), kExitError};
    }
}

void Maker::Type(int32_t id, const char* option, const std::string& utf8, size_t limit) {
    RequireEnabled(id, option);
    std::string bytes;
    if (!FromUtf8(utf8, kGbk, bytes)) {
        throw Refusal{std::string(option) + ": the text cannot be written in the GBK code page",
                      kExitUsage};
    }
    if (bytes.size() > limit) {
        throw Refusal{std::string(option) + ": at most " + std::to_string(limit) +
                          " bytes fit into the field",
                      kExitUsage};
    }
    command.SetControlText(id, XString(bytes.data(), static_cast<int32_t>(bytes.size())));
    Run(id, nullptr);
}

void Maker::RequireEnabled(int32_t id, const char* option) {
    if (command.IsControlEnabled(id)) return;
    throw Refusal{std::string(option) + " is not available with " + Why(id), kExitUsage};
}

std::string Maker::Why(int32_t id) {
    const bool byExpression = id == km::kLineCount;
    const int32_t list = byExpression ? km::kExpression : km::kImageKind;
    const int32_t index = command.GetControlSelection(list);
    const char* text = byExpression ? km::Expression(index).text : km::ImageKind(index).text;
    const char* alias = byExpression ? km::Expression(index).alias : km::ImageKind(index).alias;
    return std::string(byExpression ? "expression " : "image kind ") + alias + " (" +
           InterfaceText(text) + ")";
}

void Maker::SetDensity(const std::string& value) {
    const size_t dash = value.find('-', 1);
    const std::string from = value.substr(0, dash);
    if (dash == std::string::npos) {
        RequireEnabled(km::kDensityTo, "--density");
        if (command.IsControlEnabled(km::kDensityFrom)) {
            Type(km::kDensityFrom, "--density", from, kDensityLimit);
        }
        Type(km::kDensityTo, "--density", from, kDensityLimit);
        return;
    }
    RequireEnabled(km::kDensityFrom, "--density with a range");
    Type(km::kDensityFrom, "--density", from, kDensityLimit);
    Type(km::kDensityTo, "--density", value.substr(dash + 1), kDensityLimit);
}

void Maker::SetRepeat() {
    RequireEnabled(km::kRepeat, "--repeat");
    command.SetControlChecked(km::kRepeat, true);
    Run(km::kRepeat, nullptr);
}

void Maker::SetThumbnail(const std::string& value) {
    if (value == "auto") {
        Run(km::kCutThumbnail, nullptr);
        return;
    }
    std::unique_ptr<XFile> thumbnail(NewFile(value));
    if (!thumbnail->Exists()) throw Refusal{value + ": no such file", kExitError};
    Run(km::kImportThumbnail, thumbnail.get());
}

void Maker::Describe(const Arguments& parsed) {
    if (parsed.Has("--name")) Type(km::kName, "--name", parsed.Value("--name"), kNameLimit);
    if (parsed.Has("--size")) Choose(km::kSize, "--size", km::kSizeEntries, parsed.Value("--size"));
    if (parsed.Has("--info")) {
        Type(km::kFileInfo, "--info", parsed.Value("--info"), kFileInfoLimit);
    }
}

std::string Maker::Write(const Arguments& parsed) {
    bool valid = false;
    Run(km::kValidate, &valid);
    const std::string output = parsed.Has("-o") ? parsed.Value("-o") : DefaultOutput();
    std::unique_ptr<XFile> target(NewFile(output));
    Run(km::kGenerate, target.get());
    return output;
}

std::string Maker::DefaultOutput() {
    XString name;
    command.Command(km::kDefaultFileName, &name);
    return ToUtf8(std::string(name.CStr(), static_cast<size_t>(name.Length())), kSystem);
}

int Report(FILE* err, const char* subcommand, const Refusal& refusal) {
    if (refusal.code != kExitCancelled) {
        std::fprintf(err, "kelpmill-cli %s: %s\n", subcommand, refusal.message.c_str());
    }
    return refusal.code;
}

}  // namespace cli
