#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The worker processes of a batch: each runs one piece of the work and
// writes what it prints into files of its own. On POSIX systems a worker is
// a fork of this process running the work; on Windows it is the worker
// program (kelpmill-cli itself) started on the command line that does the
// same piece.
namespace cli {

class Workers {
  public:
    // The work for the piece at the index, run inside a worker: prints to
    // out and err and returns its exit code.
    typedef std::function<int(size_t index, FILE* out, FILE* err)> Work;
    // The arguments (without the program) of a command line that does the
    // piece at the index as a program of its own.
    typedef std::function<std::vector<std::string>(size_t index)> CommandLine;

    // The program Windows workers run; until one is set, Windows has no
    // workers. Ignored elsewhere.
    static void SetProgram(const std::string& utf8Path);
    // True when workers can be started here.
    static bool Available();

    Workers(const Work& work, const CommandLine& commandLine);
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    // Stops and forgets the workers still running.
    ~Workers();

    // Starts the piece at the index; once it ends, what it printed is in
    // out and err. False when no worker could be started.
    bool Start(size_t index, FILE* out, FILE* err);
    // Waits at most the time for a worker to end; true with the index of
    // its piece and its exit code.
    bool WaitOne(int milliseconds, size_t& index, int& code);
    // Asks every running worker to end.
    void StopAll();
    size_t Running() const { return running.size(); }

  private:
    struct Worker;
    Work work;
    CommandLine commandLine;
    std::vector<Worker*> running;  // owned
    // Windows: the job object the workers run in, which ends them when the
    // batch ends however it ends; null elsewhere or when there is none.
    void* job = nullptr;
};

}  // namespace cli
