#pragma once

#include <cstdint>

#include "framework/XRect.h"
#include "framework/win/WinApi.h"

class XError;
class XString;

// One message as the window procedure received it.
struct WMessageRecord {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The base of every framework window. The object is bound one-to-one to its
// window through GWLP_USERDATA; the one framework window procedure finds the
// object and routes each message to a virtual handler.
//
// Ownership: objects are made with new and belong to their window. When the
// system destroys the window the object deletes itself (once); deleting the
// object destroys the window. An object must not be deleted from inside one of
// its own handlers, and not after its window is gone.
class WWindow {
  public:
    WWindow();
    // Creates a framework-class window at once. Its creation messages reach
    // the WWindow handlers only (the derived parts do not exist yet); a class
    // that handles OnCreate calls Create from its own constructor instead.
    WWindow(const char* title, int32_t x, int32_t y, int32_t width, int32_t height, HWND parent,
            DWORD style, DWORD extendedStyle, HMENU menu);
    WWindow(const WWindow&) = delete;
    WWindow& operator=(const WWindow&) = delete;

    // Destroys the window when there still is one; the object is not deleted
    // a second time by the resulting WM_DESTROY.
    virtual ~WWindow();

    virtual void ShowScrollBar(int bar, bool show);
    virtual void EnableScrollBar(int bar, UINT arrows);
    virtual void Show();
    virtual void Hide();
    virtual void Enable();
    virtual void Disable();
    virtual void Invalidate(bool erase);
    // Moves the window (in its parent's client coordinates), then tells
    // OnBoundsChanged.
    virtual void SetBounds(const XRect& rect);
    // The outer rectangle in screen coordinates.
    virtual void GetBounds(XRect& rect) const;
    virtual void GetClientBounds(XRect& rect) const;
    virtual LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void Post(UINT message, WPARAM wParam, LPARAM lParam);
    // Called after SetBounds moved the window.
    virtual void OnBoundsChanged();

    // Routes one message to its handler and returns the message's result.
    virtual LRESULT HandleMessage(const WMessageRecord& record);
    // Shows an error that escaped a handler: a warning box under "エラー".
    virtual void ReportError(const XError& error);

    // WM_CREATE; the result is the message's (0 goes on, -1 refuses).
    virtual LRESULT OnCreate(CREATESTRUCTA* creation);
    // WM_CLOSE; the default destroys the window.
    virtual void OnClose();
    // WM_DESTROY; unbinds, and deletes the object unless its destructor is
    // the one destroying the window.
    virtual void OnDestroy();
    // WM_COMMAND; splits into control and menu commands.
    virtual void OnCommand(HWND control, WPARAM wParam, int notification);
    // A notification from a child control.
    virtual void OnControlCommand(HWND control, int id, int notification);
    // A menu choice or accelerator.
    virtual void OnMenuCommand(int id, bool fromAccelerator);
    // WM_DROPFILES; the drop is released after the handler in any case.
    virtual void OnDropFiles(HDROP drop);
    // WM_ERASEBKGND; the message always answers 1.
    virtual void OnEraseBackground(HDC dc);
    // WM_SIZE; the default lays out the direct children.
    virtual void OnSize(WPARAM type, LPARAM lParam, int height);
    // The parent's outer size changed to width by height.
    virtual void OnParentResized(int32_t width, int32_t height);
    // The size-limits query; the default applies the non-zero track limits.
    virtual void OnGetMinMaxInfo(MINMAXINFO* info);
    virtual void OnHScroll(int code, int position, HWND scrollBar);
    virtual void OnVScroll(int code, int position, HWND scrollBar);
    // Moves the bar by the request; OnScrolled follows when it moved.
    virtual void Scroll(int code, int position, HWND window, int bar);
    // The bar moved to position.
    virtual void OnScrolled(int code, int position, HWND window, int bar);
    virtual void OnKeyDown(WPARAM key, LPARAM flags);
    virtual void OnKeyUp(WPARAM key, LPARAM flags);
    virtual void OnSysKeyDown(WPARAM key, LPARAM flags);
    virtual void OnSysKeyUp(WPARAM key, LPARAM flags);
    // WM_SETCURSOR when no busy cursor is active.
    virtual void OnSetCursor(HWND window, LPARAM lParam, int mouseMessage);
    // WM_DEVICECHANGE; the result is the message's.
    virtual bool OnDeviceChange(WPARAM event, LPARAM data);
    virtual void OnTimer(WPARAM id, LPARAM callback);
    // Every message without a handler of its own.
    virtual LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);

    // Makes the window; a null class name means the framework class.
    HWND Create(const char* className, const char* title, int32_t x, int32_t y, int32_t width,
                int32_t height, HWND parent, DWORD style, DWORD extendedStyle, HMENU menuOrId);

    void ShowFirst();
    void SetMinimumSize(int32_t width, int32_t height);
    void SetMaximumSize(int32_t width, int32_t height);
    // Centres this window over another one's rectangle (the desktop for null).
    void CenterOver(HWND window);
    void GetPlacement(WINDOWPLACEMENT& placement) const;
    HWND GetParent() const;
    HWND GetRoot() const;
    bool IsActive() const;
    HWND GetItem(int id) const;
    WWindow* ItemFromId(int id) const;
    void SetLong(int index, LONG value);
    LONG GetLong(int index) const;
    void SetText(const char* text);
    void GetText(XString& text) const;
    int32_t GetTextLength() const;
    void SetFont(HFONT font);
    void AcceptFiles(bool accept);
    void SetFocus();
    void SetCapture();
    bool IsEnabled() const;
    void InvalidateRect(const XRect& rect, bool erase);
    void Update();
    void Redraw();
    HDC BeginPaint(PAINTSTRUCT& paint);
    void EndPaint(PAINTSTRUCT& paint);
    void ReleaseDC(HDC dc);
    void ScreenToClient(POINT& point) const;
    void ScreenToClientRect(XRect& rect) const;
    void SetTimer(UINT_PTR id, UINT milliseconds, TIMERPROC callback);
    void KillTimer(UINT_PTR id);

    HWND Handle() const { return hwnd; }
    void SetLineStep(int32_t step) { lineStep = step; }
    void SetMaximizeOnShow(bool maximize) { maximizeOnShow = maximize; }

    // The object bound to a window, or null.
    static WWindow* FromHandle(HWND window);
    // The framework window procedure, also used by subclassed controls.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Start-up: keeps the instance; the other arguments are not used.
    static void SetInstance(HINSTANCE instance, HINSTANCE previous, const char* commandLine,
                            int showCommand);
    static HINSTANCE GetInstance();
    // While a busy cursor is set every framework window shows it.
    static void SetBusyCursor(HCURSOR cursor);
    static HCURSOR GetBusyCursor();

    static void SetScrollState(HWND window, int bar, UINT mask, int32_t maximum, int32_t page,
                               int32_t position);
    static void GetScrollState(HWND window, int bar, int32_t& maximum, int32_t& page,
                               int32_t& position, int32_t& trackPosition);

    // Win32 calls that throw the last system error when they fail.
    static ATOM RegisterClass(const char* className, WNDPROC procedure, HICON icon, HICON smallIcon,
                              HCURSOR cursor, HBRUSH background, UINT style, const char* menuName,
                              int windowExtra, int classExtra);
    static HWND CreateWindow(const char* className, const char* title, HWND parent, int32_t x,
                             int32_t y, int32_t width, int32_t height, DWORD style,
                             DWORD extendedStyle, HMENU menu, void* parameter);
    static HWND CreateDialog(const char* templateName, HWND owner, DLGPROC procedure,
                             LPARAM parameter);
    static HICON LoadIcon(int id);
    static HCURSOR LoadCursor(int id);
    static HMENU LoadMenu(int id);
    static HACCEL LoadAccelerators(int id);

  protected:
    // Runs one message through HandleMessage with errors reported; the object
    // stays alive until the outermost message on the stack has finished.
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    // Makes the binding to a window whose handle is already in hwnd.
    void Bind();

    HWND hwnd = nullptr;
    bool destroying = false;  // the destructor is destroying the window
    bool maximizeOnShow = false;
    int32_t minTrackWidth = 0;  // 0 = no limit, as the three below
    int32_t maxTrackWidth = 0;
    int32_t minTrackHeight = 0;
    int32_t maxTrackHeight = 0;
    int32_t lineStep = 1;

  private:
    // Inside a handler of the escaped exception: hands it to ReportError.
    void ReportEscapedError();

    int32_t dispatchDepth = 0;   // messages of this object now on the stack
    bool deletePending = false;  // destroyed by the system inside a handler
    bool creating = false;       // inside Create; a failed creation must not delete
};
