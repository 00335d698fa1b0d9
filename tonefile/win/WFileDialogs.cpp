// WFile's open and save dialogs.
#include <cstddef>
#include <cstring>

#include "framework/win/WError.h"
#include "framework/win/WinApi.h"
#include "tonefile/win/WFile.h"

namespace {

// The file name area of the dialogs, terminator included.
constexpr int32_t kNameRoom = 264;
// The dialog structure in the form every system version accepts.
constexpr DWORD kStructureSize = 76;
static_assert(offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(LPCSTR) == kStructureSize,
              "OPENFILENAMEA up to lpTemplateName");

constexpr DWORD kOpenFlags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_NONETWORKBUTTON;
constexpr DWORD kSaveFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NONETWORKBUTTON;
static_assert(kOpenFlags == 0x21004 && kSaveFlags == 0x20006, "dialog flags");

// Puts the text the dialog starts with into name: the whole path when it
// fits, otherwise its last part alone when that fits, otherwise nothing.
void StartName(WFile& file, const XString& path, char (&name)[kNameRoom]) {
    name[0] = '\0';
    if (path.Length() < kNameRoom) {
        std::memcpy(name, path.CStr(), static_cast<size_t>(path.Length()) + 1);
        return;
    }
    XString last;
    file.GetName(last);
    if (last.Length() < kNameRoom) {
        std::memcpy(name, last.CStr(), static_cast<size_t>(last.Length()) + 1);
    }
}

// Runs the open or save dialog started at path; on a choice path becomes
// the chosen name and the answer is true.
bool Choose(WFile& file, XString& path, HWND owner, const char* title, const char* defaultExtension,
            const char* filter, int32_t filterIndex, bool save) {
    char name[kNameRoom];
    StartName(file, path, name);
    OPENFILENAMEA form;
    std::memset(&form, 0, sizeof form);
    form.lStructSize = kStructureSize;
    form.hwndOwner = owner;
    form.lpstrFilter = filter;
    form.nFilterIndex = static_cast<DWORD>(filterIndex);
    form.lpstrFile = name;
    form.nMaxFile = kNameRoom;
    form.lpstrTitle = title;
    form.Flags = save ? kSaveFlags : kOpenFlags;
    form.lpstrDefExt = defaultExtension;
    const BOOL chosen = save ? GetSaveFileNameA(&form) : GetOpenFileNameA(&form);
    if (!chosen) {
        // A cancel leaves no extended error and returns here.
        WError::ThrowDialogError();
        return false;
    }
    path = name;
    return true;
}

}  // namespace

bool WFile::ChooseOpen(HWND owner, const char* title, const char* filter, int32_t filterIndex) {
    return Choose(*this, path, owner, title, nullptr, filter, filterIndex, false);
}

bool WFile::ChooseSave(HWND owner, const char* title, const char* defaultExtension,
                       const char* filter, int32_t filterIndex) {
    return Choose(*this, path, owner, title, defaultExtension, filter, filterIndex, true);
}
