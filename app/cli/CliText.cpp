#include "app/cli/CliText.h"

#include <vector>

#ifdef _WIN32
#include "framework/win/WinApi.h"
#else
#include <iconv.h>

#include <cerrno>
#endif

namespace cli {

#ifdef _WIN32

namespace {

bool ToWide(const std::string& text, UINT page, DWORD flags, std::wstring& wide) {
    wide.clear();
    if (text.empty()) return true;
    const int n =
        MultiByteToWideChar(page, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return false;
    wide.resize(static_cast<size_t>(n));
    MultiByteToWideChar(page, flags, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return true;
}

bool FromWide(const std::wstring& wide, UINT page, std::string& text) {
    text.clear();
    if (wide.empty()) return true;
    BOOL lossy = FALSE;
    BOOL* lossyFlag = page == CP_UTF8 ? nullptr : &lossy;
    const int n = WideCharToMultiByte(page, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                      0, nullptr, lossyFlag);
    if (n <= 0) return false;
    text.resize(static_cast<size_t>(n));
    WideCharToMultiByte(page, 0, wide.data(), static_cast<int>(wide.size()), &text[0], n, nullptr,
                        lossyFlag);
    return !lossy;
}

}  // namespace

std::string ToUtf8(const std::string& text, CodePage page) {
    std::wstring wide;
    std::string utf8;
    if (!ToWide(text, static_cast<UINT>(page), 0, wide) || !FromWide(wide, CP_UTF8, utf8)) {
        return "?";
    }
    return utf8;
}

bool FromUtf8(const std::string& utf8, CodePage page, std::string& text) {
    std::wstring wide;
    return ToWide(utf8, CP_UTF8, MB_ERR_INVALID_CHARS, wide) &&
           FromWide(wide, static_cast<UINT>(page), text);
}

#else

namespace {

const char* IconvName(CodePage page) {
    return page == kGbk ? "CP936" : "CP932";
}

// Converts all of the text; false when some byte sequence cannot be
// converted, which is then replaced by the fallback when one is given.
bool Convert(const char* to, const char* from, const std::string& text, std::string& out,
             const char* fallback) {
    out.clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    bool whole = true;
    std::vector<char> input(text.begin(), text.end());
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[256];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            whole = false;
            if (!fallback) break;
            out.append(fallback);
            ++in;  // skip the byte that does not convert
            --inLeft;
        }
    }
    iconv_close(cd);
    return whole;
}

}  // namespace

std::string ToUtf8(const std::string& text, CodePage page) {
    if (page == kSystem) return text;
    std::string out;
    Convert("UTF-8", IconvName(page), text, out, "\xEF\xBF\xBD");
    return out;
}

bool FromUtf8(const std::string& utf8, CodePage page, std::string& text) {
    if (page == kSystem) {
        text = utf8;
        return true;
    }
    return Convert(IconvName(page), "UTF-8", utf8, text, nullptr);
}

#endif

}  // namespace cli
