/*
 * Drives a system combo box through its CB_ messages. The constructor creates it with the COMBOBOX
 * class and no icon. The item and selection calls replace WControl's empty defaults.
 */
#include "framework/win/WComboBox.h"

WComboBox::WComboBox(HWND parent, int32_t x, int32_t y, int32_t width, int32_t height, DWORD style,
                     DWORD extendedStyle, int id, int horizontalAnchor, int verticalAnchor,
                     int tooltipTextId)
    : WControl("COMBOBOX", parent, x, y, width, height, style, extendedStyle, id, horizontalAnchor,
               verticalAnchor, 0, tooltipTextId) {}

void WComboBox::SetSelection(int index) {
    // An index of -1 clears the selection, as the combo box message defines.
    Send(CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int WComboBox::GetSelection() {
    // Gives CB_ERR, which is -1, when nothing is selected.
    return static_cast<int>(Send(CB_GETCURSEL, 0, 0));
}

void WComboBox::SetItems(const std::vector<XString>& items) {
    // Empties the list first, so the items replace its contents rather than add to them.
    Send(CB_RESETCONTENT, 0, 0);
    for (const XString& item : items) {
        Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.CStr()));
    }
}

void WComboBox::GetItems(std::vector<XString>& items) {
    items.clear();
    const int count = static_cast<int>(Send(CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        XString item;
        // Each item's length is read first so the text buffer can be sized before the text is
        // copied in; an empty item stays an empty string.
        const int length = static_cast<int>(Send(CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0));
        if (length > 0) {
            char* characters = item.SetLength(length);
            Send(CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(characters));
        }
        items.push_back(item);
    }
}
