#include <map>
#include <memory>

#include "app/XKMCommand.h"
#include "app/XKMIds.h"
#include "app/XKMSettings.h"
#include "app/cli/CliBatch.h"
#include "app/cli/CliFiles.h"
#include "app/cli/CliLanguage.h"
#include "app/cli/CliMaker.h"
#include "app/cli/CliSupport.h"
#include "app/cli/CliText.h"
#include "app/cli/ConsoleProgress.h"
#include "app/cli/KelpmillCli.h"
#include "tonefile/XString.h"

namespace cli {

namespace {

const int64_t kLowestResolution = 1;
const int64_t kHighestResolution = 10000;
const int64_t kMostJobs = 256;

// Makes one tone data file from the tone image at the path.
int MakeOne(const Arguments& parsed, const std::string& input, FILE* out, FILE* err) {
    Maker maker(err);
    try {
        try {
            maker.Import(km::kImportTone, input);
            if (parsed.Has("--dpi")) {
                maker.Command().UseResolution(static_cast<int32_t>(
                    WholeNumber(parsed, "--dpi", kLowestResolution, kHighestResolution)));
            }
            if (parsed.Has("--thumbnail")) maker.SetThumbnail(parsed.Value("--thumbnail"));
            if (parsed.Has("--expression")) {
                maker.Choose(km::kExpression, "--expression", km::kExpressionEntries,
                             parsed.Value("--expression"));
            }
            if (parsed.Has("--image-kind")) {
                maker.Choose(km::kImageKind, "--image-kind", km::kImageKindEntries,
                             parsed.Value("--image-kind"));
            }
            if (parsed.Has("--lines")) {
                maker.SetLineCount(parsed.Value("--lines"));
            }
            if (parsed.Has("--density")) maker.SetDensity(parsed.Value("--density"));
            if (parsed.Flag("--repeat")) maker.SetRepeat();
            maker.Describe(parsed);
            if (maker.PitchWithoutResolution()) {
                std::fprintf(
                    err, "kelpmill-cli make: %s: %s\n", input.c_str(),
                    Say("warning: the tone image has no resolution, so the cell pitch is "
                        "written as 0; give the resolution with --dpi N",
                        "警告: 网纸图像没有分辨率，网点间距写为 0；请用 --dpi N 指定分辨率"));
            }
            std::fprintf(out, "%s\n", maker.Write(parsed).c_str());
        } catch (Refusal& refusal) {
            // Every report of a file's run says which tone image it was.
            if (!refusal.aboutFile) refusal.message = input + ": " + refusal.message;
            throw;
        }
    } catch (const Refusal& refusal) {
        return Report(err, "make", refusal);
    }
    return kExitOk;
}

// Where the tone image's file is written by default: its default name in -d
// or the current folder.
std::string DefaultTarget(const Arguments& parsed, const std::string& input) {
    const std::string name = DefaultName(input);
    return parsed.Has("-d") ? InFolder(parsed.Value("-d"), name) : name;
}

int Usage(FILE* err, const std::string& problem) {
    std::fprintf(err, "kelpmill-cli make: %s\n", problem.c_str());
    return kExitUsage;
}

}  // namespace

int Make(const std::vector<std::string>& args, FILE* out, FILE* err) {
    Arguments parsed;
    std::string problem;
    const std::vector<std::string> valued = {
        "--thumbnail", "--expression", "--lines", "--image-kind", "--name", "--density",
        "--size",      "--info",       "-o",      "-d",           "--dpi",  "--jobs"};
    if (!ParseArguments(args, valued, {"--repeat"}, parsed, problem)) return Usage(err, problem);
    const std::vector<std::string>& inputs = parsed.positional;
    if (inputs.empty()) {
        return Usage(err, Say("give at least one tone image (try --help)",
                              "请至少指定一个网纸图像（参见 --help）"));
    }
    if (inputs.size() > 1 && parsed.Has("-o")) {
        return Usage(err, Say("-o takes one tone image; give -d DIR for several",
                              "-o 只用于一个网纸图像；多个时请用 -d 文件夹"));
    }
    if (parsed.Has("-o") && parsed.Has("-d")) {
        return Usage(err, Say("give either -o or -d", "-o 和 -d 只能指定一个"));
    }
    int jobs = Batch::Processors();
    try {
        if (parsed.Has("--dpi")) {
            WholeNumber(parsed, "--dpi", kLowestResolution, kHighestResolution);
        }
        if (parsed.Has("--jobs"))
            jobs = static_cast<int>(WholeNumber(parsed, "--jobs", 1, kMostJobs));
    } catch (const Refusal& refusal) {
        return Report(err, "make", refusal);
    }
    if (parsed.Has("-d")) {
        const std::string refusal = MakeFolder(parsed.Value("-d"));
        if (!refusal.empty()) {
            std::fprintf(err, "kelpmill-cli make: %s\n", refusal.c_str());
            return kExitError;
        }
    }
    if (inputs.size() == 1) return MakeOne(parsed, inputs[0], out, err);

    // Two tone images of the same name, or whose outputs are one file
    // through a link, would race for one output (the later one is refused),
    // and an output that is one of the inputs would be replaced while it is
    // read (refused as in a run of its own).
    std::map<std::string, size_t> targets;
    std::vector<std::string> clashes(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::string target = DefaultTarget(parsed, inputs[i]);
        const auto found = targets.emplace(FileKey(target), i);
        if (!found.second) {
            clashes[i] = inputs[i] + Say(": would be written to ", ": 会写入 ") + target +
                         Say(" as well as ", "，与 ") + inputs[found.first->second] +
                         Say("; not made", " 相同；未生成");
        } else {
            clashes[i] = OutputRefusal(target, inputs);
        }
    }
    const auto one = [&](size_t index, FILE* jobOut, FILE* jobErr) {
        if (!clashes[index].empty()) {
            std::fprintf(jobErr, "kelpmill-cli make: %s\n", clashes[index].c_str());
            return static_cast<int>(kExitError);
        }
        return MakeOne(parsed, inputs[index], jobOut, jobErr);
    };
    // A worker that is a program of its own is told the same settings for
    // its one tone image.
    const auto commandLine = [&](size_t index) {
        std::vector<std::string> line;
        if (!clashes[index].empty()) return line;
        line = {"make"};
        for (const auto& value : parsed.values) {
            if (value.first == "--jobs") continue;
            line.push_back(value.first);
            line.push_back(value.second);
        }
        for (const auto& flag : parsed.flags) line.push_back(flag.first);
        line.push_back("--");  // the tone image may be named like an option
        line.push_back(inputs[index]);
        return line;
    };
    return Batch::Run(inputs, jobs, one, commandLine, out, err, ConsoleProgress::Terminal(err),
                      "make");
}

}  // namespace cli
