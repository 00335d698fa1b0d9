/*
 * Writes a tone data file: the constructor empties the target and puts the magic, each static
 * writer puts one item's payload while an XChunk for its id and type is in scope, and Finish cuts
 * the file to the bytes written. WriteReplacing writes through a temporary sibling when the target
 * exists or the platform stages output.
 */
#include "tonefile/XToneDataExport.h"

#include "imaging/XImage.h"
#include "tonefile/XChunk.h"
#include "tonefile/XFile.h"
#include "tonefile/XStream.h"
#include "tonefile/XString.h"
#include "tonefile/XToneImage.h"

constexpr char XToneDataExport::kMagic[9];

XToneDataExport::XToneDataExport(XFile& target) : stream(target) {
    stream.Stream().SetLength(0);
    stream.PutBytes(kMagic, 8);
}

void XToneDataExport::WriteInteger(XSetStream& stream, uint32_t id, int32_t value) {
    XChunk chunk(stream, id, kInteger);
    stream.PutUInt32(static_cast<uint32_t>(value));
}

void XToneDataExport::WriteText(XSetStream& stream, uint32_t id, const XString& text) {
    XChunk chunk(stream, id, kText);
    stream.PutUInt32(static_cast<uint32_t>(text.Length()));
    stream.PutBytes(text.CStr(), text.Length());
}

void XToneDataExport::WriteImage(XSetStream& stream, uint32_t id, const XImage& image) {
    XChunk chunk(stream, id, kImage);
    ToneImage::Write(stream, image, ToneImage::kFiltered);
}

void XToneDataExport::Finish() {
    // The position is read before Flush so SetLength cuts the file exactly at the bytes this
    // writer put.
    const int32_t length = stream.Position();
    stream.Flush();
    stream.Stream().SetLength(length);
}

void WriteReplacing(XFile& target, const std::function<void(XFile& written)>& write) {
    const bool staged = target.Exists() || target.StagesNewFiles();
    XFile* written = &target;
    if (staged) {
        written = target.MakeTempSibling();
    } else {
        target.CreateFile();
    }
    // Until SetDone, unwinding deletes the written file, so SetDone comes only after ReplaceWith
    // has succeeded.
    StTempFile guard(&target, written, staged);
    write(*written);
    if (staged) target.ReplaceWith(*written);
    guard.SetDone();
}
