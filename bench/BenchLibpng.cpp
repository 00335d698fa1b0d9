// kelpmill-bench libpng: kelpmill-cli make against libpng, as whole processes.
//
// Writes a 4000 x 4000 grey halftone bitmap and its bilevel version, then
// times `kelpmill-cli make` on each against kelpmill-png, which reads the same
// bitmap with the same reader and writes the same pixels as an 8-bit grey PNG
// with libpng (every row filter, level 6). Then times a batch of six grey
// bitmaps made with --jobs 2 against --jobs 1 and checks that both give the
// same bytes. Prints "libpng grey ratio", "libpng bilevel ratio" and
// "jobs ratio" (goals: at most 0.95, 0.45 and 1 / 1.6 = 0.625). With --keep
// the bitmaps and files stay in the temporary folder it names.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Bench.h"

#ifdef KELPMILL_BENCH_LIBPNG

#include <unistd.h>

#include "BenchTones.h"
#include "imaging/XImage.h"

namespace {

constexpr int32_t kSide = 4000;
constexpr int kRuns = 3;
constexpr int kBatch = 6;

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Seconds the command line takes as a process of its own; negative when it
// fails.
double TimeCommand(const std::string& command) {
    const double start = BenchSeconds();
    const int status = std::system((command + " >/dev/null").c_str());
    const double seconds = BenchSeconds() - start;
    return status == 0 ? seconds : -1.0;
}

// The best of kRuns; negative when any run failed.
double Best(const std::string& command) {
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        const double seconds = TimeCommand(command);
        if (seconds < 0) return seconds;
        best = std::min(best, seconds);
    }
    return best;
}

long FileSize(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return -1;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    return size;
}

bool SameBytes(const std::string& a, const std::string& b) {
    FILE* fa = std::fopen(a.c_str(), "rb");
    FILE* fb = std::fopen(b.c_str(), "rb");
    bool same = fa && fb;
    while (same) {
        const int ca = std::fgetc(fa), cb = std::fgetc(fb);
        if (ca != cb) same = false;
        if (ca == EOF) break;
    }
    if (fa) std::fclose(fa);
    if (fb) std::fclose(fb);
    return same;
}

double Compare(const char* name, const std::string& folder, const std::string& bitmap) {
    const std::string tdt = folder + "/" + name + ".tdt";
    const std::string png = folder + "/" + name + ".png";
    const double cli = Best(Quoted(KELPMILL_CLI) + " make " + Quoted(bitmap) + " -o " +
                            Quoted(tdt) + " --expression screen --lines 60");
    const double libpng = Best(Quoted(KELPMILL_PNG) + " " + Quoted(bitmap) + " " + Quoted(png));
    if (cli < 0 || libpng < 0) {
        std::printf("%-8s a run failed\n", name);
        return 99.0;
    }
    std::printf(
        "%-8s kelpmill-cli make %.3f s %10ld bytes | libpng %.3f s %10ld bytes | ratio %.2f\n",
        name, cli, FileSize(tdt), libpng, FileSize(png), cli / libpng);
    return cli / libpng;
}

int RunLibpng(int argc, char** argv) {
    const bool keep = argc > 1 && std::string(argv[1]) == "--keep";
    char pattern[] = "/tmp/kelpmill-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::printf("libpng: no temporary folder\n");
        return 1;
    }
    const std::string folder = pattern;
    XImage grey;
    MakeHalftone(grey, kSide);
    XImage bilevel;
    MakeBilevel(grey, bilevel);
    const std::string greyBmp = folder + "/grey.bmp";
    const std::string bilevelBmp = folder + "/bilevel.bmp";
    std::vector<std::string> batch;
    bool written = WriteGreyBmp(greyBmp, grey) && WriteGreyBmp(bilevelBmp, bilevel);
    for (int i = 0; written && i < kBatch; ++i) {
        batch.push_back(folder + "/tone" + std::to_string(i) + ".bmp");
        written = WriteGreyBmp(batch.back(), grey);
    }
    if (!written) {
        std::printf("libpng: cannot write the bitmaps into %s\n", folder.c_str());
        return 1;
    }
    std::printf("%d x %d pixels, whole processes, best of %d runs\n", kSide, kSide, kRuns);
    const double greyRatio = Compare("grey", folder, greyBmp);
    const double bilevelRatio = Compare("bilevel", folder, bilevelBmp);

    std::string inputs;
    for (const std::string& path : batch) inputs += " " + Quoted(path);
    double times[2] = {0, 0};
    for (int jobs = 1; jobs <= 2; ++jobs) {
        const std::string into = folder + "/jobs" + std::to_string(jobs);
        std::system(("mkdir -p " + Quoted(into)).c_str());
        times[jobs - 1] = Best(Quoted(KELPMILL_CLI) + " make" + inputs + " -d " + Quoted(into) +
                               " --jobs " + std::to_string(jobs));
    }
    bool same = times[0] > 0 && times[1] > 0;
    for (int i = 0; same && i < kBatch; ++i) {
        const std::string name = "/tone" + std::to_string(i) + ".tdt";
        same = SameBytes(folder + "/jobs1" + name, folder + "/jobs2" + name);
    }
    std::printf("batch    %d files: --jobs 1 %.3f s | --jobs 2 %.3f s | %s output\n", kBatch,
                times[0], times[1], same ? "identical" : "DIFFERENT");
    std::printf("libpng grey ratio: %.2f\n", greyRatio);
    std::printf("libpng bilevel ratio: %.2f\n", bilevelRatio);
    std::printf("jobs ratio: %.2f\n", same ? times[1] / times[0] : 99.0);
    if (keep) {
        std::printf("files kept in %s\n", folder.c_str());
    } else {
        std::system(("rm -rf " + Quoted(folder)).c_str());
    }
    return same ? 0 : 1;
}

}  // namespace

KELPMILL_BENCH("libpng", "kelpmill-cli make against libpng on 4000 x 4000 tiles; --jobs 2 vs 1",
               RunLibpng);

#endif
