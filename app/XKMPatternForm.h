#pragma once

#include <cstdint>

#include "pattern/XPatternRequest.h"
#include "tonefile/XString.h"

struct XPatternReport;

// The values of the tone pattern dialog as its fields hold them: list
// indices, check marks and the texts typed. They are kept between runs.
struct XKMPatternFields {
    int32_t kind = 0;  // index in the kind list (see XKMPatternForm::KindOf)
    XString lines = "60";
    XString angle = "45";
    int32_t shape = 0;  // 圆, 方, 椭圆, 方圆, 菱形 (the dot shapes by their values)
    XString densityFrom = "50";
    XString densityTo = "50";
    bool gradation = false;
    int32_t direction = 0;  // 横, 纵
    XString length = "512";
    bool repeat = false;
    XString resolution = "600";
    XString seed = "1";
    int32_t lineShape = 0;       // 直线, 波浪, 锯齿
    XString amplitude = "0.33";  // line pitches
    XString wavelength = "4";    // line pitches
    XString dot = "4";           // stipple dot diameter, pixels
    XString grain = "0";         // sand grain, pixels; 0 takes it from the line count
    int32_t matrix = 1;          // 4x4, 8x8, 16x16, 蓝噪声

    bool operator==(const XKMPatternFields& other) const;
    bool operator!=(const XKMPatternFields& other) const { return !(*this == other); }
};

// The rules of the tone pattern dialog, apart from any window: which fields
// a kind uses, how the field texts become a request for the generator and
// which field to correct when they do not, and the line that tells what the
// request makes.
class XKMPatternForm {
  public:
    // The dialog's controls.
    enum Field : int32_t {
        kKind = 3001,
        kLines = 3002,
        kAngle = 3003,
        kShape = 3004,
        kDensityFrom = 3005,
        kDensityTo = 3006,
        kGradation = 3007,
        kDirection = 3008,
        kLength = 3009,
        kRepeat = 3010,
        kResolution = 3011,
        kSeed = 3012,
        kPreview = 3013,  // where the tile is shown
        kReport = 3014,   // what the request makes
        kLineShape = 3015,
        kAmplitude = 3016,
        kWavelength = 3017,
        kDot = 3018,
        kGrain = 3019,
        kMatrix = 3020,
    };

    static constexpr int32_t kKindCount = 6;
    static constexpr int32_t kShapeCount = 5;
    static constexpr int32_t kLineShapeCount = 3;
    static constexpr int32_t kMatrixCount = 4;
    static constexpr int32_t kDirectionCount = 2;
    // The most bytes each edit takes.
    static constexpr int32_t kLinesLimit = 5;
    static constexpr int32_t kAngleLimit = 7;
    static constexpr int32_t kDensityLimit = 3;
    static constexpr int32_t kLengthLimit = 5;
    static constexpr int32_t kResolutionLimit = 5;
    static constexpr int32_t kSeedLimit = 10;
    static constexpr int32_t kWaveLimit = 5;
    static constexpr int32_t kDotLimit = 3;

    // The generator's kind for an entry of the kind list.
    static XPatternRequest::Kind KindOf(int32_t index);
    // The entry of the main window's expression list that describes the
    // kind.
    static int32_t ExpressionOf(int32_t index);
    // The texts of the kind list: the expression list's text of each kind,
    // and 交叉线 for crossed lines.
    static const char* KindText(int32_t index);
    // The texts of the shape, line shape, matrix and direction lists.
    static const char* ShapeText(int32_t index);
    static const char* LineShapeText(int32_t index);
    static const char* MatrixText(int32_t index);
    static const char* DirectionText(int32_t index);

    // Whether the field means something with these values; the dialog
    // disables the others.
    static bool Applies(const XKMPatternFields& fields, int32_t field);
    // Turns the fields into a request. Returns 0 when it can be made and its
    // tile described in the main window's fields, else the field the user
    // must correct.
    static int32_t Read(const XKMPatternFields& fields, XPatternRequest& request);
    // The refusal that names a field to correct.
    static void Refusal(int32_t field, XString& text);
    // The achieved line count, angle and tile size of what a request makes.
    static void ReportLine(const XPatternRequest& request, const XPatternReport& report,
                           XString& text);
};
