/*
 * Checks XChunk, which writes a chunk header and fixes its size when it leaves scope, and
 * XFindChunk, which walks headers back out of a stream. Header builds the 16-byte big-endian
 * header: header size, id, role, type and payload size. Join concatenates byte runs into one
 * expected file. A group start has role 1 in the bytes and is closed by a role-2 header of size 0.
 * The group's size counts everything up to and including that marker.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestSupport.h"
#include "WriterTestFiles.h"
#include "tonefile/XChunk.h"
#include "tonefile/XFile.h"
#include "tonefile/XGetStream.h"
#include "tonefile/XSetStream.h"

namespace {

typedef std::vector<uint8_t> Bytes;

typedef OneFileFolder ChunkFile;

// A header as it appears in the file.
Bytes Header(uint32_t id, uint16_t role, uint16_t type, uint32_t size, uint32_t headerSize = 16) {
    Bytes b;
    // Shifts of 24, 16, 8 and 0 write each 32-bit value most significant byte first.
    for (uint32_t v : {headerSize, id}) {
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
    }
    for (uint16_t v : {role, type}) {
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v));
    }
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(size >> s));
    return b;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(XChunk, SizesAreFixedUpWhenChunksCloseAndGroupsEndWithAMarker) {
    ChunkFile f;
    {
        XSetStream out(*f.file);
        out.PutBytes("MAGI", 4);
        { XChunk empty(out, 1, 3); }
        {
            XChunk group(out, 7, 9, XChunk::kGroupStart);
            {
                XChunk inner(out, 8, 2);
                out.PutUInt16(0xABCD);
            }
            { XChunk emptyGroup(out, 5, 5, XChunk::kGroupStart); }
        }
        out.PutByte(0xEE);
    }
    // Worked sizes: the empty chunk is 0 and inner's payload is 2. The empty group holds only its
    // 16-byte end marker. Group 7 holds inner's header and payload (18), the empty group's start
    // and end (32) and its own marker (16).
    const Bytes expected = Join({{'M', 'A', 'G', 'I'},
                                 Header(1, 0, 3, 0),
                                 Header(7, 1, 9, 18 + 32 + 16),
                                 Header(8, 0, 2, 2),
                                 {0xAB, 0xCD},
                                 Header(5, 1, 5, 16),
                                 Header(5, 2, 5, 0),
                                 Header(7, 2, 9, 0),
                                 {0xEE}});
    EXPECT_EQ(ReadWholeFile(f.path), expected);
}

TEST(XFindChunk, WalksPlainChunksAndGroups) {
    // After 4 magic bytes come a plain chunk with a 4-byte payload, group 7 holding chunk 8 and
    // its end marker, and then an empty chunk 2.
    ChunkFile f(Join({{'M', 'A', 'G', 'I'},
                      Header(1, 0, 3, 4),
                      {0, 0, 0, 42},
                      Header(7, 1, 9, 16 + 2 + 16),
                      Header(8, 0, 2, 2),
                      {0xAB, 0xCD},
                      Header(7, 2, 9, 0),
                      Header(2, 0, 3, 0)}));
    XGetStream in(*f.file);
    // Skips the magic so the finder starts on the first header.
    in.Seek(4);
    XFindChunk finder(in);
    ASSERT_TRUE(finder.Next());
    EXPECT_EQ(finder.Id(), 1u);
    EXPECT_EQ(finder.Type(), 3u);
    EXPECT_EQ(finder.Size(), 4u);
    EXPECT_EQ(in.GetUInt32(), 42u);

    // Reading nothing of the group still lands on the following header.
    ASSERT_TRUE(finder.Next());
    EXPECT_EQ(finder.Id(), 7u);
    EXPECT_EQ(finder.Role(), XChunk::kGroupStart);
    {
        // A second finder on the same stream walks the group's contents and reports false at the
        // group's end marker instead of returning it.
        XFindChunk inner(in);
        ASSERT_TRUE(inner.Next());
        EXPECT_EQ(inner.Id(), 8u);
        EXPECT_EQ(in.GetUInt16(), 0xABCDu);
        EXPECT_FALSE(inner.Next());  // the end marker
    }
    // Once the inner finder is gone, the outer one moves on past group 7 to chunk 2.
    ASSERT_TRUE(finder.Next());
    EXPECT_EQ(finder.Id(), 2u);
    EXPECT_EQ(finder.Size(), 0u);
    EXPECT_FALSE(finder.Next());

    // First goes back to the header where the finder was made, not to the file's start.
    ASSERT_TRUE(finder.First());
    EXPECT_EQ(finder.Id(), 1u);
}

TEST(XFindChunk, DestroyingPutsTheStreamBack) {
    ChunkFile f(Join({Header(1, 0, 3, 4), {1, 2, 3, 4}}));
    XGetStream in(*f.file);
    // Each pass reads the same chunk at offset 0, so the finder's destructor must restore the
    // position it found.
    for (int pass = 0; pass < 2; ++pass) {
        XFindChunk finder(in);
        ASSERT_TRUE(finder.Next());
        EXPECT_EQ(in.GetUInt32(), 0x01020304u);
    }
    EXPECT_EQ(in.Position(), 0);
}

TEST(XFindChunk, DamagedHeadersEndTheWalk) {
    // A header size of 12 stops the walk; the chunk before stays readable.
    {
        ChunkFile f(Join({Header(1, 0, 3, 0), Header(2, 0, 3, 0, 12)}));
        XGetStream in(*f.file);
        XFindChunk finder(in);
        ASSERT_TRUE(finder.Next());
        EXPECT_FALSE(finder.Next());
        EXPECT_EQ(finder.Id(), 1u);
        EXPECT_EQ(finder.Type(), 3u);
    }
    // A size that would wrap the cursor back to this header ends the walk
    // instead of returning the same chunk forever.
    for (uint32_t size : {0xFFFFFFF0u, 0xFFFFFFFFu, 0x7FFFFFF0u}) {
        // The header at offset 4 is read first. Calling Next twice shows that an ended walk stays
        // ended and keeps the last good chunk's details.
        ChunkFile f(Join({{0, 0, 0, 0}, Header(1, 0, 3, 0), Header(9, 0, 3, size)}));
        XGetStream in(*f.file);
        in.Seek(4);
        XFindChunk finder(in);
        ASSERT_TRUE(finder.Next());
        EXPECT_FALSE(finder.Next()) << size;
        EXPECT_FALSE(finder.Next()) << size;
        EXPECT_EQ(finder.Id(), 1u);
    }
    // A finder made at the end of the file finds nothing.
    {
        ChunkFile f(Header(1, 0, 3, 0));
        XGetStream in(*f.file);
        // Offset 16 is the end of a one-header file, so no header is left.
        in.Seek(16);
        XFindChunk finder(in);
        EXPECT_FALSE(finder.Next());
    }
}

}  // namespace
