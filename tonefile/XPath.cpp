#include "tonefile/XPath.h"

namespace XPath {

bool EndsWithSeparator(const XString& path, char separator) {
    int32_t last;
    return path.FindLastChar(separator, path.Length(), &last) && last == path.Length() - 1;
}

void AppendChild(XString& path, const XString& name, char separator) {
    if (!EndsWithSeparator(path, separator)) path.Append(&separator, 1);
    path.Append(name);
}

void GetName(const XString& path, char separator, XString& name) {
    int32_t last;
    if (path.FindLastChar(separator, path.Length(), &last)) {
        path.Extract(last + 1, path.Length() - last - 1, name);
    } else {
        name = path;
    }
}

bool CutLast(XString& path, char separator) {
    XString cut(path);
    if (EndsWithSeparator(cut, separator)) cut.Erase(cut.Length() - 1, 1);
    int32_t last;
    if (!cut.FindLastChar(separator, cut.Length(), &last)) return false;
    cut.Erase(last, cut.Length() - last);
    path = cut;
    return true;
}

}  // namespace XPath
