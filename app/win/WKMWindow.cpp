/*
 * Main window of the tone data maker, built in code: the tone preview with its scale, size and
 * browse controls on the left, the thumbnail and its browse button beside it, the generate button
 * at the top right and a frame of tone information fields filled from a table. Control
 * notifications and menu entries become commands of the command handler `command`, which holds the
 * document's state; the window itself only opens file choosers and passes the chosen file object
 * on. Every file object comes from NewFile, which makes sure it is a WFile, and lives in an StFile
 * for the call that uses it.
 */
#include "app/win/WKMWindow.h"

#include "app/XKMError.h"
#include "app/XKMIds.h"
#include "app/XKMPatternMaker.h"
#include "app/win/WKMPatternDialog.h"
#include "framework/win/WComboBox.h"
#include "framework/win/WControl.h"
#include "framework/win/WError.h"
#include "framework/win/WFileFilter.h"
#include "framework/win/WFittedText.h"
#include "framework/win/WFrameControl.h"
#include "framework/win/WInterface.h"
#include "imaging/win/WImagePreview.h"
#include "imaging/win/WObject.h"
#include "imaging/win/WWindowDC.h"
#include "tonefile/XBuffer.h"
#include "tonefile/win/WFile.h"

namespace {

const int kMenuId = 108;
const int kAcceleratorsId = 108;  // Ctrl+N, Ctrl+O, Ctrl+T, Ctrl+S
const int kIconId = 100;
// Used for controls the code never looks up by id.
const int kNoId = -1;  // labels and the size grip are never addressed

// Menu entries.
const int kMenuImportTone = 40001;
const int kMenuImportThumbnail = 40002;
const int kMenuGenerate = 40003;
const int kMenuExit = 40004;
const int kMenuAbout = 40006;
const int kMenuMakePattern = 40007;
const int kMenuOpenTone = 40008;
const int kMenuTiled = 40009;

// Tooltip texts in the string table.
const int kTipScale = 2;
const int kTipSize = 3;
const int kTipImportTone = 4;
const int kTipThumbnail = 5;
const int kTipImportThumbnail = 6;

// The geometry of the window: a layout unit of 12 pixels, controls 20 high.
const int32_t kUnit = 12;
// 20 pixels for edits, lists and buttons; labels are 16 pixels high.
const int32_t kFieldHeight = kUnit + 8;
const int32_t kLabelHeight = kUnit + 4;
const int32_t kMenuLine = 4;  // the etched line under the menu bar
const int32_t kLeftColumn = 235;
const int32_t kButtonWidth = 68;
const int32_t kThumbnailSize = 68;
const int32_t kDropHeight = 500;  // how far a drop-down list opens
const int32_t kBottomRow = 21;    // the tone preview ends this far above the bottom
const int32_t kSizeTextWidth = 98;
const int32_t kGenerateInset = 92;  // from the right edge to the generate button
const int32_t kFrameDrop = 100;     // from the top to the tone information frame
const int32_t kFrameInset = 24;     // from the frame to the right edge

// The scale list acts only on a confirmed choice, not on each move of its selection.
const int kListNotifySelected = 9;  // CBN_SELENDOK

// How MakeField builds a row of kFields: right-aligned labels, centred texts, a sunken read-only
// text, left or right-aligned edits, drop-down lists and check boxes.
enum Kind : uint8_t { kLabel, kText, kSunkenText, kEdit, kRightEdit, kList, kCheck };

// One control of the tone information frame, placed from the frame's
// top-left corner; every one keeps its distance to the window's right edge.
struct Field {
    int id;
    Kind kind;
    const char* text;
    int32_t x, y, width;
    // 0 leaves the edit unlimited, and every non-edit row has 0.
    int32_t limit;  // edits: the most bytes they take
};

// Rows start at these offsets; labels and texts sit 4 pixels lower than
// the fields of their row.
const Field kFields[] = {
    {km::kExpressionLabel, kLabel, "表现：", 3, 24 + 4, 70, 0},
    {km::kExpression, kList, nullptr, 75, 24, 100, 0},
    {km::kLineCountLabel, kLabel, "线数：", 17, 50 + 4, 70, 0},
    {km::kLineCount, kRightEdit, nullptr, 89, 50, 40, km::kLineCountBytes},
    {km::kLineCountUnit, kText, "线", 131, 50 + 4, 12, 0},
    {km::kImageKindLabel, kLabel, "    图像：", 3, 82 + 4, 70, 0},
    {km::kImageKind, kList, nullptr, 75, 82, 100, 0},
    {km::kNameLabel, kLabel, "名字：", 17, 108 + 4, 70, 0},
    {km::kName, kEdit, nullptr, 89, 108, 110, km::kNameBytes},
    {km::kDensityLabel, kLabel, "浓度：", 17, 134 + 4, 70, 0},
    {km::kDensityFrom, kRightEdit, nullptr, 89, 134, 30, km::kDensityBytes},
    {km::kDensitySeparator, kText, "～", 121, 134 + 4, 12, 0},
    {km::kDensityTo, kRightEdit, nullptr, 135, 134, 30, km::kDensityBytes},
    {km::kDensityUnit, kText, "％", 167, 134 + 4, 12, 0},
    {km::kRepeat, kCheck, "反复", 89, 156, 70, 0},
    {km::kSizeLabel, kLabel, "　尺寸：", 17, 178 + 4, 70, 0},
    {km::kSize, kList, nullptr, 89, 178, 110, 0},
    {kNoId, kLabel, "网纸名字：", 13, 210 + 4, 70, 0},
    {km::kToneName, kSunkenText, nullptr, 57, 228 + 4, 160, 0},
    {kNoId, kLabel, "文件信息：", 13, 260 + 4, 70, 0},
    {km::kFileInfo, kEdit, nullptr, 57, 278 + 4, 160, km::kFileInfoBytes},
};
// The frame ends 44 pixels below the top of the file information row.
const int32_t kFrameHeight = 278 + 44;

// Controls whose every notification is the command of the same number.
const int kFieldCommands[] = {km::kFileInfo,  km::kExpression, km::kLineCount,
                              km::kImageKind, km::kName,       km::kDensityFrom,
                              km::kDensityTo, km::kRepeat,     km::kSize};

const DWORD kChild = WS_CHILD | WS_VISIBLE;
const DWORD kListStyle = kChild | WS_TABSTOP | CBS_DROPDOWNLIST;
const DWORD kButtonStyle = kChild | WS_TABSTOP | BS_PUSHBUTTON;

// The stock GUI font; stock objects are not deleted.
HFONT GuiFont() {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// A framework control in the default GUI font.
WControl* MakeControl(HWND parent, const char* className, const char* text, int32_t x, int32_t y,
                      int32_t width, int32_t height, DWORD style, DWORD extendedStyle, int id,
                      int horizontalAnchor, int verticalAnchor, int tooltip) {
    // Created with new and not deleted here.
    auto* control = new WControl(className, parent, x, y, width, height, style, extendedStyle, id,
                                 horizontalAnchor, verticalAnchor, 0, tooltip);
    control->SetFont(GuiFont());
    if (text) control->SetText(text);
    return control;
}

// Builds one kFields row as a child of parent, at the frame's corner plus the row's offsets.
void MakeField(HWND parent, const Field& field, int32_t frameLeft, int32_t frameTop) {
    const int32_t x = frameLeft + field.x;
    const int32_t y = frameTop + field.y;
    WControl* control = nullptr;
    switch (field.kind) {
        case kLabel:
            control = MakeControl(parent, "STATIC", field.text, x, y, field.width, kLabelHeight,
                                  kChild | SS_RIGHT, 0, field.id, 1, 0, 0);
            break;
        case kText:
            control = MakeControl(parent, "STATIC", field.text, x, y, field.width, kLabelHeight,
                                  kChild | SS_CENTER, 0, field.id, 1, 0, 0);
            break;
        case kSunkenText:
            control = MakeControl(parent, "STATIC", field.text, x, y, field.width, kFieldHeight,
                                  kChild | SS_CENTER | SS_CENTERIMAGE, WS_EX_STATICEDGE, field.id,
                                  1, 0, 0);
            break;
        case kEdit:
            control = MakeControl(parent, "EDIT", field.text, x, y, field.width, kFieldHeight,
                                  kChild | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
                                  field.id, 1, 0, 0);
            break;
        case kRightEdit:
            control =
                MakeControl(parent, "EDIT", field.text, x, y, field.width, kFieldHeight,
                            kChild | WS_TABSTOP | ES_RIGHT, WS_EX_CLIENTEDGE, field.id, 1, 0, 0);
            break;
        case kList:
            // The height of a drop-down list includes its open list, hence kDropHeight instead of
            // a row height.
            control = new WComboBox(parent, x, y, field.width, kDropHeight, kListStyle, 0, field.id,
                                    1, 0, 0);
            control->SetFont(GuiFont());
            break;
        case kCheck:
            control = MakeControl(parent, "BUTTON", field.text, x, y, field.width, kFieldHeight,
                                  kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, field.id, 1, 0, 0);
            break;
    }
    // Sends EM_LIMITTEXT only to rows with a limit, which in kFields are all edits.
    if (field.limit > 0) control->Send(EM_LIMITTEXT, static_cast<WPARAM>(field.limit), 0);
}

// Given to WImagePreview so that a drop of several files is refused with the program's own error.
[[noreturn]] void RefuseSeveralFiles() {
    XKMError::Throw(XKMError::kSeveralImages);
}

// A new file object of the platform, owned by the caller.
WFile* NewFile() {
    // dynamic_cast fails when the installed factory makes another kind of file; the object is then
    // deleted and a generic error thrown, so callers can rely on WFile.
    XFile* file = XFile::New();
    auto* windowsFile = dynamic_cast<WFile*>(file);
    if (!windowsFile) {
        delete file;
        throw XError(XError::kGeneric);
    }
    return windowsFile;
}

}  // namespace

// The order matters: the controls exist before the window is centred and the command handler gets
// its interface, and ShowTiling reads the tone preview after both.
WKMWindow::WKMWindow()
    : WWindow(kTitle, 0, 0, kWidth, kHeight, nullptr, WS_OVERLAPPEDWINDOW, 0,
              WWindow::LoadMenu(kMenuId)) {
    // The window cannot be made smaller than it starts, which the fixed offsets of the layout
    // need.
    SetMinimumSize(kWidth, kHeight);
    accelerators = WWindow::LoadAccelerators(kAcceleratorsId);
    SetClassLongPtrA(hwnd, GCLP_HICON, reinterpret_cast<LONG_PTR>(WWindow::LoadIcon(kIconId)));
    WControl::CreateTooltips(hwnd);
    WImagePreview::SetSeveralFilesRefusal(RefuseSeveralFiles);
    CreateControls();
    CenterOver(nullptr);
    command.SetInterface(new WInterface(this));
    ShowTiling();
}

WKMWindow::~WKMWindow() = default;

void WKMWindow::CreateControls() {
    RECT area{0, 0, 0, 0};
    GetClientRect(hwnd, &area);
    // The client area starts kMenuLine pixels lower, below the etched line OnPaintMessage draws.
    XRect client(area.left, area.top + kMenuLine, area.right, area.bottom);

    // The size grip: a status bar cut down to the square at its right end.
    HWND status = CreateStatusWindowA(kChild | SBARS_SIZEGRIP, "", hwnd, static_cast<UINT>(kNoId));
    if (!status) WError::ThrowLastError();
    // Framework wrapper of the status window, so it can be given a layout rectangle like the other
    // controls.
    auto* grip = new WControl(status, 1, 1, 0, 0);
    int parts[1] = {-1};
    grip->Send(SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));
    XRect square;
    grip->GetBounds(square);
    // The grip's rectangle becomes a square at the right end: a status bar 800 wide and 22 high
    // keeps only its rightmost 22 x 22 pixels.
    square.left = square.right - square.Height();
    grip->SetLayoutRect(square);

    // Left column: the tone preview over a row of scale, size and browse.
    const int32_t row = client.bottom - kFieldHeight;
    new WImagePreview(hwnd, client.left, client.top, kLeftColumn,
                      client.bottom - kBottomRow - client.top, km::kTonePreview, 2, 2, 0, false);
    auto* scale = new WComboBox(hwnd, client.left, row, kButtonWidth, kDropHeight, kListStyle, 0,
                                km::kScaleList, 0, 1, kTipScale);
    scale->SetFont(GuiFont());
    // The size text of the largest images is wider than its place at the
    // window's first size; it narrows its font rather than lose characters.
    new WFittedText(hwnd, client.left + kButtonWidth, row, kSizeTextWidth, kFieldHeight,
                    kChild | SS_CENTER | SS_CENTERIMAGE, WS_EX_STATICEDGE, km::kSizeText, 2, 1,
                    kTipSize, GuiFont());
    // Right-aligned to the left column: x = left + 235 - 68 = left + 167.
    MakeControl(hwnd, "BUTTON", "参照...", client.left + kLeftColumn - kButtonWidth, row,
                kButtonWidth, kFieldHeight, kButtonStyle, 0, km::kImportTone, 1, 1, kTipImportTone);

    // Second column: the thumbnail and its browse button.
    const int32_t second = client.left + kLeftColumn + kUnit;
    new WImagePreview(hwnd, second, client.top, kThumbnailSize, kThumbnailSize,
                      km::kThumbnailPreview, 1, 0, kTipThumbnail, true);
    MakeControl(hwnd, "BUTTON", "参照...", second, client.top + kThumbnailSize, kButtonWidth,
                kFieldHeight, kButtonStyle, 0, km::kImportThumbnail, 1, 0, kTipImportThumbnail);

    MakeControl(hwnd, "BUTTON", "生成...", client.right - kGenerateInset, client.top + kUnit,
                kButtonWidth, kFieldHeight, kButtonStyle, 0, km::kGenerate, 1, 0, 0);

    // The tone information frame and its fields.
    const int32_t frameTop = client.top + kFrameDrop;
    // As wide as the space from the thumbnail column to 24 pixels before the right edge, and as
    // high as the space to 12 pixels above the bottom.
    auto* frame = new WFrameControl(hwnd, second, frameTop, client.right - kFrameInset - second,
                                    client.bottom - kUnit - frameTop, km::kInfoFrame, 1, 0);
    frame->SetFont(GuiFont());
    frame->SetText("网纸信息");
    for (const Field& field : kFields) MakeField(hwnd, field, second, frameTop);

    // Its layout rectangle is then cut to kFrameHeight from the frame's top, so the layout keeps
    // it at the fixed height of its fields rather than the height it was made with.
    XRect frameBounds;
    frame->GetBounds(frameBounds);
    frameBounds.bottom = frameBounds.top + kFrameHeight;
    frame->SetLayoutRect(frameBounds);
}

// Null when no control of that id is a WImagePreview.
WImagePreview* WKMWindow::TonePreview() const {
    return dynamic_cast<WImagePreview*>(ItemFromId(km::kTonePreview));
}

WImagePreview* WKMWindow::ThumbnailPreview() const {
    return dynamic_cast<WImagePreview*>(ItemFromId(km::kThumbnailPreview));
}

LRESULT WKMWindow::HandleMessage(const WMessageRecord& record) {
    // Paint is handled here; every other message goes to the base window.
    if (record.message == WM_PAINT) {
        OnPaintMessage();
        return 0;
    }
    return WWindow::HandleMessage(record);
}

void WKMWindow::OnPaintMessage() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(paint);
    // EndPaint runs on every way out of the function, also when drawing throws.
    struct EndGuard {
        WKMWindow* window;
        PAINTSTRUCT& paint;
        ~EndGuard() { window->EndPaint(paint); }
    } guard{this, paint};
    RECT area{0, 0, 0, 0};
    GetClientRect(hwnd, &area);
    WWindowDC target(dc, false);
    // The etched line along the top edge, under the menu bar.
    target.DrawEdge(XRect(area.left, area.top, area.right, area.bottom), EDGE_ETCHED, BF_TOP);
}

void WKMWindow::OnEraseBackground(HDC dc) {
    RECT area{0, 0, 0, 0};
    GetClientRect(hwnd, &area);
    WWindowDC target(dc, false);
    // Fills the whole client area in the system's button face colour.
    WBrush face(BS_SOLID, GetSysColor(COLOR_BTNFACE), 0);
    target.FillRect(XRect(area.left, area.top, area.right, area.bottom), face.Brush());
}

void WKMWindow::OnSize(WPARAM type, LPARAM lParam, int height) {
    WWindow::OnSize(type, lParam, height);
    // Moved controls overlap the frame and each other; repainted one by one
    // they leave bits of their old places behind (seen under Wine on the
    // lists and labels). One repaint of the whole tree, parent first, does not.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void WKMWindow::OnClose() {
    // Preferences are saved before the window and its controls are destroyed, while the controls
    // still hold their values.
    command.Command(km::kSavePreferences, nullptr);
    DestroyWindow(hwnd);
    PostQuitMessage(0);
}

void WKMWindow::OnControlCommand(HWND, int id, int notification) {
    switch (id) {
        case km::kGenerate:
            ChooseAndGenerate();
            return;
        case km::kImportTone:
        case km::kImportThumbnail:
            ChooseAndImport(id);
            return;
        case km::kTonePreview:
            if (notification == WImagePreview::kFileDropped) {
                // A file dropped on the tone preview is imported like one chosen with its browse
                // button.
                ImportDropped(id, km::kImportTone);
            } else if (notification == WImagePreview::kLayoutChanged) {
                // Tells the command handler that the preview's scale or layout changed.
                command.Command(km::kToneScaleChanged, nullptr);
            }
            return;
        case km::kThumbnailPreview:
            if (notification == WImagePreview::kFileDropped) {
                ImportDropped(id, km::kImportThumbnail);
            }
            return;
        case km::kScaleList:
            if (notification == kListNotifySelected) command.Command(km::kScaleList, nullptr);
            return;
        default:
            // Fields of kFieldCommands are forwarded whatever their notification; other ids are
            // ignored.
            for (int field : kFieldCommands) {
                if (field == id) {
                    command.Command(id, nullptr);
                    return;
                }
            }
    }
}

void WKMWindow::OnMenuCommand(int id, bool fromAccelerator) {
    switch (id) {
        case kMenuMakePattern:
            MakePattern();
            break;
        case kMenuOpenTone:
            ChooseAndOpen();
            break;
        // The command toggles the tiled view; ShowTiling then sets the menu check from the
        // preview's state.
        case kMenuTiled:
            command.Command(km::kTiledView, nullptr);
            ShowTiling();
            break;
        case kMenuImportTone:
            ChooseAndImport(km::kImportTone);
            break;
        case kMenuImportThumbnail:
            ChooseAndImport(km::kImportThumbnail);
            break;
        case kMenuGenerate:
            ChooseAndGenerate();
            break;
        case kMenuExit:
            OnClose();
            break;
        case kMenuAbout:
            ShowAbout();
            break;
        default:
            WWindow::OnMenuCommand(id, fromAccelerator);
    }
}

// Nothing is asked when the command handler finds the values invalid. The save dialog starts from
// the default file name, and generation runs only when a file is chosen.
void WKMWindow::ChooseAndGenerate() {
    bool valid = false;
    command.Command(km::kValidate, &valid);
    if (!valid) return;
    StFile file(NewFile());
    XString name;
    command.Command(km::kDefaultFileName, &name);
    file->SetName(name);
    WFileFilter filter;
    filter.AddFilter("网纸文件", "tdt");
    XBuffer filterText;
    // The cast holds because NewFile has already checked the type.
    if (static_cast<WFile*>(file.Get())
            ->ChooseSave(hwnd, nullptr, "tdt", filter.GetFilterString(filterText), 0)) {
        command.Command(km::kGenerate, file.Get());
    }
}

void WKMWindow::ChooseAndImport(int32_t commandId) {
    StFile file(NewFile());
    WFileFilter filter;
    // Bitmaps and PNG files together first; which decoder reads a file is
    // decided by its content.
    filter.AddFilter("图像文件", {"bmp", "png"});
    filter.AddFilter("位元图像文件", "bmp");
    filter.AddFilter("PNG图像文件", "png");
    XBuffer filterText;
    if (static_cast<WFile*>(file.Get())
            ->ChooseOpen(hwnd, nullptr, filter.GetFilterString(filterText), 0)) {
        command.Command(commandId, file.Get());
    }
}

void WKMWindow::ChooseAndOpen() {
    StFile file(NewFile());
    WFileFilter filter;
    filter.AddFilter("网纸文件", "tdt");
    XBuffer filterText;
    if (static_cast<WFile*>(file.Get())
            ->ChooseOpen(hwnd, nullptr, filter.GetFilterString(filterText), 0)) {
        command.Command(km::kOpenTone, file.Get());
    }
}

void WKMWindow::ShowTiling() {
    WImagePreview* preview = TonePreview();
    const bool tiled = preview && preview->IsTiled();
    // Without a tone preview the menu entry is left unchecked.
    CheckMenuItem(GetMenu(hwnd), kMenuTiled, MF_BYCOMMAND | (tiled ? MF_CHECKED : MF_UNCHECKED));
}

void WKMWindow::ImportDropped(int32_t previewId, int32_t commandId) {
    auto* preview = dynamic_cast<WImagePreview*>(ItemFromId(previewId));
    if (!preview) return;
    StFile file(NewFile());
    // The path the preview recorded for the dropped file; the command handler gets the file as if
    // it had been chosen.
    file->SetPath(preview->DroppedPath());
    command.Command(commandId, file.Get());
}

void WKMWindow::MakePattern() {
    XPatternRequest request;
    // The dialog edits the command handler's pattern fields in place, so accepted values stay for
    // its next opening; a tile is made only when the dialog ends with OK.
    WKMPatternDialog dialog(command.PatternFields());
    if (dialog.Ask(hwnd, request)) XKMPatternMaker::Make(command, request);
}

void WKMWindow::ShowAbout() {
    // A fixed text in a message box over the main window.
    MessageBoxA(hwnd, "Kelpmill 1.0.0\nPublished by the Kelpmill project.", "版本信息", MB_OK);
}
