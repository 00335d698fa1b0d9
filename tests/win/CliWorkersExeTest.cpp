// The real kelpmill-cli.exe: the worker processes of a batch end when the
// batch is killed, and none of them writes its file afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramTestSupport.h"
#include "TestSupport.h"
#include "framework/win/WinApi.h"
// clang-format off
#include <tlhelp32.h>
// clang-format on

namespace {

// An 8-bit grey bitmap of noise, which takes a while to compress.
std::vector<uint8_t> NoiseBitmap(uint32_t side, uint32_t seed) {
    // Each row is padded to a multiple of four bytes, as bitmaps require: a side of 5 gives 8,
    // while 6000 stays 6000.
    const uint32_t row = (side + 3) / 4 * 4;
    // Pixels start after the 14-byte file header, the 40-byte info header and a palette of 256
    // four-byte entries.
    const uint32_t offset = 14 + 40 + 1024;
    std::vector<uint8_t> bytes(offset + size_t(row) * side);
    // Stores a 32-bit value little-endian, the byte order of bitmap headers.
    auto put = [&bytes](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, uint32_t(bytes.size()));
    put(10, offset);
    put(14, 40);
    put(18, side);
    put(22, side);
    // One plane at 8 bits per pixel. Header fields not set here stay zero.
    bytes[26] = 1;
    bytes[28] = 8;
    for (uint32_t i = 0; i < 256; ++i) {
        // A grey ramp palette: entry i has blue, green and red all equal to i.
        bytes[54 + i * 4] = bytes[55 + i * 4] = bytes[56 + i * 4] = uint8_t(i);
    }
    // Shifts and xors keep a zero state at zero, so or-ing in 1 makes every seed give noise.
    uint32_t state = seed | 1;
    for (size_t i = offset; i < bytes.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = uint8_t(state);
    }
    return bytes;
}

// The kelpmill-cli.exe processes whose parent is the process (the system
// may start helpers of its own for a console program).
std::vector<DWORD> WorkersOf(DWORD parent) {
    std::vector<DWORD> children;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return children;
    PROCESSENTRY32 entry;
    // Process32First needs dwSize set before the first call.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID == parent &&
            lstrcmpiA(entry.szExeFile, "kelpmill-cli.exe") == 0) {
            children.push_back(entry.th32ProcessID);
        }
    }
    CloseHandle(snapshot);
    return children;
}

TEST(CliWorkersExe, WorkersEndWhenTheirBatchIsKilled) {
    TempFolder folder;
    const std::string into = folder / "out";
    ASSERT_TRUE(CreateDirectoryA(into.c_str(), nullptr));
    WriteWholeFile(folder / "a.bmp", NoiseBitmap(6000, 1));
    WriteWholeFile(folder / "b.bmp", NoiseBitmap(6000, 2));
    std::string command = "\"" + BuiltProgramPath("kelpmill-cli.exe") + "\" make \"" +
                          (folder / "a.bmp") + "\" \"" + (folder / "b.bmp") + "\" -d \"" + into +
                          "\" --jobs 2";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION batch{};
    ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                               nullptr, nullptr, &startup, &batch));
    CloseHandle(batch.hThread);
    std::vector<HANDLE> workers;
    // Polls every 20 ms for up to about 30 s until two workers are open.
    for (int waited = 0; waited < 30000 && workers.size() < 2; waited += 20) {
        for (DWORD id : WorkersOf(batch.dwProcessId)) {
            if (workers.size() >= 2) break;
            // SYNCHRONIZE is enough to wait on the worker. The open handle lets it be waited on
            // after the batch is gone.
            HANDLE worker = OpenProcess(SYNCHRONIZE, FALSE, id);
            if (worker) workers.push_back(worker);
        }
        if (workers.size() < 2) Sleep(20);
    }
    ASSERT_EQ(workers.size(), 2u) << "the batch started no workers";
    // Ends the batch abruptly, with no chance to clean up, while both workers are running.
    TerminateProcess(batch.hProcess, 9);
    WaitForSingleObject(batch.hProcess, 10000);
    CloseHandle(batch.hProcess);
    for (HANDLE worker : workers) {
        EXPECT_EQ(WaitForSingleObject(worker, 10000), WAIT_OBJECT_0) << "a worker outlived it";
        CloseHandle(worker);
    }
    // Gives a worker that was not stopped time to write a file before the folder is listed.
    Sleep(500);
    // Any .tdt name in the output folder means a worker wrote its file after the kill.
    for (const std::string& name : ListNames(into)) {
        EXPECT_EQ(name.find(".tdt"), std::string::npos) << name << " was written afterwards";
    }
}

}  // namespace
