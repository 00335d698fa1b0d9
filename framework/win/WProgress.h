#pragma once

#include <cstdint>

#include "framework/XProgress.h"
#include "framework/win/WTemplateWindow.h"

// The progress display of long work: a dialog from the program's template
// with a bar and a Cancel button. It stays hidden until the work turns out to
// be long; while it exists its owner window is disabled and, until it opens,
// every framework window shows the busy cursor. Updates pump the message
// queue and turn the Cancel button, or Escape while the owner's window chain
// is active, into a kCancelled error.
//
// Updates may come once per pixel, far more often than the display can
// change, so the queue is pumped, Escape is tested and the bar is moved at
// most once per kServiceInterval; a Cancel press already taken from the
// queue is honoured at the very next update.
class WProgress : public XProgress, public WTemplateWindow {
  public:
    // The dialog template and its two item ids, for every later progress.
    static void SetTemplate(int templateId, int cancelId, int barId);

    // Milliseconds between two services of the dialog.
    static constexpr uint32_t kServiceInterval = 5;

    // Becomes the current progress, hidden, and disables owner.
    WProgress(const XString& title, uint8_t mode, bool cancellable, HWND owner);
    // Enables the owner again, clears the busy cursor, destroys the dialog
    // and makes the previous progress current; on every path, also while an
    // error unwinds the work.
    ~WProgress() override;

    // A run of updates without counting takes no time worth measuring and
    // the dialog is served at most once per interval, so the run is one
    // update.
    void RepeatUpdate(int32_t times) override;
    void Refresh() override;
    void Poll() override;
    // timeGetTime, read again only when the system's tick count has moved
    // since the last reading.
    int32_t Now() override;
    void Open() override;

    // The Cancel button (or Escape inside the dialog) asks for cancellation
    // of work that can be cancelled.
    void OnControlCommand(HWND control, int id, int notification) override;
    // The object is embedded in the progress, which its holder deletes; the
    // window going away must not delete it.
    void OnDestroy() override;

    bool IsCancelRequested() const { return cancelRequested; }

  private:
    // True when the dialog is due for a service (pump, Escape, bar); then
    // the next one is due kServiceInterval later.
    bool ServiceDue();
    // Pumps the queue once and throws kCancelled when the user asked for it.
    void Service();
    // Puts the current position on the bar.
    void ShowPosition(HWND bar);

    HWND owner;  // disabled while the dialog exists
    bool cancelRequested = false;
    bool ownerWasEnabled = true;  // the owner is enabled again at the end
    bool serviced = false;        // lastService holds a time
    uint32_t lastService = 0;     // tick count of the last service
    uint32_t clockTick = 0;       // tick count when clock was read
    int32_t clock = 0;            // the last timeGetTime reading
    bool clockRead = false;
};
