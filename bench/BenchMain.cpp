// kelpmill-bench NAME: runs one benchmark and prints its figures, ending with
// a line "NAME ratio: X.XX" where the benchmark compares against a baseline.

#include <cstdio>
#include <cstring>

#include "Bench.h"

namespace {
BenchEntry* first = nullptr;
}

BenchRegistration::BenchRegistration(const char* name, const char* summary,
                                     int (*run)(int, char**)) {
    BenchEntry** link = &first;
    while (*link && std::strcmp((*link)->name, name) < 0) link = &(*link)->next;
    *link = new BenchEntry{name, summary, run, *link};
}

int main(int argc, char** argv) {
    if (argc >= 2) {
        for (BenchEntry* entry = first; entry; entry = entry->next) {
            if (std::strcmp(entry->name, argv[1]) == 0) return entry->run(argc - 1, argv + 1);
        }
    }
    std::printf("usage: kelpmill-bench NAME\n\nbenchmarks:\n");
    for (BenchEntry* entry = first; entry; entry = entry->next) {
        std::printf("  %-10s %s\n", entry->name, entry->summary);
    }
    return 2;
}
