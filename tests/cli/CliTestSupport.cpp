/*
 * Helpers that run the command-line tool in-process and capture what it prints. RunCli hands two
 * temporary files to cli::Run as its outputs, can set LC_ALL through a scoped StLocale, and reads
 * both files back with Drain once the run and the optional steps around it are over. StLocale
 * records the three locale variables before changing them and puts them back in its destructor.
 */
#include "cli/CliTestSupport.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/cli/KelpmillCli.h"

std::string Drain(FILE* file) {
    std::string text;
    // The writer leaves the position at the end of its output, so reading starts only after a
    // rewind. The file is closed here, so the caller must not use the pointer afterwards.
    std::rewind(file);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
    return text;
}

const std::vector<int>& CancellingSignals() {
#ifdef SIGHUP
    static const std::vector<int> signals = {SIGINT, SIGTERM, SIGHUP};
#else
    static const std::vector<int> signals = {SIGINT, SIGTERM};
#endif
    return signals;
}

namespace {

void SetVariable(const std::string& name, const char* value) {
#ifdef _WIN32
    // _putenv_s removes a variable when given an empty value, so a null value is passed as an
    // empty string.
    _putenv_s(name.c_str(), value ? value : "");
#else
    if (value) {
        setenv(name.c_str(), value, 1);
    } else {
        unsetenv(name.c_str());
    }
#endif
}

}  // namespace

StLocale::StLocale(const char* all, const char* messages, const char* lang) {
    const std::pair<const char*, const char*> variables[] = {
        {"LC_ALL", all}, {"LC_MESSAGES", messages}, {"LANG", lang}};
    for (const auto& variable : variables) {
        // getenv's pointer may be invalidated by the next change to the environment, so the old
        // value is copied into a string before SetVariable runs. wasSet keeps an unset variable
        // apart from one set to an empty string.
        const char* old = std::getenv(variable.first);
        saved.emplace_back(variable.first, old ? old : "");
        wasSet.push_back(old != nullptr);
        SetVariable(variable.first, variable.second);
    }
}

StLocale::~StLocale() {
    // Each variable gets its old text back or, if it was absent before, is removed again.
    for (size_t i = 0; i < saved.size(); ++i) {
        SetVariable(saved[i].first, wasSet[i] ? saved[i].second.c_str() : nullptr);
    }
}

CliResult RunCli(const std::vector<std::string>& args, const char* locale) {
    return RunCli(args, nullptr, nullptr, locale);
}

CliResult RunCli(const std::vector<std::string>& args, const std::function<void()>& before,
                 const std::function<void()>& after, const char* locale) {
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    CliResult result;
    {
        // The inner block limits the locale change to the steps and the run, so the variables are
        // restored before the signal handlers are reset and the outputs read.
        std::unique_ptr<StLocale> chosen;
        if (locale) chosen.reset(new StLocale(locale, nullptr, nullptr));
        if (before) before();
        result.code = cli::Run(args, out, err);
        if (after) after();
    }
    // The tool catches interrupts and termination; the tests do not.
    for (int signal : CancellingSignals()) std::signal(signal, SIG_DFL);
    result.out = Drain(out);
    result.err = Drain(err);
    return result;
}
