#include "framework/win/WFileFilter.h"

#include <cstring>
#include <string>

namespace {

// The label of the entry that matches every file, "全部文件" (GBK bytes: the
// program's interface language).
const char kAllFiles[] = "\xC8\xAB\xB2\xBF\xCE\xC4\xBC\xFE";

// The longest prefix of text within limit bytes that ends on a character
// boundary: bytes 1...127 are whole characters, any other byte starts a
// two-byte character.
size_t FitCharacters(const std::string& text, size_t limit) {
    size_t end = 0;
    while (end < text.size()) {
        const unsigned char byte = static_cast<unsigned char>(text[end]);
        const size_t next = end + (byte >= 1 && byte <= 127 ? 1 : 2);
        if (next > limit || next > text.size()) break;
        end = next;
    }
    return end;
}

void AppendBytes(XBuffer& list, const std::string& bytes) {
    const int32_t at = list.Size();
    list.Resize(at + static_cast<int32_t>(bytes.size()));
    list.WriteAt(at, bytes.data(), static_cast<int32_t>(bytes.size()));
}

}  // namespace

void WFileFilter::Append(XBuffer& list, const char* description, const char* extension) {
    if (!description) description = "";
    if (!extension) extension = "";
    std::string pattern, label;
    if (std::strcmp(extension, "*") == 0) {
        pattern = "*";
        label = description;
    } else {
        pattern = std::string("*.") + extension;
        label = std::string(description) + " (" + pattern + ")";
    }
    AppendPattern(list, label, pattern);
}

void WFileFilter::AppendPattern(XBuffer& list, std::string label, std::string pattern) {
    // Each text keeps its terminator within its room, and the whole entry
    // with both terminators within one room; the pattern wins over the label.
    pattern.resize(FitCharacters(pattern, kTextRoom - 2));
    const size_t labelRoom = kTextRoom - 2 - pattern.size();
    label.resize(FitCharacters(label, labelRoom));
    std::string entry = label;
    entry.push_back('\0');
    entry += pattern;
    entry.push_back('\0');
    AppendBytes(list, entry);
}

void WFileFilter::AddFilter(const char* description, const char* extension) {
    Append(entries, description, extension);
}

void WFileFilter::AddFilter(const char* description,
                            std::initializer_list<const char*> extensions) {
    std::string pattern;
    for (const char* extension : extensions) {
        if (!pattern.empty()) pattern += ";";
        pattern += std::string("*.") + (extension ? extension : "");
    }
    AppendPattern(entries, std::string(description ? description : "") + " (" + pattern + ")",
                  pattern);
}

const char* WFileFilter::GetFilterString(XBuffer& out) const {
    out = entries;
    Append(out, kAllFiles, "*");
    AppendBytes(out, std::string(1, '\0'));
    return reinterpret_cast<const char*>(out.Data());
}
