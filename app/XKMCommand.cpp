/*
 * Handles the tone maker's commands against whatever XInterface it is attached to. DoCommand
 * passes each command id to Run, which casts the argument to the type that id expects and calls
 * one handler; any XError a handler throws becomes an error report and does not leave DoCommand.
 * The handlers share the tone image, the thumbnail, the resolution in dots per inch, the default
 * file name and the texts saved from fields while those fields are disabled. Field rules enable
 * and fill fields from the chosen expression and image kind, loaders refuse a file before changing
 * anything, and WriteToneData turns the enabled fields into items of a tone data file.
 */
#include "app/XKMCommand.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "app/XKMError.h"
#include "app/XKMIds.h"
#include "app/XKMPreferences.h"
#include "app/XKMSettings.h"
#include "framework/XProgress.h"
#include "imaging/XImagePreview.h"
#include "imaging/XThumbnail.h"
#include "imaging/XTool.h"
#include "tonefile/XFile.h"
#include "tonefile/XImageDecoder.h"
#include "tonefile/XToneDataExport.h"
#include "tonefile/XToneLimits.h"

namespace {

const char kErrorTitle[] = "错误";
const char kImportProgressTitle[] = "导入位图文件";
// Images of other formats than bitmaps.
const char kImageProgressTitle[] = "导入图像文件";
const char kExportProgressTitle[] = "建立网纸文件";
const char kOpenProgressTitle[] = "打开网纸文件";
const char kShadingName[] = "浓淡法";
const char kNameJoiner[] = "的";
const char kToneDataExtension[] = ".tdt";
// Where the preferences live, below the system folder.
const char* const kPreferenceFolders[] = {"Osterfeld", "Brindle", "Kelpmill"};
const char kPreferenceFile[] = "KelpmillPref";

// The largest density the fields take.
const int32_t kLargestDensity = 100;
const int32_t kInitialSize = 3;
const char kInitialLineCount[] = "50.0";
const char kInitialDensityFrom[] = "0";
const char kInitialDensityTo[] = "100";
// 1.0 in the 16.16 fixed point of the tone data file's numbers.
const int32_t kFixedOne = 0x10000;

// Cursor resources of the tone preview's tools.
enum : int32_t {
    kCursorInactive = 1010,
    kCursorHandOpen = 1110,
    kCursorHandClosed = 1120,
    kCursorZoomLimit = 1210,
    kCursorZoomIn = 1220,
    kCursorZoomOut = 1230,
};

bool IsPresent(const XImage& image) {
    return image.HasPixels();
}

int32_t Clamp32(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

// Converts a percentage to 16.16 fixed point, truncating. For example, 50 gives 32768, 100 gives
// 65536, and 33 gives 2162688 / 100 = 21626. The product is formed in 64 bits so that large inputs
// cannot overflow before the clamp.
int32_t XKMCommand::DensityFixed(int32_t percent) {
    return Clamp32(static_cast<int64_t>(percent) * kFixedOne / 100);
}

// The pitch in pixels passes through single precision before it is scaled. For example, 600 dpi at
// 50.0 lines gives 12.0, which becomes 786432. A resolution of 0 gives a pitch of 0.
int32_t XKMCommand::CellPitch(int32_t resolution, double lineCount) {
    const float pitch = static_cast<float>(resolution / lineCount);
    return Clamp32(static_cast<int64_t>(pitch * kFixedOne));
}

XKMCommand::XKMCommand()
    : savedLineCount(kInitialLineCount),
      savedDensityFrom(kInitialDensityFrom),
      savedDensityTo(kInitialDensityTo) {
    // This is set before OnAttach adds the tone preview's tools.
    XTool::SetInactiveCursor(kCursorInactive);
}

XKMCommand::~XKMCommand() {}

XImagePreview* XKMCommand::Preview(int32_t id) {
    // The cast yields null both when the id has no control and when its control is not an image
    // preview, so every caller checks the result.
    return dynamic_cast<XImagePreview*>(GetControl(id));
}

// These are the texts and selection that the field rules put back when a field is enabled again. A
// savedSize of kInitialSize matches the selection that OnAttach makes.
void XKMCommand::ResetSavedValues() {
    savedLineCount = kInitialLineCount;
    savedName = "";
    savedDensityFrom = kInitialDensityFrom;
    savedDensityTo = kInitialDensityTo;
    savedRepeat = false;
    savedSize = kInitialSize;
}

void XKMCommand::OnAttach() {
    XImagePreview* preview = Preview(km::kTonePreview);
    if (preview) {
        preview->AddTool(new XHandTool(kCursorHandOpen, kCursorHandClosed));
        preview->AddTool(new XZoomInTool(kCursorZoomIn, kCursorZoomLimit));
        preview->AddTool(new XZoomOutTool(kCursorZoomOut, kCursorZoomLimit));
    }
    // The scale list shows one label per zoom step, so a list index maps directly onto
    // XPreview::kZoomSteps.
    XString labels[XPreview::kZoomStepCount];
    XPreview::ZoomLabels(labels);
    SetControlItems(km::kScaleList,
                    std::vector<XString>(labels, labels + XPreview::kZoomStepCount));
    if (preview) preview->SetStep(XPreview::kFullSize);

    // The items come before the selections, because the headless interface's SetControlItems
    // clears any selection.
    SetControlItems(km::kExpression, km::ListTexts(km::kExpressionEntries));
    SetControlItems(km::kImageKind, km::ListTexts(km::kImageKindEntries));
    SetControlItems(km::kSize, km::ListTexts(km::kSizeEntries));
    SetControlSelection(km::kExpression, 0);
    SetControlSelection(km::kImageKind, 0);
    SetControlSelection(km::kSize, kInitialSize);

    // These run the field rules as if the user had chosen, so that fields are enabled to match the
    // entries and the tone name is built.
    Command(km::kExpression, nullptr);
    Command(km::kImageKind, nullptr);
    Command(km::kSize, nullptr);

    resolution = 0;
    // The field rules above saved whatever the fields held into the saved values, for instance an
    // empty line count over "50.0"; resetting them afterwards restores the initial texts.
    ResetSavedValues();
    Command(km::kLoadPreferences, nullptr);
    if (preview) preview->Layout();
}

void XKMCommand::DoCommand(int32_t id, void* argument) {
    try {
        Run(id, argument);
    } catch (const XError& error) {
        // Only XError is caught; any other exception leaves DoCommand.
        ReportError(kErrorTitle, error);
    }
}

void XKMCommand::Run(int32_t id, void* argument) {
    switch (id) {
        case km::kGenerate:
            // File commands take an XFile pointer and do nothing when it is null.
            if (argument) Generate(*static_cast<XFile*>(argument));
            break;
        case km::kValidate: {
            bool* valid = static_cast<bool*>(argument);
            // The flag is cleared before Validate runs and set only after it returns, so a thrown
            // refusal leaves the caller's flag false.
            if (valid) *valid = false;
            Validate();
            if (valid) *valid = true;
            break;
        }
        case km::kToneScaleChanged:
            PreviewScaleChanged();
            break;
        case km::kImportTone:
            if (argument) ImportTone(*static_cast<XFile*>(argument));
            break;
        case km::kOpenTone:
            if (argument) OpenTone(*static_cast<XFile*>(argument));
            break;
        case km::kScaleList:
            ScaleListChanged();
            break;
        case km::kTiledView:
            if (XImagePreview* preview = Preview(km::kTonePreview)) {
                preview->SetTiled(!preview->IsTiled());
            }
            break;
        case km::kImportThumbnail:
            if (argument) ImportThumbnail(*static_cast<XFile*>(argument));
            break;
        case km::kAdoptTone:
            if (argument) AdoptTone(*static_cast<Adoption*>(argument));
            break;
        case km::kCutThumbnail:
            CutThumbnail();
            break;
        case km::kExpression:
            ExpressionChanged();
            break;
        case km::kImageKind:
            ImageKindChanged();
            break;
        case km::kName:
            UpdateToneName();
            break;
        case km::kDensityTo:
            DensityToChanged();
            break;
        case km::kLoadPreferences:
            LoadPreferencesFile();
            break;
        case km::kSavePreferences:
            SavePreferencesFile();
            break;
        case km::kDefaultFileName:
            // This is an out argument: the caller's string receives a copy of the current default
            // name.
            if (argument) *static_cast<XString*>(argument) = defaultFileName;
            break;
        default:
            break;
    }
}

// ---- field rules

void XKMCommand::ExpressionChanged() {
    const km::ExpressionEntry& entry = km::Expression(GetControlSelection(km::kExpression));
    SetLineCountEnabled(entry.lineCount);
    UpdateToneName();
}

void XKMCommand::ImageKindChanged() {
    const km::ImageKindEntry& entry = km::ImageKind(GetControlSelection(km::kImageKind));
    SetNameEnabled(entry.name);
    SetDensityFields(entry.densityForm);
    SetSizeEnabled(entry.size);
    UpdateToneName();
}

// When From is disabled, as in the single density form, it mirrors To so that both fields show the
// one value.
void XKMCommand::DensityToChanged() {
    if (IsControlEnabled(km::kDensityFrom)) return;
    XString text;
    GetControlText(km::kDensityTo, text);
    SetControlText(km::kDensityFrom, text);
}

void XKMCommand::SetLineCountEnabled(bool on) {
    // Text is saved only from an enabled field, so the "0.0" placeholder never overwrites the
    // user's text. For example, after 60.0 is typed and an expression without a line count is
    // chosen, the field shows "0.0" and turning it back on restores "60.0".
    if (IsControlEnabled(km::kLineCount)) GetControlText(km::kLineCount, savedLineCount);
    EnableControl(km::kLineCount, on);
    EnableControl(km::kLineCountLabel, on);
    EnableControl(km::kLineCountUnit, on);
    SetControlText(km::kLineCount, on ? savedLineCount : XString("0.0"));
}

void XKMCommand::SetNameEnabled(bool on) {
    if (IsControlEnabled(km::kName)) GetControlText(km::kName, savedName);
    EnableControl(km::kName, on);
    EnableControl(km::kNameLabel, on);
    SetControlText(km::kName, on ? savedName : XString());
}

// There are three forms: a range enables From, To and repeat; a single density enables only To,
// with From showing the same text; any other form disables all of them and shows "0". For example,
// going from a range of 20 to 80 with repeat on to a single density saves 20, 80 and the checkbox,
// shows 80 in both fields, and going back restores 20, 80 and repeat.
void XKMCommand::SetDensityFields(int form) {
    if (IsControlEnabled(km::kDensityFrom)) GetControlText(km::kDensityFrom, savedDensityFrom);
    if (IsControlEnabled(km::kDensityTo)) GetControlText(km::kDensityTo, savedDensityTo);
    if (IsControlEnabled(km::kRepeat)) savedRepeat = IsControlChecked(km::kRepeat);

    const bool range = form == kDensityRange;
    const bool single = form == kSingleDensity || range;
    EnableControl(km::kDensityFrom, range);
    EnableControl(km::kRepeat, range);
    EnableControl(km::kDensitySeparator, range);
    EnableControl(km::kDensityTo, single);
    EnableControl(km::kDensityLabel, single);
    EnableControl(km::kDensityUnit, single);

    if (range) {
        SetControlText(km::kDensityFrom, savedDensityFrom);
        SetControlText(km::kDensityTo, savedDensityTo);
        SetControlChecked(km::kRepeat, savedRepeat);
    } else if (single) {
        // The single form shows savedDensityTo in both fields. From stays disabled, so the
        // mirrored value is never saved over savedDensityFrom.
        SetControlText(km::kDensityFrom, savedDensityTo);
        SetControlText(km::kDensityTo, savedDensityTo);
        SetControlChecked(km::kRepeat, false);
    } else {
        SetControlText(km::kDensityFrom, "0");
        SetControlText(km::kDensityTo, "0");
        SetControlChecked(km::kRepeat, false);
    }
}

void XKMCommand::SetSizeEnabled(bool on) {
    // The selection is saved only while enabled. A disabled size list shows entry 0.
    if (IsControlEnabled(km::kSize)) savedSize = GetControlSelection(km::kSize);
    EnableControl(km::kSize, on);
    EnableControl(km::kSizeLabel, on);
    SetControlSelection(km::kSize, on ? savedSize : 0);
}

void XKMCommand::UpdateToneName() {
    XString first;
    if (IsControlEnabled(km::kExpression)) {
        const int32_t index = GetControlSelection(km::kExpression);
        const km::ExpressionEntry& entry = km::Expression(index);
        if (entry.namesTone) first = entry.text;
    }
    XString second;
    if (IsControlEnabled(km::kImageKind)) {
        switch (km::ImageKind(GetControlSelection(km::kImageKind)).suffix) {
            case km::kSuffixName:
                GetControlText(km::kName, second);
                break;
            case km::kSuffixShading:
                second = kShadingName;
                break;
            default:
                break;
        }
    }
    // The joiner goes in only when both parts are present. With one part the name is that part
    // alone, and with neither it is empty.
    XString name(first);
    if (!first.IsEmpty() && !second.IsEmpty()) name.Append(kNameJoiner);
    name.Append(second);
    SetControlText(km::kToneName, name);
}

// ---- validation and derived texts

void XKMCommand::Validate() {
    // Without a tone image nothing else is checked.
    if (!IsPresent(toneImage)) XKMError::Throw(XKMError::kNoToneImage);

    if (IsControlEnabled(km::kLineCount)) {
        XString text;
        GetControlText(km::kLineCount, text);
        if (!text.IsEmpty()) {
            bool ok = false;
            const double value = text.ToFloat(&ok);
            // The negated comparison also refuses a NaN, which fails every comparison. An empty
            // line count is accepted as it stands.
            if (!ok || !(value <= kMostLineCount)) XKMError::Throw(XKMError::kBadLineCount);
            // The number is normalised in single precision: 60.15 becomes
            // 60.2, as the float nearest to it lies above the half.
            text.FromFloat(static_cast<float>(value), "%.1f");
            SetControlText(km::kLineCount, text);
        }
    }
    // To is checked before From, so when both are out of range the error reported concerns To.
    ValidateDensity(km::kDensityTo);
    ValidateDensity(km::kDensityFrom);
}

void XKMCommand::ValidateDensity(int32_t id) {
    if (!IsControlEnabled(id)) return;
    XString text;
    GetControlText(id, text);
    if (text.IsEmpty()) return;
    bool ok = false;
    const int32_t value = text.ToInt(&ok);
    // Only 0 to kLargestDensity is accepted. The field is then rewritten in the number's plain
    // decimal form.
    if (!ok || value < 0 || value > kLargestDensity) XKMError::Throw(XKMError::kBadDensity);
    text.FromInt(value);
    SetControlText(id, text);
}

void XKMCommand::MakeSizeText(int32_t resolution, XString& text) const {
    MakeSizeText(toneImage.Width(), toneImage.Height(), resolution, text);
}

void XKMCommand::MakeSizeText(int32_t width, int32_t height, int32_t resolution, XString& text) {
    if (resolution <= 0) {
        text = "?";
        return;
    }
    // Adding 0.05 before the one-decimal print raises the shown figure. For example, 600 by 300
    // pixels at 300 dpi gives 5.08 + 0.05 and 2.54 + 0.05, which print as "5.1x2.6cm 300dpi".
    // Sizes below 0.1 cm show as 0.1, and a resolution of 0 or less shows "?".
    float widthCm = static_cast<float>(width * 2.54 / resolution + 0.05);
    float heightCm = static_cast<float>(height * 2.54 / resolution + 0.05);
    const float minimum = 0.1f;
    if (widthCm < minimum) widthCm = minimum;
    if (heightCm < minimum) heightCm = minimum;
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.1fx%.1fcm %ddpi", static_cast<double>(widthCm),
                  static_cast<double>(heightCm), static_cast<int>(resolution));
    text = buffer;
}

int32_t XKMCommand::ResolutionFromPixelsPerMetre(int32_t pixelsPerMetre) {
    // Converts to dots per inch, rounded to nearest. For example, 11811 gives 299.9994 + 0.5,
    // which becomes 300. A header with 0 gives 0, which MakeSizeText shows as "?".
    return static_cast<int32_t>(pixelsPerMetre * 2.54 * 0.01 + 0.5);
}

void XKMCommand::MakeDefaultFileName(const XString& importedName, XString& name) {
    name = importedName;
    int32_t dot = 0;
    // Everything from the last dot on is replaced. For example, "scan.bmp" becomes "scan.tdt",
    // "a.v2.png" becomes "a.v2.tdt", and a name without a dot just gains ".tdt".
    if (name.FindLastChar('.', name.Length(), &dot)) name.Erase(dot, name.Length() - dot);
    name.Append(kToneDataExtension);
}

// ---- images

int32_t XKMCommand::CheckImage(XImageDecoder* decoder, bool isThumbnail) {
    // A null decoder is refused as a file that is not an image.
    if (!decoder) XKMError::Throw(XKMError::kNotBitmap, XError::kNotImage);
    int32_t width = 0;
    int32_t height = 0;
    int32_t pixelsPerMetre = 0;
    if (!decoder->ReadHeader(width, height, pixelsPerMetre)) {
        XKMError::Throw(XKMError::kNotBitmap, decoder->Refusal());
    }
    const int32_t limit =
        isThumbnail ? XToneLimits::kLargestThumbnailSide : XToneLimits::kLargestSide;
    if (width > limit || height > limit) {
        XKMError::Throw(isThumbnail ? XKMError::kThumbnailTooLarge : XKMError::kToneImageTooLarge,
                        XError::kTooLarge);
    }
    // A file whose data this reader cannot follow is refused as one that is
    // no image at all. The size the header claims is judged first, so an
    // oversized picture is reported as such even when its data is damaged.
    if (!decoder->Check()) XKMError::Throw(XKMError::kNotBitmap, decoder->Refusal());
    // The header's pixels per metre are returned so the caller can derive the resolution.
    return pixelsPerMetre;
}

void XKMCommand::ReadImage(XImage& image, XImageDecoder& decoder) {
    const bool bitmap = decoder.GetFormat() == XImageDecoder::kBitmapFormat;
    StProgress progress(CreateProgress(bitmap ? kImportProgressTitle : kImageProgressTitle,
                                       XProgress::kAuto, true));
    // The progress display counts the decoder's own steps, and it lasts only for this read.
    ProgressBegin(decoder.Steps());
    try {
        if (!decoder.ReadInk(image)) XKMError::Throw(XKMError::kNotBitmap, decoder.Refusal());
    } catch (...) {
        // A half-read image is not the picture the user chose; drop it
        // rather than let a later generation write it.
        image.Reset();
        throw;
    }
}

void XKMCommand::ReleaseImage(const XImage& image) {
    // Any image other than the tone image is treated as the thumbnail. For the tone image,
    // HideTone also clears the resolution and the size text.
    if (&image == &toneImage) {
        HideTone();
        return;
    }
    XImagePreview* preview = Preview(km::kThumbnailPreview);
    if (preview) preview->SetImage(nullptr);
}

int32_t XKMCommand::LoadImage(XImage& image, XFile& file, bool isThumbnail) {
    // Every refusal comes before anything changes: the document and the
    // window keep the previous image as they showed it.
    std::unique_ptr<XImageDecoder> decoder(XImageDecoder::New(file));
    // If any check throws here, the decoder is freed by the unique_ptr and the image is not
    // touched.
    const int32_t pixelsPerMetre = CheckImage(decoder.get(), isThumbnail);
    // The pixels are replaced in place while the progress display lets the
    // windows paint, so nothing may show the image meanwhile; should the
    // read fail, the image stays empty and the window says so.
    ReleaseImage(image);
    ReadImage(image, *decoder);
    return ResolutionFromPixelsPerMetre(pixelsPerMetre);
}

void XKMCommand::ImportTone(XFile& file) {
    // The first bytes say what a file is: a tone data file is opened.
    if (XKMToneOpener::IsToneDataFile(file)) {
        OpenTone(file);
        return;
    }
    resolution = LoadImage(toneImage, file, false);
    // An imported image is cut with centredCut off; an adoption brings its own flag.
    centredCut = false;
    ShowTone();
    // The thumbnail is cut again only when the present one was cut from the previous tone image.
    // An imported or opened thumbnail is kept.
    if (thumbnailCut) CutThumbnail();

    XString name;
    file.GetName(name);
    MakeDefaultFileName(name, defaultFileName);
}

void XKMCommand::OpenTone(XFile& file) {
    // Everything is read before anything changes: a refused or cancelled
    // file leaves the document as it was.
    XKMOpenedTone opened;
    {
        StProgress progress(CreateProgress(kOpenProgressTitle, XProgress::kAuto, true));
        // The progress display is closed at the end of this block, before any warning is shown.
        XKMToneOpener::Read(file, opened);
    }
    openedChanges = opened.changes;
    if (!openedChanges.empty()) {
        XString text;
        XKMToneOpener::ChangesText(openedChanges, text);
        ShowMessage(XKMToneOpener::WarningTitle(), text);
    }
    // The old images are swapped into opened and are dropped with it when this method returns.
    HideTone();
    toneImage.Swap(opened.toneImage);
    resolution = opened.resolution;
    centredCut = false;
    if (IsPresent(toneImage)) ShowTone();

    // The thumbnail preview lets go of the thumbnail before the swap replaces its pixels.
    ReleaseImage(thumbnail);
    thumbnail.Swap(opened.thumbnail);
    // An opened thumbnail is not cut again when a new tone image is imported later.
    thumbnailCut = false;
    XImagePreview* preview = Preview(km::kThumbnailPreview);
    if (preview && IsPresent(thumbnail)) preview->SetImage(&thumbnail);

    XKMToneOpener::Apply(opened, *this);
    // The default name is the opened file's own name, extension included.
    file.GetName(defaultFileName);
}

void XKMCommand::AdoptTone(Adoption& adoption) {
    HideTone();
    toneImage.Swap(*adoption.image);
    // After the swap, the adoption holds the previous tone image; the reset leaves its owner with
    // an empty image instead.
    adoption.image->Reset();
    resolution = adoption.resolution;
    centredCut = adoption.centredCut;
    ShowTone();
    if (thumbnailCut) CutThumbnail();
    defaultFileName = adoption.name;
}

void XKMCommand::SetToneResolution(int32_t dotsPerInch) {
    // Only the resolution and the size text change; the preview keeps its image.
    resolution = dotsPerInch;
    XString sizeText;
    MakeSizeText(resolution, sizeText);
    SetControlText(km::kSizeText, sizeText);
}

void XKMCommand::HideTone() {
    resolution = 0;
    XImagePreview* preview = Preview(km::kTonePreview);
    if (preview) preview->SetImage(nullptr);
    SetControlText(km::kSizeText, "");
}

void XKMCommand::ShowTone() {
    XString sizeText;
    MakeSizeText(resolution, sizeText);
    XImagePreview* preview = Preview(km::kTonePreview);
    if (preview) preview->SetImage(&toneImage);
    SetControlText(km::kSizeText, sizeText);
}

void XKMCommand::CutThumbnail() {
    XImagePreview* preview = Preview(km::kThumbnailPreview);
    if (preview) preview->SetImage(nullptr);
    XThumbnail::Cut(toneImage, thumbnail, centredCut);
    // The flag records whether the cut produced pixels, and this decides whether later tone
    // imports cut again.
    thumbnailCut = thumbnail.HasPixels();
    if (preview && thumbnail.HasPixels()) preview->SetImage(&thumbnail);
}

void XKMCommand::ImportThumbnail(XFile& file) {
    // The resolution that LoadImage returns is not used for a thumbnail.
    LoadImage(thumbnail, file, true);
    thumbnailCut = false;
    XImagePreview* preview = Preview(km::kThumbnailPreview);
    if (preview) preview->SetImage(&thumbnail);
}

// ---- scale

void XKMCommand::ScaleListChanged() {
    XImagePreview* preview = Preview(km::kTonePreview);
    const int32_t index = GetControlSelection(km::kScaleList);
    // Indexes outside the zoom steps, -1 included, leave the zoom unchanged.
    if (preview && index >= 0 && index < XPreview::kZoomStepCount) {
        preview->ZoomCentred(XPreview::kZoomSteps[index]);
    }
}

void XKMCommand::PreviewScaleChanged() {
    XImagePreview* preview = Preview(km::kTonePreview);
    // This brings the list in line with a zoom made in the preview itself, for example by its zoom
    // tools.
    if (preview) SetControlSelection(km::kScaleList, XPreview::ZoomIndex(preview->Step()));
}

// ---- output

void XKMCommand::Generate(XFile& target) {
    WriteReplacing(target, [this](XFile& written) { WriteToneData(written); });
    // If writing throws, this line is skipped and the default name stays as it was.
    target.GetName(defaultFileName);
}

void XKMCommand::WriteToneData(XFile& file) {
    XToneDataExport writer(file);
    XSetStream& stream = writer.stream;

    // Items go out only for what is present or enabled, in this fixed order, and Finish comes
    // last. The export progress counts rows of the tone image.
    if (IsPresent(toneImage)) {
        StProgress progress(CreateProgress(kExportProgressTitle, XProgress::kAuto, true));
        ProgressBegin(toneImage.Height());
        XToneDataExport::WriteImage(stream, km::kItemToneImage, toneImage);
    }
    if (IsPresent(thumbnail)) XToneDataExport::WriteImage(stream, km::kItemThumbnail, thumbnail);

    XString text;
    if (IsControlEnabled(km::kFileInfo)) {
        GetControlText(km::kFileInfo, text);
        if (!text.IsEmpty()) XToneDataExport::WriteText(stream, km::kItemFileInfo, text);
    }

    const bool expressionOn = IsControlEnabled(km::kExpression);
    const int32_t expressionIndex = GetControlSelection(km::kExpression);
    const km::ExpressionEntry& expression = km::Expression(expressionIndex);
    if (expressionOn && expression.code != 0) {
        XToneDataExport::WriteInteger(stream, km::kItemExpression, expression.code);
    }
    // A tone kind is always written: kToneKindOther when the expression list is disabled.
    XToneDataExport::WriteInteger(stream, km::kItemToneKind,
                                  expressionOn ? expression.toneKind : km::kToneKindOther);

    if (IsControlEnabled(km::kLineCount)) {
        GetControlText(km::kLineCount, text);
        const double lineCount = text.ToFloat();
        // The disabled "0.0" placeholder and any value below 1.0 write no pitch item.
        if (lineCount >= 1.0) {
            XToneDataExport::WriteInteger(stream, km::kItemPitch, CellPitch(resolution, lineCount));
        }
    }

    if (IsControlEnabled(km::kImageKind)) {
        const km::ImageKindEntry& kind = km::ImageKind(GetControlSelection(km::kImageKind));
        XToneDataExport::WriteInteger(stream, km::kItemImageKind, kind.code);
    }
    if (IsControlEnabled(km::kName)) {
        GetControlText(km::kName, text);
        if (!text.IsEmpty()) XToneDataExport::WriteText(stream, km::kItemName, text);
    }

    if (IsControlEnabled(km::kDensityTo)) {
        const bool fromOn = IsControlEnabled(km::kDensityFrom);
        const int32_t to = GetControlValue(km::kDensityTo);
        // In the single form, To is written as both bounds. For example, a range of 20 to 80
        // writes 13107 and 52428.
        const int32_t from = fromOn ? GetControlValue(km::kDensityFrom) : to;
        XToneDataExport::WriteInteger(stream, km::kItemDensityFrom, DensityFixed(from));
        XToneDataExport::WriteInteger(stream, km::kItemDensityTo, DensityFixed(to));
        // Repeat is written only in the range form and only when checked.
        if (fromOn && IsControlEnabled(km::kRepeat) && IsControlChecked(km::kRepeat)) {
            XToneDataExport::WriteInteger(stream, km::kItemRepeat, 1);
        }
    }

    if (IsControlEnabled(km::kSize)) {
        const int32_t size = GetControlSelection(km::kSize);
        const int32_t width = toneImage.Width();
        const int32_t height = toneImage.Height();
        if (size == km::kSizeHorizontal || size == km::kSizeBoth) {
            XToneDataExport::WriteInteger(stream, km::kItemWidthPeriod,
                                          Clamp32(static_cast<int64_t>(width) * kFixedOne));
        }
        if (size == km::kSizeVertical || size == km::kSizeBoth) {
            XToneDataExport::WriteInteger(stream, km::kItemHeightPeriod,
                                          Clamp32(static_cast<int64_t>(height) * kFixedOne));
        }
    }
    writer.Finish();
}

// ---- preferences

XFile* XKMCommand::OpenPreferencesFile() {
    // The caller owns the returned file. If any step of the path fails, the file is deleted here
    // and the error goes on.
    XFile* file = XFile::New();
    try {
        file->ToSystemFolder();
        for (const char* folder : kPreferenceFolders) file->ToChildFolder(folder);
        file->ToChildFile(kPreferenceFile);
    } catch (...) {
        delete file;
        throw;
    }
    return file;
}

void XKMCommand::LoadPreferences(XFile& file) {
    XKMPreferences preferences;
    preferences.Read(file);

    SetControlSelection(km::kScaleList, preferences.scaleIndex);
    XImagePreview* preview = Preview(km::kTonePreview);
    if (preview) {
        preview->ZoomCentred(XPreview::kZoomSteps[preferences.scaleIndex]);
        preview->SetTiled(preferences.tiled);
    }
    SetControlText(km::kFileInfo, preferences.fileInfo);
    // Pattern fields are not shown in any control; they are kept only so that SavePreferences
    // writes them back.
    patternFields = preferences.pattern;
    // The headless interface ignores an empty rectangle, keeping its previous bounds.
    SetWindowBounds(preferences.windowRect, preferences.maximized);
}

void XKMCommand::SavePreferences(XFile& file) {
    XKMPreferences preferences;
    GetWindowBounds(preferences.windowRect, preferences.maximized);
    XImagePreview* preview = Preview(km::kTonePreview);
    preferences.scaleIndex =
        preview ? XPreview::ZoomIndex(preview->Step()) : XKMPreferences::kDefaultScaleIndex;
    GetControlText(km::kFileInfo, preferences.fileInfo);
    preferences.pattern = patternFields;
    preferences.tiled = preview && preview->IsTiled();
    preferences.Write(file);
}

void XKMCommand::LoadPreferencesFile() {
    StFile file(OpenPreferencesFile());
    LoadPreferences(*file);
}

void XKMCommand::SavePreferencesFile() {
    StFile file(OpenPreferencesFile());
    // Preferences are written through WriteReplacing, the same path Generate uses for tone data.
    WriteReplacing(*file, [this](XFile& written) { SavePreferences(written); });
}
