#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/XKMIds.h"
#include "app/XKMSettings.h"
#include "app/cli/CliBitmap.h"
#include "app/cli/CliFiles.h"
#include "app/cli/CliLanguage.h"
#include "app/cli/CliMaker.h"
#include "app/cli/CliSupport.h"
#include "app/cli/ConsoleProgress.h"
#include "app/cli/KelpmillCli.h"
#include "framework/XError.h"
#include "imaging/XImage.h"
#include "pattern/XPatternGenerator.h"
#include "pattern/XPatternKinds.h"

namespace cli {

namespace {

// The kinds' names, in the order of their values.
std::string KindNames() {
    std::string names;
    for (int32_t k = 0; k < XPatternKinds::kCount; ++k) {
        names += (k ? ", " : "") +
                 std::string(XPatternKinds::Of(static_cast<XPatternRequest::Kind>(k)).name);
    }
    return names;
}

Refusal Usage(const std::string& message) {
    return Refusal{message, kExitUsage};
}

// A decimal number from the full text of an option.
double Decimal(const std::string& text, const char* option) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value)) {
        throw Usage(std::string(option) + ": \"" + text + "\" is not a number");
    }
    return value;
}

template <size_t N>
int32_t Named(const std::string& value, const char* option, const char* const (&names)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (value == names[i]) return static_cast<int32_t>(i);
    }
    std::string known;
    for (size_t i = 0; i < N; ++i) known += (i ? ", " : "") + std::string(names[i]);
    throw Usage(std::string(option) + ": unknown \"" + value + "\" (one of " + known + ")");
}

// The value whose name (as the kinds' table spells it) is the option's
// text, or a refusal that lists the names.
template <class Value>
Value NamedValue(const std::string& text, const char* option, int32_t count,
                 const char* (*name)(Value)) {
    std::string known;
    for (int32_t v = 0; v < count; ++v) {
        if (text == name(static_cast<Value>(v))) return static_cast<Value>(v);
        known += (v ? ", " : "") + std::string(name(static_cast<Value>(v)));
    }
    throw Usage(std::string(option) + ": unknown \"" + text + "\" (one of " + known + ")");
}

// What is wrong with a request, in the words of its options.
std::string ProblemText(XPatternRequest::Problem problem, const XPatternRequest& request) {
    switch (problem) {
        case XPatternRequest::kBadLines:
            return request.kind == XPatternRequest::kSand
                       ? "--lines: the grain must be at least one pixel (resolution / lines >= 1) "
                         "and the line count at most 999.9"
                       : "--lines: a period needs at least two pixels (lines <= resolution / 2), "
                         "and the line count is at most 999.9";
        case XPatternRequest::kBadAngle:
            return "--angle: degrees from -360 to 360";
        case XPatternRequest::kBadDensity:
            return "--density: percents from 0 to 100";
        case XPatternRequest::kBadGradient:
            return "--density A-B and --repeat need --gradient horizontal or vertical";
        case XPatternRequest::kBadLength:
            return "--length: a gradation needs a length from 1 to 30000 pixels";
        case XPatternRequest::kBadResolution:
            return "--dpi: from 10 to 20000 dots per inch";
        case XPatternRequest::kBadMaxSize:
            return "--max-size: from 1 to 30000 pixels, and not below --min-size";
        case XPatternRequest::kBadTolerance:
            return "--tolerance: not negative";
        case XPatternRequest::kBadDot:
            return "--dot: from 1 to 256 pixels";
        case XPatternRequest::kBadAmplitude:
            return "--amplitude: from 0 to 2 line pitches";
        case XPatternRequest::kBadWavelength:
            return "--wavelength: from 0.5 to 100 line pitches";
        case XPatternRequest::kBadGrain:
            return "--grain: from 1 to 256 pixels";
        default:
            return "the pattern cannot be made";
    }
}

XPatternRequest ReadRequest(const Arguments& parsed) {
    XPatternRequest request;
    const XPatternKind* kind = XPatternKinds::Named(parsed.positional[0].c_str());
    if (!kind) {
        throw Usage("kind: unknown \"" + parsed.positional[0] + "\" (one of " + KindNames() + ")");
    }
    request.kind = kind->kind;
    request.angle = kind->angleDefault;
    // Options that the kind does not use are refused rather than ignored.
    struct Use {
        const char* option;
        bool used;
    };
    const Use uses[] = {{"--lines", kind->lines},
                        {"--angle", kind->angle},
                        {"--tolerance", kind->angle},
                        {"--shape", kind->shape || kind->lineShape},
                        {"--amplitude", kind->lineShape},
                        {"--wavelength", kind->lineShape},
                        {"--seed", kind->seed},
                        {"--matrix", kind->matrix},
                        {"--dot", kind->dot},
                        {"--grain", kind->grain}};
    for (const Use& use : uses) {
        if (!use.used && parsed.Has(use.option)) {
            throw Usage(std::string(use.option) + " does not apply to " + parsed.positional[0]);
        }
    }
    if (kind->lines) {
        if (!parsed.Has("--lines")) throw Usage(parsed.positional[0] + " needs --lines");
        request.lines = Decimal(parsed.Value("--lines"), "--lines");
    }
    if (parsed.Has("--angle")) request.angle = Decimal(parsed.Value("--angle"), "--angle");
    if (parsed.Has("--shape") && kind->shape) {
        request.shape = NamedValue(parsed.Value("--shape"), "--shape", XPatternKinds::kShapeCount,
                                   XPatternKinds::ShapeName);
    }
    if (parsed.Has("--shape") && kind->lineShape) {
        request.lineShape =
            NamedValue(parsed.Value("--shape"), "--shape", XPatternKinds::kLineShapeCount,
                       XPatternKinds::LineShapeName);
    }
    if (parsed.Has("--amplitude") || parsed.Has("--wavelength")) {
        if (request.lineShape == XPatternRequest::kStraight) {
            throw Usage("--amplitude and --wavelength need --shape wave or zigzag");
        }
        if (parsed.Has("--amplitude")) {
            request.amplitude = Decimal(parsed.Value("--amplitude"), "--amplitude");
        }
        if (parsed.Has("--wavelength")) {
            request.wavelength = Decimal(parsed.Value("--wavelength"), "--wavelength");
        }
    }
    if (parsed.Has("--seed")) {
        const std::string& text = parsed.Value("--seed");
        char* end = nullptr;
        errno = 0;
        request.seed = std::strtoull(text.c_str(), &end, 10);
        if (text.empty() || text[0] == '-' || *end != '\0' || errno == ERANGE) {
            throw Usage("--seed: \"" + text + "\" is not a whole number from 0 to 2^64 - 1");
        }
    }
    if (parsed.Has("--matrix")) {
        static const char* const kMatrices[] = {"blue", "4", "8", "16"};
        static const XPatternRequest::Matrix kValues[] = {
            XPatternRequest::kBlueNoise, XPatternRequest::kBayer4, XPatternRequest::kBayer8,
            XPatternRequest::kBayer16};
        request.matrix = kValues[Named(parsed.Value("--matrix"), "--matrix", kMatrices)];
    }
    if (parsed.Has("--dot")) {
        request.dot =
            static_cast<int32_t>(WholeNumber(parsed, "--dot", 1, XPatternRequest::kLargestDot));
    }
    if (parsed.Has("--grain")) {
        request.grain =
            static_cast<int32_t>(WholeNumber(parsed, "--grain", 1, XPatternRequest::kLargestDot));
    }
    if (parsed.Has("--dpi")) {
        request.resolution =
            static_cast<int32_t>(WholeNumber(parsed, "--dpi", XPatternRequest::kLowestResolution,
                                             XPatternRequest::kHighestResolution));
    }
    if (!parsed.Has("--density")) throw Usage("give the ink coverage with --density P or A-B");
    const std::string& density = parsed.Value("--density");
    const size_t dash = density.find('-', 1);
    auto percent = [](const std::string& text) {
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || value < 0 || value > 100) {
            throw Usage("--density: \"" + text + "\" is not a whole percent from 0 to 100");
        }
        return static_cast<int32_t>(value);
    };
    request.densityFrom = percent(density.substr(0, dash));
    request.densityTo =
        dash == std::string::npos ? request.densityFrom : percent(density.substr(dash + 1));
    if (parsed.Has("--gradient")) {
        static const char* const kGradients[] = {"none", "horizontal", "vertical"};
        request.gradient = static_cast<XPatternRequest::Gradient>(
            Named(parsed.Value("--gradient"), "--gradient", kGradients));
    }
    if (parsed.Has("--length")) {
        request.length =
            static_cast<int32_t>(WholeNumber(parsed, "--length", 1, XPatternRequest::kLargestSide));
    } else if (request.IsGradation()) {
        throw Usage("a gradation needs --length N (pixels along the gradient)");
    }
    request.repeat = parsed.Flag("--repeat");
    request.grey = parsed.Flag("--grey");
    if (parsed.Has("--max-size")) {
        request.maxSize = static_cast<int32_t>(
            WholeNumber(parsed, "--max-size", 1, XPatternRequest::kLargestSide));
    }
    if (parsed.Has("--min-size")) {
        request.minSize = static_cast<int32_t>(
            WholeNumber(parsed, "--min-size", 0, XPatternRequest::kLargestSide));
    }
    if (parsed.Has("--tolerance")) {
        const std::string& text = parsed.Value("--tolerance");
        const size_t comma = text.find(',');
        request.lineTolerance = Decimal(text.substr(0, comma), "--tolerance");
        if (comma != std::string::npos) {
            request.angleTolerance = Decimal(text.substr(comma + 1), "--tolerance");
        }
    }
    const XPatternRequest::Problem problem = request.Check();
    if (problem != XPatternRequest::kFine) throw Usage(ProblemText(problem, request));
    return request;
}

// The highest line count the line count field passes.
const double kMostStoredLines = 1000.0;

// Sets the fields that describe the tile through the same commands the
// window's user would give.
void ApplySettings(Maker& maker, const XPatternSettings& settings) {
    maker.Choose(km::kExpression, "kind", km::kExpressionEntries,
                 std::to_string(settings.expression));
    maker.Choose(km::kImageKind, "--density", km::kImageKindEntries,
                 std::to_string(settings.imageKind));
    if (!settings.lineCount.IsEmpty()) {
        // The count achieved goes into the field as the window puts it
        // there, which may take one character more than a user may type
        // ("1000.0"); beyond the field's highest value it cannot be stored.
        if (settings.lineCount.ToFloat() > kMostStoredLines) {
            throw Refusal{Say("--lines: the tile found has ", "--lines: 找到的网纸为 ") +
                              std::string(settings.lineCount.CStr()) +
                              Say(" L, more than a tone data file holds (1000); ask for fewer "
                                  "lines",
                                  " 线，超过网纸文件可容纳的 1000 线；请指定较少的线数"),
                          kExitUsage};
        }
        maker.Type(km::kLineCount, "--lines", settings.lineCount.CStr(),
                   static_cast<size_t>(settings.lineCount.Length()));
    }
    std::string density = std::to_string(settings.densityTo);
    if (settings.densityFrom != settings.densityTo ||
        maker.Command().IsControlEnabled(km::kDensityFrom)) {
        density = std::to_string(settings.densityFrom) + "-" + density;
    }
    maker.SetDensity(density);
    if (settings.repeat) maker.SetRepeat();
}

// The one line that says what was made.
std::string Summary(const XPatternRequest& request, const XPatternReport& report,
                    const std::string& output) {
    char text[512];
    const XPatternKind& kind = XPatternKinds::Of(request.kind);
    std::string what = kind.name;
    if (kind.angle) {
        std::snprintf(text, sizeof text, " %.1f L at %.2f deg (asked %g L at %g deg)", report.lines,
                      report.angle, request.lines, request.angle);
        what += text;
        if (kind.shape) what += std::string(", ") + XPatternKinds::ShapeName(request.shape);
        if (kind.lineShape && request.lineShape != XPatternRequest::kStraight) {
            std::snprintf(text, sizeof text, ", %s %g x %g pitches",
                          XPatternKinds::LineShapeName(request.lineShape), request.amplitude,
                          request.wavelength);
            what += text;
        }
    } else if (request.kind == XPatternRequest::kSand) {
        if (request.grain > 0) {
            std::snprintf(text, sizeof text, " grain %d px, %.1f L, seed %llu", request.grain,
                          request.lines, static_cast<unsigned long long>(request.seed));
        } else {
            std::snprintf(text, sizeof text, " grain %.1f L, seed %llu", request.lines,
                          static_cast<unsigned long long>(request.seed));
        }
        what += text;
    } else if (request.kind == XPatternRequest::kDither) {
        what += request.matrix == XPatternRequest::kBlueNoise
                    ? std::string(" blue noise")
                    : " Bayer " + std::to_string(static_cast<int>(request.matrix));
    } else {
        std::snprintf(text, sizeof text, " %d px dots, seed %llu", request.dot,
                      static_cast<unsigned long long>(request.seed));
        what += text;
    }
    if (request.IsGradation()) {
        // The length made holds whole repeats of the tile, which may differ
        // from the length asked.
        char asked[48] = "";
        if (report.length != request.length) {
            std::snprintf(asked, sizeof asked, " (asked %d px)", request.length);
        }
        std::snprintf(text, sizeof text, ", density %d-%d%% %s over %d px%s%s", request.densityFrom,
                      request.densityTo,
                      request.gradient == XPatternRequest::kHorizontal ? "horizontal" : "vertical",
                      report.length, asked, request.repeat ? ", repeated" : "");
    } else {
        std::snprintf(text, sizeof text, ", density %d%%", request.densityTo);
    }
    what += text;
    std::snprintf(text, sizeof text, "%s, tile %d x %d, %d dpi: ", request.grey ? ", grey" : "",
                  report.width, report.height, request.resolution);
    return what + text + output;
}

}  // namespace

int Pattern(const std::vector<std::string>& args, FILE* out, FILE* err) {
    Arguments parsed;
    std::string problem;
    const std::vector<std::string> valued = {
        "--lines",      "--angle",    "--shape",    "--seed",      "--matrix",    "--amplitude",
        "--wavelength", "--dot",      "--grain",    "--dpi",       "--density",   "--gradient",
        "--length",     "--max-size", "--min-size", "--tolerance", "--thumbnail", "--name",
        "--size",       "--info",     "-o",         "--bmp"};
    if (!ParseArguments(args, valued, {"--repeat", "--grey"}, parsed, problem) ||
        parsed.positional.size() != 1) {
        if (problem.empty()) problem = "give exactly one kind: " + KindNames();
        std::fprintf(err, "kelpmill-cli pattern: %s\n", problem.c_str());
        return kExitUsage;
    }
    Maker maker(err);
    try {
        const XPatternRequest request = ReadRequest(parsed);
        XImage tile;
        XPatternReport report;
        {
            ConsoleProgress progress("pattern", XProgress::kAuto, true, maker.Terminal());
            try {
                XPatternGenerator::Generate(request, tile, report);
            } catch (const XError& error) {
                if (error.code == XError::kCancelled) throw Refusal{"cancelled", kExitCancelled};
                throw;
            }
        }
        if (!report.withinTolerance) {
            std::fprintf(err,
                         "kelpmill-cli pattern: no tile up to %d pixels comes within the "
                         "tolerance; made the closest: %.1f L at %.2f deg\n",
                         request.maxSize, report.lines, report.angle);
        }
        XPatternSettings settings;
        XPatternGenerator::Settings(request, report, settings);
        XKMCommand::Adoption adoption{&tile, request.resolution, ""};
        request.DefaultName(adoption.name);
        maker.Run(km::kAdoptTone, &adoption);
        ApplySettings(maker, settings);
        if (parsed.Has("--thumbnail")) maker.SetThumbnail(parsed.Value("--thumbnail"));
        maker.Describe(parsed);
        if (parsed.Has("--bmp")) {
            const std::string& bitmap = parsed.Value("--bmp");
            maker.CheckOutput(bitmap);
            // Written second, the bitmap would replace the tone data file.
            const std::string output = maker.Output(parsed);
            if (SameFile(bitmap, output)) {
                throw Refusal{bitmap + Say(": is the tone data file ", ": 就是网纸文件 ") + output +
                                  Say("; give another bitmap file", "；请指定其他位图文件"),
                              kExitError, true};
            }
        }
        const std::string output = maker.Write(parsed);
        // The file is made: it is reported whatever becomes of the bitmap.
        std::fprintf(out, "%s\n", Summary(request, report, output).c_str());
        if (parsed.Has("--bmp")) {
            std::fflush(out);
            try {
                WriteBitmap(parsed.Value("--bmp"), maker.Command().ToneImage(),
                            PixelsPerMetre(request.resolution));
            } catch (const XError& error) {
                return ReportError(err, "pattern", parsed.Value("--bmp"), error);
            }
        }
    } catch (const Refusal& refusal) {
        return Report(err, "pattern", refusal);
    }
    return kExitOk;
}

}  // namespace cli
