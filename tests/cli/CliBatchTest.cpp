#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#ifdef _WIN32
#include <direct.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "../app/AppTestSupport.h"
#include "TestSupport.h"
#include "app/cli/CliBatch.h"
#include "app/cli/ConsoleProgress.h"
#include "cli/CliTestSupport.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

#ifndef _WIN32
// The limit on descriptor numbers that leaves exactly `free` of them unused:
// a process may have inherited descriptors with gaps below them, so neither
// the count of open ones nor the highest says how many more can be opened.
rlim_t DescriptorLimitLeaving(int free) {
    int unused = 0;
    for (int n = 0;; ++n) {
        if (fcntl(n, F_GETFD) != -1 || errno != EBADF) continue;
        if (unused == free) return static_cast<rlim_t>(n);
        ++unused;
    }
}
#endif

void MakeFolder(const std::string& path) {
#ifdef _WIN32
    ASSERT_EQ(_mkdir(path.c_str()), 0);
#else
    ASSERT_EQ(mkdir(path.c_str(), 0777), 0);
#endif
}

class CliBatch : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"a", "b", "c"}) {
            const std::string path = folder / (std::string(name) + ".bmp");
            const int32_t shift = name[0];
            WriteGreyBitmap(path, 40 + shift % 7, 30, 11811, [shift](int32_t x, int32_t y) {
                return static_cast<uint8_t>((x * 7 + y * shift) & 255);
            });
            inputs.push_back(path);
        }
        broken = folder / "broken.bmp";
        WriteWholeFile(broken, {'G', 'I', 'F', '8', '9', 'a'});
    }

    // The batch of the three good tone images with the broken one in the
    // middle, into the folder, with settings that apply to all.
    CliResult MakeInto(const std::string& into, const char* jobs) {
        return RunCli({"make", inputs[0], broken, inputs[1], inputs[2], "-d", into, "--expression",
                       "screen", "--lines", "60", "--info", "batch", "--jobs", jobs});
    }

    TempFolder folder;
    std::vector<std::string> inputs;
    std::string broken;
};

TEST_F(CliBatch, OneFailingInputLeavesTheOthersMadeAndTheSameWhateverTheJobs) {
    std::vector<std::vector<std::vector<uint8_t>>> made;
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const std::string into = folder / (std::string("out") + jobs);
        MakeFolder(into);
        const CliResult result = MakeInto(into, jobs);
        EXPECT_EQ(result.code, 1) << "one file failed";
        const std::string sep = "/";
        EXPECT_EQ(result.out,
                  into + sep + "a.tdt\n" + into + sep + "b.tdt\n" + into + sep + "c.tdt\n")
            << "one line per file, in the order given";
        EXPECT_EQ(result.err,
                  "kelpmill-cli make: " + broken +
                      ": not a BMP file (this is a GIF image) [\xe4\xb8\x8d\xe6\x98\xaf"
                      "BMP\xe6\x96\x87\xe4\xbb\xb6]\n");  // 不是BMP文件
        EXPECT_EQ(ListNames(into), (std::vector<std::string>{"a.tdt", "b.tdt", "c.tdt"}));
        std::vector<std::vector<uint8_t>> files;
        for (const char* name : {"a.tdt", "b.tdt", "c.tdt"}) {
            files.push_back(ReadWholeFile(into + PathSeparator() + name));
            const CliResult shown = RunCli({"inspect", into + PathSeparator() + name});
            EXPECT_TRUE(Contains(shown.out, "5.0000 pixels per line")) << shown.out;
            EXPECT_TRUE(Contains(shown.out, "\"batch\"")) << shown.out;
        }
        made.push_back(files);
    }
    EXPECT_EQ(made[0], made[1]);
    // Each file is the one a run of its own makes.
    const std::string alone = folder / "alone.tdt";
    ASSERT_EQ(RunCli({"make", inputs[1], "-o", alone, "--expression", "screen", "--lines", "60",
                      "--info", "batch"})
                  .code,
              0);
    EXPECT_EQ(ReadWholeFile(alone), made[0][1]);
}

TEST_F(CliBatch, OutputsThatCannotBeKeptApartAreRefused) {
    const std::string into = folder / "out";
    MakeFolder(into);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string says;
    };
    const std::string twin = folder / "twin";
    MakeFolder(twin);
    const std::string sameName = twin + PathSeparator() + "a.bmp";
    WriteWholeFile(sameName, ReadWholeFile(inputs[0]));
    const std::string bitmapNamedTdt = into + PathSeparator() + "b.tdt";
    WriteWholeFile(bitmapNamedTdt, ReadWholeFile(inputs[1]));
    const Case cases[] = {
        {{"make", inputs[0], inputs[1], "-o", folder / "x.tdt"}, 2, "-o takes one tone image"},
        {{"make", inputs[0], "-o", folder / "x.tdt", "-d", into}, 2, "either -o or -d"},
        {{"make", inputs[0], inputs[1], "-d", inputs[2]}, 1, inputs[2] + ": is not a folder"},
        {{"make", inputs[0], inputs[1], "--jobs", "0"}, 2, "--jobs"},
        {{"make", inputs[0], sameName, "-d", into},
         1,
         sameName + ": would be written to " + into + "/a.tdt as well as " + inputs[0]},
        {{"make", inputs[1], bitmapNamedTdt, "-d", into},
         1,
         into + "/b.tdt: is the input " + bitmapNamedTdt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const CliResult result = RunCli(c.args);
        EXPECT_EQ(result.code, c.code);
        EXPECT_TRUE(Contains(result.err, c.says)) << result.err;
    }
    EXPECT_EQ(ListNames(into), (std::vector<std::string>{"a.tdt", "b.tdt"}))
        << "the first of the twins, and the input left as it was";
    EXPECT_EQ(ReadWholeFile(bitmapNamedTdt), ReadWholeFile(inputs[1]));
}

// -d makes the folder and the folders above it that are missing; a folder
// that cannot be made is named with the system's reason.
TEST_F(CliBatch, AMissingOutputFolderIsMade) {
    const std::string into = folder / "out" + PathSeparator() + "deeper" + PathSeparator();
    const CliResult made = RunCli({"make", inputs[0], inputs[1], "-d", into});
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_EQ(ListNames(into), (std::vector<std::string>{"a.tdt", "b.tdt"}));
    {
        const StWorkingFolder here(folder.Path());
        const CliResult relative = RunCli({"make", "c.bmp", "-d", "rel//sub"});
        EXPECT_EQ(relative.code, 0) << relative.err;
    }
    EXPECT_TRUE(FileExists(folder / "rel" + PathSeparator() + "sub" + PathSeparator() + "c.tdt"));

    const std::string underFile = inputs[0] + PathSeparator() + "sub";
    const CliResult refused = RunCli({"make", inputs[1], "-d", underFile});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(Contains(refused.err, "kelpmill-cli make: " + underFile + ": ")) << refused.err;
}

// Where names that differ only in the case of letters are one file, two
// tone images named so are one output too: the later one is refused rather
// than both being reported while one file is left.
TEST_F(CliBatch, NamesThatDifferOnlyInCaseAreOneOutputWhereTheSystemSaysSo) {
    const std::string into = folder / "out";
    MakeFolder(into);
    const std::string twin = folder / "twin";
    MakeFolder(twin);
    const std::string upper = twin + PathSeparator() + "A.bmp";
    WriteWholeFile(upper, ReadWholeFile(inputs[1]));
    const CliResult result = RunCli({"make", inputs[0], upper, "-d", into, "--jobs", "2"});
#ifdef _WIN32
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, into + "/a.tdt\n");
    EXPECT_TRUE(Contains(
        result.err, upper + ": would be written to " + into + "/A.tdt as well as " + inputs[0]))
        << result.err;
    EXPECT_EQ(ListNames(into), (std::vector<std::string>{"a.tdt"}));
    // The file left is the first tone image's.
    ASSERT_EQ(RunCli({"make", inputs[0], "-o", folder / "alone.tdt"}).code, 0);
    EXPECT_EQ(ReadWholeFile(into + PathSeparator() + "a.tdt"), ReadWholeFile(folder / "alone.tdt"));
#else
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(ListNames(into), (std::vector<std::string>{"A.tdt", "a.tdt"}));
#endif
}

#ifndef _WIN32
// An output that exists is one file however it is reached: a link among the
// targets that leads to another target makes those two one output.
TEST_F(CliBatch, TargetsThatAreOneFileThroughALinkAreOneOutput) {
    const std::string into = folder / "out";
    MakeFolder(into);
    WriteWholeFile(into + "/b.tdt", {'o', 'l', 'd'});
    ASSERT_EQ(symlink("b.tdt", (into + "/a.tdt").c_str()), 0);
    const CliResult result = RunCli({"make", inputs[0], inputs[1], "-d", into, "--jobs", "2"});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, into + "/a.tdt\n");
    EXPECT_TRUE(Contains(result.err, inputs[1] + ": would be written to " + into + "/b.tdt"))
        << result.err;
    ASSERT_EQ(RunCli({"make", inputs[0], "-o", folder / "alone.tdt"}).code, 0);
    EXPECT_EQ(ReadWholeFile(into + "/b.tdt"), ReadWholeFile(folder / "alone.tdt"));
}

// Each report waits in a file of its own until the ones before it are shown.
// When the process may open few files, a long batch behind a slow first
// tone image waits for running work instead of failing with every file
// made and none reported.
TEST_F(CliBatch, FewFileHandlesStillReportEveryFileInOrder) {
    const std::string into = folder / "out";
    MakeFolder(into);
    std::vector<std::string> args = {"make", folder / "slow.bmp"};
    WriteGreyBitmap(args.back(), 2000, 2000, 11811, [](int32_t x, int32_t y) {
        return static_cast<uint8_t>((x * 2654435761u) ^ (y * 40503u) ^ (x * y));
    });
    std::string expected = into + "/slow.tdt\n";
    for (int i = 0; i < 40; ++i) {
        const std::string name = "s" + std::to_string(i);
        args.push_back(folder / (name + ".bmp"));
        WriteWholeFile(args.back(), ReadWholeFile(inputs[0]));
        expected += into + "/" + name + ".tdt\n";
    }
    args.insert(args.end(), {"-d", into, "--jobs", "4"});
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit few = saved;
    few.rlim_cur = DescriptorLimitLeaving(25);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    const CliResult result = RunCli(args);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(ListNames(into).size(), 41u);
}

// Workers whose batch is killed stop and leave nothing: each one here
// would write its file after two seconds unless it is asked to end.
TEST(CliWorkers, WorkersEndWithTheirBatch) {
    TempFolder folder;
    const std::string into = folder.Path();
    const pid_t batch = fork();
    ASSERT_GE(batch, 0);
    if (batch == 0) {
        cli::ConsoleProgress::CatchInterrupts();
        const std::vector<std::string> names = {"a", "b"};
        const auto work = [&](size_t index, FILE*, FILE*) {
            const std::string name = into + "/" + names[index];
            WriteWholeFile(name + ".started", {});
            for (int i = 0; i < 200; ++i) {
                if (cli::ConsoleProgress::Interrupted()) return 130;
                usleep(10000);
            }
            WriteWholeFile(name + ".tdt", {1});
            return 0;
        };
        const auto line = [&](size_t index) { return std::vector<std::string>{names[index]}; };
        _exit(cli::Batch::Run(names, 2, work, line, stdout, stderr, nullptr, "make"));
    }
    for (int waited = 0; !(FileExists(folder / "a.started") && FileExists(folder / "b.started"));
         ++waited) {
        ASSERT_LT(waited, 10000) << "the workers did not start";
        usleep(1000);
    }
    kill(batch, SIGKILL);
    int status = 0;
    waitpid(batch, &status, 0);
    usleep(3000000);  // longer than the work would take
    EXPECT_EQ(ListNames(into), (std::vector<std::string>{"a.started", "b.started"}));
}

// With no file left to open beyond its outputs, or one, too few for any tone
// image, the tool names each tone image with the system's reason, in order,
// rather than one nameless error for the batch.
TEST_F(CliBatch, NoFileHandlesNameEveryFile) {
    const std::string into = folder / "out";
    MakeFolder(into);
    // The sanitizers' type checks need a pipe the first time they meet a
    // type; a run with files to spare meets the types of these runs.
    const std::string spare = folder / "spare";
    MakeFolder(spare);
    ASSERT_EQ(RunCli({"make", inputs[0], inputs[1], "-d", spare, "--jobs", "2"}).code, 0);
    for (int left : {0, 1}) {
        for (const char* jobs : {"1", "2"}) {
            rlimit saved;
            ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
            rlimit few = saved;
            few.rlim_cur = DescriptorLimitLeaving(left);
            bool limited = false;
            bool restored = false;
            const CliResult result = RunCli(
                {"make", inputs[0], inputs[1], "-d", into, "--jobs", jobs},
                [&] { limited = setrlimit(RLIMIT_NOFILE, &few) == 0; },
                [&] { restored = setrlimit(RLIMIT_NOFILE, &saved) == 0; });
            ASSERT_TRUE(limited && restored);
            EXPECT_EQ(result.code, 1);
            const std::string reason = std::string(std::strerror(EMFILE)) + "; not made\n";
            EXPECT_EQ(result.err, "kelpmill-cli make: " + inputs[0] + ": " + reason +
                                      "kelpmill-cli make: " + inputs[1] + ": " + reason)
                << left << " " << jobs;
            EXPECT_TRUE(ListNames(into).empty());
        }
    }
}
#endif

TEST_F(CliBatch, AnInterruptCancelsTheWholeBatchWithoutLeavingFiles) {
    const std::string into = folder / "out";
    MakeFolder(into);
    for (const char* jobs : {"1", "2"}) {
        cli::ConsoleProgress::CatchInterrupts();
        std::raise(SIGINT);
        const CliResult result = MakeInto(into, jobs);
        cli::ConsoleProgress::ClearInterrupt();
        EXPECT_EQ(result.code, 130) << jobs;
        EXPECT_TRUE(ListNames(into).empty()) << jobs;
    }
}

TEST_F(CliBatch, InspectShowsEveryFileAndJsonMakesOneArray) {
    const std::string into = folder / "out";
    MakeFolder(into);
    ASSERT_EQ(RunCli({"make", inputs[0], inputs[1], "-d", into}).code, 0);
    const std::string first = into + PathSeparator() + "a.tdt";
    const std::string second = into + PathSeparator() + "b.tdt";
    const CliResult text = RunCli({"inspect", first, broken, second});
    EXPECT_EQ(text.code, 1);
    EXPECT_TRUE(Contains(text.out, first + ": tone data file")) << text.out;
    EXPECT_TRUE(Contains(text.out, second + ": tone data file")) << text.out;
    EXPECT_EQ(text.err,
              "kelpmill-cli inspect: " + broken + ": not a tone data file (this is a GIF image)\n");

    const CliResult json = RunCli({"inspect", first, second, "--json"});
    EXPECT_EQ(json.code, 0);
    ASSERT_GT(json.out.size(), 8u);
    EXPECT_EQ(json.out.substr(0, 3), "[\n{");
    EXPECT_EQ(json.out.substr(json.out.size() - 4), "}\n]\n");
    EXPECT_EQ(CountOf(json.out, "\"file\": "), 2u);
    EXPECT_EQ(CountOf(json.out, "},\n{"), 1u) << json.out;
    const CliResult none = RunCli({"inspect", broken, "--json", broken});
    EXPECT_EQ(none.out, "[\n]\n");
    EXPECT_EQ(none.code, 1);
}

}  // namespace
