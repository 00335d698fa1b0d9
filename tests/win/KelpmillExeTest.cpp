// Drives the real program from outside: a second process that starts
// Kelpmill.exe, talks to its window with messages and fills its file dialogs
// through their own controls, as a user would.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ProgramTestSupport.h"
#include "TestSupport.h"
#include "app/XHeadlessInterface.h"
#include "app/XKMCommand.h"
#include "app/XKMIds.h"
#include "app/XKMPatternForm.h"
#include "app/XKMPreferences.h"
#include "app/XKMSettings.h"
#include "framework/win/WinApi.h"
#include "tonefile/XFile.h"
#include "tonefile/XToneDataReader.h"

namespace {

const char* const kClass = "WWindowClass";
const char* const kTitle = "Kelpmill";
const int kMenuImportTone = 40001;
const int kMenuGenerate = 40003;
const int kMenuExit = 40004;
const int kMenuMakePattern = 40007;
const int kMenuOpenTone = 40008;
const int kMenuTiled = 40009;
const char kPatternTitle[] = "\xC9\xFA\xB3\xC9\xCD\xF8\xD6\xBD\xCD\xBC\xCF\xF1";  // 生成网纸图像
// The file name box of the system's file dialogs: an edit, or a combo box
// with an edit somewhere inside.
const int kFileNameEdit = 0x480;
const int kFileNameCombo = 0x47C;
const int kFileTypeCombo = 0x470;

// Waits up to the timeout for the condition, pumping our own queue.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// A started program; killed when the test leaves it running.
class Process {
  public:
    Process() {
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        std::string command = "\"" + BuiltProgramPath("Kelpmill.exe") + "\"";
        started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &info) != 0;
    }
    ~Process() {
        if (!started) return;
        if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(info.hProcess, 99);
            WaitForSingleObject(info.hProcess, 5000);
        }
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // The exit code, or -1 when the process did not end in time.
    int Finish(int milliseconds = 20000) {
        if (WaitForSingleObject(info.hProcess, static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0) {
            return -1;
        }
        DWORD code = 0;
        GetExitCodeProcess(info.hProcess, &code);
        return static_cast<int>(code);
    }
    DWORD Id() const { return info.dwProcessId; }

    bool started = false;
    PROCESS_INFORMATION info{};
};

// A visible dialog box of the process, or null.
HWND FindDialog(DWORD process) {
    std::vector<HWND> found = DialogsOf(process);
    return found.empty() ? nullptr : found.front();
}

// The first edit among the window's descendants, or null.
HWND FindEdit(HWND window) {
    if (!window) return nullptr;
    char name[32] = "";
    GetClassNameA(window, name, sizeof(name));
    if (std::strcmp(name, "Edit") == 0) return window;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (HWND edit = FindEdit(child)) return edit;
    }
    return nullptr;
}

// Types the path into an open or save dialog of the process and confirms it.
bool FillFileDialog(DWORD process, const std::string& path) {
    HWND dialog = nullptr;
    if (!WaitFor([&] { return (dialog = FindDialog(process)) != nullptr; })) return false;
    HWND edit = GetDlgItem(dialog, kFileNameEdit);
    if (!edit) edit = FindEdit(GetDlgItem(dialog, kFileNameCombo));
    if (!edit) return false;
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    return WaitFor([&] { return !IsWindow(dialog); });
}

// The file type entries of the process's open or save dialog, once it shows.
std::vector<std::string> FileTypes(DWORD process) {
    HWND dialog = nullptr;
    if (!WaitFor([&] { return (dialog = FindDialog(process)) != nullptr; })) return {};
    HWND types = GetDlgItem(dialog, kFileTypeCombo);
    std::vector<std::string> entries;
    const LRESULT count = SendMessageA(types, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        // The dialog's controls are Unicode windows of another process; their
        // texts come over wide and go back to the interface's code page.
        wchar_t wide[256] = {};
        SendMessageW(types, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(wide));
        char text[512] = {};
        WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
        entries.push_back(text);
    }
    return entries;
}

// Cancels the open or save dialog of the process.
bool CancelFileDialog(DWORD process) {
    HWND dialog = nullptr;
    if (!WaitFor([&] { return (dialog = FindDialog(process)) != nullptr; })) return false;
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
    return WaitFor([&] { return !IsWindow(dialog); });
}

// Closes whatever box the process shows and returns its text.
std::string DismissBox(DWORD process) {
    HWND box = FindDialog(process);
    if (!box) return "";
    std::string text = WindowText(GetDlgItem(box, 0xFFFF));
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return text;
}

void Menu(HWND window, int id) {
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

TEST(KelpmillExe, RunsOnceImportsGeneratesAndRemembers) {
    ASSERT_TRUE(FileExists(BuiltProgramPath("Kelpmill.exe"))) << BuiltProgramPath("Kelpmill.exe");
    ASSERT_EQ(FindWindowA(kClass, kTitle), nullptr) << "a main window is already open";
    DeleteFileA(PreferencesPath().c_str());
    TempFolder folder;
    WriteWholeFile(folder / "grain.bmp", GreyBitmap(120, 80));

    Process first;
    ASSERT_TRUE(first.started);
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindowA(kClass, kTitle)) != nullptr; }));
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window) != 0; }));

    // A second start brings the first window forward and ends at once.
    Process second;
    ASSERT_TRUE(second.started);
    EXPECT_EQ(second.Finish(), 0);
    EXPECT_EQ(GetForegroundWindow(), window);

    // A cancelled open dialog changes nothing; a confirmed one imports.
    HWND sizeText = GetDlgItem(window, km::kSizeText);
    Menu(window, kMenuImportTone);
    ASSERT_TRUE(CancelFileDialog(first.Id()));
    EXPECT_EQ(WindowText(sizeText), "");
    EXPECT_EQ(FindDialog(first.Id()), nullptr);
    Menu(window, kMenuImportTone);
    ASSERT_TRUE(FillFileDialog(first.Id(), folder / "grain.bmp")) << DismissBox(first.Id());
    EXPECT_TRUE(WaitFor([&] { return !WindowText(sizeText).empty(); }));
    EXPECT_EQ(WindowText(sizeText), "1.1x0.7cm 300dpi");

    // The open dialog offers bitmaps and PNG files together first, and reads
    // a PNG file as well.
    WriteWholeFile(folder / "tile.png",
                   ReadWholeFile(SourcePath("tests/data/png/import/tile.png")));
    Menu(window, kMenuImportTone);
    EXPECT_EQ(FileTypes(first.Id()),
              std::vector<std::string>({"\xCD\xBC\xCF\xF1\xCE\xC4\xBC\xFE (*.bmp;*.png)",
                                        "\xCE\xBB\xD4\xAA\xCD\xBC\xCF\xF1\xCE\xC4\xBC\xFE (*.bmp)",
                                        "PNG\xCD\xBC\xCF\xF1\xCE\xC4\xBC\xFE (*.png)",
                                        "\xC8\xAB\xB2\xBF\xCE\xC4\xBC\xFE"}));
    ASSERT_TRUE(FillFileDialog(first.Id(), folder / "tile.png")) << DismissBox(first.Id());
    EXPECT_TRUE(WaitFor([&] { return WindowText(sizeText) == "0.5x0.3cm 72dpi"; }))
        << WindowText(sizeText) << DismissBox(first.Id());
    Menu(window, kMenuImportTone);
    ASSERT_TRUE(FillFileDialog(first.Id(), folder / "grain.bmp")) << DismissBox(first.Id());
    EXPECT_TRUE(WaitFor([&] { return WindowText(sizeText) == "1.1x0.7cm 300dpi"; }));

    // Generate through the menu and the save dialog.
    Menu(window, kMenuGenerate);
    ASSERT_TRUE(FillFileDialog(first.Id(), folder / "grain.tdt")) << DismissBox(first.Id());
    EXPECT_TRUE(WaitFor([&] {
        // Until the program has made the file, or while it still writes it
        // and keeps others out, there is nothing to read yet.
        std::vector<uint8_t> bytes;
        try {
            bytes = ReadWholeFile(folder / "grain.tdt");
        } catch (const std::exception&) {
            return false;
        }
        return bytes.size() > 8 && std::memcmp(bytes.data(), "ToneData", 8) == 0;
    }));
    // The window is disabled while long work runs.
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(window) != 0; }));

    // What the preferences keep: a scale, a text, the window's place.
    HWND scale = GetDlgItem(window, km::kScaleList);
    SendMessageA(scale, CB_SETCURSEL, 5, 0);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(km::kScaleList, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(scale));
    SendMessageA(GetDlgItem(window, km::kFileInfo), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>("made by the test"));
    RECT placed;
    GetWindowRect(window, &placed);

    Menu(window, kMenuExit);
    EXPECT_EQ(first.Finish(), 0) << DismissBox(first.Id());
    EXPECT_EQ(FindWindowA(kClass, kTitle), nullptr);

    StFile file(NewFile(PreferencesPath()));
    XKMPreferences preferences;
    preferences.Read(*file);
    EXPECT_EQ(preferences.windowRect, XRect(placed.left, placed.top, placed.right, placed.bottom));
    EXPECT_FALSE(preferences.maximized);
    EXPECT_EQ(preferences.scaleIndex, 5);
    EXPECT_STREQ(preferences.fileInfo.CStr(), "made by the test");
    DeleteFileA(PreferencesPath().c_str());
}

// Leaves preferences that place the window there, as a run on another
// screen might have left them.
void SavePlace(const XRect& rect, bool maximized) {
    std::string folder;
    GetWindowsDirectoryA(&folder.assign(MAX_PATH, '\0')[0], MAX_PATH);
    folder.resize(std::strlen(folder.c_str()));
    for (const char* name : {"Osterfeld", "Brindle", "Kelpmill"}) {
        folder += std::string("\\") + name;
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    XKMPreferences preferences;
    preferences.windowRect = rect;
    preferences.maximized = maximized;
    WriteWholeFile(PreferencesPath(), {});
    StFile file(NewFile(PreferencesPath()));
    preferences.Write(*file);
}

// A place saved on a larger screen comes back inside this one's work area,
// at its size; a window saved maximised comes back maximised, with every
// control drawn.
TEST(KelpmillExe, ASavedPlaceIsFittedIntoTheScreenAndAMaximisedWindowIsDrawn) {
    ASSERT_EQ(FindWindowA(kClass, kTitle), nullptr) << "a main window is already open";
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    const POINT origin{0, 0};
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &monitor));
    const RECT work = monitor.rcWork;
    struct Case {
        const char* name;
        XRect saved;
        bool maximized;
        RECT placed;  // the normal rectangle the window comes back with
    };
    const Case cases[] = {
        {"mostly below and right of the screen",
         XRect(work.right - 160, work.bottom - 120, work.right + 375, work.bottom + 360),
         false,
         {work.right - 535, work.bottom - 480, work.right, work.bottom}},
        {"larger than the screen",
         XRect(work.left + 372, work.top + 272, work.right + 900, work.bottom + 700), false, work},
        {"maximised",
         XRect(work.left + 40, work.top + 30, work.left + 640, work.top + 530),
         true,
         {work.left + 40, work.top + 30, work.left + 640, work.top + 530}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavePlace(c.saved, c.maximized);
        Process program;
        ASSERT_TRUE(program.started);
        HWND window = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (window = FindWindowA(kClass, kTitle)) != nullptr; }));
        ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window) != 0; }));
        EXPECT_TRUE(WaitFor([&] { return (IsZoomed(window) != 0) == c.maximized; }));
        RECT shown;
        GetWindowRect(window, &shown);
        if (!c.maximized) {
            EXPECT_TRUE(EqualRect(&shown, &c.placed));
        }
        // What the program drew by itself is what a fresh paint shows.
        auto settle = [] { Sleep(700); };
        settle();
        EXPECT_EQ(ControlsUnlikeAFreshPaint(window, settle), std::vector<int>{});
        Menu(window, kMenuExit);
        EXPECT_EQ(program.Finish(), 0) << DismissBox(program.Id());
        // The normal rectangle it kept is the one it saves (another process
        // cannot ask a maximised window for it under Wine).
        StFile file(NewFile(PreferencesPath()));
        XKMPreferences saved;
        saved.Read(*file);
        EXPECT_EQ(saved.windowRect,
                  XRect(c.placed.left, c.placed.top, c.placed.right, c.placed.bottom));
        EXPECT_EQ(saved.maximized, c.maximized);
    }
    DeleteFileA(PreferencesPath().c_str());
}

// Presses Ctrl with a letter, as the keyboard would, in whatever window is in front.
void PressCtrl(char letter) {
    keybd_event(VK_CONTROL, 0, 0, 0);
    keybd_event(static_cast<BYTE>(letter), 0, 0, 0);
    keybd_event(static_cast<BYTE>(letter), 0, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
}

// Waits for the dialog of the process with the caption.
HWND WaitForDialog(DWORD process, const std::string& caption) {
    HWND found = nullptr;
    WaitFor([&] {
        for (HWND dialog : DialogsOf(process)) {
            if (WindowText(dialog) == caption) found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

TEST(KelpmillExe, ShortcutsResizingAndTheTonePatternDialog) {
    ASSERT_EQ(FindWindowA(kClass, kTitle), nullptr) << "a main window is already open";
    DeleteFileA(PreferencesPath().c_str());
    Process program;
    ASSERT_TRUE(program.started);
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindowA(kClass, kTitle)) != nullptr; }));
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window) != 0; }));
    SetForegroundWindow(window);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == window; }));

    // Ctrl+N opens the tone pattern dialog, Escape closes it; Ctrl+O and
    // Ctrl+T open the open dialog; Ctrl+S without an image warns.
    PressCtrl('N');
    HWND pattern = WaitForDialog(program.Id(), kPatternTitle);
    ASSERT_NE(pattern, nullptr);
    keybd_event(VK_ESCAPE, 0, 0, 0);
    keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(pattern); }));
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == window; }));
    for (char letter : {'O', 'T'}) {
        PressCtrl(letter);
        EXPECT_TRUE(CancelFileDialog(program.Id())) << letter;
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == window; }));
    }
    PressCtrl('S');
    HWND box = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (box = FindDialog(program.Id())) != nullptr; }));
    EXPECT_EQ(DismissBox(program.Id()),
              "\xCD\xF8\xD6\xBD\xCA\xB9\xD3\xC3\xC3\xBB\xD3\xD0\xCD\xBC\xCF\xF1\xC9\xE8\xD6\xC3\xA1"
              "\xA3");  // 网纸使用没有图像设置。
    EXPECT_TRUE(WaitFor([&] { return FindDialog(program.Id()) == nullptr; }));

    // Dragged larger and smaller in steps, the window shows every control as
    // a fresh paint of it would.
    RECT start;
    GetWindowRect(window, &start);
    for (int step : {30, 60, 90, 120, 80, 40, 10, 50}) {
        SetWindowPos(window, nullptr, 0, 0, start.right - start.left + step,
                     start.bottom - start.top + step / 2, SWP_NOMOVE | SWP_NOZORDER);
        Sleep(50);
    }
    auto settle = [] { Sleep(500); };
    settle();
    EXPECT_EQ(ControlsUnlikeAFreshPaint(window, settle), std::vector<int>{});

    // The tone pattern dialog through the menu: a 30 % screen becomes the
    // tone image, its fields and its thumbnail.
    Menu(window, kMenuMakePattern);
    pattern = WaitForDialog(program.Id(), kPatternTitle);
    ASSERT_NE(pattern, nullptr);
    SendMessageA(GetDlgItem(pattern, XKMPatternForm::kDensityFrom), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>("30"));
    PostMessageA(pattern, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(pattern, IDOK)));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(pattern); })) << DismissBox(program.Id());
    HWND sizeText = GetDlgItem(window, km::kSizeText);
    ASSERT_TRUE(WaitFor([&] { return !WindowText(sizeText).empty(); }));
    const std::string size = WindowText(sizeText);
    EXPECT_EQ(size.substr(size.size() - 6), "600dpi") << size;
    EXPECT_EQ(SendMessageA(GetDlgItem(window, km::kExpression), CB_GETCURSEL, 0, 0), 2);  // 网
    EXPECT_EQ(WindowText(GetDlgItem(window, km::kDensityTo)), "30");

    Menu(window, kMenuExit);
    EXPECT_EQ(program.Finish(), 0) << DismissBox(program.Id());
    DeleteFileA(PreferencesPath().c_str());
}

// The command handler without the user's preferences.
class QuietCommand : public XKMCommand {
  protected:
    void DoCommand(int32_t id, void* argument) override {
        if (id != km::kLoadPreferences && id != km::kSavePreferences) {
            XKMCommand::DoCommand(id, argument);
        }
    }
};

// A tone data file as the program writes it: a 37 x 23 ramp as a 60 line
// screen of shading from 10 to 80 %.
void MakeToneFile(const std::string& bitmap, const std::string& path) {
    QuietCommand command;
    XHeadlessInterface* ui = new XHeadlessInterface;
    ui->AddMainWindowControls();
    command.SetInterface(ui);
    StFile image(NewFile(bitmap));
    command.Command(km::kImportTone, image.Get());
    command.SetControlSelection(km::kExpression, 2);
    command.Command(km::kExpression, nullptr);
    command.SetControlSelection(km::kImageKind, 2);
    command.Command(km::kImageKind, nullptr);
    command.SetControlText(km::kLineCount, "60.0");
    command.SetControlText(km::kDensityFrom, "10");
    command.SetControlText(km::kDensityTo, "80");
    command.SetControlText(km::kFileInfo, "old");
    StFile out(NewFile(path));
    command.Command(km::kGenerate, out.Get());
}

// The items of a tone data file as id and payload bytes.
std::vector<std::pair<uint32_t, std::vector<uint8_t>>> Items(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    StFile file(NewFile(path));
    XToneDataReader reader(*file, false);
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> items;
    for (const XToneItem& item : reader.Items()) {
        const auto start = bytes.begin() + item.payloadOffset;
        items.emplace_back(item.id, std::vector<uint8_t>(start, start + item.payloadSize));
    }
    return items;
}

// The text in the file name box of the process's open or save dialog.
std::string ProposedName(DWORD process) {
    HWND dialog = nullptr;
    if (!WaitFor([&] { return (dialog = FindDialog(process)) != nullptr; })) return "";
    HWND edit = GetDlgItem(dialog, kFileNameEdit);
    if (!edit) edit = FindEdit(GetDlgItem(dialog, kFileNameCombo));
    return edit ? WindowText(edit) : "";
}

// Waits until the file is there, complete and readable.
bool WaitForToneFile(const std::string& path) {
    return WaitFor([&] {
        try {
            const std::vector<uint8_t> bytes = ReadWholeFile(path);
            return bytes.size() > 8 && std::memcmp(bytes.data(), "ToneData", 8) == 0;
        } catch (const std::exception&) {
            return false;
        }
    });
}

TEST(KelpmillExe, OpensAToneDataFileAndShowsItsTileRepeated) {
    ASSERT_EQ(FindWindowA(kClass, kTitle), nullptr) << "a main window is already open";
    DeleteFileA(PreferencesPath().c_str());
    TempFolder folder;
    const int32_t width = 37;
    const int32_t height = 23;
    WriteWholeFile(folder / "ramp.bmp", GreyBitmap(width, height));
    MakeToneFile(folder / "ramp.bmp", folder / "old.tdt");
    WriteWholeFile(folder / "junk.tdt", {'n', 'o', 't', ' ', 'a', ' ', 't', 'o', 'n', 'e'});

    Process program;
    ASSERT_TRUE(program.started);
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindowA(kClass, kTitle)) != nullptr; }));
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window) != 0; }));

    // The open dialog lists tone data files, then all files.
    Menu(window, kMenuOpenTone);
    EXPECT_EQ(FileTypes(program.Id()),
              std::vector<std::string>({"\xCD\xF8\xD6\xBD\xCE\xC4\xBC\xFE (*.tdt)",  // 网纸文件
                                        "\xC8\xAB\xB2\xBF\xCE\xC4\xBC\xFE"}));
    ASSERT_TRUE(FillFileDialog(program.Id(), folder / "old.tdt")) << DismissBox(program.Id());
    HWND sizeText = GetDlgItem(window, km::kSizeText);
    ASSERT_TRUE(WaitFor([&] { return WindowText(sizeText) == "0.2x0.1cm 600dpi"; }))
        << WindowText(sizeText) << DismissBox(program.Id());
    // The file keeps the cell pitch only: 600 dpi is tried first, and 120
    // lines at 600 dpi give the pitch of 60 lines at 300 dpi.
    EXPECT_EQ(WindowText(GetDlgItem(window, km::kLineCount)), "120.0");

    // A refused file says why with its name and leaves the document.
    Menu(window, kMenuOpenTone);
    ASSERT_TRUE(FillFileDialog(program.Id(), folder / "junk.tdt"));
    std::string refusal;
    EXPECT_TRUE(WaitFor([&] { return !(refusal = DismissBox(program.Id())).empty(); }));
    EXPECT_NE(refusal.find("junk.tdt"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("\xB2\xBB\xCA\xC7\xCD\xF8\xD6\xBD\xCE\xC4\xBC\xFE"),  // 不是网纸文件
              std::string::npos)
        << refusal;
    EXPECT_TRUE(WaitFor([&] { return FindDialog(program.Id()) == nullptr; }));
    EXPECT_EQ(WindowText(sizeText), "0.2x0.1cm 600dpi");

    // One field changed: only its item differs, and the save dialog
    // proposes the opened file's name.
    SendMessageA(GetDlgItem(window, km::kFileInfo), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("new"));
    Menu(window, kMenuGenerate);
    EXPECT_EQ(ProposedName(program.Id()), "old.tdt");
    ASSERT_TRUE(FillFileDialog(program.Id(), folder / "new.tdt")) << DismissBox(program.Id());
    ASSERT_TRUE(WaitForToneFile(folder / "new.tdt"));
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(window) != 0; }));
    const auto before = Items(folder / "old.tdt");
    const auto after = Items(folder / "new.tdt");
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].first, after[i].first);
        EXPECT_EQ(before[i].second == after[i].second, before[i].first != km::kItemFileInfo)
            << before[i].first;
    }

    // Tiled, the preview shows the tile at 100 % again and again, from a
    // copy's top-left corner inside the one-pixel frame, across the seams of
    // three copies each way.
    Menu(window, kMenuTiled);
    HWND preview = GetDlgItem(window, km::kTonePreview);
    EXPECT_TRUE(WaitFor([&] {
        return (GetMenuState(GetMenu(window), kMenuTiled, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }));
    Sleep(500);
    RECT area;
    GetClientRect(preview, &area);
    MapWindowPoints(preview, nullptr, reinterpret_cast<POINT*>(&area), 2);
    const std::vector<uint32_t> shown = ScreenPixels(area);
    const int32_t viewWidth = area.right - area.left;
    const int32_t viewHeight = area.bottom - area.top;
    ASSERT_GT(viewWidth, 3 * width + 1);
    ASSERT_GT(viewHeight, 3 * height + 1);
    int32_t unlike = 0;
    for (int32_t y = 0; y < 3 * height; ++y) {
        for (int32_t x = 0; x < 3 * width; ++x) {
            // The bitmap's rows run bottom-up: image row y is file row
            // height - 1 - y, whose grey is (x + file row) * 7.
            const uint32_t grey = ((x % width + height - 1 - y % height) * 7) & 0xFF;
            if ((shown[size_t(y + 1) * viewWidth + x + 1] & 0xFFFFFF) != grey * 0x010101u) ++unlike;
        }
    }
    EXPECT_EQ(unlike, 0);

    Menu(window, kMenuExit);
    EXPECT_EQ(program.Finish(), 0) << DismissBox(program.Id());
    StFile file(NewFile(PreferencesPath()));
    XKMPreferences preferences;
    preferences.Read(*file);
    EXPECT_TRUE(preferences.tiled);
    DeleteFileA(PreferencesPath().c_str());
}

}  // namespace
