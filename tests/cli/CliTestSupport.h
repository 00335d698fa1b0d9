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

// Runs the tool on the arguments, capturing both outputs.
CliResult RunCli(const std::vector<std::string>& args);
