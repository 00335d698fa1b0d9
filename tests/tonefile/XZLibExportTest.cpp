/*
 * Checks XZLibExport, which compresses what is written to it with zlib into an XSetStream and
 * finishes the block when it goes out of scope. The block is preceded by four big-endian bytes
 * holding the length of the compressed stream. The second test reads that length and inflates the
 * stream back with zlib's uncompress. The tests cover an empty block between two marker bytes, one
 * stream built from many writes, and a file that fails partway, which must end in an XError.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <random>
#include <vector>

#include "TestSupport.h"
#include "WriterTestFiles.h"
#include "framework/XError.h"
#include "tonefile/XFile.h"
#include "tonefile/XSetStream.h"
#include "tonefile/XZLibExport.h"

namespace {

typedef std::vector<uint8_t> Bytes;

Bytes Noise(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(n);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

TEST(XZLibExport, AnEmptyBlockHoldsTheEmptyStream) {
    OneFileFolder f;
    {
        XSetStream out(*f.file);
        out.PutByte(0x55);
        { XZLibExport block(out); }
        out.PutByte(0x66);
    }
    const Bytes expected = {0x55, 0, 0, 0, 8, 0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 0x66};
    EXPECT_EQ(ReadWholeFile(f.path), expected);
}

TEST(XZLibExport, ManyWritesMakeOneStreamWithItsSize) {
    OneFileFolder f;
    // Incompressible input yields several full output buffers.
    const Bytes data = Noise(200000, 1);
    {
        XSetStream out(*f.file);
        XZLibExport block(out);
        // 7001 does not divide 200000, so the last write is the 3972-byte remainder.
        for (size_t at = 0; at < data.size(); at += 7001) {
            block.Write(data.data() + at,
                        static_cast<int32_t>(std::min<size_t>(7001, data.size() - at)));
        }
        // A zero-length write after the data must leave the stream whole, as the comparison below
        // checks.
        block.Write(nullptr, 0);
    }
    const Bytes written = ReadWholeFile(f.path);
    ASSERT_GT(written.size(), 4u);
    const uint32_t size = BigEndian32(written.data());
    ASSERT_EQ(size, written.size() - 4);
    Bytes restored(data.size());
    uLongf restoredSize = static_cast<uLongf>(restored.size());
    ASSERT_EQ(uncompress(restored.data(), &restoredSize, written.data() + 4, size), Z_OK);
    EXPECT_EQ(restoredSize, data.size());
    EXPECT_EQ(restored, data);
}

TEST(XZLibExport, AFailingStreamRaisesOneError) {
    OneFileFolder f;
    const Bytes data = Noise(300000, 2);
    // Failing while rows are written, and while the block is finished.
    for (int64_t limit : {100000, 290000}) {
        LimitedFile file(*f.file, limit);
        try {
            XSetStream out(file);
            {
                XZLibExport block(out);
                for (size_t at = 0; at < data.size(); at += 1000)
                    block.Write(data.data() + at, 1000);
            }
            out.Flush();
            // Reaching this line means no error came at that limit.
            ADD_FAILURE() << "all written at limit " << limit;
        } catch (const XError& error) {
            EXPECT_EQ(error.code, XError::kGeneric);
        }
    }
}

}  // namespace
