#include "app/cli/ConsoleProgress.h"

#include <chrono>
#include <csignal>
#include <string>

#include "app/cli/CliText.h"
#include "framework/XError.h"

#ifdef _WIN32
#include <io.h>
#define KELPMILL_ISATTY(f) _isatty(_fileno(f))
#else
#include <unistd.h>
#define KELPMILL_ISATTY(f) isatty(fileno(f))
#endif

namespace cli {

namespace {

volatile std::sig_atomic_t interrupted = 0;
bool cancelled = false;

void OnInterrupt(int) {
    interrupted = 1;
}

const int kBarWidth = 30;

}  // namespace

ConsoleProgress::ConsoleProgress(const XString& title, uint8_t mode, bool cancellable,
                                 FILE* terminal)
    : XProgress(title, mode, cancellable), terminal(terminal) {}

ConsoleProgress::~ConsoleProgress() {
    if (drawnPercent >= 0) {
        std::fputs("\n", terminal);
        std::fflush(terminal);
    }
}

void ConsoleProgress::CatchInterrupts() {
    std::signal(SIGINT, OnInterrupt);
    // Being asked to end, or losing the terminal, cancels the same way.
    std::signal(SIGTERM, OnInterrupt);
#ifdef SIGHUP
    std::signal(SIGHUP, OnInterrupt);
#endif
}

FILE* ConsoleProgress::Terminal(FILE* file) {
    return KELPMILL_ISATTY(file) ? file : nullptr;
}

bool ConsoleProgress::Interrupted() {
    return interrupted != 0;
}

bool ConsoleProgress::CancelledWork() {
    return cancelled;
}

void ConsoleProgress::ClearInterrupt() {
    interrupted = 0;
    cancelled = false;
}

void ConsoleProgress::CheckCancel() {
    if (interrupted && cancellable) {
        cancelled = true;
        XError::Throw(XError::kCancelled);
    }
}

void ConsoleProgress::Refresh() {
    CheckCancel();
    Draw();
}

void ConsoleProgress::Poll() {
    CheckCancel();
}

int32_t ConsoleProgress::Now() {
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<int32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

void ConsoleProgress::Open() {
    Draw();
}

void ConsoleProgress::Draw() {
    if (!terminal) return;
    const int32_t percent =
        total > 0 ? static_cast<int32_t>(static_cast<int64_t>(count) * 100 / total) : 0;
    // Updates can come once per pixel; only a new percentage is drawn.
    if (percent == drawnPercent) return;
    drawnPercent = percent;
    const int filled = static_cast<int>(percent * kBarWidth / 100);
    const std::string title = ToUtf8(std::string(Title().CStr(), Title().Length()), kGbk);
    std::fprintf(terminal, "\r%s [%s%s] %3d%%", title.c_str(), std::string(filled, '#').c_str(),
                 std::string(kBarWidth - filled, '.').c_str(), static_cast<int>(percent));
    std::fflush(terminal);
}

}  // namespace cli
