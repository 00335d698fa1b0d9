#pragma once

#include <cstdint>
#include <cstdio>

#include "framework/XProgress.h"

namespace cli {

// Progress of long work on a console: a bar on standard error, drawn only
// when standard error is a terminal, once the work has gone on for about a
// second, redrawn at most ten times a second and cleared when the work ends.
// The window's rule for its dialog is left as it is. An interrupt (Ctrl-C)
// cancels the work through the cancellation error at the next update.
class ConsoleProgress : public XProgress {
  public:
    // Work running longer than this shows its bar.
    static constexpr int32_t kShowAfter = 1000;  // milliseconds
    // The bar is redrawn no sooner than this after the last time.
    static constexpr int32_t kRedrawEvery = 100;  // milliseconds

    ConsoleProgress(const XString& title, uint8_t mode, bool cancellable, FILE* terminal);
    ~ConsoleProgress() override;

    // Routes the interrupt, termination and hang-up signals to the
    // cancellation; until then they end the program as usual.
    static void CatchInterrupts();
    static bool Interrupted();
    // The file when it is a terminal, where a bar may be drawn; else null.
    static FILE* Terminal(FILE* file);
    // True once some progress threw the cancellation.
    static bool CancelledWork();
    // Forgets an interrupt and the cancellation it caused.
    static void ClearInterrupt();

    // Tests for an interrupt, then shows or redraws the bar when due; the
    // clock is read only on a terminal and not on every call.
    void Update() override;
    // A run of updates costs one: nothing but the count and the time
    // decides what is drawn.
    void RepeatUpdate(int32_t times) override;
    int32_t Now() override;
    // Takes the bar off the terminal's line, so other output can go there;
    // the next due update draws it again.
    void Clear();

  private:
    void CheckCancel();
    void Draw();

    FILE* terminal;  // not owned; null draws nothing
    bool drawn = false;
    int32_t drawnAt = 0;
    int32_t drawnWidth = 0;
    uint32_t quietUpdates = 0;  // updates since the clock was last read
};

}  // namespace cli
