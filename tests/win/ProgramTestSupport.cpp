/*
 * Helpers for tests that run the built program: they locate its executable and preferences file,
 * write an 8-bit grey BMP into memory, find and read the visible dialog boxes of a process,
 * capture screen pixels, and report which child controls look different after a full repaint.
 * BoxWatcher's thread starts in the constructor and runs Watch until the destructor raises stop
 * and joins it; Boxes copies the collected list under the same mutex the thread appends under.
 */
#include "ProgramTestSupport.h"

#include <shlobj.h>

#include <chrono>
#include <cstring>

namespace {

// Writes the low 16 bits least significant byte first, as BMP fields are stored: 0x1234 becomes
// 0x34, 0x12.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

struct DialogSearch {
    DWORD process;
    std::vector<HWND> found;
};

// Keeps a top-level window only when this process owns it, its class is the dialog class #32770
// and it is visible; returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectDialog(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<DialogSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char name[32] = "";
    GetClassNameA(window, name, sizeof(name));
    if (owner == search->process && std::strcmp(name, "#32770") == 0 && IsWindowVisible(window)) {
        search->found.push_back(window);
    }
    return TRUE;
}

}  // namespace

std::vector<HWND> DialogsOf(DWORD process) {
    DialogSearch search{process, {}};
    EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<uint8_t> GreyBitmap(int32_t width, int32_t height, int32_t pixelsPerMetre) {
    // Each BMP row is padded to a multiple of 4 bytes: a width of 5 gives (5 + 3) & ~3 = 8.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) + 3) & ~3u;
    // 14-byte file header, 40-byte info header and 256 palette entries of 4 bytes, so pixel data
    // starts at byte 1078.
    const uint32_t offset = 14 + 40 + 256 * 4;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, offset + rowBytes * static_cast<uint32_t>(height));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, 0);
    Put32(out, rowBytes * static_cast<uint32_t>(height));
    Put32(out, static_cast<uint32_t>(pixelsPerMetre));
    Put32(out, static_cast<uint32_t>(pixelsPerMetre));
    Put32(out, 256);
    Put32(out, 0);
    // Palette entry i is grey level i in blue, green and red with a zero fourth byte, e.g. 0x80
    // gives 0x00808080.
    for (uint32_t i = 0; i < 256; ++i) Put32(out, i * 0x010101u);
    for (int32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < rowBytes; ++x) {
            // The ramp value (x + y) * 7 is cut to a byte, so x = 40, y = 0 stores 280 mod 256 =
            // 24; the padding bytes are filled the same way.
            out.push_back(static_cast<uint8_t>((x + static_cast<uint32_t>(y)) * 7));
        }
    }
    return out;
}

std::string BuiltProgramPath(const char* fileName) {
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, sizeof(self));
    std::string path = self;
    path = path.substr(0, path.find_last_of('\\'));  // tests
    path = path.substr(0, path.find_last_of('\\'));  // the build tree
    return path + "\\app\\" + fileName;
}

std::string PreferencesPath() {
    char folder[MAX_PATH] = "";
    GetWindowsDirectoryA(folder, sizeof(folder));
    return std::string(folder) + "\\Osterfeld\\Brindle\\Kelpmill\\KelpmillPref";
}

// Text longer than 1023 characters is cut; a window that hangs or takes over 5000 ms leaves the
// buffer empty, so the result is an empty string.
std::string WindowText(HWND window) {
    char text[1024] = "";
    // WM_GETTEXT reaches windows of other processes too.
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 5000, nullptr);
    return text;
}

// thread is declared after stop, lock and boxes, so they are built before Watch starts running on
// the new thread.
BoxWatcher::BoxWatcher() : thread([this] { Watch(); }) {}

BoxWatcher::~BoxWatcher() {
    stop = true;
    // stop is only checked between sweeps, so the join can wait for the current sweep and one 50
    // ms sleep.
    thread.join();
}

std::vector<BoxWatcher::Box> BoxWatcher::Boxes() {
    std::lock_guard<std::mutex> hold(lock);
    return boxes;
}

void BoxWatcher::Watch() {
    const DWORD self = GetCurrentProcessId();
    std::vector<HWND> handled;
    while (!stop) {
        // Every sweep lists this process's visible dialogs afresh; a handle already in handled is
        // skipped, so each box is recorded once.
        for (HWND box : DialogsOf(self)) {
            bool seen = false;
            for (HWND old : handled) seen = seen || old == box;
            if (seen) continue;
            handled.push_back(box);
            // A message box keeps its text in the static control 0xFFFF.
            Box shown{WindowText(box), WindowText(GetDlgItem(box, 0xFFFF))};
            {
                std::lock_guard<std::mutex> hold(lock);
                boxes.push_back(shown);
            }
            // Posting does not wait for the box's thread, which may be a test thread blocked
            // inside the box's own message loop; that loop then handles the IDOK click and
            // WM_CLOSE.
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            PostMessageA(box, WM_CLOSE, 0, 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::vector<uint32_t> ScreenPixels(const RECT& area) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    std::vector<uint32_t> pixels;
    if (width <= 0 || height <= 0) return pixels;
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    // The bitmap is taken out of the memory context before GetDIBits reads it, as GetDIBits
    // requires.
    SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

namespace {

BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

}  // namespace

// EnumChildWindows also lists grandchildren; those and hidden children keep an empty area, which
// captures as an empty vector both times and so is never reported. The rest are captured, the
// whole window is redrawn, settle lets it reach the screen, and each control whose pixels differ
// is reported by id.
std::vector<int> ControlsUnlikeAFreshPaint(HWND window, const std::function<void()>& settle) {
    std::vector<HWND> children;
    EnumChildWindows(window, CollectWindow, reinterpret_cast<LPARAM>(&children));
    std::vector<RECT> areas;
    std::vector<std::vector<uint32_t>> before;
    for (HWND child : children) {
        RECT area{0, 0, 0, 0};
        if (GetParent(child) == window && IsWindowVisible(child)) GetWindowRect(child, &area);
        areas.push_back(area);
        before.push_back(ScreenPixels(area));
    }
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    settle();
    std::vector<int> unlike;
    for (size_t i = 0; i < children.size(); ++i) {
        if (ScreenPixels(areas[i]) != before[i]) unlike.push_back(GetDlgCtrlID(children[i]));
    }
    return unlike;
}
