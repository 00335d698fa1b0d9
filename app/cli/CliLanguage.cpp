#include "app/cli/CliLanguage.h"

#include <cstdlib>

#include "app/cli/CliText.h"
#include "framework/XError.h"
#include "tonefile/XString.h"

#ifdef _WIN32
#include "framework/win/WinApi.h"
#endif

namespace cli {

namespace {

// The application's messages in English, indexed by code; the last one
// stands for every code without a message of its own.
const char* const kApplicationEnglish[] = {
    "not a BMP file",
    "several images cannot be set at once",
    "the image is too large: a tone image may be at most 30000 x 30000 pixels",
    "the image is too large: a thumbnail may be at most 48 x 48 pixels",
    "no tone image is set",
    "the line count is not valid: give a number no greater than 1000",
    "the density is not valid: give a whole number from 0 to 100",
    "an error occurred",
};
const int kApplicationCodes = sizeof kApplicationEnglish / sizeof kApplicationEnglish[0];

// The framework's messages in English, indexed by code; a code without a
// message of its own has the general one.
const char* const kFrameworkEnglish[] = {
    "done", "cancelled", "not enough memory", "invalid memory access", "an error occurred",
};
const int kFrameworkCodes = sizeof kFrameworkEnglish / sizeof kFrameworkEnglish[0];

#ifdef _WIN32
bool WindowsSpeaksChinese() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE;
}
#endif

}  // namespace

bool SpeaksChinese() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value[0] == 'z' && value[1] == 'h';
    }
#ifdef _WIN32
    return WindowsSpeaksChinese();
#else
    return false;
#endif
}

const char* Say(const char* english, const char* chinese) {
    return SpeaksChinese() ? chinese : english;
}

std::string ProgramMessage(XError::TextSource source, int32_t code, const XString& text,
                           const std::string& detail) {
    const std::string bytes(text.CStr(), static_cast<size_t>(text.Length()));
    const auto known = [&](const char* english, CodePage page) {
        const std::string own = ToUtf8(bytes, page);
        if (SpeaksChinese()) return own + detail;
        return english + detail + " [" + own + "]";
    };
    if (source == XError::kApplicationText) {
        const int last = kApplicationCodes - 1;
        return known(kApplicationEnglish[code >= 0 && code < last ? code : last], kGbk);
    }
    if (source == XError::kFrameworkText) {
        const int32_t index = code >= 0 && code < kFrameworkCodes ? code : XError::kGeneric;
        return known(kFrameworkEnglish[index], kShiftJis);
    }
    // The system's description, without the line end Windows puts after it.
    std::string system = ToUtf8(bytes, kSystem);
    while (!system.empty() && (system.back() == '\n' || system.back() == '\r' ||
                               system.back() == ' ' || system.back() == '.')) {
        system.pop_back();
    }
    // Windows has no text for some numbers (under Wine, for instance, "file
    // too large" in some languages); a failure still says that it failed.
    if (system.empty()) {
        system = Say("the system gave no reason for the failure", "系统未给出失败的原因");
    }
    return system + detail;
}

std::string ProgramMessage(const XString& text, const std::string& detail) {
    return ProgramMessage(XError::kOwnText, 0, text, detail);
}

std::string ProgramMessage(const XError& error, const XString& text, const std::string& detail) {
    return ProgramMessage(error.GetTextSource(), error.code, text, detail);
}

std::string ProgressLabel(const XString& title) {
    // The titles of the program's long work, in UTF-8, and their English.
    static const char* const kTitles[][2] = {
        {"导入位图文件", "importing the bitmap"},       {"导入图像文件", "importing the image"},
        {"建立网纸文件", "writing the tone data file"}, {"生成网纸图像", "making the tone image"},
        {"提取图像", "extracting the image"},
    };
    const std::string own =
        ToUtf8(std::string(title.CStr(), static_cast<size_t>(title.Length())), kGbk);
    if (SpeaksChinese()) return own;
    for (const auto& known : kTitles) {
        if (own == known[0]) return std::string(known[1]) + " [" + own + "]";
    }
    return own;
}

}  // namespace cli
