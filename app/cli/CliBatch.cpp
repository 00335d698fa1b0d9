#include "app/cli/CliBatch.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/cli/CliLanguage.h"
#include "app/cli/CliWorkers.h"
#include "app/cli/ConsoleProgress.h"
#include "app/cli/KelpmillCli.h"
#include "framework/XError.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace cli {

namespace {

// What one piece of work printed, kept until its turn to be shown.
struct Outcome {
    Outcome() = default;
    Outcome(const Outcome&) = delete;
    Outcome& operator=(const Outcome&) = delete;
    ~Outcome() { Close(); }

    // The files the piece prints into, made when it starts; false, with
    // neither open and the system's reason kept, when the system gives no
    // more files.
    bool TryOpen() {
        errno = 0;
        out = std::tmpfile();
        err = out ? std::tmpfile() : nullptr;
        if (out && err) return true;
        reason = std::strerror(errno ? errno : EMFILE);
        Close();
        return false;
    }
    // The piece did not run: what it is reported with instead.
    void Fail() {
        code = kExitError;
        failed = true;
    }
    // Closes the files underneath without flushing them, in a worker
    // process that shares them with the batch (nothing is buffered then:
    // workers start right after a flush).
    void Release() {
#ifndef _WIN32
        if (out) close(fileno(out));
        if (err) close(fileno(err));
#endif
        out = err = nullptr;
    }
    void Close() {
        if (out) std::fclose(out);
        if (err) std::fclose(err);
        out = err = nullptr;
    }

    FILE* out = nullptr;  // owned temporary file
    FILE* err = nullptr;  // owned temporary file
    int code = -1;        // -1 while it runs or waits
    bool failed = false;  // it could not run, for the reason
    std::string reason;   // the system's, UTF-8
};

// Pieces done are kept until the earlier ones are; this many at most wait
// beyond the first one not shown, so a long batch keeps few files open.
const size_t kMostAhead = 64;

void Copy(FILE* from, FILE* to) {
    std::rewind(from);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, from)) > 0) std::fwrite(buffer, 1, n, to);
    std::fflush(to);
}

// Shows the outcomes that are done and have no earlier one still running.
void ShowInOrder(std::vector<Outcome>& outcomes, size_t& next, FILE* out, FILE* err,
                 ConsoleProgress& progress, const std::vector<std::string>& names,
                 const char* title) {
    for (; next < outcomes.size() && outcomes[next].code >= 0; ++next) {
        progress.Clear();  // the lines go where the bar was
        Outcome& outcome = outcomes[next];
        if (outcome.failed) {
            std::fprintf(err, "kelpmill-cli %s: %s: %s%s\n", title, names[next].c_str(),
                         outcome.reason.c_str(), Say("; not made", "；未生成"));
            std::fflush(err);
            continue;
        }
        Copy(outcome.out, out);
        Copy(outcome.err, err);
        outcome.Close();
    }
}

// How long the batch waits for a worker between updates of its bar.
const int kPollInterval = 50;  // milliseconds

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

// One run of a batch: the outcomes of its pieces, the first one not yet
// shown, the bar counting finished files and whether the batch was
// cancelled.
class Round {
  public:
    Round(const std::vector<std::string>& names, FILE* out, FILE* err, FILE* terminal,
          const char* title)
        : names(names),
          out(out),
          err(err),
          command(title ? title : ""),
          outcomes(names.size()),
          // Drawn only when the batch takes a while.
          progress(command, title ? XProgress::kAuto : XProgress::kNever, true, terminal) {
        progress.Begin(static_cast<int32_t>(names.size()));
    }

    // The pieces one after another in this process.
    void RunHere(const Batch::Work& work);
    // The pieces in worker processes, at most `jobs` at once.
    void RunInWorkers(const Batch::Work& work, const Batch::CommandLine& commandLine, int jobs);
    // Clears the bar; the batch's exit code.
    int Finish() {
        progress.Clear();
        return Summary(outcomes, cancelled);
    }

  private:
    void ShowDone() { ShowInOrder(outcomes, next, out, err, progress, names, command); }
    // Starts pieces while workers, files to report into and the look-ahead
    // allow; a piece that cannot run here is reported as such.
    void StartMore(Workers& workers, const Batch::Work& work, const Batch::CommandLine& commandLine,
                   int jobs);
    // An update of the bar, where an interrupt or termination of the batch
    // shows: then the workers stop.
    void Advance(Workers& workers, bool step);

    const std::vector<std::string>& names;
    FILE* out;
    FILE* err;
    const char* command;
    std::vector<Outcome> outcomes;
    ConsoleProgress progress;
    size_t next = 0;     // the first outcome not yet shown
    size_t started = 0;  // the first piece not yet started
    bool cancelled = false;
};

void Round::RunHere(const Batch::Work& work) {
    for (size_t i = 0; i < outcomes.size() && !cancelled; ++i) {
        {
            // Steps of the work that reach no progress of their own stop
            // here rather than move the batch's bar.
            ConsoleProgress quiet("", XProgress::kNever, true, nullptr);
            if (outcomes[i].TryOpen()) {
                outcomes[i].code = work(i, outcomes[i].out, outcomes[i].err);
            } else {
                outcomes[i].Fail();
            }
        }
        ShowDone();
        cancelled = ConsoleProgress::Interrupted() || outcomes[i].code == kExitCancelled;
        if (!cancelled) ProgressStep();  // the work just ended: no interrupt is pending
    }
}

void Round::RunInWorkers(const Batch::Work& work, const Batch::CommandLine& commandLine, int jobs) {
    // A worker process has the files of every report waiting in this one; it
    // lets go of all but its own, so that where few files may be open it
    // still has room for its tone image.
    std::vector<Outcome>& all = outcomes;
    const Workers::Work inWorker = [&all, &work](size_t index, FILE* jobOut, FILE* jobErr) {
        for (size_t i = 0; i < all.size(); ++i) {
            if (i != index) all[i].Release();
        }
        return work(index, jobOut, jobErr);
    };
    Workers workers(inWorker, commandLine);
    const size_t count = outcomes.size();
    while (next < count) {
        StartMore(workers, work, commandLine, jobs);
        // Reports made here may be next in line.
        ShowDone();
        if (workers.Running() == 0) {
            // Pieces that could not run make room for more.
            if (!cancelled && started < count) continue;
            break;
        }
        size_t index = 0;
        int code = 0;
        if (!workers.WaitOne(kPollInterval, index, code)) {
            Advance(workers, false);
            continue;
        }
        outcomes[index].code = code;
        ShowDone();
        Advance(workers, true);
    }
}

void Round::StartMore(Workers& workers, const Batch::Work& work,
                      const Batch::CommandLine& commandLine, int jobs) {
    const size_t count = outcomes.size();
    while (!cancelled && started < count && started < next + kMostAhead &&
           workers.Running() < static_cast<size_t>(jobs)) {
        Outcome& outcome = outcomes[started];
        if (!outcome.TryOpen()) {
            // The reports waiting to be shown hold the files the process may
            // open; again when running work has ended and its report was
            // shown. With none running, the piece cannot be made here.
            if (workers.Running() == 0) {
                outcome.Fail();
                ++started;
                continue;
            }
            return;
        }
        if (commandLine(started).empty()) {
            outcome.code = work(started, outcome.out, outcome.err);
            ++started;
            continue;
        }
        errno = 0;
        if (!workers.Start(started, outcome.out, outcome.err)) {
            if (workers.Running() == 0) {
                outcome.reason = std::strerror(errno ? errno : EAGAIN);
                outcome.Close();
                outcome.Fail();
                ++started;
                continue;
            }
            return;  // no more workers for now; again when one ends
        }
        ++started;
    }
}

void Round::Advance(Workers& workers, bool step) {
    if (cancelled) return;
    try {
        if (step) {
            ProgressStep();
        } else {
            ProgressUpdate();
        }
    } catch (const XError&) {
        cancelled = true;
        workers.StopAll();
    }
}

}  // namespace

int Batch::Processors() {
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

int Batch::Run(const std::vector<std::string>& names, int jobs, const Work& work,
               const CommandLine& commandLine, FILE* out, FILE* err, FILE* terminal,
               const char* title) {
    Round round(names, out, err, terminal, title);
    if (Workers::Available()) {
        round.RunInWorkers(work, commandLine, jobs);
    } else {
        round.RunHere(work);
    }
    return round.Finish();
}

}  // namespace cli
