/*
 * Checks XBuffer, a resizable byte block, through size changes, copies, bounds checks and failed
 * allocations. XMemory::FailAfter makes allocations fail so the tests can see what a failed
 * Resize, copy assignment or SetSize leaves behind. CodeOf turns a raised XError into its code.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "TestSupport.h"
#include "framework/XError.h"
#include "tonefile/XBuffer.h"
#include "tonefile/XMemory.h"

namespace {

TEST(XBuffer, ResizeKeepsTheCommonPrefix) {
    XBuffer buffer(4);
    buffer.WriteAt(0, "abcd", 4);
    buffer.Resize(2);
    EXPECT_EQ(buffer.Size(), 2);
    buffer.Resize(6);
    EXPECT_EQ(std::memcmp(buffer.Data(), "ab", 2), 0);
    // Resizing to zero empties the buffer fully: the size is 0 and Data gives nullptr.
    buffer.Resize(0);
    EXPECT_EQ(buffer.Size(), 0);
    EXPECT_EQ(buffer.Data(), nullptr);
    // A negative size is taken as zero rather than raising.
    buffer.SetSize(-5);
    EXPECT_EQ(buffer.Size(), 0);
}

TEST(XBuffer, CopiesAreIndependent) {
    XBuffer a(3);
    a.WriteAt(0, "xyz", 3);
    XBuffer b(a);
    XBuffer c;
    c = a;
    a.WriteAt(0, "A", 1);
    EXPECT_EQ(std::memcmp(b.Data(), "xyz", 3), 0);
    EXPECT_EQ(std::memcmp(c.Data(), "xyz", 3), 0);
    c = XBuffer();
    EXPECT_EQ(c.Size(), 0);
}

TEST(XBuffer, AccessOutsideTheBlockIsRefusedUntouched) {
    struct Case {
        int32_t offset;
        int32_t n;
        bool ok;
    };
    // With 8 bytes, a request passes only when offset and n are non-negative and offset + n is at
    // most 8. {1, INT32_MAX} and {INT32_MAX, 2} wrap to a negative 32-bit sum, yet must still be
    // refused.
    const Case cases[] = {
        {0, 8, true},   {8, 0, true},   {7, 1, true},  {7, 2, false},         {8, 1, false},
        {-1, 1, false}, {0, -1, false}, {9, 0, false}, {1, INT32_MAX, false}, {INT32_MAX, 2, false},
    };
    XBuffer buffer(8);
    buffer.ZeroFill();
    uint8_t scratch[16] = {};
    // Refused cases never reach the copy, so the small scratch area is safe.
    for (const Case& c : cases) {
        // Accepted cases raise nothing, and CodeOf then gives -1.
        int32_t expected = c.ok ? -1 : XError::kBadAccess;
        EXPECT_EQ(CodeOf([&] { buffer.WriteAt(c.offset, scratch, c.n); }), expected)
            << c.offset << "+" << c.n;
        EXPECT_EQ(CodeOf([&] { buffer.ReadAt(c.offset, scratch, c.n); }), expected)
            << c.offset << "+" << c.n;
    }
    for (int i = 0; i < 8; ++i) EXPECT_EQ(buffer.Data()[i], 0);
}

TEST(XBuffer, FailedAllocationLeavesWhatTheContractSays) {
    XBuffer buffer(4);
    buffer.WriteAt(0, "keep", 4);
    const uint8_t* block = buffer.Data();

    // The failed Resize keeps the old size, block address and contents.
    XMemory::FailAfter(0);
    EXPECT_EQ(CodeOf([&] { buffer.Resize(100); }), XError::kNoMemory);
    EXPECT_EQ(buffer.Size(), 4);
    EXPECT_EQ(buffer.Data(), block);
    EXPECT_EQ(std::memcmp(buffer.Data(), "keep", 4), 0);

    XBuffer bigger(16);
    XMemory::FailAfter(0);
    EXPECT_EQ(CodeOf([&] { buffer = bigger; }), XError::kNoMemory);
    EXPECT_EQ(buffer.Size(), 4);
    EXPECT_EQ(std::memcmp(buffer.Data(), "keep", 4), 0);

    XMemory::FailAfter(0);
    // Unlike Resize and assignment, a failed SetSize leaves the buffer empty. FailAfter(-1) stops
    // the failures before the checks.
    EXPECT_EQ(CodeOf([&] { buffer.SetSize(100); }), XError::kNoMemory);
    XMemory::FailAfter(-1);
    EXPECT_EQ(buffer.Size(), 0);
    EXPECT_EQ(buffer.Data(), nullptr);
}

}  // namespace
