#pragma once

#include <cstdint>

#include "tonefile/XString.h"

// Progress of long work. The object counts steps, decides from the elapsed
// time and the fraction done whether the work deserves a visible display, and
// lets its platform implementation pump messages and test for cancellation at
// every update; a cancellation is thrown from there as kCancelled.
// Progress objects form a stack: the newest live one is the current progress,
// which the free functions below drive.
class XProgress {
  public:
    enum Mode : uint8_t {
        kAuto = 0,  // show when the work looks long
        kNever = 1,
        kAlways = 2,
    };

    static constexpr int32_t kDefaultScale = 65535;
    // Work still running after this long is shown.
    static constexpr int32_t kShowAfter = 10000;  // milliseconds

    // Becomes the current progress.
    XProgress(const XString& title, uint8_t mode, bool cancellable);
    XProgress(const XProgress&) = delete;
    XProgress& operator=(const XProgress&) = delete;
    // Makes the progress it replaced current again.
    virtual ~XProgress();

    // Starts counting total steps (0 counts as 1) from now.
    virtual void Begin(int32_t total);
    // Counts one step, never beyond total; true when the displayed position
    // moved.
    virtual bool Step();
    // Decides whether to show, then refreshes the display when shown or
    // polls for messages and cancellation otherwise.
    virtual void Update();
    // Exactly `times` updates in a row with nothing counted between them.
    // A platform whose updates depend on nothing but the count and the time
    // may do the work once for the whole run.
    virtual void RepeatUpdate(int32_t times);
    // Shows the current position and handles messages; may throw kCancelled.
    virtual void Refresh() {}
    // Handles messages while not shown; may throw kCancelled.
    virtual void Poll() {}
    // Milliseconds from an arbitrary start.
    virtual int32_t Now() { return 0; }
    // Makes the display visible.
    virtual void Open() {}

    // The innermost live progress; null when there is none.
    static XProgress* Current() { return current; }

    const XString& Title() const { return title; }
    uint8_t GetMode() const { return mode; }
    bool IsCancellable() const { return cancellable; }
    int32_t Total() const { return total; }
    int32_t Count() const { return count; }
    bool IsChanged() const { return changed; }
    int32_t Scale() const { return scale; }
    bool IsShown() const { return shown; }

  protected:
    // The displayed position for the current count, 0 ... scale.
    int32_t Position() const;

    XString title;
    uint8_t mode;
    bool cancellable;
    int32_t total = 0;
    int32_t count = 0;
    bool changed = false;
    int32_t scale = kDefaultScale;
    int32_t startTime = 0;
    bool shown = false;
    XProgress* previous;  // not owned

  private:
    // The show decision; only consulted while not yet shown.
    bool ShouldShow();

    static XProgress* current;
};

// Each does nothing when there is no current progress.
// Begin on the current progress, then an update.
void ProgressBegin(int32_t total);
// A step of the current progress, then an update.
void ProgressStep();
// An update of the current progress: keeps long loops responsive and
// cancellable.
void ProgressUpdate();
// `times` updates of the current progress in a row, for loops that would
// update once per item without counting: one call per run of items.
void ProgressUpdates(int32_t times);

// Deletes the progress it holds when it goes out of scope, so the display
// closes and its owner window comes back also while an error unwinds the
// work.
class StProgress {
  public:
    explicit StProgress(XProgress* progress) : progress(progress) {}
    StProgress(const StProgress&) = delete;
    StProgress& operator=(const StProgress&) = delete;
    virtual ~StProgress() { delete progress; }

    XProgress* Get() const { return progress; }

  private:
    XProgress* progress;  // owned; may be null
};
