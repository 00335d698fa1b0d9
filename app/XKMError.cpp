/*
 * Throws the application's errors and maps each error's code to its interface message.
 */
#include "app/XKMError.h"

#include "tonefile/XString.h"

namespace {

// Indexed by code.
const char* const kMessages[] = {
    "不是BMP文件",
    "完成多数的图像的设置。",
    "图像过大，网纸请使用图像宽度在30000pixel，高度在30000pixel。",
    "图像过大，缩略图请使用图像宽度在48pixel以下，高度 在48pixel以下。",
    "网纸使用没有图像设置。",
    "线数参数不正确，请不大于1000的数值。",
    "浓度参数不正确，请输入0至100的数值。",
};

const char kFallback[] = "发生错误了。";

}  // namespace

void XKMError::Throw(uint8_t code, Reason why) {
    throw XKMError(code, why);
}

bool XKMError::GetMessageText(XString& text) const {
    const int32_t count = static_cast<int32_t>(sizeof kMessages / sizeof kMessages[0]);
    // A code past the seven messages, such as 7, gets the fallback text, and the result is true
    // either way.
    text = (code >= 0 && code < count) ? kMessages[code] : kFallback;
    return true;
}
