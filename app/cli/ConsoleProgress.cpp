#include "app/cli/ConsoleProgress.h"

#include <chrono>
#include <csignal>
#include <string>

#include "app/cli/CliLanguage.h"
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

// Updates between two readings of the clock while the count stands still.
const uint32_t kQuietUpdates = 256;

}  // namespace

ConsoleProgress::ConsoleProgress(const XString& title, uint8_t mode, bool cancellable,
                                 FILE* terminal)
    : XProgress(title, mode, cancellable), terminal(terminal) {}

ConsoleProgress::~ConsoleProgress() {
    Clear();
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

void ConsoleProgress::Update() {
    CheckCancel();
    const bool moved = changed;
    changed = false;
    if (!terminal || mode == kNever) return;
    // Updates may come once per pixel; the clock is read when the count
    // moved, and otherwise once in a while.
    if (!moved && (++quietUpdates % kQuietUpdates) != 0) return;
    const int32_t now = Now();
    if (!shown) {
        const int32_t elapsed =
            static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(startTime));
        if (mode != kAlways && elapsed < kShowAfter) return;
        shown = true;
        Open();
    }
    if (drawn && static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(drawnAt)) <
                     kRedrawEvery) {
        return;
    }
    drawnAt = now;
    Draw();
}

void ConsoleProgress::RepeatUpdate(int32_t times) {
    if (times > 0) Update();
}

int32_t ConsoleProgress::Now() {
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<int32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

void ConsoleProgress::Clear() {
    if (!drawn) return;
    std::fprintf(terminal, "\r%s\r", std::string(static_cast<size_t>(drawnWidth), ' ').c_str());
    std::fflush(terminal);
    drawn = false;
}

void ConsoleProgress::Draw() {
    if (!terminal) return;
    const int32_t percent =
        total > 0 ? static_cast<int32_t>(static_cast<int64_t>(count) * 100 / total) : 0;
    const int filled = static_cast<int>(percent * kBarWidth / 100);
    const std::string title = ProgressLabel(Title());
    const std::string line = title + " [" + std::string(filled, '#') +
                             std::string(kBarWidth - filled, '.') + "] " + std::to_string(percent) +
                             "%";
    std::fprintf(terminal, "\r%s", line.c_str());
    std::fflush(terminal);
    drawn = true;
    // Columns to blank when cleared: bytes, which is never fewer.
    drawnWidth = static_cast<int32_t>(line.size());
}

}  // namespace cli
