#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Runs one piece of work per file of a batch, several at once in worker
// processes, and reports what each printed in the order the files were
// given, so the output does not depend on how many ran at once. Where no
// workers can be started (Windows without the worker program, as in the
// tests) the pieces run one after another in this process.
namespace cli {

class Batch {
  public:
    // The work for the file at the index: prints to out and err and returns
    // its exit code.
    typedef std::function<int(size_t index, FILE* out, FILE* err)> Work;
    // The arguments of a kelpmill-cli command line that does the piece at
    // the index, for workers that are programs of their own; none for a
    // piece that is only a report, which runs in this process.
    typedef std::function<std::vector<std::string>(size_t index)> CommandLine;

    // The number of processors, at least 1.
    static int Processors();

    // Runs the work for indices 0 ... count - 1 with at most `jobs` at once.
    // Each one's output is copied to out and err once the earlier ones are
    // done. Returns 0 when all succeeded, 130 when cancelled, 2 when every
    // failure was wrong usage and 1 otherwise. `title` names the work on
    // the progress bar drawn on the terminal (null for none).
    static int Run(size_t count, int jobs, const Work& work, const CommandLine& commandLine,
                   FILE* out, FILE* err, FILE* terminal, const char* title);
};

}  // namespace cli
