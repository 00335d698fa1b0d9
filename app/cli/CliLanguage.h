#pragma once

#include <cstdint>
#include <string>

#include "framework/XError.h"

class XString;

// The language kelpmill-cli speaks. Like other command-line tools it follows
// the locale: the first of LC_ALL, LC_MESSAGES and LANG that is set decides,
// and one that begins with "zh" asks for the program's own Chinese texts;
// any other asks for English. The program's texts stay as they are in the
// core; only what reaches the console is chosen and converted to UTF-8.
namespace cli {

// True when the user's locale is Chinese. With none of the variables set,
// Windows follows the user's interface language; elsewhere the answer is
// English.
bool SpeaksChinese();

// The text for the user's language; both are UTF-8.
const char* Say(const char* english, const char* chinese);

// A message the program showed in UTF-8: an application or framework
// error's message of the code, or a text of the error's own (the system's
// text, as the system wrote it). For a Chinese locale it is the program's
// text, converted from its code page, then the detail. Any other locale gets
// an English text of the same meaning and the detail, with the program's own
// text beside them in brackets, so that what the window would say is always
// there to quote.
std::string ProgramMessage(XError::TextSource source, int32_t code, const XString& text,
                           const std::string& detail = std::string());
// The error's message, text being what it gave as its text.
std::string ProgramMessage(const XError& error, const XString& text,
                           const std::string& detail = std::string());
// A text of the system's own.
std::string ProgramMessage(const XString& text, const std::string& detail = std::string());

// The title of a progress (the program's, in GBK) as the console shows it:
// for a Chinese locale as it is, for any other an English label with the
// program's own title beside it.
std::string ProgressLabel(const XString& title);

}  // namespace cli
