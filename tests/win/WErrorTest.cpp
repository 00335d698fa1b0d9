// clang-format off
// The system headers come first, so that their macros are gone before the
// framework's own names appear.
#include "framework/win/WinApi.h"
// clang-format on

#include <gtest/gtest.h>

#include <string>

#include "framework/win/WError.h"
#include "tonefile/XString.h"

namespace {

// エラーが発生しました。 in Shift-JIS
const char kGenericText[] =
    "\x83\x47\x83\x89\x81\x5b\x82\xaa\x94\xad\x90\xb6\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";

TEST(WError, DialogErrorsShowTheGenericText) {
    for (int32_t number : {0, 1, 0xFFFF, 12345}) {
        XString text("previous");
        EXPECT_TRUE(WError(WError::kCommonDialog, number).GetMessageText(text));
        EXPECT_STREQ(text.CStr(), kGenericText) << number;
    }
}

TEST(WError, SystemErrorsShowTheSystemTextOrLeaveTheTextAlone) {
    XString text("previous");
    EXPECT_TRUE(WError(WError::kSystem, ERROR_FILE_NOT_FOUND).GetMessageText(text));
    ASSERT_GT(text.Length(), 0);
    EXPECT_STRNE(text.CStr(), "previous");
    EXPECT_EQ(text.CStr()[text.Length() - 1], '\n');  // the system's line break is kept

    XString unknown("previous");
    EXPECT_TRUE(WError(WError::kSystem, 0x3FFFFFF1).GetMessageText(unknown));
    EXPECT_STREQ(unknown.CStr(), "previous");
}

TEST(WError, ThrowLastErrorOnlyForANonZeroNumber) {
    WError::ClearLastError();
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_NO_THROW(WError::ThrowLastError());
    EXPECT_NO_THROW(WError::ThrowDialogError());  // no dialog failed

    SetLastError(ERROR_ACCESS_DENIED);
    try {
        WError::ThrowLastError();
        ADD_FAILURE() << "no error";
    } catch (const XError& error) {
        // Handlers written for the framework's errors see the Windows one.
        const WError* windows = dynamic_cast<const WError*>(&error);
        ASSERT_NE(windows, nullptr);
        EXPECT_EQ(windows->source, WError::kSystem);
        EXPECT_EQ(windows->code, static_cast<int32_t>(ERROR_ACCESS_DENIED));
    }
}

TEST(WError, FailureWithoutANumberIsStillAnError) {
    WError::ClearLastError();
    try {
        WError::ThrowFailure();
    } catch (const WError&) {
        ADD_FAILURE() << "a Windows error without a number";
    } catch (const XError& error) {
        EXPECT_EQ(error.code, XError::kGeneric);
    }
    try {
        WError::Throw(WError::kCommonDialog, 0x3002);
    } catch (const WError& error) {
        EXPECT_EQ(error.source, WError::kCommonDialog);
        EXPECT_EQ(error.code, 0x3002);
    }
}

}  // namespace
