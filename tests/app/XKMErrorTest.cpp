/*
 * Checks the XKMError application error. Codes 0 through 6 each map to their own GBK-encoded
 * message, and codes 7 and 255 both map to one fallback message. GetMessageText reports true for
 * every listed code. XKMError::Throw must raise for each code tried, zero included. The exception
 * must be caught as XError carrying that code and the same text an XKMError built directly gives.
 */
#include <gtest/gtest.h>

#include "app/XKMError.h"
#include "tonefile/XString.h"

namespace {

// Pairs an error code with the exact bytes GetMessageText must produce for it.
struct MessageCase {
    int code;
    const char* bytes;  // GBK
};

// Both codes 7 and 255 expect this one text, so codes past the numbered messages all fall back to
// it in these cases.
const char kFallback[] = "\xb7\xa2\xc9\xfa\xb4\xed\xce\xf3\xc1\xcb\xa1\xa3";  // 发生错误了。

const MessageCase kMessages[] = {
    // 不是BMP文件
    {0,
     "\xb2\xbb\xca\xc7"
     "BMP\xce\xc4\xbc\xfe"},
    // 完成多数的图像的设置。
    {1, "\xcd\xea\xb3\xc9\xb6\xe0\xca\xfd\xb5\xc4\xcd\xbc\xcf\xf1\xb5\xc4\xc9\xe8\xd6\xc3\xa1\xa3"},
    // 图像过大，网纸请使用图像宽度在30000pixel，高度在30000pixel。
    {2,
     "\xcd\xbc\xcf\xf1\xb9\xfd\xb4\xf3\xa3\xac\xcd\xf8\xd6\xbd\xc7\xeb\xca\xb9\xd3\xc3\xcd\xbc\xcf"
     "\xf1\xbf\xed\xb6\xc8\xd4\xda"
     "30000pixel\xa3\xac\xb8\xdf\xb6\xc8\xd4\xda"
     "30000pixel\xa1\xa3"},
    // 图像过大，缩略图请使用图像宽度在48pixel以下，高度 在48pixel以下。
    {3,
     "\xcd\xbc\xcf\xf1\xb9\xfd\xb4\xf3\xa3\xac\xcb\xf5\xc2\xd4\xcd\xbc\xc7\xeb\xca\xb9\xd3\xc3\xcd"
     "\xbc\xcf\xf1\xbf\xed\xb6\xc8\xd4\xda"
     "48pixel\xd2\xd4\xcf\xc2\xa3\xac\xb8\xdf\xb6\xc8 \xd4\xda"
     "48pixel\xd2\xd4\xcf\xc2\xa1\xa3"},
    // 网纸使用没有图像设置。
    {4, "\xcd\xf8\xd6\xbd\xca\xb9\xd3\xc3\xc3\xbb\xd3\xd0\xcd\xbc\xcf\xf1\xc9\xe8\xd6\xc3\xa1\xa3"},
    // 线数参数不正确，请不大于1000的数值。
    {5,
     "\xcf\xdf\xca\xfd\xb2\xce\xca\xfd\xb2\xbb\xd5\xfd\xc8\xb7\xa3\xac\xc7\xeb\xb2\xbb\xb4\xf3\xd3"
     "\xda"
     "1000\xb5\xc4\xca\xfd\xd6\xb5\xa1\xa3"},
    // 浓度参数不正确，请输入0至100的数值。
    {6,
     "\xc5\xa8\xb6\xc8\xb2\xce\xca\xfd\xb2\xbb\xd5\xfd\xc8\xb7\xa3\xac\xc7\xeb\xca\xe4\xc8\xeb"
     "0\xd6\xc1"
     "100\xb5\xc4\xca\xfd\xd6\xb5\xa1\xa3"},
    {7, kFallback},
    {255, kFallback},
};

TEST(XKMError, MessagesAreGbkAndAlwaysWorthTelling) {
    for (const MessageCase& c : kMessages) {
        // The text starts non-empty, so the exact comparison below proves GetMessageText replaces
        // the old content rather than appending to it.
        XString text("previous");
        EXPECT_TRUE(XKMError(static_cast<uint8_t>(c.code)).GetMessageText(text)) << c.code;
        EXPECT_STREQ(text.CStr(), c.bytes) << c.code;
    }
}

TEST(XKMError, ThrowRaisesEveryCodeIncludingZeroAndIsCaughtAsXError) {
    // 0 checks that a zero code still throws, and 200 lies outside the numbered messages and so
    // takes the fallback text.
    for (int code : {0, 1, 6, 200}) {
        try {
            XKMError::Throw(static_cast<uint8_t>(code));
            // Reached only if Throw returned normally instead of raising.
            ADD_FAILURE() << "no error for " << code;
        } catch (const XError& error) {
            EXPECT_EQ(error.code, code);
            XString text;
            error.GetMessageText(text);
            XString expected;
            XKMError(static_cast<uint8_t>(code)).GetMessageText(expected);
            EXPECT_EQ(text, expected) << "the application's message reaches the catcher";
        }
    }
}

}  // namespace
