#include "app/XKMPatternMaker.h"

#include "app/XKMCommand.h"
#include "app/XKMIds.h"
#include "app/XKMSettings.h"
#include "framework/XError.h"
#include "framework/XProgress.h"
#include "imaging/XImage.h"
#include "imaging/XThumbnail.h"
#include "pattern/XPatternGenerator.h"

namespace {

const char kErrorTitle[] = "错误";
const char kProgressTitle[] = "生成网纸图像";

bool SamePixels(const XImage& a, const XImage& b) {
    if (a.HasPixels() != b.HasPixels() || a.bounds != b.bounds) return false;
    for (int32_t y = a.bounds.top; y < a.bounds.bottom; ++y) {
        for (int32_t x = a.bounds.left; x < a.bounds.right; ++x) {
            if (*a.PixelAt(x, y) != *b.PixelAt(x, y)) return false;
        }
    }
    return true;
}

// A thumbnail that the user did not import: none, or the one cut from the
// tone image now in the document.
bool ThumbnailWasCut(const XKMCommand& command) {
    if (!command.Thumbnail().HasPixels()) return true;
    XImage cut;
    XThumbnail::Cut(command.ToneImage(), cut);
    return SamePixels(cut, command.Thumbnail());
}

void Choose(XKMCommand& command, int32_t list, int32_t index) {
    command.SetControlSelection(list, index);
    command.Command(list, nullptr);
}

void Type(XKMCommand& command, int32_t field, int32_t value) {
    XString text;
    text.FromInt(value);
    command.SetControlText(field, text);
    command.Command(field, nullptr);
}

// The fields set in the order a user would set them, so that each field
// rule sees what comes before it.
void Describe(XKMCommand& command, const XPatternSettings& settings) {
    Choose(command, km::kExpression, settings.expression);
    if (!settings.lineCount.IsEmpty() && command.IsControlEnabled(km::kLineCount)) {
        command.SetControlText(km::kLineCount, settings.lineCount);
        command.Command(km::kLineCount, nullptr);
    }
    Choose(command, km::kImageKind, settings.imageKind);
    if (command.IsControlEnabled(km::kDensityFrom)) {
        Type(command, km::kDensityFrom, settings.densityFrom);
    }
    if (command.IsControlEnabled(km::kDensityTo)) Type(command, km::kDensityTo, settings.densityTo);
    if (command.IsControlEnabled(km::kRepeat)) {
        command.SetControlChecked(km::kRepeat, settings.repeat);
        command.Command(km::kRepeat, nullptr);
    }
}

}  // namespace

bool XKMPatternMaker::Make(XKMCommand& command, const XPatternRequest& request) {
    XImage tile;
    XPatternReport report;
    try {
        StProgress progress(command.CreateProgress(kProgressTitle, XProgress::kAuto, true));
        XPatternGenerator::Generate(request, tile, report);
    } catch (const XError& error) {
        command.ReportError(kErrorTitle, error);
        return false;
    }
    const bool cutThumbnail = ThumbnailWasCut(command);

    XKMCommand::Adoption adoption{&tile, request.resolution, XString()};
    request.DefaultName(adoption.name);
    command.Command(km::kAdoptTone, &adoption);
    if (tile.HasPixels()) return false;  // refused; the handler said why

    XPatternSettings settings;
    XPatternGenerator::Settings(request, report, settings);
    Describe(command, settings);
    if (cutThumbnail) command.Command(km::kCutThumbnail, nullptr);
    return true;
}
