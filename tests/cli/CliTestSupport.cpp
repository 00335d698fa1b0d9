#include "cli/CliTestSupport.h"

#include <csignal>
#include <cstdio>

#include "app/cli/KelpmillCli.h"

std::string Drain(FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
    return text;
}

CliResult RunCli(const std::vector<std::string>& args) {
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    CliResult result;
    result.code = cli::Run(args, out, err);
    std::signal(SIGINT, SIG_DFL);  // the tool catches interrupts; the tests do not
    result.out = Drain(out);
    result.err = Drain(err);
    return result;
}
