/*
 * Tells a file's kind by matching its first bytes against a table of fixed signatures, so that
 * messages can say what a rejected file holds. The path form reads at most kSniffBytes bytes and
 * hands them to the byte form. The byte form returns the first table entry whose whole signature
 * fits in the bytes read and matches them. FileKindName turns the result into words in the user's
 * language.
 */
#include "app/cli/CliFileKind.h"

#include <cstdio>
#include <cstring>

#include "app/cli/CliLanguage.h"

#ifdef _WIN32
#include "framework/win/WinApi.h"
#endif

namespace cli {

namespace {

struct Signature {
    FileKind kind;
    const char* bytes;
    size_t length;
};

// The longest signature below.
const size_t kSniffBytes = 8;

// Lengths are given explicitly because some signatures contain NUL bytes, which would end a C
// string early. An entry longer than the bytes read is skipped, so a two-byte file can still match
// the two-byte entry.
const Signature kSignatures[] = {
    {FileKind::kToneData, "ToneData", 8}, {FileKind::kPng, "\x89PNG\r\n\x1a\n", 8},
    {FileKind::kJpeg, "\xff\xd8\xff", 3}, {FileKind::kGif, "GIF87a", 6},
    {FileKind::kGif, "GIF89a", 6},        {FileKind::kTiff, "II*\0", 4},
    {FileKind::kTiff, "MM\0*", 4},        {FileKind::kBmp, "BM", 2},
};

FILE* OpenForReading(const std::string& path) {
#ifdef _WIN32
    // The UTF-8 path becomes UTF-16 so that names outside the system code page still open.
    // path.size() + 1 units suffice because each UTF-8 byte yields at most one UTF-16 unit. A
    // failed conversion gives null, which the caller reads as kUnknown.
    std::wstring wide(path.size() + 1, L'\0');
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
    if (n <= 0) return nullptr;
    return _wfopen(wide.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

}  // namespace

FileKind SniffFileKind(const unsigned char* bytes, size_t length) {
    for (const Signature& signature : kSignatures) {
        if (length >= signature.length &&
            std::memcmp(bytes, signature.bytes, signature.length) == 0) {
            return signature.kind;
        }
    }
    return FileKind::kUnknown;
}

FileKind SniffFileKind(const std::string& path) {
    FILE* file = OpenForReading(path);
    if (!file) return FileKind::kUnknown;
    unsigned char head[kSniffBytes];
    // A short or empty file gives a smaller length, which the byte form checks against each
    // signature before comparing.
    const size_t length = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return SniffFileKind(head, length);
}

std::string FileKindName(FileKind kind) {
    switch (kind) {
        case FileKind::kBmp:
            return Say("a BMP file", "BMP文件");
        case FileKind::kPng:
            return Say("a PNG image", "PNG图像");
        case FileKind::kJpeg:
            return Say("a JPEG image", "JPEG图像");
        case FileKind::kGif:
            return Say("a GIF image", "GIF图像");
        case FileKind::kTiff:
            return Say("a TIFF image", "TIFF图像");
        case FileKind::kToneData:
            return Say("a tone data file", "网纸文件");
        case FileKind::kUnknown:
            break;
    }
    return Say("unknown", "未知");
}

}  // namespace cli
