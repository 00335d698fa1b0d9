#include "app/cli/CliBatch.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/cli/ConsoleProgress.h"
#include "app/cli/KelpmillCli.h"
#include "framework/XError.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace cli {

namespace {

// What one piece of work printed, kept until its turn to be shown.
struct Outcome {
    FILE* out = nullptr;  // owned temporary file
    FILE* err = nullptr;  // owned temporary file
    int code = -1;        // -1 while it runs or waits
    bool shown = false;
};

void Copy(FILE* from, FILE* to) {
    std::rewind(from);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, from)) > 0) std::fwrite(buffer, 1, n, to);
    std::fflush(to);
}

// Shows the outcomes that are done and have no earlier one still running.
void ShowInOrder(std::vector<Outcome>& outcomes, size_t& next, FILE* out, FILE* err) {
    for (; next < outcomes.size() && outcomes[next].code >= 0; ++next) {
        Outcome& outcome = outcomes[next];
        Copy(outcome.out, out);
        Copy(outcome.err, err);
        std::fclose(outcome.out);
        std::fclose(outcome.err);
        outcome.shown = true;
    }
}

int Summary(const std::vector<Outcome>& outcomes, bool cancelled) {
    if (cancelled) return kExitCancelled;
    bool failed = false;
    bool onlyUsage = true;
    for (const Outcome& outcome : outcomes) {
        if (outcome.code == kExitCancelled) return kExitCancelled;
        if (outcome.code != kExitOk) {
            failed = true;
            if (outcome.code != kExitUsage) onlyUsage = false;
        }
    }
    if (!failed) return kExitOk;
    return onlyUsage ? kExitUsage : kExitError;
}

#ifndef _WIN32

const useconds_t kPollInterval = 20000;  // microseconds between looks at the workers

// Starts the work for the index in a worker process writing to its
// outcome's files; returns the worker's id.
pid_t Start(const Batch::Work& work, size_t index, Outcome& outcome) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        int code = kExitError;
        try {
            code = work(index, outcome.out, outcome.err);
        } catch (...) {
            std::fputs("kelpmill-cli: unexpected failure\n", outcome.err);
        }
        std::fflush(outcome.out);
        std::fflush(outcome.err);
        _exit(code);
    }
    return pid;
}

int CodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) && WTERMSIG(status) != SIGTERM ? kExitError : kExitCancelled;
}

#endif

}  // namespace

int Batch::Processors() {
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

int Batch::Run(size_t count, int jobs, const Work& work, FILE* out, FILE* err, FILE* terminal,
               const char* title) {
    std::vector<Outcome> outcomes(count);
    for (Outcome& outcome : outcomes) {
        outcome.out = std::tmpfile();
        outcome.err = std::tmpfile();
        if (!outcome.out || !outcome.err) throw XError(XError::kGeneric);
    }
    size_t next = 0;  // the first outcome not yet shown
    bool cancelled = false;
    {
        // Counts finished files; drawn only when the batch takes a while.
        ConsoleProgress progress(title ? title : "", title ? XProgress::kAuto : XProgress::kNever,
                                 true, terminal);
        progress.Begin(static_cast<int32_t>(count));
#ifdef _WIN32
        (void)jobs;
        for (size_t i = 0; i < count && !cancelled; ++i) {
            outcomes[i].code = work(i, outcomes[i].out, outcomes[i].err);
            progress.Clear();
            ShowInOrder(outcomes, next, out, err);
            cancelled = ConsoleProgress::Interrupted() || outcomes[i].code == kExitCancelled;
            if (!cancelled) ProgressStep();  // the work just ended, so no interrupt is pending
        }
#else
        std::vector<std::pair<pid_t, size_t> > running;
        size_t started = 0;
        // An update of the bar, where an interrupt or termination of the
        // batch shows; workers of an interrupt from the terminal have it
        // too, others are asked to end.
        const auto advance = [&](bool step) {
            if (cancelled) return;
            try {
                if (step) {
                    ProgressStep();
                } else {
                    ProgressUpdate();
                }
            } catch (const XError&) {
                cancelled = true;
                for (const auto& worker : running) kill(worker.first, SIGTERM);
            }
        };
        while (next < count) {
            while (!cancelled && started < count && static_cast<int>(running.size()) < jobs) {
                const pid_t pid = Start(work, started, outcomes[started]);
                if (pid < 0) {
                    if (running.empty()) throw XError(XError::kGeneric);
                    break;  // no more workers for now; try again when one ends
                }
                running.emplace_back(pid, started++);
            }
            if (running.empty()) break;
            int status = 0;
            const pid_t ended = waitpid(-1, &status, WNOHANG);
            if (ended <= 0) {
                advance(false);
                usleep(kPollInterval);
                continue;
            }
            for (size_t k = 0; k < running.size(); ++k) {
                if (running[k].first != ended) continue;
                outcomes[running[k].second].code = CodeOf(status);
                running.erase(running.begin() + static_cast<std::ptrdiff_t>(k));
                break;
            }
            progress.Clear();
            ShowInOrder(outcomes, next, out, err);
            advance(true);
        }
#endif
        progress.Clear();
    }
    for (Outcome& outcome : outcomes) {
        if (outcome.shown) continue;
        std::fclose(outcome.out);
        std::fclose(outcome.err);
    }
    return Summary(outcomes, cancelled);
}

}  // namespace cli
