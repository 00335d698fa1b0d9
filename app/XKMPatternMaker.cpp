/*
 * Generates a pattern tile and puts it into the document through the handler's own commands, then
 * sets the main window's fields the way a user would. Make records whether the thumbnail was
 * imported before the adoption replaces the tone image. It hands the tile over with kAdoptTone and
 * treats pixels left in the tile as a refusal. Only after the fields are set is the thumbnail cut
 * again from the new tile.
 */
#include "app/XKMPatternMaker.h"

#include "app/XKMCommand.h"
#include "app/XKMIds.h"
#include "app/XKMSettings.h"
#include "framework/XError.h"
#include "framework/XProgress.h"
#include "imaging/XImage.h"
#include "pattern/XPatternGenerator.h"

namespace {

const char kErrorTitle[] = "错误";
const char kProgressTitle[] = "生成网纸图像";

// A thumbnail that the user did not import: none, or the cut of the tone
// image, which the handler records.
bool ThumbnailWasCut(const XKMCommand& command) {
    // No thumbnail at all counts as a cut one, so a new tile also gets a thumbnail.
    return !command.Thumbnail().HasPixels() || command.ThumbnailIsCut();
}

void Choose(XKMCommand& command, int32_t list, int32_t index) {
    command.SetControlSelection(list, index);
    // Sending the control's own command runs its field rule, as the user's change would.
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
    // A field that the chosen expression disabled is left alone, so its saved value survives.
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
    adoption.centredCut = request.IsGradation();
    // When the handler accepts the tile it takes its pixels and leaves it empty, which the next
    // line tests.
    command.Command(km::kAdoptTone, &adoption);
    if (tile.HasPixels()) return false;  // refused; the handler said why

    XPatternSettings settings;
    XPatternGenerator::Settings(request, report, settings);
    Describe(command, settings);
    if (cutThumbnail) command.Command(km::kCutThumbnail, nullptr);
    return true;
}
