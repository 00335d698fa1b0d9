#pragma once

#include <chrono>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

// One benchmark of kelpmill-bench: a name on the command line and a function
// that prints its figures and returns the process exit code.
struct BenchEntry {
    const char* name;
    const char* summary;
    int (*run)(int argc, char** argv);
    BenchEntry* next;
};

// Registers a benchmark at start-up; use as a static object.
struct BenchRegistration {
    BenchRegistration(const char* name, const char* summary, int (*run)(int, char**));
};

#define KELPMILL_BENCH(name, summary, function) \
    static BenchRegistration benchRegistration_##function(name, summary, function)

// Wall-clock seconds since an arbitrary start.
inline double BenchSeconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Keeps the compiler from discarding a computed value.
template <typename T>
inline void BenchKeep(const T& value) {
    asm volatile("" : : "g"(&value) : "memory");
}

// The process's peak resident size in KiB; 0 where the platform does not say.
inline long BenchPeakKilobytes() {
#if defined(_WIN32)
    return 0;
#else
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#endif
}
