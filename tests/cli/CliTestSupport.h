#pragma once

#include <cstdio>
#include <string>
#include <vector>

// One run of the tool with its exit code and what it printed.
struct CliResult {
    int code;
    std::string out;
    std::string err;
};

// Everything written to a temporary file, which is then closed.
std::string Drain(FILE* file);

// The signals the tool turns into a cancellation: interrupt, termination
// and, where there is one, hang-up.
const std::vector<int>& CancellingSignals();

// Runs the tool on the arguments, capturing both outputs.
CliResult RunCli(const std::vector<std::string>& args);
