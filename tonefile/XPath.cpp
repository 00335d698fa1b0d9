/*
 * Splits and joins paths at the last separator, which is found by searching back from the end of
 * the string.
 */
#include "tonefile/XPath.h"

namespace XPath {

namespace {

// The index of the last separator; false when there is none.
bool FindLast(const XString& path, char separator, Encoding encoding, int32_t* index) {
    // For kAnsi the search is left to XString, because a trail byte may equal the separator; in
    // UTF-8 a plain backward byte scan cannot hit part of a character.
    if (encoding == kAnsi) return path.FindLastChar(separator, path.Length(), index);
    for (int32_t i = path.Length(); i-- > 0;) {
        if (path.CStr()[i] == separator) {
            *index = i;
            return true;
        }
    }
    return false;
}

}  // namespace

bool EndsWithSeparator(const XString& path, char separator, Encoding encoding) {
    int32_t last;
    return FindLast(path, separator, encoding, &last) && last == path.Length() - 1;
}

void AppendChild(XString& path, const XString& name, char separator, Encoding encoding) {
    // An empty path also gets the separator, so the result starts with it.
    if (!EndsWithSeparator(path, separator, encoding)) path.Append(&separator, 1);
    path.Append(name);
}

void GetName(const XString& path, char separator, Encoding encoding, XString& name) {
    int32_t last;
    if (FindLast(path, separator, encoding, &last)) {
        path.Extract(last + 1, path.Length() - last - 1, name);
    } else {
        name = path;
    }
}

bool CutLast(XString& path, char separator, Encoding encoding) {
    // Works on a copy so that a false result leaves the path untouched. For example, "a/b/"
    // becomes "a/b" and then "a", while "/" becomes empty and is refused.
    XString cut(path);
    if (EndsWithSeparator(cut, separator, encoding)) cut.Erase(cut.Length() - 1, 1);
    int32_t last;
    if (!FindLast(cut, separator, encoding, &last)) return false;
    cut.Erase(last, cut.Length() - last);
    path = cut;
    return true;
}

}  // namespace XPath
