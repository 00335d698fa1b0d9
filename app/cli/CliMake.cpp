#include <memory>

#include "app/XKMIds.h"
#include "app/XKMSettings.h"
#include "app/cli/CliMaker.h"
#include "app/cli/CliSupport.h"
#include "app/cli/KelpmillCli.h"
#include "tonefile/XFile.h"

namespace cli {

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
        std::unique_ptr<XFile> tone(NewFile(parsed.positional[0]));
        if (!tone->Exists()) throw Refusal{parsed.positional[0] + ": no such file", kExitError};
        maker.Run(km::kImportTone, tone.get());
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
            maker.Type(km::kLineCount, "--lines", parsed.Value("--lines"), kLineCountLimit);
        }
        if (parsed.Has("--density")) maker.SetDensity(parsed.Value("--density"));
        if (parsed.Flag("--repeat")) maker.SetRepeat();
        maker.Describe(parsed);
        std::fprintf(out, "%s\n", maker.Write(parsed).c_str());
    } catch (const Refusal& refusal) {
        return Report(err, "make", refusal);
    }
    return kExitOk;
}

}  // namespace cli
