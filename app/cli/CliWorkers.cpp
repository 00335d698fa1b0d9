#include "app/cli/CliWorkers.h"

#include "app/cli/ConsoleProgress.h"
#include "app/cli/KelpmillCli.h"

#ifdef _WIN32
#include "framework/win/WinApi.h"
#else
#include <signal.h>
#include <sys/wait.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <unistd.h>
#endif

namespace cli {

namespace {

#ifdef _WIN32

std::string gProgram;  // UTF-8; empty until set

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(n > 0 ? static_cast<size_t>(n) : 0, L'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
    }
    return wide;
}

// One argument as the C runtime splits a command line: quoted when it holds
// blanks or quotes, with the backslashes before a quote doubled.
void AppendArgument(std::wstring& line, const std::wstring& argument) {
    if (!line.empty()) line += L' ';
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') backslashes = backslashes * 2 + 1;
        line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// A temporary file the worker inherits as its output; gone once closed.
HANDLE InheritedTemporary() {
    wchar_t folder[MAX_PATH];
    wchar_t path[MAX_PATH];
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"kmc", 0, path)) {
        return INVALID_HANDLE_VALUE;
    }
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileW(
        path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

// Copies what the worker wrote into the file and closes the handle.
void Collect(HANDLE handle, FILE* to) {
    if (handle == INVALID_HANDLE_VALUE) return;
    SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(handle, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        std::fwrite(buffer, 1, n, to);
    }
    std::fflush(to);
    CloseHandle(handle);
}

#endif

}  // namespace

#ifdef _WIN32

struct Workers::Worker {
    size_t index;
    HANDLE process;
    HANDLE out;
    HANDLE err;
    FILE* outFile;
    FILE* errFile;
};

void Workers::SetProgram(const std::string& utf8Path) {
    gProgram = utf8Path;
}

bool Workers::Available() {
    return !gProgram.empty();
}

Workers::Workers(const Work& work, const CommandLine& commandLine)
    : work(work), commandLine(commandLine) {
    // The system ends every process of the job once its last handle, held
    // by this process alone, is closed: also when the batch is killed.
    HANDLE made = CreateJobObjectW(nullptr, nullptr);
    if (!made) return;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(made);
        return;
    }
    job = made;
}

Workers::~Workers() {
    StopAll();
    for (Worker* worker : running) {
        WaitForSingleObject(worker->process, INFINITE);
        CloseHandle(worker->process);
        CloseHandle(worker->out);
        CloseHandle(worker->err);
        delete worker;
    }
    if (job) CloseHandle(static_cast<HANDLE>(job));
}

bool Workers::Start(size_t index, FILE* out, FILE* err) {
    std::wstring line;
    AppendArgument(line, Wide(gProgram));
    for (const std::string& argument : commandLine(index)) AppendArgument(line, Wide(argument));
    HANDLE outHandle = InheritedTemporary();
    HANDLE errHandle = InheritedTemporary();
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outHandle;
    startup.hStdError = errHandle;
    PROCESS_INFORMATION process = {};
    const std::wstring program = Wide(gProgram);
    if (outHandle == INVALID_HANDLE_VALUE || errHandle == INVALID_HANDLE_VALUE ||
        !CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                        nullptr, nullptr, &startup, &process)) {
        if (outHandle != INVALID_HANDLE_VALUE) CloseHandle(outHandle);
        if (errHandle != INVALID_HANDLE_VALUE) CloseHandle(errHandle);
        return false;
    }
    // Into the job before it runs a single instruction; where the system
    // gives no job, the worker still runs.
    if (job) AssignProcessToJobObject(static_cast<HANDLE>(job), process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    running.push_back(new Worker{index, process.hProcess, outHandle, errHandle, out, err});
    return true;
}

bool Workers::WaitOne(int milliseconds, size_t& index, int& code) {
    if (running.empty()) return false;
    std::vector<HANDLE> processes;
    for (size_t i = 0; i < running.size() && i < MAXIMUM_WAIT_OBJECTS; ++i) {
        processes.push_back(running[i]->process);
    }
    const DWORD result =
        WaitForMultipleObjects(static_cast<DWORD>(processes.size()), processes.data(), FALSE,
                               static_cast<DWORD>(milliseconds));
    if (result >= WAIT_OBJECT_0 + processes.size()) return false;
    Worker* ended = running[result - WAIT_OBJECT_0];
    running.erase(running.begin() + (result - WAIT_OBJECT_0));
    DWORD exitCode = kExitError;
    GetExitCodeProcess(ended->process, &exitCode);
    CloseHandle(ended->process);
    Collect(ended->out, ended->outFile);
    Collect(ended->err, ended->errFile);
    index = ended->index;
    code = static_cast<int>(exitCode);
    delete ended;
    return true;
}

void Workers::StopAll() {
    // A Ctrl-C reaches the workers on the same console by itself; work
    // stopped otherwise ends them here.
    for (Worker* worker : running) TerminateProcess(worker->process, kExitCancelled);
}

#else

struct Workers::Worker {
    size_t index;
    pid_t pid;
};

void Workers::SetProgram(const std::string&) {}

bool Workers::Available() {
    return true;
}

Workers::Workers(const Work& work, const CommandLine& commandLine)
    : work(work), commandLine(commandLine) {}

Workers::~Workers() {
    StopAll();
    for (Worker* worker : running) {
        int status = 0;
        waitpid(worker->pid, &status, 0);
        delete worker;
    }
}

bool Workers::Start(size_t index, FILE* out, FILE* err) {
    std::fflush(nullptr);
    const pid_t batch = getpid();
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
#ifdef __linux__
        // A worker whose batch is gone is asked to end as if interrupted,
        // so it cancels its work and leaves no file; the batch may have
        // gone before this was set.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
        if (getppid() != batch) _exit(kExitCancelled);
        int code = kExitError;
        try {
            // The batch's bar belongs to the parent; steps of the work
            // that reach no progress of their own stop here.
            ConsoleProgress quiet("", XProgress::kNever, true, nullptr);
            code = work(index, out, err);
        } catch (...) {
            std::fputs("kelpmill-cli: unexpected failure\n", err);
        }
        std::fflush(out);
        std::fflush(err);
        _exit(code);
    }
    running.push_back(new Worker{index, pid});
    return true;
}

bool Workers::WaitOne(int milliseconds, size_t& index, int& code) {
    const int kStep = 5;  // milliseconds between looks
    for (int waited = 0;; waited += kStep) {
        int status = 0;
        const pid_t ended = waitpid(-1, &status, WNOHANG);
        for (size_t i = 0; ended > 0 && i < running.size(); ++i) {
            if (running[i]->pid != ended) continue;
            index = running[i]->index;
            if (WIFEXITED(status)) {
                code = WEXITSTATUS(status);
            } else {
                code = WTERMSIG(status) == SIGTERM ? kExitCancelled : kExitError;
            }
            delete running[i];
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
        if (ended > 0) continue;  // not one of these workers
        if (waited >= milliseconds || running.empty()) return false;
        usleep(kStep * 1000);
    }
}

void Workers::StopAll() {
    // Workers of an interrupt from the terminal have it too; work stopped
    // otherwise asks them to end, which they do as if interrupted.
    for (Worker* worker : running) kill(worker->pid, SIGTERM);
}

#endif

}  // namespace cli
