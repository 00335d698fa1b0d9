/*
 * Checks XError's two outward behaviours. GetMessageText fills the given string with a fixed CP932
 * text for each code and returns whether that text is worth telling the user. Throw raises an
 * XError carrying the code for every code except zero.
 */
#include <gtest/gtest.h>

#include "framework/XError.h"
#include "tonefile/XString.h"

namespace {

// The messages as the user's system receives them: Shift-JIS bytes.
struct MessageCase {
    int32_t code;
    const char* bytes;  // CP932
    // This is the expected return of GetMessageText; in the table it is false only for code 1.
    bool worthTelling;
};

// Code 200 expects exactly the bytes of code 4, so a code far beyond the others is expected to
// share that text.
const MessageCase kMessages[] = {
    // 正常に処理しました。
    {0, "\x90\xb3\x8f\xed\x82\xc9\x8f\x88\x97\x9d\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42", true},
    // 処理を中止しました。
    {1, "\x8f\x88\x97\x9d\x82\xf0\x92\x86\x8e\x7e\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42", false},
    // メモリが足りません。
    {2, "\x83\x81\x83\x82\x83\x8a\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42", true},
    // 無効なメモリ領域にアクセスしました。
    {3,
     "\x96\xb3\x8c\xf8\x82\xc8\x83\x81\x83\x82\x83\x8a\x97\xcc\x88\xe6\x82\xc9\x83\x41\x83"
     "\x4e\x83\x5a\x83\x58\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42",
     true},
    // エラーが発生しました。
    {4, "\x83\x47\x83\x89\x81\x5b\x82\xaa\x94\xad\x90\xb6\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42",
     true},
    {200,
     "\x83\x47\x83\x89\x81\x5b\x82\xaa\x94\xad\x90\xb6\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42",
     true},
};

TEST(XError, MessagesAreShiftJisAndOnlyCancellationIsQuiet) {
    for (const MessageCase& c : kMessages) {
        // Seeding the string with other text checks that GetMessageText replaces its contents
        // rather than appending to them.
        XString text("previous");
        EXPECT_EQ(XError(c.code).GetMessageText(text), c.worthTelling) << c.code;
        EXPECT_STREQ(text.CStr(), c.bytes) << c.code;
    }
}

TEST(XError, ThrowRaisesEveryCodeButZero) {
    EXPECT_NO_THROW(XError::Throw(0));
    for (int code : {1, 2, 3, 4, 200}) {
        try {
            XError::Throw(static_cast<uint8_t>(code));
            // This line is reached only if Throw returned, which is a failure for any nonzero
            // code.
            ADD_FAILURE() << "no error for " << code;
        } catch (const XError& error) {
            EXPECT_EQ(error.code, code);
        }
    }
}

}  // namespace
