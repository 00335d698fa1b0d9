/*
 * Turns the tone pattern dialog's field values into a request for the pattern generator, and
 * supplies the dialog's list texts, refusals and the line that tells what a request makes. Read
 * checks the fields in a fixed order and parses only those that Applies says the chosen kind uses.
 * It then lets the request check itself and maps each refusal back to a field. Last, it makes sure
 * the achieved line count still fits the main window's line count field. The list lookups read an
 * index outside their table as 0, so a stale stored index still yields text.
 */
#include "app/XKMPatternForm.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/XKMCommand.h"
#include "app/XKMSettings.h"
#include "framework/XError.h"
#include "pattern/XPatternGenerator.h"
#include "pattern/XPatternKinds.h"
#include "tonefile/XResolution.h"

namespace {

// The kind list holds the kinds in the order of their values.
const char kCrossText[] = "交叉线";

// Ordered by the dot shape values, because Read casts the list index straight to
// XPatternRequest::Shape.
const char* const kShapes[XKMPatternForm::kShapeCount] = {"圆", "方", "椭圆", "方圆", "菱形"};
const char* const kLineShapes[XKMPatternForm::kLineShapeCount] = {"直线", "波浪", "锯齿"};
const char* const kMatrices[XKMPatternForm::kMatrixCount] = {"4x4", "8x8", "16x16", "蓝噪声"};
// Parallel to kMatrices: the list index picks the generator's matrix, so the two tables must keep
// the same order.
const XPatternRequest::Matrix kMatrixValues[XKMPatternForm::kMatrixCount] = {
    XPatternRequest::kBayer4, XPatternRequest::kBayer8, XPatternRequest::kBayer16,
    XPatternRequest::kBlueNoise};
const char* const kDirections[XKMPatternForm::kDirectionCount] = {"横", "纵"};

// Field names in the refusal "请输入正确的%s。".
struct FieldName {
    int32_t field;
    const char* name;
};
const FieldName kFieldNames[] = {
    {XKMPatternForm::kKind, "种类"},         {XKMPatternForm::kLines, "线数"},
    {XKMPatternForm::kAngle, "角度"},        {XKMPatternForm::kShape, "网点"},
    {XKMPatternForm::kDensityFrom, "浓度"},  {XKMPatternForm::kDensityTo, "浓度"},
    {XKMPatternForm::kDirection, "方向"},    {XKMPatternForm::kLength, "长度"},
    {XKMPatternForm::kResolution, "分辨率"}, {XKMPatternForm::kSeed, "种子"},
    {XKMPatternForm::kLineShape, "线形"},    {XKMPatternForm::kAmplitude, "振幅"},
    {XKMPatternForm::kWavelength, "波长"},   {XKMPatternForm::kDot, "点径"},
    {XKMPatternForm::kGrain, "粒度"},        {XKMPatternForm::kMatrix, "矩阵"},
};

// An index outside the kind list, such as 6 or -1, reads as kind 0 instead of running past the
// kinds.
const XPatternKind& Kind(int32_t index) {
    return XPatternKinds::Of(static_cast<XPatternRequest::Kind>(
        (index >= 0 && index < XKMPatternForm::kKindCount) ? index : 0));
}

template <size_t N>
const char* Entry(const char* const (&texts)[N], int32_t index) {
    // The other lists fall back the same way: index 3 of the two directions gives 横.
    return texts[(index >= 0 && index < static_cast<int32_t>(N)) ? index : 0];
}

// The whole text as a number; surrounding blanks are allowed, nothing else.
bool ParseNumber(const XString& text, double& value) {
    const char* begin = text.CStr();
    char* end = nullptr;
    // strtod sets errno only on failure, so a value left from an earlier call would refuse a good
    // number. ERANGE, as for 1e999, refuses the text, and isfinite turns away inf and nan, which
    // strtod accepts.
    errno = 0;
    value = std::strtod(begin, &end);
    if (end == begin || errno != 0 || !std::isfinite(value)) return false;
    while (*end == ' ') ++end;
    // Trailing spaces were skipped just above and strtod skips leading ones itself, so "60 "
    // passes while "60x" or "6 0" fails.
    return *end == '\0';
}

bool ParseWhole(const XString& text, int64_t lowest, int64_t highest, int64_t& value) {
    const char* begin = text.CStr();
    char* end = nullptr;
    errno = 0;
    // Parsed as long long and range-checked before any narrowing, so a text beyond the given
    // bounds is refused rather than wrapped; strtoll's own overflow sets ERANGE.
    const long long parsed = std::strtoll(begin, &end, 10);
    if (end == begin || errno != 0) return false;
    while (*end == ' ') ++end;
    if (*end != '\0' || parsed < lowest || parsed > highest) return false;
    value = parsed;
    return true;
}

bool ParseInt(const XString& text, int32_t lowest, int32_t highest, int32_t& value) {
    int64_t parsed = 0;
    if (!ParseWhole(text, lowest, highest, parsed)) return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

// Whether the line count the request achieves, which goes into the main
// window's line count field, is one that field passes. Near its highest
// value the closest lattice may lie a little above what was asked.
bool FitsTheLineCountField(const XPatternRequest& request) {
    XPatternReport report;
    try {
        XPatternGenerator::Plan(request, report);
    } catch (const XError&) {
        return true;  // making the tile says what goes wrong
    }
    XPatternSettings settings;
    // Settings gives the text that the main window's line count field would receive; an empty one
    // means the kind sets no line count and passes. A request for 1000 lines whose closest lattice
    // gives 1000.4 is refused.
    XPatternGenerator::Settings(request, report, settings);
    return settings.lineCount.IsEmpty() ||
           settings.lineCount.ToFloat() <= XKMCommand::kMostLineCount;
}

}  // namespace

bool XKMPatternFields::operator==(const XKMPatternFields& other) const {
    // All eighteen values of the dialog take part in the comparison.
    return kind == other.kind && lines == other.lines && angle == other.angle &&
           shape == other.shape && densityFrom == other.densityFrom &&
           densityTo == other.densityTo && gradation == other.gradation &&
           direction == other.direction && length == other.length && repeat == other.repeat &&
           resolution == other.resolution && seed == other.seed && lineShape == other.lineShape &&
           amplitude == other.amplitude && wavelength == other.wavelength && dot == other.dot &&
           grain == other.grain && matrix == other.matrix;
}

XPatternRequest::Kind XKMPatternForm::KindOf(int32_t index) {
    return Kind(index).kind;
}

int32_t XKMPatternForm::ExpressionOf(int32_t index) {
    return Kind(index).expression;
}

const char* XKMPatternForm::KindText(int32_t index) {
    // Crossed lines have their own text; every other kind shows the expression list's text for the
    // expression it maps to.
    if (Kind(index).kind == XPatternRequest::kCross) return kCrossText;
    return km::Expression(ExpressionOf(index)).text;
}

const char* XKMPatternForm::ShapeText(int32_t index) {
    return Entry(kShapes, index);
}

const char* XKMPatternForm::LineShapeText(int32_t index) {
    return Entry(kLineShapes, index);
}

const char* XKMPatternForm::MatrixText(int32_t index) {
    return Entry(kMatrices, index);
}

const char* XKMPatternForm::DirectionText(int32_t index) {
    return Entry(kDirections, index);
}

bool XKMPatternForm::Applies(const XKMPatternFields& fields, int32_t field) {
    const XPatternKind& kind = Kind(fields.kind);
    switch (field) {
        case kLines:
            return kind.lines;
        case kAngle:
            return kind.angle;
        case kShape:
            return kind.shape;
        case kLineShape:
            return kind.lineShape;
        case kAmplitude:
        case kWavelength:
            // Line shape 0, the straight line, has no amplitude or wavelength, even for a kind
            // that uses line shapes.
            return kind.lineShape && fields.lineShape != 0;
        case kSeed:
            return kind.seed;
        case kDot:
            return kind.dot;
        case kGrain:
            return kind.grain;
        case kMatrix:
            return kind.matrix;
        case kDensityTo:
        case kDirection:
        case kLength:
        case kRepeat:
            // The second density, direction, length and repeat mean something only for a
            // gradation, whatever the kind.
            return fields.gradation;
        default:
            return true;
    }
}

int32_t XKMPatternForm::Read(const XKMPatternFields& fields, XPatternRequest& request) {
    // Built in a local request so that a refused reading leaves the caller's request as it was;
    // fields that do not apply keep the request's defaults.
    XPatternRequest made;
    // Checked here because Kind clamps a bad index to 0 and would otherwise hide it.
    if (fields.kind < 0 || fields.kind >= kKindCount) return kKind;
    made.kind = KindOf(fields.kind);
    if (Applies(fields, kLines) && !ParseNumber(fields.lines, made.lines)) return kLines;
    if (Applies(fields, kAngle) && !ParseNumber(fields.angle, made.angle)) return kAngle;
    if (Applies(fields, kShape)) {
        if (fields.shape < 0 || fields.shape >= kShapeCount) return kShape;
        made.shape = static_cast<XPatternRequest::Shape>(fields.shape);
    }
    if (Applies(fields, kLineShape)) {
        if (fields.lineShape < 0 || fields.lineShape >= kLineShapeCount) return kLineShape;
        made.lineShape = static_cast<XPatternRequest::LineShape>(fields.lineShape);
    }
    if (Applies(fields, kAmplitude) && !ParseNumber(fields.amplitude, made.amplitude)) {
        return kAmplitude;
    }
    if (Applies(fields, kWavelength) && !ParseNumber(fields.wavelength, made.wavelength)) {
        return kWavelength;
    }
    // A dot is at least one pixel, while grain may be 0, which takes it from the line count.
    if (Applies(fields, kDot) && !ParseInt(fields.dot, 1, XPatternRequest::kLargestDot, made.dot)) {
        return kDot;
    }
    if (Applies(fields, kGrain) &&
        !ParseInt(fields.grain, 0, XPatternRequest::kLargestDot, made.grain)) {
        return kGrain;
    }
    if (Applies(fields, kMatrix)) {
        if (fields.matrix < 0 || fields.matrix >= kMatrixCount) return kMatrix;
        made.matrix = kMatrixValues[fields.matrix];
    }
    // The first density is read for every kind as a whole number from 0 to 100; without a
    // gradation the second copies it, so 50 gives a flat 50 to 50.
    if (!ParseInt(fields.densityFrom, 0, 100, made.densityFrom)) return kDensityFrom;
    made.densityTo = made.densityFrom;
    if (fields.gradation) {
        if (!ParseInt(fields.densityTo, 0, 100, made.densityTo)) return kDensityTo;
        if (fields.direction < 0 || fields.direction >= kDirectionCount) return kDirection;
        made.gradient =
            fields.direction == 0 ? XPatternRequest::kHorizontal : XPatternRequest::kVertical;
        // Length runs from 1 to the generator's largest side; repeat is only taken with a
        // gradation.
        if (!ParseInt(fields.length, 1, XPatternRequest::kLargestSide, made.length)) {
            return kLength;
        }
        made.repeat = fields.repeat;
    }
    if (!ParseInt(fields.resolution, XResolution::kLowest, XResolution::kHighest,
                  made.resolution)) {
        return kResolution;
    }
    if (Applies(fields, kSeed)) {
        int64_t seed = 0;
        // Read through the 64-bit parse so that the whole unsigned 32-bit range, 0 to 4294967295,
        // fits before the widening to uint64_t.
        if (!ParseWhole(fields.seed, 0, 0xFFFFFFFFLL, seed)) return kSeed;
        made.seed = static_cast<uint64_t>(seed);
    }
    // What the generator itself refuses, by the field that holds it.
    switch (made.Check()) {
        case XPatternRequest::kFine:
            break;
        case XPatternRequest::kBadLines:
            return kLines;
        case XPatternRequest::kBadAngle:
            return kAngle;
        case XPatternRequest::kBadShape:
            return kShape;
        case XPatternRequest::kBadDensity:
            // The request's density refusal is pinned on the first density field.
            return kDensityFrom;
        case XPatternRequest::kBadGradient:
            return kDirection;
        case XPatternRequest::kBadLength:
            return kLength;
        case XPatternRequest::kBadResolution:
            return kResolution;
        case XPatternRequest::kBadLineShape:
            return kLineShape;
        case XPatternRequest::kBadAmplitude:
            return kAmplitude;
        case XPatternRequest::kBadWavelength:
            return kWavelength;
        case XPatternRequest::kBadDot:
            return kDot;
        case XPatternRequest::kBadGrain:
            return kGrain;
        case XPatternRequest::kBadMatrix:
            return kMatrix;
        default:
            // Any refusal without a field of its own sends the user back to the kind.
            return kKind;
    }
    // Comes last, because it plans a request that has passed every check above.
    if (!FitsTheLineCountField(made)) return kLines;
    request = made;
    return 0;
}

void XKMPatternForm::Refusal(int32_t field, XString& text) {
    // Starts with the first entry's name, so an unknown field is asked for as the kind; the loop
    // keeps the last match.
    const char* name = kFieldNames[0].name;
    for (const FieldName& entry : kFieldNames) {
        if (entry.field == field) name = entry.name;
    }
    // The resolution's range is the same wherever a resolution is given, so
    // the refusal tells it.
    char range[64] = "";
    if (field == kResolution) {
        std::snprintf(range, sizeof range, "（%d 至 %d 的整数）", int(XResolution::kLowest),
                      int(XResolution::kHighest));
    }
    char line[128];
    std::snprintf(line, sizeof line, "请输入正确的%s%s。", name, range);
    text = line;
}

void XKMPatternForm::ReportLine(const XPatternRequest& request, const XPatternReport& report,
                                XString& text) {
    const int width = static_cast<int>(report.width);
    const int height = static_cast<int>(report.height);
    char line[96];
    // Screens, lines and crossed lines report the achieved line count, angle and tile size, plus a
    // note when the result is outside tolerance, e.g. "60.0线 45.00度 128x128像素". Sand has no angle,
    // and other kinds give only the tile size.
    switch (request.kind) {
        case XPatternRequest::kScreen:
        case XPatternRequest::kLines:
        case XPatternRequest::kCross:
            std::snprintf(line, sizeof line, "%.1f线 %.2f度 %dx%d像素%s", report.lines,
                          report.angle, width, height, report.withinTolerance ? "" : " (误差较大)");
            break;
        case XPatternRequest::kSand:
            std::snprintf(line, sizeof line, "%.1f线 %dx%d像素", report.lines, width, height);
            break;
        default:
            std::snprintf(line, sizeof line, "%dx%d像素", width, height);
            break;
    }
    text = line;
}
