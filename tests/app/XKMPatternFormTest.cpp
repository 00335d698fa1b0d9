/*
 * Tests XKMPatternForm, the static helpers between the pattern dialog's values (XKMPatternFields,
 * texts and choice indexes) and an XPatternRequest. Applies tells which fields a kind and its
 * check boxes use. Read parses and checks the fields into the request, returning 0 or the id of
 * the field to correct. Refusal gives that field's message, and ReportLine formats what a
 * generated tile achieved. The tests cover defaults, fields ignored by kind or without gradation,
 * range refusals, and refusals that leave the request's line count as it was.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/XKMPatternForm.h"
#include "app/XKMSettings.h"
#include "pattern/XPatternGenerator.h"

namespace {

typedef XKMPatternForm Form;

TEST(XKMPatternForm, EachKindUsesItsOwnFieldsAndTheGradationItsOwn) {
    struct Case {
        int32_t kind;
        const char* text;  // the kind list shows the expression list's text
        bool lines, angle, shape, lineShape, seed, dot, grain, matrix;
    };
    // Each row gives a kind, its list text and which of the eight kind-dependent fields it uses;
    // amplitude and wavelength are checked apart because they also depend on the line shape.
    const Case cases[] = {
        {0, "\xCD\xF8" /* 网 */, true, true, true, false, false, false, false, false},
        {1, "\xCF\xDF" /* 线 */, true, true, false, true, false, false, false, false},
        {2, "\xC9\xB0\xC4\xBF" /* 砂目 */, true, false, false, false, true, false, true, false},
        {3, "\xA5\xC7\xA5\xA3\xA5\xB6" /* ディザ */, false, false, false, false, false, false,
         false, true},
        {4, "\xB5\xE3\xC3\xE8" /* 点描 */, false, false, false, false, true, true, false, false},
        {5, "\xBD\xBB\xB2\xE6\xCF\xDF" /* 交叉线 */, true, true, false, false, false, false, false,
         false},
    };
    for (const Case& c : cases) {
        XKMPatternFields fields;
        fields.kind = c.kind;
        EXPECT_STREQ(Form::KindText(c.kind), c.text);
        const struct {
            int32_t field;
            bool applies;
        } uses[] = {{Form::kLines, c.lines},   {Form::kAngle, c.angle},
                    {Form::kShape, c.shape},   {Form::kLineShape, c.lineShape},
                    {Form::kSeed, c.seed},     {Form::kDot, c.dot},
                    {Form::kGrain, c.grain},   {Form::kMatrix, c.matrix},
                    {Form::kAmplitude, false}, {Form::kWavelength, false}};
        // With the default line shape, amplitude and wavelength are expected not to apply for any
        // kind in the table.
        for (const auto& use : uses)
            EXPECT_EQ(Form::Applies(fields, use.field), use.applies) << c.kind << " " << use.field;
        // A wave's size counts only for waving lines.
        fields.lineShape = 1;
        // Once lineShape is 1, amplitude and wavelength apply exactly where the kind uses the line
        // shape field, which in this table is kind 1 only.
        EXPECT_EQ(Form::Applies(fields, Form::kAmplitude), c.lineShape) << c.kind;
        EXPECT_EQ(Form::Applies(fields, Form::kWavelength), c.lineShape) << c.kind;
        // For every kind, the four gradation fields follow the check box alone, while the first
        // density and the resolution apply either way.
        for (bool gradation : {false, true}) {
            fields.gradation = gradation;
            for (int32_t field :
                 {Form::kDensityTo, Form::kDirection, Form::kLength, Form::kRepeat}) {
                EXPECT_EQ(Form::Applies(fields, field), gradation) << c.kind << " " << field;
            }
            EXPECT_TRUE(Form::Applies(fields, Form::kDensityFrom));
            EXPECT_TRUE(Form::Applies(fields, Form::kResolution));
        }
    }
}

TEST(XKMPatternForm, FieldsBecomeTheRequest) {
    XKMPatternFields fields;
    XPatternRequest request;
    // A default-constructed fields object must read without refusal, giving the request values
    // checked below.
    ASSERT_EQ(Form::Read(fields, request), 0);
    EXPECT_EQ(request.kind, XPatternRequest::kScreen);
    EXPECT_EQ(request.lines, 60.0);
    EXPECT_EQ(request.angle, 45.0);
    EXPECT_EQ(request.densityFrom, 50);
    EXPECT_EQ(request.densityTo, 50);
    EXPECT_FALSE(request.IsGradation());
    EXPECT_EQ(request.resolution, 600);

    // Spaces around " 85.5 " are accepted, and the angle and shape hold values sand does not use,
    // which Read must ignore rather than refuse.
    fields.kind = 2;  // sand
    fields.lines = " 85.5 ";
    fields.angle = "not used by sand";
    fields.shape = 7;  // nor this
    fields.densityFrom = "10";
    fields.densityTo = "90";
    fields.gradation = true;
    // Direction 1 reads as XPatternRequest::kVertical.
    fields.direction = 1;
    fields.length = "300";
    fields.repeat = true;
    fields.resolution = "1200";
    // 4294967295 is the largest uint32_t value; the refusal cases show that 4294967296 is refused.
    fields.seed = "4294967295";
    ASSERT_EQ(Form::Read(fields, request), 0);
    EXPECT_EQ(request.kind, XPatternRequest::kSand);
    EXPECT_EQ(request.lines, 85.5);
    EXPECT_EQ(request.densityFrom, 10);
    EXPECT_EQ(request.densityTo, 90);
    EXPECT_EQ(request.gradient, XPatternRequest::kVertical);
    EXPECT_EQ(request.length, 300);
    EXPECT_TRUE(request.repeat);
    EXPECT_EQ(request.resolution, 1200);
    EXPECT_EQ(request.seed, 4294967295u);

    // Without the gradation check the second density is not read.
    fields.gradation = false;
    // Were densityTo read, "x" would be refused; instead Read returns 0 and densityTo ends up
    // equal to densityFrom, 10. Repeat reads false although fields.repeat is still true.
    fields.densityTo = "x";
    ASSERT_EQ(Form::Read(fields, request), 0);
    EXPECT_EQ(request.densityTo, 10);
    EXPECT_FALSE(request.repeat);

    // The resolution takes the whole range a tone image may have.
    fields.kind = 3;  // dither: no line count to limit it
    // Both ends of the range, 1 and 10000, are accepted; the refusal cases refuse 0, 10001 and
    // 20000.
    for (const char* resolution : {"1", "10000"}) {
        fields.resolution = resolution;
        ASSERT_EQ(Form::Read(fields, request), 0) << resolution;
        EXPECT_EQ(request.resolution, std::atoi(resolution));
    }
}

// 请输入正确的分辨率（1 至 10000 的整数）。
const char kResolutionRefusal[] =
    "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xB7\xD6\xB1\xE6\xC2\xCA\xA3\xA8"
    "1 \xD6\xC1 10000 \xB5\xC4\xD5\xFB\xCA\xFD\xA3\xA9\xA1\xA3";

// Each case spoils one field of a default form. Read must return that field's id and keep
// request.lines at its sentinel. Refusal must then give that field's message.
TEST(XKMPatternForm, BadValuesNameTheFieldToCorrect) {
    struct Case {
        const char* what;
        // The captureless lambdas in the table convert to this plain function pointer.
        void (*spoil)(XKMPatternFields&);
        int32_t field;
        const char* refusal;
    };
    const Case cases[] = {
        {"lines empty", [](XKMPatternFields& f) { f.lines = ""; }, Form::kLines,
         "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xCF\xDF\xCA\xFD\xA1\xA3" /* 请输入正确的线数。 */},
        {"lines with a unit", [](XKMPatternFields& f) { f.lines = "60L"; }, Form::kLines,
         "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xCF\xDF\xCA\xFD\xA1\xA3" /* 请输入正确的线数。 */},
        {"lines zero", [](XKMPatternFields& f) { f.lines = "0"; }, Form::kLines,
         "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xCF\xDF\xCA\xFD\xA1\xA3" /* 请输入正确的线数。 */},
        {"angle", [](XKMPatternFields& f) { f.angle = "4 5"; }, Form::kAngle, "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xBD\xC7\xB6\xC8\xA1\xA3" /* 请输入正确的角度。 */},
        {"density over 100", [](XKMPatternFields& f) { f.densityFrom = "101"; }, Form::kDensityFrom,
         "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xC5\xA8\xB6\xC8\xA1\xA3" /* 请输入正确的浓度。 */},
        {"density negative", [](XKMPatternFields& f) { f.densityFrom = "-1"; }, Form::kDensityFrom,
         "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xC5\xA8\xB6\xC8\xA1\xA3" /* 请输入正确的浓度。 */},
        {"second density",
         [](XKMPatternFields& f) {
             // Gradation is switched on so that densityTo is read at all; "1.5" is then refused.
             f.gradation = true;
             f.densityTo = "1.5";
         },
         Form::kDensityTo, "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xC5\xA8\xB6\xC8\xA1\xA3" /* 请输入正确的浓度。 */},
        {"length zero",
         [](XKMPatternFields& f) {
             f.gradation = true;
             f.length = "0";
         },
         Form::kLength, "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xB3\xA4\xB6\xC8\xA1\xA3" /* 请输入正确的长度。 */},
        {"length past the largest image",
         [](XKMPatternFields& f) {
             f.gradation = true;
             f.length = "30001";
         },
         Form::kLength, "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xB3\xA4\xB6\xC8\xA1\xA3" /* 请输入正确的长度。 */},
        {"resolution 0", [](XKMPatternFields& f) { f.resolution = "0"; }, Form::kResolution,
         kResolutionRefusal},
        {"resolution past the range", [](XKMPatternFields& f) { f.resolution = "10001"; },
         Form::kResolution, kResolutionRefusal},
        {"resolution 20000", [](XKMPatternFields& f) { f.resolution = "20000"; },
         Form::kResolution, kResolutionRefusal},
        {"wavelength",
         [](XKMPatternFields& f) {
             // Kind 1 with a nonzero line shape makes the wavelength apply, so "0.1" is read and
             // refused.
             f.kind = 1;
             f.lineShape = 2;
             f.wavelength = "0.1";
         },
         Form::kWavelength, "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xB2\xA8\xB3\xA4\xA1\xA3" /* 请输入正确的波长。 */},
        {"dot", [](XKMPatternFields& f) {
             f.kind = 4;
             f.dot = "0";
         },
         Form::kDot, "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xB5\xE3\xBE\xB6\xA1\xA3" /* 请输入正确的点径。 */},
        {"seed",
         [](XKMPatternFields& f) {
             // Kind 4 uses the seed; 4294967296 is one past the largest uint32_t value.
             f.kind = 4;
             f.seed = "4294967296";
         },
         Form::kSeed, "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xD6\xD6\xD7\xD3\xA1\xA3" /* 请输入正确的种子。 */},
        {"no kind", [](XKMPatternFields& f) { f.kind = -1; }, Form::kKind, "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xD6\xD6\xC0\xE0\xA1\xA3" /* 请输入正确的种类。 */},
    };
    for (const Case& c : cases) {
        XKMPatternFields fields;
        c.spoil(fields);
        XPatternRequest request;
        // This sentinel is a value Read would not produce here, so an unchanged 12.5 shows a
        // refusal wrote nothing to lines.
        request.lines = 12.5;  // left alone on refusal
        EXPECT_EQ(Form::Read(fields, request), c.field) << c.what;
        EXPECT_EQ(request.lines, 12.5) << c.what;
        XString text;
        Form::Refusal(c.field, text);
        EXPECT_STREQ(text.CStr(), c.refusal) << c.what;
    }
}

// The line count a tile achieves goes into the main window's line count
// field; a request whose tile lies above what that field passes is refused by
// its line count, however close the asked count is.
TEST(XKMPatternForm, AnAchievedLineCountAboveTheFieldsLimitIsRefused) {
    struct Case {
        int32_t kind;  // 0 screen, 1 lines
        const char* angle;
        const char* resolution;
        int32_t field;
    };
    // The asked count is 999.9 in every row. The rows at 15 degrees are refused at both 2000 and
    // 2400, while 45 degrees at the same 2000 passes, so the angle decides. 1000.0 exactly still
    // passes, so the limit is inclusive.
    const Case cases[] = {
        {0, "15", "2000", Form::kLines},  // 1001.6 L
        {1, "30", "2000", Form::kLines},  // 1003.1 L
        {0, "15", "2400", Form::kLines},  // 1004.9 L
        {0, "45", "2000", 0},             // 998.3 L
        {1, "0", "2000", 0},              // 1000.0 L, the highest passed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.angle) + " deg at " + c.resolution);
        XKMPatternFields fields;
        fields.kind = c.kind;
        fields.lines = "999.9";
        fields.angle = c.angle;
        fields.resolution = c.resolution;
        XPatternRequest request;
        EXPECT_EQ(Form::Read(fields, request), c.field);
    }
}

// ReportLine shows lines to one decimal (60.04 shows as 60.0) and the angle to two. A report
// outside tolerance gains a trailing note. Sand drops the angle, and dither drops both lines and
// angle, leaving only the pixel size.
TEST(XKMPatternForm, TheReportLineTellsLinesAngleAndSize) {
    XPatternRequest request;
    XPatternReport report;
    report.width = 142;
    report.height = 141;
    report.lines = 60.04;
    report.angle = 45;
    XString line;
    Form::ReportLine(request, report, line);
    EXPECT_STREQ(
        line.CStr(),
        "60.0\xCF\xDF 45.00\xB6\xC8 142x141\xCF\xF1\xCB\xD8" /* 60.0线 45.00度 142x141像素 */);
    // The first line has no note, so withinTolerance starts out true in a default report.
    report.withinTolerance = false;
    Form::ReportLine(request, report, line);
    EXPECT_STREQ(line.CStr(),
                 "60.0\xCF\xDF 45.00\xB6\xC8 142x141\xCF\xF1\xCB\xD8 "
                 "(\xCE\xF3\xB2\xEE\xBD\xCF\xB4\xF3)" /* 60.0线 45.00度 142x141像素 (误差较大) */);
    request.kind = XPatternRequest::kSand;
    Form::ReportLine(request, report, line);
    EXPECT_STREQ(line.CStr(), "60.0\xCF\xDF 142x141\xCF\xF1\xCB\xD8" /* 60.0线 142x141像素 */);
    request.kind = XPatternRequest::kDither;
    Form::ReportLine(request, report, line);
    EXPECT_STREQ(line.CStr(), "142x141\xCF\xF1\xCB\xD8" /* 142x141像素 */);
}

}  // namespace
