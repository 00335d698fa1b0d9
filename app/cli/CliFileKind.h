#pragma once

#include <string>

// What a file holds, told from its first bytes, for messages about files
// that are not what a command takes.
namespace cli {

enum class FileKind { kUnknown, kBmp, kPng, kJpeg, kGif, kTiff, kToneData };

// The kind of the file at the path (UTF-8); kUnknown when it cannot be read
// or its first bytes are none of the known signatures.
FileKind SniffFileKind(const std::string& path);
// The kind told from the first bytes themselves.
FileKind SniffFileKind(const unsigned char* bytes, size_t length);

// "a PNG image", "a tone data file", ... or "unknown", in the user's
// language.
std::string FileKindName(FileKind kind);

}  // namespace cli
