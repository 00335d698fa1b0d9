#include <cstdlib>
#include <memory>

#include "app/XHeadlessInterface.h"
#include "app/XKMCommand.h"
#include "app/XKMIds.h"
#include "app/XKMSettings.h"
#include "app/cli/CliFiles.h"
#include "app/cli/CliSupport.h"
#include "app/cli/CliText.h"
#include "app/cli/ConsoleProgress.h"
#include "app/cli/KelpmillCli.h"
#include "tonefile/XFile.h"

namespace cli {

namespace {

// The longest texts the window's edit fields accept, in bytes.
const size_t kLineCountLimit = 5;
const size_t kNameLimit = 16;
const size_t kDensityLimit = 3;
const size_t kFileInfoLimit = 256;

// The command handler as the window has it, except that the command line
// neither reads nor writes the window's preferences.
class CliCommand : public XKMCommand {
  protected:
    void DoCommand(int32_t id, void* argument) override {
        if (id == km::kLoadPreferences || id == km::kSavePreferences) return;
        XKMCommand::DoCommand(id, argument);
    }
};

// A refusal of the settings asked for.
struct Refusal {
    std::string message;
    int code;
};

class Maker {
  public:
    explicit Maker(FILE* err) {
        ui = new XHeadlessInterface;
        ui->AddMainWindowControls();
        FILE* terminal = ConsoleProgress::Terminal(err);
        ui->SetProgressMaker([terminal](const XString& title, uint8_t mode, bool cancellable) {
            return new ConsoleProgress(title, mode, cancellable, terminal);
        });
        command.SetInterface(ui);
    }

    // Runs one command; a message shown for it becomes a refusal.
    void Run(int32_t id, void* argument) {
        ui->ClearMessages();
        command.Command(id, argument);
        if (ConsoleProgress::CancelledWork()) throw Refusal{"cancelled", kExitCancelled};
        if (!ui->Messages().empty()) {
            throw Refusal{MessageToUtf8(ui->Messages().front().text), kExitError};
        }
    }

    // Selects a list entry by index, alias or text and announces it.
    template <class Entry, int32_t N>
    void Choose(int32_t id, const char* option, const Entry (&entries)[N],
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
            throw Refusal{std::string(option) + ": unknown entry \"" + value + "\" (one of " +
                              known + ", or an index from 0 to " + std::to_string(N - 1) + ")",
                          kExitUsage};
        }
        RequireEnabled(id, option);
        command.SetControlSelection(id, chosen);
        Run(id, nullptr);
    }

    // Puts a command line text into an edit field as the user would type it.
    void Type(int32_t id, const char* option, const std::string& utf8, size_t limit) {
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

    void RequireEnabled(int32_t id, const char* option) {
        if (command.IsControlEnabled(id)) return;
        throw Refusal{std::string(option) + " is not available with " + Why(id), kExitUsage};
    }

    XKMCommand& Command() { return command; }

  private:
    // Which setting disables the field.
    std::string Why(int32_t id) {
        const bool byExpression = id == km::kLineCount;
        const int32_t list = byExpression ? km::kExpression : km::kImageKind;
        const int32_t index = command.GetControlSelection(list);
        const char* text = byExpression ? km::Expression(index).text : km::ImageKind(index).text;
        const char* alias = byExpression ? km::Expression(index).alias : km::ImageKind(index).alias;
        return std::string(byExpression ? "expression " : "image kind ") + alias + " (" +
               InterfaceText(text) + ")";
    }

    XHeadlessInterface* ui;  // owned by the command
    CliCommand command;
};

void SetDensity(Maker& maker, const std::string& value) {
    const size_t dash = value.find('-', 1);
    const std::string from = value.substr(0, dash);
    XKMCommand& command = maker.Command();
    if (dash == std::string::npos) {
        maker.RequireEnabled(km::kDensityTo, "--density");
        if (command.IsControlEnabled(km::kDensityFrom)) {
            maker.Type(km::kDensityFrom, "--density", from, kDensityLimit);
        }
        maker.Type(km::kDensityTo, "--density", from, kDensityLimit);
        return;
    }
    maker.RequireEnabled(km::kDensityFrom, "--density with a range");
    maker.Type(km::kDensityFrom, "--density", from, kDensityLimit);
    maker.Type(km::kDensityTo, "--density", value.substr(dash + 1), kDensityLimit);
}

std::string DefaultOutput(XKMCommand& command) {
    XString name;
    command.Command(km::kDefaultFileName, &name);
    return ToUtf8(std::string(name.CStr(), static_cast<size_t>(name.Length())), kSystem);
}

int Report(FILE* err, const Refusal& refusal) {
    if (refusal.code != kExitCancelled) {
        std::fprintf(err, "kelpmill-cli make: %s\n", refusal.message.c_str());
    }
    return refusal.code;
}

}  // namespace

int Make(const std::vector<std::string>& args, FILE* out, FILE* err) {
    Arguments parsed;
    std::string problem;
    const std::vector<std::string> valued = {"--thumbnail",  "--expression", "--lines",
                                             "--image-kind", "--name",       "--density",
                                             "--size",       "--info",       "-o"};
    if (!ParseArguments(args, valued, {"--repeat"}, parsed, problem) ||
        parsed.positional.size() != 1) {
        if (problem.empty()) problem = "give exactly one tone image (try --help)";
        std::fprintf(err, "kelpmill-cli make: %s\n", problem.c_str());
        return kExitUsage;
    }
    Maker maker(err);
    try {
        std::vector<std::string> inputs = {parsed.positional[0]};
        if (parsed.Has("--thumbnail")) inputs.push_back(parsed.Value("--thumbnail"));
        for (const std::string& input : inputs) {
            const std::string refusal = InputRefusal(input);
            if (!refusal.empty()) throw Refusal{refusal, kExitError};
        }
        std::unique_ptr<XFile> tone(NewFile(parsed.positional[0]));
        maker.Run(km::kImportTone, tone.get());
        if (parsed.Has("--thumbnail")) {
            std::unique_ptr<XFile> thumbnail(NewFile(parsed.Value("--thumbnail")));
            maker.Run(km::kImportThumbnail, thumbnail.get());
        }
        if (parsed.Has("--expression")) {
            maker.Choose(km::kExpression, "--expression", km::kExpressionEntries,
                         parsed.Value("--expression"));
        }
        if (parsed.Has("--image-kind")) {
            maker.Choose(km::kImageKind, "--image-kind", km::kImageKindEntries,
                         parsed.Value("--image-kind"));
        }
        if (parsed.Has("--lines")) {
            maker.Type(km::kLineCount, "--lines", parsed.Value("--lines"), kLineCountLimit);
        }
        if (parsed.Has("--name")) {
            maker.Type(km::kName, "--name", parsed.Value("--name"), kNameLimit);
        }
        if (parsed.Has("--density")) SetDensity(maker, parsed.Value("--density"));
        if (parsed.Flag("--repeat")) {
            maker.RequireEnabled(km::kRepeat, "--repeat");
            maker.Command().SetControlChecked(km::kRepeat, true);
            maker.Run(km::kRepeat, nullptr);
        }
        if (parsed.Has("--size")) {
            maker.Choose(km::kSize, "--size", km::kSizeEntries, parsed.Value("--size"));
        }
        if (parsed.Has("--info")) {
            maker.Type(km::kFileInfo, "--info", parsed.Value("--info"), kFileInfoLimit);
        }

        bool valid = false;
        maker.Run(km::kValidate, &valid);
        const std::string output =
            parsed.Has("-o") ? parsed.Value("-o") : DefaultOutput(maker.Command());
        const std::string refusal = OutputRefusal(output, inputs);
        if (!refusal.empty()) throw Refusal{refusal, kExitError};
        std::unique_ptr<XFile> target(NewFile(output));
        maker.Run(km::kGenerate, target.get());
        std::fprintf(out, "%s\n", output.c_str());
    } catch (const Refusal& refusal) {
        return Report(err, refusal);
    }
    return kExitOk;
}

}  // namespace cli
