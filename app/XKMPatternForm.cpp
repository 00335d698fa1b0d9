#include "app/XKMPatternForm.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/XKMCommand.h"
#include "framework/XError.h"
#include "pattern/XPatternGenerator.h"
#include "tonefile/XResolution.h"

namespace {

struct KindEntry {
    XPatternRequest::Kind kind;
    int32_t expression;  // index in the expression list
    bool lines, angle, shape, seed;
};

// In the order of the kind list: 网, 线, 砂目, ディザ, 点描.
const KindEntry kKinds[XKMPatternForm::kKindCount] = {
    {XPatternRequest::kScreen, 2, true, true, true, false},
    {XPatternRequest::kLines, 5, true, true, false, false},
    {XPatternRequest::kSand, 4, true, false, false, true},
    {XPatternRequest::kDither, 6, false, false, false, false},
    {XPatternRequest::kStipple, 7, false, false, false, true},
};

const char* const kShapes[XKMPatternForm::kShapeCount] = {"圆", "方", "椭圆"};
const XPatternRequest::Shape kShapeValues[XKMPatternForm::kShapeCount] = {
    XPatternRequest::kRound, XPatternRequest::kSquare, XPatternRequest::kEllipse};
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
};

const KindEntry& Kind(int32_t index) {
    return kKinds[(index >= 0 && index < XKMPatternForm::kKindCount) ? index : 0];
}

// The whole text as a number; surrounding blanks are allowed, nothing else.
bool ParseNumber(const XString& text, double& value) {
    const char* begin = text.CStr();
    char* end = nullptr;
    errno = 0;
    value = std::strtod(begin, &end);
    if (end == begin || errno != 0 || !std::isfinite(value)) return false;
    while (*end == ' ') ++end;
    return *end == '\0';
}

bool ParseWhole(const XString& text, int64_t lowest, int64_t highest, int64_t& value) {
    const char* begin = text.CStr();
    char* end = nullptr;
    errno = 0;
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
    XPatternGenerator::Settings(request, report, settings);
    return settings.lineCount.IsEmpty() ||
           settings.lineCount.ToFloat() <= XKMCommand::kMostLineCount;
}

}  // namespace

bool XKMPatternFields::operator==(const XKMPatternFields& other) const {
    return kind == other.kind && lines == other.lines && angle == other.angle &&
           shape == other.shape && densityFrom == other.densityFrom &&
           densityTo == other.densityTo && gradation == other.gradation &&
           direction == other.direction && length == other.length && repeat == other.repeat &&
           resolution == other.resolution && seed == other.seed;
}

XPatternRequest::Kind XKMPatternForm::KindOf(int32_t index) {
    return Kind(index).kind;
}

int32_t XKMPatternForm::ExpressionOf(int32_t index) {
    return Kind(index).expression;
}

const char* XKMPatternForm::ShapeText(int32_t index) {
    return kShapes[(index >= 0 && index < kShapeCount) ? index : 0];
}

const char* XKMPatternForm::DirectionText(int32_t index) {
    return kDirections[(index >= 0 && index < kDirectionCount) ? index : 0];
}

bool XKMPatternForm::Applies(const XKMPatternFields& fields, int32_t field) {
    const KindEntry& kind = Kind(fields.kind);
    switch (field) {
        case kLines:
            return kind.lines;
        case kAngle:
            return kind.angle;
        case kShape:
            return kind.shape;
        case kSeed:
            return kind.seed;
        case kDensityTo:
        case kDirection:
        case kLength:
        case kRepeat:
            return fields.gradation;
        default:
            return true;
    }
}

int32_t XKMPatternForm::Read(const XKMPatternFields& fields, XPatternRequest& request) {
    XPatternRequest made;
    if (fields.kind < 0 || fields.kind >= kKindCount) return kKind;
    made.kind = KindOf(fields.kind);
    if (Applies(fields, kLines) && !ParseNumber(fields.lines, made.lines)) return kLines;
    if (Applies(fields, kAngle) && !ParseNumber(fields.angle, made.angle)) return kAngle;
    if (Applies(fields, kShape)) {
        if (fields.shape < 0 || fields.shape >= kShapeCount) return kShape;
        made.shape = kShapeValues[fields.shape];
    }
    if (!ParseInt(fields.densityFrom, 0, 100, made.densityFrom)) return kDensityFrom;
    made.densityTo = made.densityFrom;
    if (fields.gradation) {
        if (!ParseInt(fields.densityTo, 0, 100, made.densityTo)) return kDensityTo;
        if (fields.direction < 0 || fields.direction >= kDirectionCount) return kDirection;
        made.gradient =
            fields.direction == 0 ? XPatternRequest::kHorizontal : XPatternRequest::kVertical;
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
            return kDensityFrom;
        case XPatternRequest::kBadGradient:
            return kDirection;
        case XPatternRequest::kBadLength:
            return kLength;
        case XPatternRequest::kBadResolution:
            return kResolution;
        default:
            return kKind;
    }
    if (!FitsTheLineCountField(made)) return kLines;
    request = made;
    return 0;
}

void XKMPatternForm::Refusal(int32_t field, XString& text) {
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
    switch (request.kind) {
        case XPatternRequest::kScreen:
        case XPatternRequest::kLines:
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
