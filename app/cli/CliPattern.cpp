/*
 * Builds a screen tone tile from the options of the pattern subcommand and writes it as a tone
 * data file, optionally with the tile as a bitmap too. The options are read, in a fixed order,
 * into one XPatternRequest, which is then checked as a whole and checked for how near its closest
 * tile comes. The generator makes the tile and a report of what it achieved. The tile is handed to
 * a Maker, which sets the window's fields through the same commands a user would give. Any wrong
 * option or failed step is thrown as a Refusal and becomes one message and an exit code in
 * Pattern.
 */
#include <cerrno>
#include <cmath>
#include <cstdint>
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
#include "framework/XProgress.h"
#include "imaging/XImage.h"
#include "pattern/XPatternGenerator.h"
#include "pattern/XPatternKinds.h"
#include "tonefile/XResolution.h"

namespace cli {

namespace {

// The kinds' names, in the order of their values.
std::string KindNames() {
    // Joins the names of every kind, from 0 up to kCount - 1, so messages can list what the kind
    // argument accepts.
    std::string names;
    for (int32_t k = 0; k < XPatternKinds::kCount; ++k) {
        names += (k ? ", " : "") +
                 std::string(XPatternKinds::Of(static_cast<XPatternRequest::Kind>(k)).name);
    }
    return names;
}

// All option refusals here are wrong usage, so they share the usage exit code.
Refusal Usage(const std::string& message) {
    return Refusal{message, kExitUsage};
}

// A decimal number from the full text of an option.
double Decimal(const std::string& text, const char* option) {
    // strtod leaves end at the first character it could not read, so any text after the number
    // shows up as *end != '\0'.
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Refuses empty text, text with anything after the number ("12x"), and infinities or NaN that
    // strtod accepts as words.
    if (text.empty() || *end != '\0' || !std::isfinite(value)) {
        throw Usage(std::string(option) + Say(": \"", ": “") + text +
                    Say("\" is not a number", "”不是数字"));
    }
    return value;
}

// Gives the index of the value in names, so callers map it through a table in the same order; an
// unknown value is refused with every name listed.
template <size_t N>
int32_t Named(const std::string& value, const char* option, const char* const (&names)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (value == names[i]) return static_cast<int32_t>(i);
    }
    std::string known;
    for (size_t i = 0; i < N; ++i) known += (i ? ", " : "") + std::string(names[i]);
    throw Usage(std::string(option) + Say(": unknown \"", ": 未知项“") + value +
                Say("\" (one of ", "”（可用 ") + known + Say(")", "）"));
}

// A number as the messages show it: 0.3, 300, 999.9.
std::string Shown(double value) {
    // 32 bytes hold any value these messages show, with one decimal.
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string shown = text;
    // Drops a trailing ".0" so whole values read as whole numbers: 300.0 shows as "300", but 0.3
    // stays "0.3" and 999.9 stays "999.9".
    if (shown.size() > 2 && shown.compare(shown.size() - 2, 2, ".0") == 0)
        shown.resize(shown.size() - 2);
    return shown;
}

// The refusal of a line count that no tile up to the largest side holds.
std::string TooFewLines(const XPatternRequest& request) {
    // Rounded up, so that the count named is one that is taken.
    const double least = std::ceil(request.LeastLinesInTile() * 10.0) / 10.0;
    // The message names the asked count, the resolution and the largest tile side, so the user
    // sees which of --lines, --dpi or --max-size to change. For example, a least count of 12.34 is
    // rounded up to 12.4, a count that a tile can hold.
    return Say("--lines: no tile of up to ", "--lines: 边长不超过 ") +
           std::to_string(request.maxSize) + Say(" pixels comes near ", " 像素的图块无法接近 ") +
           Shown(request.lines) + Say(" L at ", " 线（") + std::to_string(request.resolution) +
           Say(" dpi; the fewest lines it holds are ", " dpi）；最少可为 ") + Shown(least) +
           Say(" (or give a larger --max-size)", " 线（或指定更大的 --max-size）");
}

// The value whose name (as the kinds' table spells it) is the option's
// text, or a refusal that lists the names.
template <class Value>
Value NamedValue(const std::string& text, const char* option, int32_t count,
                 const char* (*name)(Value)) {
    // Builds the list of known names in the same pass that looks for a match, so it is only
    // complete when no name matched and the refusal is thrown.
    std::string known;
    for (int32_t v = 0; v < count; ++v) {
        // The values are tried from 0 to count - 1, so the enum is assumed to run contiguously
        // from 0 in the order its names are given.
        if (text == name(static_cast<Value>(v))) return static_cast<Value>(v);
        known += (v ? ", " : "") + std::string(name(static_cast<Value>(v)));
    }
    throw Usage(std::string(option) + Say(": unknown \"", ": 未知项“") + text +
                Say("\" (one of ", "”（可用 ") + known + Say(")", "）"));
}

// The end of the --dot and --grain ranges.
std::string LargestDot() {
    // --dot and --grain share the upper bound kLargestDot, so their messages share this text.
    return std::to_string(XPatternRequest::kLargestDot) + Say(" pixels", " 像素");
}

// What is wrong with a request, in the words of its options.
std::string ProblemText(XPatternRequest::Problem problem, const XPatternRequest& request) {
    // Turns the request's first problem into the option the user must change and the range it
    // takes.
    switch (problem) {
        case XPatternRequest::kBadLines: {
            // Sand's grain needs one pixel, while other kinds need two pixels a period; so the
            // highest line count is the resolution, or half of it, capped at kMostLines. For
            // example, at 300 dpi a screen takes at most 150 lines, or kMostLines if that is
            // lower.
            const bool sand = request.kind == XPatternRequest::kSand;
            const double most =
                std::min(XPatternRequest::kMostLines, request.resolution / (sand ? 1.0 : 2.0));
            // A count inside the allowed range can only have failed because no tile within the
            // size limit holds it, so the tile message is given instead.
            if (request.lines >= XPatternRequest::kLeastLines && request.lines <= most) {
                return TooFewLines(request);
            }
            // When even the highest count falls below kLeastLines, no --lines value can pass at
            // this resolution, so the message points to --dpi instead.
            if (most < XPatternRequest::kLeastLines) {
                return Say("--lines: no line count from 1 up fits at ", "--lines: 分辨率 ") +
                       std::to_string(request.resolution) +
                       Say(" dpi; give a higher --dpi",
                           " dpi 时没有可用的线数；请指定更高的 --dpi");
            }
            return Say("--lines: a number from 1 to ", "--lines: 应为 1 至 ") + Shown(most) +
                   (sand ? Say(" (the grain is at least one pixel at ",
                               "（颗粒至少一个像素，分辨率 ")
                         : Say(" (a period takes at least two pixels at ",
                               "（一个周期至少两个像素，分辨率 ")) +
                   std::to_string(request.resolution) + Say(" dpi)", " dpi）");
        }
        case XPatternRequest::kBadAngle:
            return Say("--angle: degrees from -360 to 360", "--angle: 应为 -360 至 360 度");
        case XPatternRequest::kBadDensity:
            return Say("--density: percents from 0 to 100", "--density: 应为 0 至 100 的百分比");
        case XPatternRequest::kBadGradient:
            return Say("--density A-B and --repeat need --gradient horizontal or vertical",
                       "--density A-B 和 --repeat 需要 --gradient horizontal 或 vertical");
        case XPatternRequest::kBadLength:
            return Say("--length: a gradation needs a length from 1 to ",
                       "--length: 渐变长度应为 1 至 ") +
                   std::to_string(XPatternRequest::kLargestSide) + Say(" pixels", " 像素");
        case XPatternRequest::kBadResolution:
            return Say("--dpi: a whole number from ", "--dpi: 应为 ") +
                   std::to_string(XResolution::kLowest) + Say(" to ", " 至 ") +
                   std::to_string(XResolution::kHighest) + Say("", " 的整数");
        case XPatternRequest::kBadMaxSize:
            return Say("--max-size: from 1 to ", "--max-size: 应为 1 至 ") +
                   std::to_string(XPatternRequest::kLargestSide) +
                   Say(" pixels, and not below --min-size", " 像素，且不小于 --min-size");
        case XPatternRequest::kBadTolerance:
            return Say("--tolerance: not negative", "--tolerance: 不能为负数");
        case XPatternRequest::kBadDot:
            return Say("--dot: from 1 to ", "--dot: 应为 1 至 ") + LargestDot();
        case XPatternRequest::kBadAmplitude:
            return Say("--amplitude: from 0 to 2 line pitches", "--amplitude: 应为 0 至 2 个线距");
        case XPatternRequest::kBadWavelength:
            return Say("--wavelength: from 0.5 to 100 line pitches",
                       "--wavelength: 应为 0.5 至 100 个线距");
        case XPatternRequest::kBadGrain:
            return Say("--grain: from 1 to ", "--grain: 应为 1 至 ") + LargestDot();
        // Any other problem has no option to name, so the message is a general one.
        default:
            return Say("the pattern cannot be made", "无法生成该网纸");
    }
}

// The kind, with what it starts from; options the kind does not use are
// refused rather than ignored.
XPatternRequest ReadKind(const Arguments& parsed) {
    // The kind comes from the only positional argument; Pattern has already refused any other
    // count of positionals.
    XPatternRequest request;
    const XPatternKind* kind = XPatternKinds::Named(parsed.positional[0].c_str());
    if (!kind) {
        throw Usage(Say("kind: unknown \"", "种类: 未知项“") + parsed.positional[0] +
                    Say("\" (one of ", "”（可用 ") + KindNames() + Say(")", "）"));
    }
    request.kind = kind->kind;
    // Each kind sets its own starting angle, which --angle may replace later.
    request.angle = kind->angleDefault;
    struct Use {
        const char* option;
        bool used;
    };
    // Whether each option means anything for this kind. --tolerance goes with the angle, since it
    // bounds how far the line count and angle may miss, and --shape is taken when the kind has
    // either dot shapes or line shapes.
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
    // An option the kind does not use is refused, not silently dropped, so a user is never led to
    // think it had an effect.
    for (const Use& use : uses) {
        if (!use.used && parsed.Has(use.option)) {
            throw Usage(std::string(use.option) + Say(" does not apply to ", " 不适用于 ") +
                        parsed.positional[0]);
        }
    }
    return request;
}

uint64_t ReadSeed(const std::string& text) {
    char* end = nullptr;
    // errno is cleared first, so ERANGE can only come from this call.
    errno = 0;
    const uint64_t seed = std::strtoull(text.c_str(), &end, 10);
    // strtoull accepts a leading minus and negates the result, so a leading '-' is refused
    // outright; ERANGE refuses values above 2^64 - 1, and *end refuses trailing text.
    if (text.empty() || text[0] == '-' || *end != '\0' || errno == ERANGE) {
        throw Usage(
            Say("--seed: \"", "--seed: “") + text +
            Say("\" is not a whole number from 0 to 2^64 - 1", "”不是 0 至 2^64 - 1 的整数"));
    }
    return seed;
}

// The shapes of dots and lines, with the wave's amplitude and wavelength.
void ReadShape(const Arguments& parsed, const XPatternKind& kind, XPatternRequest& request) {
    // A kind may have dot shapes, line shapes or both, so the same --shape text is looked up in
    // each table the kind has; a name missing from either applicable table is refused.
    if (parsed.Has("--shape") && kind.shape) {
        request.shape = NamedValue(parsed.Value("--shape"), "--shape", XPatternKinds::kShapeCount,
                                   XPatternKinds::ShapeName);
    }
    if (parsed.Has("--shape") && kind.lineShape) {
        request.lineShape =
            NamedValue(parsed.Value("--shape"), "--shape", XPatternKinds::kLineShapeCount,
                       XPatternKinds::LineShapeName);
    }
    // Amplitude and wavelength only shape a wave or zigzag, so they are refused while the line
    // shape, after any --shape above, is still straight. Only their form is checked here; their
    // ranges are left to Check.
    if (parsed.Has("--amplitude") || parsed.Has("--wavelength")) {
        if (request.lineShape == XPatternRequest::kStraight) {
            throw Usage(Say("--amplitude and --wavelength need --shape wave or zigzag",
                            "--amplitude 和 --wavelength 需要 --shape wave 或 zigzag"));
        }
        if (parsed.Has("--amplitude")) {
            request.amplitude = Decimal(parsed.Value("--amplitude"), "--amplitude");
        }
        if (parsed.Has("--wavelength")) {
            request.wavelength = Decimal(parsed.Value("--wavelength"), "--wavelength");
        }
    }
}

// The options of the kinds' own patterns: lines, angle, shapes, seed,
// matrix, dot and grain.
void ReadKindOptions(const Arguments& parsed, XPatternRequest& request) {
    // The kind's table says which options apply; ReadKind has already refused any option the kind
    // does not use.
    const XPatternKind& kind = XPatternKinds::Of(request.kind);
    if (kind.lines) {
        // A kind that uses lines has no default line count, so --lines must be given.
        if (!parsed.Has("--lines")) {
            throw Usage(parsed.positional[0] + Say(" needs --lines", " 需要 --lines"));
        }
        request.lines = Decimal(parsed.Value("--lines"), "--lines");
    }
    if (parsed.Has("--angle")) request.angle = Decimal(parsed.Value("--angle"), "--angle");
    ReadShape(parsed, kind, request);
    if (parsed.Has("--seed")) request.seed = ReadSeed(parsed.Value("--seed"));
    if (parsed.Has("--matrix")) {
        // kMatrices and kValues are in parallel: the index Named returns for a name picks the
        // matrix at the same place, e.g. "8" picks kBayer8.
        static const char* const kMatrices[] = {"blue", "4", "8", "16"};
        static const XPatternRequest::Matrix kValues[] = {
            XPatternRequest::kBlueNoise, XPatternRequest::kBayer4, XPatternRequest::kBayer8,
            XPatternRequest::kBayer16};
        request.matrix = kValues[Named(parsed.Value("--matrix"), "--matrix", kMatrices)];
    }
    if (parsed.Has("--dot")) {
        // WholeNumber refuses anything outside 1 to kLargestDot, so the cast to int32_t cannot
        // overflow.
        request.dot =
            static_cast<int32_t>(WholeNumber(parsed, "--dot", 1, XPatternRequest::kLargestDot));
    }
    if (parsed.Has("--grain")) {
        request.grain =
            static_cast<int32_t>(WholeNumber(parsed, "--grain", 1, XPatternRequest::kLargestDot));
    }
}

// The ink coverage, --density P or A-B; it must be given.
void ReadDensity(const Arguments& parsed, XPatternRequest& request) {
    if (!parsed.Has("--density")) {
        throw Usage(Say("give the ink coverage with --density P or A-B",
                        "请用 --density P 或 A-B 指定墨的百分比"));
    }
    const std::string& density = parsed.Value("--density");
    // The search starts at index 1 so that a leading minus is not taken for the range's dash: "-5"
    // has no dash and is then refused as a negative percent, while "30-70" splits at index 2 into
    // 30 and 70.
    const size_t dash = density.find('-', 1);
    auto percent = [](const std::string& text) {
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        // strtol reads a whole number in base 10; empty text, trailing characters, or a value
        // outside 0 to 100 are all refused.
        if (text.empty() || *end != '\0' || value < 0 || value > 100) {
            throw Usage(
                Say("--density: \"", "--density: “") + text +
                Say("\" is not a whole percent from 0 to 100", "”不是 0 至 100 的整数百分比"));
        }
        return static_cast<int32_t>(value);
    };
    request.densityFrom = percent(density.substr(0, dash));
    // A single percent sets both ends, so "40" means from 40 to 40.
    request.densityTo =
        dash == std::string::npos ? request.densityFrom : percent(density.substr(dash + 1));
}

// The gradient and the length a gradation needs.
void ReadGradient(const Arguments& parsed, XPatternRequest& request) {
    if (parsed.Has("--gradient")) {
        static const char* const kGradients[] = {"none", "horizontal", "vertical"};
        // The index of the name becomes the Gradient value directly, so kGradients is in the order
        // of that enum.
        request.gradient = static_cast<XPatternRequest::Gradient>(
            Named(parsed.Value("--gradient"), "--gradient", kGradients));
    }
    if (parsed.Has("--length")) {
        request.length =
            static_cast<int32_t>(WholeNumber(parsed, "--length", 1, XPatternRequest::kLargestSide));
    } else if (request.IsGradation()) {
        throw Usage(Say("a gradation needs --length N (pixels along the gradient)",
                        "渐变需要 --length N（沿渐变方向的像素数）"));
    }
}

// The tile's form: repeated or not, grey or not, and its size limits.
void ReadTile(const Arguments& parsed, XPatternRequest& request) {
    // Both flags are read every time, so the request's own repeat and grey values never survive.
    request.repeat = parsed.Flag("--repeat");
    request.grey = parsed.Flag("--grey");
    if (parsed.Has("--max-size")) {
        request.maxSize = static_cast<int32_t>(
            WholeNumber(parsed, "--max-size", 1, XPatternRequest::kLargestSide));
    }
    if (parsed.Has("--min-size")) {
        // --min-size may be 0, unlike --max-size; whether it stays below --max-size is left to
        // Check.
        request.minSize = static_cast<int32_t>(
            WholeNumber(parsed, "--min-size", 0, XPatternRequest::kLargestSide));
    }
}

// --tolerance L or L,A: how far the tile's line count and angle may miss.
void ReadTolerance(const Arguments& parsed, XPatternRequest& request) {
    if (!parsed.Has("--tolerance")) return;
    const std::string& text = parsed.Value("--tolerance");
    // Without a comma, only the line tolerance is set and the angle tolerance keeps its value in
    // the request; "0.5,1" sets both.
    const size_t comma = text.find(',');
    request.lineTolerance = Decimal(text.substr(0, comma), "--tolerance");
    if (comma != std::string::npos) {
        request.angleTolerance = Decimal(text.substr(comma + 1), "--tolerance");
    }
}

// The request the options ask for, refused at the first option that does
// not fit, in the order the options are read here.
XPatternRequest ReadRequest(const Arguments& parsed) {
    // ReadKind comes first because the kind decides which options apply and what ReadKindOptions
    // reads.
    XPatternRequest request = ReadKind(parsed);
    ReadKindOptions(parsed, request);
    if (parsed.Has("--dpi")) {
        request.resolution = static_cast<int32_t>(
            WholeNumber(parsed, "--dpi", XResolution::kLowest, XResolution::kHighest));
    }
    ReadDensity(parsed, request);
    ReadGradient(parsed, request);
    ReadTile(parsed, request);
    ReadTolerance(parsed, request);
    // The option readers only check each value's form; Check tests the ranges and how the values
    // fit together, and its first problem becomes the one refusal.
    const XPatternRequest::Problem problem = request.Check();
    if (problem != XPatternRequest::kFine) throw Usage(ProblemText(problem, request));
    return request;
}

// How far from the asked line count the closest tile may come when none
// is within the tolerance, in percent; beyond it the tile would be another
// screen than the one asked for.
const double kFarthestLines = 10.0;

// Refuses a screen or lines whose closest tile within the size limit is far
// from the line count asked (a period longer than the tile allows).
void CheckNear(const XPatternRequest& request) {
    // Only screens and lines are planned to a line count here; other kinds pass unchecked.
    if (request.kind != XPatternRequest::kScreen && request.kind != XPatternRequest::kLines) {
        return;
    }
    XPatternReport planned;
    // Plan works out the tile the generator would choose without making it, so a far count is
    // refused before any time goes into generating.
    XPatternGenerator::Plan(request, planned);
    // How far the planned count misses, as a percent of the asked one: asking 60 L and getting 54
    // L is 10%, which is still accepted, but 53 L is about 11.7% and is refused.
    const double off = std::fabs(planned.lines - request.lines) / request.lines * 100.0;
    // A miss within the tolerance is always accepted; a larger miss up to kFarthestLines goes on,
    // and Pattern warns about it later.
    if (!planned.withinTolerance && off > kFarthestLines) throw Usage(TooFewLines(request));
}

// The highest line count the line count field passes.
const double kMostStoredLines = 1000.0;

// Sets the fields that describe the tile through the same commands the
// window's user would give.
void ApplySettings(Maker& maker, const XPatternSettings& settings) {
    // The settings hold list indices, and Choose accepts an index given as decimal text, so these
    // select the entries directly.
    maker.Choose(km::kExpression, "kind", km::kExpressionEntries,
                 std::to_string(settings.expression));
    maker.Choose(km::kImageKind, "--density", km::kImageKindEntries,
                 std::to_string(settings.imageKind));
    if (!settings.lineCount.IsEmpty()) {
        // The count achieved goes into the field as the window puts it
        // there, which may take one character more than a user may type
        // ("1000.0"); beyond the field's highest value it cannot be stored.
        if (settings.lineCount.ToFloat() > kMostStoredLines) {
            // The window's line count field holds at most 1000, so a tile whose achieved count is
            // higher is refused rather than stored changed.
            throw Refusal{Say("--lines: the tile found has ", "--lines: 找到的网纸为 ") +
                              std::string(settings.lineCount.CStr()) +
                              Say(" L, more than a tone data file holds (1000); ask for fewer "
                                  "lines",
                                  " 线，超过网纸文件可容纳的 1000 线；请指定较少的线数"),
                          kExitUsage};
        }
        // The length passed is the text's own, so the achieved count's full text goes in even
        // where it is one character longer than a user may type.
        maker.Type(km::kLineCount, "--lines", settings.lineCount.CStr(),
                   static_cast<size_t>(settings.lineCount.Length()));
    }
    // Only the upper density is passed when the two ends are equal and the image kind has no range
    // field.
    std::string density = std::to_string(settings.densityTo);
    // A range is given when the two ends differ, or when the image kind enables the lower density
    // field, which then needs both ends, e.g. "40-40".
    if (settings.densityFrom != settings.densityTo ||
        maker.Command().IsControlEnabled(km::kDensityFrom)) {
        density = std::to_string(settings.densityFrom) + "-" + density;
    }
    maker.SetDensity(density);
    // The repeat box is only ever checked here, never cleared.
    if (settings.repeat) maker.SetRepeat();
}

// The one line that says what was made.
std::string Summary(const XPatternRequest& request, const XPatternReport& report,
                    const std::string& output) {
    // 512 bytes hold each piece of text one snprintf here writes; each piece is added to what
    // before text is reused.
    char text[512];
    const XPatternKind& kind = XPatternKinds::Of(request.kind);
    std::string what = kind.name;
    // Kinds with an angle report the achieved count and angle next to the asked ones, since the
    // tile may miss both within the tolerance.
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
        // Sand with a fixed grain size in pixels shows it as well as the line count.
        if (request.grain > 0) {
            std::snprintf(text, sizeof text, " grain %d px, %.1f L, seed %llu", request.grain,
                          request.lines, static_cast<unsigned long long>(request.seed));
        } else {
            std::snprintf(text, sizeof text, " grain %.1f L, seed %llu", request.lines,
                          static_cast<unsigned long long>(request.seed));
        }
        what += text;
    } else if (request.kind == XPatternRequest::kDither) {
        // Bayer matrices are named by the matrix value's number.
        what += request.matrix == XPatternRequest::kBlueNoise
                    ? std::string(" blue noise")
                    : " Bayer " + std::to_string(static_cast<int>(request.matrix));
    } else {
        // The remaining kinds are described by their dot size and seed.
        std::snprintf(text, sizeof text, " %d px dots, seed %llu", request.dot,
                      static_cast<unsigned long long>(request.seed));
        what += text;
    }
    if (request.IsGradation()) {
        // The length made holds whole repeats of the tile, which may differ
        // from the length asked.
        char asked[48] = "";
        // The asked length is only shown when it differs from the length made.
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
    // The grey mark, tile size and resolution end the description, and the output path follows the
    // colon.
    std::snprintf(text, sizeof text, "%s, tile %d x %d, %d dpi: ", request.grey ? ", grey" : "",
                  report.width, report.height, request.resolution);
    return what + text + output;
}

}  // namespace

// Runs the pattern subcommand and returns its exit code; the summary line goes to out, and all
// messages and warnings go to err.
int Pattern(const std::vector<std::string>& args, FILE* out, FILE* err) {
    Arguments parsed;
    std::string problem;
    // Options that take a value; every other option except --repeat and --grey makes parsing fail.
    const std::vector<std::string> valued = {
        "--lines",      "--angle",    "--shape",    "--seed",      "--matrix",    "--amplitude",
        "--wavelength", "--dot",      "--grain",    "--dpi",       "--density",   "--gradient",
        "--length",     "--max-size", "--min-size", "--tolerance", "--thumbnail", "--name",
        "--size",       "--info",     "-o",         "--bmp"};
    // Exactly one positional, the kind, must be given; extra or missing positionals are refused
    // like a parse failure.
    if (!ParseArguments(args, valued, {"--repeat", "--grey"}, parsed, problem) ||
        parsed.positional.size() != 1) {
        // A parse that succeeded leaves problem empty, so here the failure was the positional
        // count, and the message lists the kinds.
        if (problem.empty()) {
            problem = Say("give exactly one kind: ", "请指定一个种类: ") + KindNames();
        }
        std::fprintf(err, "kelpmill-cli pattern: %s\n", problem.c_str());
        return kExitUsage;
    }
    // The Maker is built outside the try, so its terminal is available to the progress display
    // below.
    Maker maker(err);
    try {
        const XPatternRequest request = ReadRequest(parsed);
        // CheckNear runs before Generate, so a line count that only a far tile could reach is
        // refused before the costly work starts.
        CheckNear(request);
        XImage tile;
        XPatternReport report;
        {
            // The progress display lives only in this block, so it ends before any warning or
            // summary is printed.
            ConsoleProgress progress("pattern", XProgress::kAuto, true, maker.Terminal());
            try {
                XPatternGenerator::Generate(request, tile, report);
            } catch (const XError& error) {
                // A cancelled generation exits quietly with its own code; any other generator
                // error goes on to the caller.
                if (error.code == XError::kCancelled) throw Refusal{"cancelled", kExitCancelled};
                throw;
            }
        }
        // A tile outside the tolerance is still made; the user is only warned, with the count and
        // angle it actually has.
        if (!report.withinTolerance) {
            std::fprintf(err,
                         Say("kelpmill-cli pattern: no tile up to %d pixels comes within the "
                             "tolerance; made the closest: %.1f L at %.2f deg\n",
                             "kelpmill-cli pattern: 边长不超过 %d 像素的图块都不在容差之内；"
                             "已生成最接近的: %.1f 线 %.2f 度\n"),
                         request.maxSize, report.lines, report.angle);
        }
        XPatternSettings settings;
        // Settings turns the request and report into the values the window's fields take, such as
        // the list indices and the achieved line count.
        XPatternGenerator::Settings(request, report, settings);
        // The generated tile and the request's resolution are given to the command as the tone
        // image; the name starts empty and is filled from the request.
        XKMCommand::Adoption adoption{&tile, request.resolution, "", request.IsGradation()};
        request.DefaultName(adoption.name);
        // The tile must be adopted before ApplySettings, since the fields it sets belong to the
        // adopted tone image.
        maker.Run(km::kAdoptTone, &adoption);
        ApplySettings(maker, settings);
        // The catalogue picture is cut from the tile, as the window's
        // pattern dialog cuts it, unless one is given or none is wanted.
        const std::string thumbnail =
            parsed.Has("--thumbnail") ? parsed.Value("--thumbnail") : "auto";
        // "auto" cuts the catalogue picture from the tile and "none" leaves it without one.
        if (thumbnail != "none") maker.SetThumbnail(thumbnail);
        // --name, --size and --info are applied after the tone image is in, as for make.
        maker.Describe(parsed);
        // Both files or neither: the bitmap is written complete under a
        // temporary name first, the tone data file takes its name when it
        // is complete, and the bitmap right after it. A failure or a signal
        // before that leaves neither.
        std::unique_ptr<StagedBitmap> staged;
        if (parsed.Has("--bmp")) {
            const std::string& bitmap = parsed.Value("--bmp");
            // The bitmap is checked like any output, so it can replace no input the command read.
            maker.CheckOutput(bitmap);
            // The bitmap would replace the tone data file.
            const std::string output = maker.Output(parsed);
            // Output is the same path Write will use, so a bitmap sharing it would be overwritten
            // by the tone data file.
            if (SameFile(bitmap, output)) {
                throw Refusal{bitmap + Say(": is the tone data file ", ": 就是网纸文件 ") + output +
                                  Say("; give another bitmap file", "；请指定其他位图文件"),
                              kExitError, true};
            }
            try {
                // A progress that shows nothing is in place while the bitmap is written, so a
                // cancellation during the write is caught below as kCancelled.
                StProgress cancellable(new ConsoleProgress("", XProgress::kNever, true, nullptr));
                staged.reset(new StagedBitmap(bitmap));
                // The bitmap is written from the command's tone image, which is the adopted tile,
                // with the resolution turned into pixels per metre.
                staged->Write(maker.Command().ToneImage(), PixelsPerMetre(request.resolution));
            } catch (const XError& error) {
                if (error.code == XError::kCancelled) throw Refusal{"cancelled", kExitCancelled};
                // Other write failures are reported with the bitmap's path, not the tone data
                // file's.
                return ReportError(err, "pattern", bitmap, error);
            }
        }
        // A refusal from Write leaves the staged bitmap uncommitted.
        const std::string output = maker.Write(parsed);
        if (staged) {
            try {
                // The bitmap takes its final name only after the tone data file has been written.
                staged->Commit();
            } catch (const XError& error) {
                return ReportError(err, "pattern", parsed.Value("--bmp"), error);
            }
        }
        // The summary line is the only output on success.
        std::fprintf(out, "%s\n", Summary(request, report, output).c_str());
    } catch (const Refusal& refusal) {
        // Every refusal from reading, generating or writing ends here, where it becomes a message
        // and its exit code.
        return Report(err, "pattern", refusal);
    }
    return kExitOk;
}

}  // namespace cli
