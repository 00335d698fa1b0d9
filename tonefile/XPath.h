#pragma once

#include "tonefile/XString.h"

// Path steps that the platform file classes share; each takes the
// platform's separator and how its paths' bytes form characters. Separator
// bytes inside two-byte characters are never taken for separators.
namespace XPath {

enum Encoding {
    kAnsi,  // the system's code page: a two-byte character may hold the separator byte
    kUtf8,  // every byte below 0x80 is a character of its own
};

// True when the last character is the separator.
bool EndsWithSeparator(const XString& path, char separator, Encoding encoding);
// Appends the separator (unless the path ends with one) and the name.
void AppendChild(XString& path, const XString& name, char separator, Encoding encoding);
// The part after the last separator; the whole path when it has none.
void GetName(const XString& path, char separator, Encoding encoding, XString& name);
// Drops a trailing separator, then everything from the last separator on.
// False, with the path unchanged, when there is no separator to cut at.
bool CutLast(XString& path, char separator, Encoding encoding);

}  // namespace XPath
