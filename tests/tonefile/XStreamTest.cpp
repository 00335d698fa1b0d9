/*
 * Checks the buffered streams over a file. XSetStream writes big-endian numbers and bytes through
 * a buffer of kBufferSize bytes, and XGetStream reads them back the same way. Both sit on the
 * XStream an XFile opens. Pattern makes data whose every byte shows its offset modulo 251, and
 * FileFixture gives a real file in a temporary folder. RecordingFile records each write the buffer
 * hands down, so a test sees both the bytes and how they were grouped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "framework/XError.h"
#include "tonefile/XFile.h"
#include "tonefile/XGetStream.h"
#include "tonefile/XSetStream.h"
#include "tonefile/XStream.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Bytes 0, 1, ... 250, 0, 1, ...: every offset tells where it came from.
Bytes Pattern(size_t n) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i % 251);
    return bytes;
}

// A temporary folder with one file in it, as a platform file object.
struct FileFixture {
    TempFolder folder;
    // Initialised from folder, which must stay declared before it for the path to exist when this
    // runs.
    std::string path = folder / "data.bin";
    std::unique_ptr<XFile> file;

    explicit FileFixture(const Bytes& contents = Bytes()) {
        WriteWholeFile(path, contents);
        file.reset(NewFile(path));
    }
};

TEST(XSetStream, NumbersAreBigEndian) {
    FileFixture f;
    {
        XSetStream out(*f.file);
        out.PutUInt32(16);
        out.PutUInt16(3);
        out.PutByte(0xAB);
        out.PutUInt32(0x89ABCDEF);
        out.PutBytes("xy", 2);
        // 4 + 2 + 1 + 4 + 2 = 13 bytes.
        EXPECT_EQ(out.Position(), 13);
    }
    const Bytes expected = {0, 0, 0, 0x10, 0, 3, 0xAB, 0x89, 0xAB, 0xCD, 0xEF, 'x', 'y'};
    EXPECT_EQ(ReadWholeFile(f.path), expected);

    XGetStream in(*f.file);
    EXPECT_EQ(in.GetUInt32(), 16u);
    EXPECT_EQ(in.GetUInt16(), 3u);
    // A zero-byte read into nullptr is allowed and moves nothing. At position 6, 7 bytes are still
    // available.
    in.GetBytes(nullptr, 0);
    EXPECT_EQ(in.Available(), 7);
    EXPECT_EQ(in.GetByte(), 0xAB);
    EXPECT_EQ(in.GetUInt32(), 0x89ABCDEFu);
    EXPECT_EQ(in.Position(), 11);
}

TEST(XSetStream, SeekBackOverwritesThenContinuesAtTheEnd) {
    FileFixture f;
    {
        XSetStream out(*f.file);
        for (uint8_t b = 1; b <= 8; ++b) out.PutByte(b);
        // Seeking back into written data overwrites bytes 2 to 5 in place.
        out.Seek(2);
        out.PutUInt32(0xA0B0C0D0);
        EXPECT_EQ(out.Position(), 6);
        // Seeking to the old end, 8, appends. Flush must come before SetLength so the buffered
        // byte reaches the file, whose length becomes 9.
        out.Seek(8);
        out.PutByte(9);
        out.Flush();
        out.Stream().SetLength(out.Position());
    }
    const Bytes expected = {1, 2, 0xA0, 0xB0, 0xC0, 0xD0, 7, 8, 9};
    EXPECT_EQ(ReadWholeFile(f.path), expected);
}

TEST(XSetStream, WritesAcrossAndAroundTheBufferArriveInOrder) {
    const int32_t size = XSetStream::kBufferSize;
    Bytes big = Pattern(3 * size + 7);
    Bytes expected;
    FileFixture f;
    {
        XSetStream out(*f.file);
        Bytes head(size - 1, 0x11);
        out.PutBytes(head.data(), size - 1);                         // one byte left free
        // Worked: size - 1 buffered bytes leave room for 1, so the 4-byte number cannot fit. The
        // buffer goes out first and the number starts a fresh one.
        out.PutUInt32(0x01020304);                                   // does not fit: flushes first
        out.PutBytes(big.data(), static_cast<int32_t>(big.size()));  // bypasses the buffer
        out.PutBytes(big.data(), size);                              // exactly a buffer
        // Position counts every byte handed in, buffered or not.
        EXPECT_EQ(out.Position(), (size - 1) + 4 + static_cast<int32_t>(big.size()) + size);
        expected = head;
        expected.insert(expected.end(), {1, 2, 3, 4});
        expected.insert(expected.end(), big.begin(), big.end());
        expected.insert(expected.end(), big.begin(), big.begin() + size);
    }
    EXPECT_EQ(ReadWholeFile(f.path), expected);
}

TEST(XGetStream, ReadsStraddleAndBypassTheBuffer) {
    const int32_t size = XGetStream::kBufferSize;
    Bytes data = Pattern(4 * size);
    FileFixture f(data);
    XGetStream in(*f.file);
    // Length reports the whole file, not what is buffered.
    EXPECT_EQ(in.Length(), 4 * size);

    struct Step {
        int32_t seek;  // -1: stay
        int32_t n;
    };
    const Step steps[] = {
        {-1, 10},
        {-1, size - 12},         // leaves 2 bytes in the buffer
        {-1, 5},                 // straddles the refill
        {2 * size, size - 101},  // the largest read through the buffer
        {3 * size, size - 100},  // the smallest read that bypasses it
        {3, 4},                  // a seek back refills
        {size + 1, 2 * size},    // 2 bytes from the buffer, the rest bypasses
        {size / 2, 1},
        {-1, 0},
    };
    for (const Step& s : steps) {
        if (s.seek >= 0) in.Seek(s.seek);
        int32_t at = in.Position();
        // One spare byte set to 0xEE past the request reveals a read that writes beyond n.
        Bytes got(s.n + 1, 0xEE);
        in.GetBytes(got.data(), s.n);
        EXPECT_EQ(in.Position(), at + s.n);
        // Each read must match the pattern from where it started, so buffered and direct reads
        // agree.
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + s.n, data.begin() + at)) << at;
        EXPECT_EQ(got[s.n], 0xEE) << "wrote past the request at " << at;
    }

    // The buffer now holds [size / 2, size / 2 + size): a number across its end.
    const int32_t at = size / 2 + size - 2;
    // Seeking inside the buffered range leaves 2 bytes available. The 4-byte number takes 2 from
    // the buffer and 2 after a refill.
    in.Seek(at);
    EXPECT_EQ(in.Available(), 2);
    // Builds the expected value big-endian from the pattern bytes.
    EXPECT_EQ(in.GetUInt32(), (static_cast<uint32_t>(data[at]) << 24) | (data[at + 1] << 16) |
                                  (data[at + 2] << 8) | data[at + 3]);
}

TEST(XGetStream, BytesBeyondTheEndReadAsZero) {
    Bytes data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    FileFixture f(data);
    XGetStream in(*f.file);
    // Covers a read longer than the 10-byte file, one inside it, and one twice the buffer. Worked:
    // 20 bytes give 1 to 10, then ten zeros.
    for (int32_t n : {20, 3, XGetStream::kBufferSize * 2}) {
        in.Seek(0);
        Bytes got(n, 0xEE);
        in.GetBytes(got.data(), n);
        Bytes expected(n, 0);
        std::copy(data.begin(), data.begin() + std::min<int32_t>(n, 10), expected.begin());
        EXPECT_EQ(got, expected) << n;
    }
    in.Seek(8);
    // From offset 8 only 9 and 10 remain, so the number reads 0x09 0x0A 0x00 0x00, and the next
    // two bytes lie past the end.
    EXPECT_EQ(in.GetUInt32(), 0x090A0000u);
    EXPECT_EQ(in.GetUInt16(), 0u);
}

TEST(XStreams, NegativeCountsAreRefused) {
    FileFixture f;
    uint8_t scratch[4] = {};
    {
        XSetStream out(*f.file);
        try {
            // A negative count raises kBadAccess and writes nothing, so the position stays 0.
            out.PutBytes(scratch, -1);
            ADD_FAILURE() << "no error";
        } catch (const XError& error) {
            EXPECT_EQ(error.code, XError::kBadAccess);
        }
        EXPECT_EQ(out.Position(), 0);
    }
    XGetStream in(*f.file);
    try {
        in.GetBytes(scratch, -1);
        ADD_FAILURE() << "no error";
    } catch (const XError& error) {
        EXPECT_EQ(error.code, XError::kBadAccess);
    }
}

TEST(XStream, LengthChangesKeepThePositionAndFilesAreNotShared) {
    FileFixture f(Pattern(10));
    // The raw platform stream, with no buffer in between.
    std::unique_ptr<XStream> stream(f.file->OpenStream(XStream::kWrite));
    stream->SetPosition(6);
    EXPECT_EQ(stream->GetLength(), 10);
    // Shrinking below the position leaves the position at 6, past the new end of 4.
    stream->SetLength(4);
    EXPECT_EQ(stream->GetPosition(), 6);
    EXPECT_EQ(stream->GetLength(), 4);
    // While this write stream is open, building an XGetStream on the same file raises.
    EXPECT_THROW(XGetStream in(*f.file), XError);
    stream.reset();
    // Once the stream is closed, only the first four pattern bytes remain.
    EXPECT_EQ(ReadWholeFile(f.path), (Bytes{0, 1, 2, 3}));
    XGetStream in(*f.file);
    EXPECT_EQ(in.Length(), 4);
}

// A file whose stream records every write it is handed, and fails them while
// `failing` is set.
class RecordingFile : public XFile {
  public:
    bool failing = false;
    Bytes written;
    std::vector<int32_t> writes;  // the size of each hand-over

    // Each open gives a new Stream writing into this object's fields; the mode argument is
    // ignored.
    XStream* OpenStream(uint8_t) override { return new Stream(*this); }

  private:
    class Stream : public XStream {
      public:
        explicit Stream(RecordingFile& file) : XStream(kWrite), file(file) {}
        // A failing write raises before recording, so nothing of it reaches written or writes.
        void Write(const void* source, int32_t n) override {
            if (file.failing) throw XError(XError::kGeneric);
            const uint8_t* p = static_cast<const uint8_t*>(source);
            file.written.insert(file.written.end(), p, p + n);
            file.writes.push_back(n);
        }

      private:
        RecordingFile& file;
    };
};

TEST(XSetStream, HandsOverOnlyFullBuffersAndLargeBlocks) {
    const int32_t size = XSetStream::kBufferSize;
    RecordingFile file;
    Bytes large(size + 1, 7);
    {
        XSetStream out(file);
        // Worked: size / 4 numbers fill the buffer exactly, and the extra one forces a hand-over
        // of size bytes, leaving 4 buffered. The large block flushes those 4 before going down
        // whole, and the final 2 leave with the destructor.
        for (int32_t i = 0; i < size / 4 + 1; ++i) out.PutUInt32(i);  // one more than fits
        out.PutBytes(large.data(), size + 1);                         // bypasses the buffer
        out.PutUInt16(1);
    }
    EXPECT_EQ(file.writes, (std::vector<int32_t>{size, 4, size + 1, 2}));
    // 2 * size + 7 = size + 4 + (size + 1) + 2.
    EXPECT_EQ(file.written.size(), static_cast<size_t>(2 * size + 7));
}

TEST(XSetStream, FailedFlushKeepsThePendingBytesAndTheDestructorStaysQuiet) {
    RecordingFile file;
    file.failing = true;
    {
        XSetStream out(file);
        out.PutUInt16(0x0102);
        // A failed Flush keeps the two bytes pending and the position at 2, so a later Flush still
        // delivers them.
        EXPECT_THROW(out.Flush(), XError);
        EXPECT_EQ(out.Position(), 2);
        file.failing = false;
        out.Flush();
        EXPECT_EQ(file.written, (Bytes{1, 2}));
        // This byte stays buffered until the destructor. With writes failing there, it is lost,
        // and the destructor must not raise.
        out.PutByte(3);
        file.failing = true;
    }  // the last hand-over fails here and must not throw
    EXPECT_EQ(file.written, (Bytes{1, 2}));
}

TEST(XStream, BaseFileGivesASinkThatReadsZeros) {
    // The base XFile's stream takes writes and discards them. Reading it gives length 0 and
    // numbers that read as zero.
    XFile file;
    std::unique_ptr<XStream> stream(file.OpenStream(XStream::kWrite));
    EXPECT_EQ(stream->Mode(), XStream::kWrite);
    {
        XSetStream out(file);
        out.PutUInt32(7);
        out.Flush();
    }
    XGetStream in(file);
    EXPECT_EQ(in.Length(), 0);
    EXPECT_EQ(in.GetUInt32(), 0u);
}

}  // namespace
