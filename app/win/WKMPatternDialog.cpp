/*
 * Modal dialog that edits the pattern fields and yields the request to make a tile. Three tables
 * tie each control id to a member of XKMPatternFields, as edit text, list index or check state, so
 * ShowFields and ReadFields are loops over the same tables. Every change the user makes reads all
 * fields afresh into a local copy, updates which fields are enabled and the report line at once,
 * and restarts a timer whose expiry makes the preview tile. OK reads and checks the fields once
 * more and only on success copies them into values and accepted, which Ask hands to the caller;
 * otherwise values stay as they were given.
 */
#include "app/win/WKMPatternDialog.h"

#include "app/XKMSettings.h"
#include "framework/XError.h"
#include "imaging/XPreview.h"
#include "imaging/win/WImagePreview.h"
#include "pattern/XPatternGenerator.h"

namespace {

// Title of the message box by which OnOK refuses a value.
const char kErrorTitle[] = "错误";
// The tiled preview shows at least this many periods of the tile each way.
const int32_t kPreviewPeriods = 3;

// One edit control: its id, the most characters it takes and the text member it shows.
struct Edit {
    int32_t id;
    int32_t limit;
    XString XKMPatternFields::*text;
};
// Edits in this table are the ones OnInitDialog limits and ShowFields and ReadFields copy; a new
// edit field needs a row here.
const Edit kEdits[] = {
    {XKMPatternForm::kLines, XKMPatternForm::kLinesLimit, &XKMPatternFields::lines},
    {XKMPatternForm::kAngle, XKMPatternForm::kAngleLimit, &XKMPatternFields::angle},
    {XKMPatternForm::kDensityFrom, XKMPatternForm::kDensityLimit, &XKMPatternFields::densityFrom},
    {XKMPatternForm::kDensityTo, XKMPatternForm::kDensityLimit, &XKMPatternFields::densityTo},
    {XKMPatternForm::kLength, XKMPatternForm::kLengthLimit, &XKMPatternFields::length},
    {XKMPatternForm::kResolution, XKMPatternForm::kResolutionLimit, &XKMPatternFields::resolution},
    {XKMPatternForm::kSeed, XKMPatternForm::kSeedLimit, &XKMPatternFields::seed},
    {XKMPatternForm::kAmplitude, XKMPatternForm::kWaveLimit, &XKMPatternFields::amplitude},
    {XKMPatternForm::kWavelength, XKMPatternForm::kWaveLimit, &XKMPatternFields::wavelength},
    {XKMPatternForm::kDot, XKMPatternForm::kDotLimit, &XKMPatternFields::dot},
    {XKMPatternForm::kGrain, XKMPatternForm::kDotLimit, &XKMPatternFields::grain},
};

// One drop-down list and the index member holding its selection.
struct List {
    int32_t id;
    int32_t XKMPatternFields::*index;
};
const List kLists[] = {
    {XKMPatternForm::kKind, &XKMPatternFields::kind},
    {XKMPatternForm::kShape, &XKMPatternFields::shape},
    {XKMPatternForm::kDirection, &XKMPatternFields::direction},
    {XKMPatternForm::kLineShape, &XKMPatternFields::lineShape},
    {XKMPatternForm::kMatrix, &XKMPatternFields::matrix},
};

// One check box and the flag member it shows.
struct Check {
    int32_t id;
    bool XKMPatternFields::*checked;
};
const Check kChecks[] = {
    {XKMPatternForm::kGradation, &XKMPatternFields::gradation},
    {XKMPatternForm::kRepeat, &XKMPatternFields::repeat},
};

// Every field that a kind or the gradation check may switch off.
const int32_t kSwitched[] = {
    XKMPatternForm::kLines,     XKMPatternForm::kAngle,      XKMPatternForm::kShape,
    XKMPatternForm::kDensityTo, XKMPatternForm::kDirection,  XKMPatternForm::kLength,
    XKMPatternForm::kRepeat,    XKMPatternForm::kSeed,       XKMPatternForm::kLineShape,
    XKMPatternForm::kAmplitude, XKMPatternForm::kWavelength, XKMPatternForm::kDot,
    XKMPatternForm::kGrain,     XKMPatternForm::kMatrix};

// The text of a control; a control with no text gives an empty string. The count passed to
// GetWindowTextA includes the terminating null.
XString TextOf(HWND window) {
    XString text;
    const int length = GetWindowTextLengthA(window);
    if (length > 0) {
        char* bytes = text.SetLength(length);
        GetWindowTextA(window, bytes, length + 1);
    }
    return text;
}

}  // namespace

// values is held by reference: the fields must outlive the dialog, and OnOK writes to them.
WKMPatternDialog::WKMPatternDialog(XKMPatternFields& values) : values(values) {}

WKMPatternDialog::~WKMPatternDialog() = default;

// accepted is only set by OnOK, so a request is returned only after its values passed
// XKMPatternForm::Read.
bool WKMPatternDialog::Ask(HWND owner, XPatternRequest& request) {
    if (Run(kTemplateId, owner) != IDOK) return false;
    request = accepted;
    return true;
}

// The order matters: lists are filled before ShowFields selects entries in them, and ready is set
// only after ShowFields, so the change notifications its SetDlgItemTextA calls send are not taken
// as the user's.
void WKMPatternDialog::OnInitDialog(WPARAM focus, LPARAM parameter) {
    WModalDialog::OnInitDialog(focus, parameter);
    // The tile is shown where the template's hidden marker lies.
    HWND marker = GetItem(XKMPatternForm::kPreview);
    RECT area{0, 0, 0, 0};
    if (marker) {
        GetWindowRect(marker, &area);
        // Two points: the RECT's corners, from screen to dialog coordinates. Without a marker the
        // preview is made empty at the dialog's top-left corner.
        MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&area), 2);
        DestroyWindow(marker);
    }
    preview = new WImagePreview(hwnd, area.left, area.top, area.right - area.left,
                                area.bottom - area.top, XKMPatternForm::kPreview, 0, 0, 0, false);
    // Copies side by side show whether the tile repeats without a seam.
    preview->SetTiled(true);
    FillLists();
    for (const Edit& edit : kEdits) {
        SendDlgItemMessageA(hwnd, edit.id, EM_LIMITTEXT, static_cast<WPARAM>(edit.limit), 0);
    }
    ShowFields(values);
    ready = true;
    UpdateEnabling(values);
    UpdateReport(values);
    // The first tile is made at once, not after the timer.
    MakePreview();
    ::SetFocus(GetItem(XKMPatternForm::kKind));
}

void WKMPatternDialog::FillLists() {
    struct Texts {
        int32_t id;
        int32_t count;
        const char* (*text)(int32_t);
    };
    const Texts lists[] = {
        {XKMPatternForm::kKind, XKMPatternForm::kKindCount, XKMPatternForm::KindText},
        {XKMPatternForm::kShape, XKMPatternForm::kShapeCount, XKMPatternForm::ShapeText},
        {XKMPatternForm::kLineShape, XKMPatternForm::kLineShapeCount,
         XKMPatternForm::LineShapeText},
        {XKMPatternForm::kMatrix, XKMPatternForm::kMatrixCount, XKMPatternForm::MatrixText},
        {XKMPatternForm::kDirection, XKMPatternForm::kDirectionCount,
         XKMPatternForm::DirectionText},
    };
    for (const Texts& list : lists) {
        HWND control = GetItem(list.id);
        // Entries are added in index order, so a list's selection index equals the index its text
        // function was given, which ReadFields stores.
        for (int32_t i = 0; i < list.count; ++i) {
            SendMessageA(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(list.text(i)));
        }
    }
}

void WKMPatternDialog::ShowFields(const XKMPatternFields& fields) {
    for (const Edit& edit : kEdits) SetDlgItemTextA(hwnd, edit.id, (fields.*edit.text).CStr());
    for (const List& list : kLists) {
        SendDlgItemMessageA(hwnd, list.id, CB_SETCURSEL, static_cast<WPARAM>(fields.*list.index),
                            0);
    }
    for (const Check& check : kChecks) {
        CheckDlgButton(hwnd, check.id, (fields.*check.checked) ? BST_CHECKED : BST_UNCHECKED);
    }
}

void WKMPatternDialog::ReadFields(XKMPatternFields& fields) const {
    for (const Edit& edit : kEdits) fields.*edit.text = TextOf(GetItem(edit.id));
    for (const List& list : kLists) {
        // CB_GETCURSEL gives CB_ERR (-1) when nothing is selected; that value is stored as it is.
        fields.*list.index =
            static_cast<int32_t>(SendDlgItemMessageA(hwnd, list.id, CB_GETCURSEL, 0, 0));
    }
    for (const Check& check : kChecks) {
        fields.*check.checked = IsDlgButtonChecked(hwnd, check.id) == BST_CHECKED;
    }
}

void WKMPatternDialog::UpdateEnabling(const XKMPatternFields& fields) {
    for (int32_t id : kSwitched) EnableWindow(GetItem(id), XKMPatternForm::Applies(fields, id));
}

void WKMPatternDialog::UpdateReport(const XKMPatternFields& fields) {
    XString line;
    XPatternRequest request;
    // Read returns 0 for values that can be made, else the id of the first field to correct.
    const int32_t wrong = XKMPatternForm::Read(fields, request);
    if (wrong) {
        XKMPatternForm::Refusal(wrong, line);
    } else {
        XPatternReport report;
        try {
            XPatternGenerator::Plan(request, report);
            XKMPatternForm::ReportLine(request, report, line);
        } catch (const XError&) {
            // Nothing to tell; OK reports what goes wrong.
        }
    }
    // The line stays empty when planning throws; OK then tells what is wrong.
    SetDlgItemTextA(hwnd, XKMPatternForm::kReport, line.CStr());
}

void WKMPatternDialog::OnControlCommand(HWND control, int id, int notification) {
    bool changed = false;
    switch (id) {
        case XKMPatternForm::kKind:
        case XKMPatternForm::kShape:
        case XKMPatternForm::kLineShape:
        case XKMPatternForm::kMatrix:
        case XKMPatternForm::kDirection:
            // Lists count only a changed selection, not opening or closing.
            changed = notification == CBN_SELCHANGE;
            break;
        case XKMPatternForm::kGradation:
        case XKMPatternForm::kRepeat:
            changed = notification == BN_CLICKED;
            break;
        case XKMPatternForm::kPreview:
            // The preview's own notifications never change a value.
            return;
        default:
            // Edits count their text changes. Buttons such as OK and Cancel also land here, but
            // their BN_CLICKED is not EN_CHANGE, so they go on to the base class below.
            changed = notification == EN_CHANGE;
            break;
    }
    if (!changed) {
        WModalDialog::OnControlCommand(control, id, notification);
        return;
    }
    // Notifications sent while OnInitDialog fills the controls are dropped.
    if (!ready) return;
    XKMPatternFields fields;
    ReadFields(fields);
    UpdateEnabling(fields);
    UpdateReport(fields);
    // The tile follows once the typing pauses.
    SetTimer(kPreviewTimer, kPreviewDelay, nullptr);
}

void WKMPatternDialog::OnTimer(WPARAM id, LPARAM callback) {
    if (id != kPreviewTimer) {
        WModalDialog::OnTimer(id, callback);
        return;
    }
    ::KillTimer(hwnd, kPreviewTimer);
    MakePreview();
}

// Makes the tile at once and drops any that was pending on the timer.
void WKMPatternDialog::UpdatePreview() {
    ::KillTimer(hwnd, kPreviewTimer);
    MakePreview();
}

void WKMPatternDialog::MakePreview() {
    if (!preview) return;
    XKMPatternFields fields;
    ReadFields(fields);
    XPatternRequest request;
    XPatternReport report;
    // The preview lets go of the tile before the tile is reset, so it never draws a freed image;
    // invalid values leave it empty.
    preview->SetImage(nullptr);
    tile.Reset();
    if (XKMPatternForm::Read(fields, request) != 0) return;
    try {
        // A tile too large to make at every keystroke is made on OK only.
        XPatternGenerator::Plan(request, report);
        // Example: a 2048 x 2048 tile is made, while 5000 x 4000 = 20 000 000 pixels exceeds 4096
        // x 4096 = 16 777 216 and leaves the preview empty. The product is taken in 64 bits so
        // large sides cannot overflow.
        if (int64_t(report.width) * report.height > kLargestPreview) return;
        XPatternGenerator::Generate(request, tile, report);
    } catch (const XError&) {
        // A tile memory cannot hold is refused on OK; the preview stays empty.
        tile.Reset();
        return;
    }
    preview->SetStep(FittingStep());
    preview->SetImage(&tile);
}

// Walks the zoom table down from the full-size step and returns the first step at which
// kPreviewPeriods copies of the tile fit the view both ways; a tile too large for any tested step
// gets the table's first step, which is never tested.
int32_t WKMPatternDialog::FittingStep() const {
    for (int32_t i = XPreview::ZoomIndex(XPreview::kFullSize); i > 0; --i) {
        const int32_t step = XPreview::kZoomSteps[i];
        if (XPreview::ScaledSize(tile.bounds.Width() * kPreviewPeriods, step) <=
                preview->ViewWidth() &&
            XPreview::ScaledSize(tile.bounds.Height() * kPreviewPeriods, step) <=
                preview->ViewHeight()) {
            return step;
        }
    }
    return XPreview::kZoomSteps[0];
}

void WKMPatternDialog::OnOK() {
    XKMPatternFields fields;
    ReadFields(fields);
    XPatternRequest request;
    const int32_t wrong = XKMPatternForm::Read(fields, request);
    if (wrong) {
        XString text;
        XKMPatternForm::Refusal(wrong, text);
        MessageBoxA(hwnd, text.CStr(), kErrorTitle, MB_OK | MB_ICONWARNING);
        // wrong is a control id, so the field to correct gets the focus with its whole text
        // selected.
        HWND field = GetItem(wrong);
        ::SetFocus(field);
        SendMessageA(field, EM_SETSEL, 0, -1);
        return;
    }
    // Only here are the caller's values changed; Cancel and Escape never reach this.
    values = fields;
    accepted = request;
    End(IDOK);
}

// The timer is killed so no WM_TIMER arrives at a destroyed dialog; the preview pointer is dropped
// because its window goes with the dialog.
void WKMPatternDialog::OnDestroy() {
    ::KillTimer(hwnd, kPreviewTimer);
    preview = nullptr;
    WModalDialog::OnDestroy();
}
