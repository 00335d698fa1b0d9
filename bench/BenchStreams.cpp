// kelpmill-bench streams: big-endian numbers through the buffered streams
// against plain loops that encode or decode the same bytes in memory, in
// nanoseconds per 32-bit number. The file behind the streams is a block of
// memory, so the figures show the streams' own cost. The ratio is the
// buffered stream's time over the plain loop's, writing and reading together.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Bench.h"
#include "tonefile/XFile.h"
#include "tonefile/XGetStream.h"
#include "tonefile/XSetStream.h"
#include "tonefile/XStream.h"

namespace {

constexpr int32_t kNumbers = 16 * 1024 * 1024;  // 64 MiB of numbers
constexpr int kTrials = 5;

// A file held in memory.
class MemoryFile : public XFile {
  public:
    // Grows as streams write past its end; reads stop at its current size.
    std::vector<uint8_t> bytes;

    XStream* OpenStream(uint8_t mode) override { return new Stream(*this, mode); }

  private:
    // Each Stream keeps its own position over the shared bytes, starting at offset 0, so a later
    // stream on the same file overwrites earlier bytes rather than appending.
    class Stream : public XStream {
      public:
        Stream(MemoryFile& file, uint8_t mode) : XStream(mode), file(file) {}
        void Write(const void* source, int32_t n) override {
            // The reserve in RunStreams covers all 64 MiB, so growing here stays within capacity
            // and does not reallocate.
            if (file.bytes.size() < size_t(at) + n) file.bytes.resize(size_t(at) + n);
            std::memcpy(file.bytes.data() + at, source, size_t(n));
            at += n;
        }
        void Read(void* destination, int32_t n) override {
            // Copies only what remains: with 10 bytes held, at 8 and n 4, two bytes are copied and
            // the position ends at 10; at or past the end nothing is copied and the position
            // stays.
            int32_t held = GetLength() - at;
            if (held > n) held = n;
            if (held > 0) std::memcpy(destination, file.bytes.data() + at, size_t(held));
            at += held > 0 ? held : 0;
        }
        void SetPosition(int32_t offset) override { at = offset; }
        int32_t GetPosition() override { return at; }
        int32_t GetLength() override { return int32_t(file.bytes.size()); }

      private:
        MemoryFile& file;
        int32_t at = 0;
    };
};

// Runs the work kTrials times and keeps the fastest, per number: a best of 0.08 s gives 0.08e9 /
// 16777216, about 4.77 ns.
template <typename Work>
double BestNanosPerNumber(Work work) {
    double best = 1e30;
    for (int trial = 0; trial < kTrials; ++trial) {
        const double start = BenchSeconds();
        work();
        const double seconds = BenchSeconds() - start;
        if (seconds < best) best = seconds;
    }
    return best * 1e9 / kNumbers;
}

int RunStreams(int, char**) {
    MemoryFile file;
    file.bytes.reserve(size_t(kNumbers) * 4);
    std::vector<uint8_t> plain(size_t(kNumbers) * 4);

    // The stream writes come before the stream reads so that the file holds the numbers they sum.
    const double streamWrite = BestNanosPerNumber([&] {
        XSetStream out(file);
        // The product wraps modulo 2^32, and the plain loop uses the same formula, so both hold
        // the same values.
        for (int32_t i = 0; i < kNumbers; ++i) out.PutUInt32(uint32_t(i) * 2654435761u);
    });
    const double plainWrite = BestNanosPerNumber([&] {
        uint8_t* p = plain.data();
        for (int32_t i = 0; i < kNumbers; ++i, p += 4) {
            const uint32_t v = uint32_t(i) * 2654435761u;
            p[0] = uint8_t(v >> 24);
            p[1] = uint8_t(v >> 16);
            p[2] = uint8_t(v >> 8);
            p[3] = uint8_t(v);
        }
        BenchKeep(plain[size_t(kNumbers) * 4 - 1]);
    });

    uint32_t streamSum = 0;
    uint32_t plainSum = 0;
    const double streamRead = BestNanosPerNumber([&] {
        XGetStream in(file);
        uint32_t sum = 0;
        for (int32_t i = 0; i < kNumbers; ++i) sum += in.GetUInt32();
        streamSum = sum;
    });
    const double plainRead = BestNanosPerNumber([&] {
        const uint8_t* p = plain.data();
        uint32_t sum = 0;
        for (int32_t i = 0; i < kNumbers; ++i, p += 4) {
            sum += (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
        }
        plainSum = sum;
    });
    BenchKeep(streamSum);
    // Both sums wrap the same way, so equal sums show the stream read back what the plain loop
    // decoded; a mismatch ends the run before any figure is printed.
    if (streamSum != plainSum) {
        std::printf("streams: the numbers read back differ\n");
        return 1;
    }

    std::printf("%-8s %12s %12s\n", "", "stream ns", "plain ns");
    std::printf("%-8s %12.3f %12.3f\n", "write", streamWrite, plainWrite);
    std::printf("%-8s %12.3f %12.3f\n", "read", streamRead, plainRead);
    // Totals are summed before dividing: writes 2 + 1 ns and reads 2 + 1 ns give 4 / 2 = 2.00.
    std::printf("streams ratio: %.2f\n", (streamWrite + streamRead) / (plainWrite + plainRead));
    return 0;
}

}  // namespace

KELPMILL_BENCH("streams", "big-endian numbers through the buffered streams", RunStreams);
