#pragma once

#include <cstdint>
#include <functional>

#include "tonefile/XSetStream.h"

class XFile;
class XImage;
class XString;

// Writes one tone data file: the magic "ToneData", then one chunk per item.
// Call the item operations in the file's item order, then Finish, then
// destroy the writer, which writes out what is buffered and closes the file.
class XToneDataExport {
  public:
    enum ItemType : uint16_t {
        kImage = 1,
        kText = 2,
        kInteger = 3,
    };
    static constexpr char kMagic[9] = "ToneData";

    // Opens the target for writing, empties it and puts the magic.
    explicit XToneDataExport(XFile& target);
    XToneDataExport(const XToneDataExport&) = delete;
    XToneDataExport& operator=(const XToneDataExport&) = delete;

    // A chunk of type 3 holding the value as a big-endian s32.
    static void WriteInteger(XSetStream& stream, uint32_t id, int32_t value);
    // A chunk of type 2: the byte count, then the bytes without terminator.
    static void WriteText(XSetStream& stream, uint32_t id, const XString& text);
    // A chunk of type 1 holding the image item (filtered rows, or one bit
    // per pixel when every sample is 0 or 255).
    static void WriteImage(XSetStream& stream, uint32_t id, const XImage& image);

    // Writes out the buffer and cuts the file to the bytes written.
    virtual void Finish();

    XSetStream stream;
};

// Writes a file the safe way: when the target exists (or the platform stages
// every output) the bytes go to a new hidden sibling that replaces the target
// only once complete; otherwise the target is created and written directly.
// When `write` or the replacement throws, the file being written is deleted
// (errors of that delete are swallowed) and the first error continues.
void WriteReplacing(XFile& target, const std::function<void(XFile& written)>& write);
