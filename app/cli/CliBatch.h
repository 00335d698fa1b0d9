#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli/CliWorkers.h"

// Runs one piece of work per file of a batch, several at once in worker
// processes, and reports what each printed in the order the files were
// given, so the output does not depend on how many ran at once. Where no
// workers can be started (Windows without the worker program, as in the
// tests) the pieces run one after another in this process.
namespace cli {

class Batch {
  public:
    // The work for the file at the index, and the command line that does
    // it as a program of its own: see Workers. A piece whose command line
    // is empty is only a report and runs in this process.
    typedef Workers::Work Work;
    typedef Workers::CommandLine CommandLine;

    // The number of processors, at least 1.
    static int Processors();

    // Runs the work for each of the names (indices 0 ... count - 1) with at
    // most `jobs` at once.
    // Each one's output is copied to out and err once the earlier ones are
    // done. Returns 0 when all succeeded, 130 when cancelled, 2 when every
    // failure was wrong usage and 1 otherwise. `title` names the work on
    // the progress bar drawn on the terminal (null for none) and in the
    // report of a piece that could not run, which names its file from
    // `names`.
    static int Run(const std::vector<std::string>& names, int jobs, const Work& work,
                   const CommandLine& commandLine, FILE* out, FILE* err, FILE* terminal,
                   const char* title);
};

}  // namespace cli
