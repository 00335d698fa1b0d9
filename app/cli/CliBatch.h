#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>

// Runs one piece of work per file of a batch, several at once, and reports
// what each printed in the order the files were given, so the output does
// not depend on how many ran at once. On POSIX systems each piece runs in
// its own worker process; elsewhere they run one after another.
namespace cli {

class Batch {
  public:
    // The work for the file at the index: prints to out and err and returns
    // its exit code.
    typedef std::function<int(size_t index, FILE* out, FILE* err)> Work;

    // The number of processors, at least 1.
    static int Processors();

    // Runs the work for indices 0 ... count - 1 with at most `jobs` at once.
    // Each one's output is copied to out and err once the earlier ones are
    // done. Returns 0 when all succeeded, 130 when cancelled, 2 when every
    // failure was wrong usage and 1 otherwise. `title` names the work on
    // the progress bar drawn on the terminal (null for none).
    static int Run(size_t count, int jobs, const Work& work, FILE* out, FILE* err, FILE* terminal,
                   const char* title);
};

}  // namespace cli
