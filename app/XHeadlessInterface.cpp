/*
 * Implements the windowless interface by keeping one record per declared control in a map keyed by
 * id, and answering every getter and setter from that record. Find is the single lookup, so any
 * per-control call on an undeclared id does nothing, and its reads give empty text, false, 0 or
 * null. Numbers are held as text: SetControlValue stores the decimal text, and GetControlValue
 * parses whatever text the control holds. Messages and progress titles are appended in call order
 * so that callers can inspect them afterwards.
 */
#include "app/XHeadlessInterface.h"

#include <climits>

#include "app/XKMIds.h"

namespace {

// The main window's controls that hold state, apart from the two previews.
const int32_t kMainWindowIds[] = {
    km::kInfoFrame,        km::kGenerate,        km::kImportTone,     km::kScaleList,
    km::kSizeText,         km::kImportThumbnail, km::kFileInfo,       km::kExpression,
    km::kExpressionLabel,  km::kLineCount,       km::kLineCountLabel, km::kLineCountUnit,
    km::kImageKind,        km::kImageKindLabel,  km::kName,           km::kNameLabel,
    km::kDensityFrom,      km::kDensityTo,       km::kRepeat,         km::kDensityLabel,
    km::kDensitySeparator, km::kDensityUnit,     km::kSize,           km::kSizeLabel,
    km::kToneName,
};

// Reads an edit's text as a signed decimal number the way the system's dialog
// helper does: blanks around it are allowed, anything else gives 0.
int32_t ParseValue(const XString& text) {
    const char* p = text.CStr();
    while (*p == ' ') ++p;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    // An empty text, a lone minus sign or a leading letter ends here with 0. Only spaces count as
    // blanks, so a tab anywhere also gives 0.
    if (*p < '0' || *p > '9') return 0;
    long long value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        // The bound is INT_MAX + 1 so that "-2147483648" still parses. The same digits without the
        // sign pass here but fail the range test below and give 0. Stopping early also keeps a
        // long run of digits from overflowing.
        if (value > static_cast<long long>(INT_MAX) + 1) return 0;
        ++p;
    }
    while (*p == ' ') ++p;
    // Trailing text such as the "a" in "12a" makes the whole value 0, not 12.
    if (*p != '\0') return 0;
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return 0;
    return static_cast<int32_t>(value);
}

}  // namespace

void XHeadlessInterface::AddControl(int32_t id) {
    // operator[] default-constructs a record for a new id, so the control starts enabled, empty,
    // unchecked and with selection -1. Declaring an id again leaves its state untouched.
    controls[id];
}

void XHeadlessInterface::AddControl(int32_t id, XControl* control) {
    // An id that is already declared keeps its state and only gets a new side object.
    controls[id].side = control;
}

void XHeadlessInterface::AddMainWindowControls() {
    for (int32_t id : kMainWindowIds) AddControl(id);
    // The previews are members, so the pointers held in the map stay valid as long as this
    // interface lives.
    AddControl(km::kTonePreview, &tonePreview);
    AddControl(km::kThumbnailPreview, &thumbnailPreview);
}

XHeadlessInterface::Control* XHeadlessInterface::Find(int32_t id) {
    auto found = controls.find(id);
    return found == controls.end() ? nullptr : &found->second;
}

void XHeadlessInterface::SetWindowBounds(const XRect& rect, bool maximize) {
    // An empty rectangle is ignored, and the previous bounds and maximize flag both stay.
    if (rect.IsEmpty()) return;
    windowRect = rect;
    windowMaximized = maximize;
}

void XHeadlessInterface::GetWindowBounds(XRect& rect, bool& maximized) {
    rect = windowRect;
    maximized = windowMaximized;
}

XControl* XHeadlessInterface::GetControl(int32_t id) {
    Control* control = Find(id);
    return control ? control->side : nullptr;
}

void XHeadlessInterface::EnableControl(int32_t id, bool enable) {
    if (Control* control = Find(id)) control->enabled = enable;
}

bool XHeadlessInterface::IsControlEnabled(int32_t id) {
    Control* control = Find(id);
    return control && control->enabled;
}

void XHeadlessInterface::SetControlValue(int32_t id, int32_t value) {
    // Because the value is kept as decimal text, GetControlValue reads it back through ParseValue,
    // just as it reads text set with SetControlText.
    if (Control* control = Find(id)) control->text.FromInt(value);
}

int32_t XHeadlessInterface::GetControlValue(int32_t id) {
    Control* control = Find(id);
    return control ? ParseValue(control->text) : 0;
}

void XHeadlessInterface::SetControlChecked(int32_t id, bool checked) {
    if (Control* control = Find(id)) control->checked = checked;
}

bool XHeadlessInterface::IsControlChecked(int32_t id) {
    Control* control = Find(id);
    return control && control->checked;
}

void XHeadlessInterface::SetControlSelection(int32_t id, int32_t index) {
    Control* control = Find(id);
    if (!control) return;
    // A list refuses an index it does not hold and is left without selection.
    const int32_t count = static_cast<int32_t>(control->items.size());
    // For example, with three items an index of 3 or -2 leaves the selection at -1.
    control->selection = (index >= 0 && index < count) ? index : -1;
}

int32_t XHeadlessInterface::GetControlSelection(int32_t id) {
    Control* control = Find(id);
    // An undeclared id reads 0 here, while a declared control with no selection reads -1.
    return control ? control->selection : 0;
}

void XHeadlessInterface::SetControlText(int32_t id, const XString& text) {
    if (Control* control = Find(id)) control->text = text;
}

void XHeadlessInterface::GetControlText(int32_t id, XString& text) {
    Control* control = Find(id);
    text = control ? control->text : XString();
}

void XHeadlessInterface::SetControlItems(int32_t id, const std::vector<XString>& items) {
    Control* control = Find(id);
    if (!control) return;
    control->items = items;
    // New items always clear the selection, so items must be set before a selection is made.
    control->selection = -1;
}

void XHeadlessInterface::GetControlItems(int32_t id, std::vector<XString>& items) {
    Control* control = Find(id);
    items = control ? control->items : std::vector<XString>();
}

void XHeadlessInterface::ShowMessage(const XString& title, const XString& text) {
    messages.push_back(Message{title, text});
}

void XHeadlessInterface::ShowError(const XString& title, const XString& text, const XError& error) {
    // Besides the words, the record keeps the error's own text source, code and reason.
    messages.push_back(Message{title, text, true, error.GetTextSource(), error.code, error.why});
}

XProgress* XHeadlessInterface::CreateProgress(const XString& title, uint8_t mode,
                                              bool cancellable) {
    // The title is recorded even when no maker is set and null is returned.
    progressTitles.push_back(title);
    return progressMaker ? progressMaker(title, mode, cancellable) : nullptr;
}
