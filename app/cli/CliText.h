#pragma once

#include <string>

// Conversions between the program's code pages and the UTF-8 that the
// command line speaks: the interface's texts are GBK (code page 936), the
// framework's Shift-JIS (code page 932).
namespace cli {

// kSystem is the code page of the system's own messages: the ANSI code page
// on Windows, UTF-8 elsewhere.
enum CodePage { kSystem = 0, kGbk = 936, kShiftJis = 932 };

// UTF-8 for text in the code page; bytes that do not convert become U+FFFD.
std::string ToUtf8(const std::string& text, CodePage page);
// The code page's bytes for UTF-8 text; false when some character has no
// place in the code page or the text is not UTF-8.
bool FromUtf8(const std::string& utf8, CodePage page, std::string& text);

}  // namespace cli
