#pragma once

#include <cstdint>
#include <cstdio>

#include "framework/XProgress.h"

namespace cli {

// Progress of long work on a console: a bar on standard error, drawn only
// when standard error is a terminal and the work turns out to be long (the
// same rule that opens the window's progress dialog). An interrupt (Ctrl-C)
// cancels the work through the cancellation error at the next update.
class ConsoleProgress : public XProgress {
  public:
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

    void Refresh() override;
    void Poll() override;
    int32_t Now() override;
    void Open() override;

  private:
    void CheckCancel();
    void Draw();

    FILE* terminal;  // not owned; null draws nothing
    int32_t drawnPercent = -1;
};

}  // namespace cli
