/*
 * Throws framework errors by code and maps each code to a message, where the result tells whether
 * the message should be shown.
 */
#include "framework/XError.h"

#include "tonefile/XString.h"

void XError::Throw(uint8_t code) {
    if (code == kNoError) return;
    throw XError(code);
}

bool XError::GetMessageText(XString& text) const {
    switch (code) {
        case kNoError:
            text = "正常に処理しました。";
            return true;
        case kCancelled:
            text = "処理を中止しました。";
            // The text is still filled, but false makes ReportError stay silent.
            return false;
        case kNoMemory:
            text = "メモリが足りません。";
            return true;
        case kBadAccess:
            text = "無効なメモリ領域にアクセスしました。";
            return true;
        default:
            text = "エラーが発生しました。";
            return true;
    }
}
