#include "app/XKMPreferences.h"

#include <cstring>

#include "tonefile/XChunk.h"
#include "tonefile/XFile.h"
#include "tonefile/XGetStream.h"
#include "tonefile/XSetStream.h"
#include "tonefile/XStream.h"

namespace {

const char kMagic[4] = {'K', 'p', 'M', 'l'};

// Chunk numbers; each chunk's type repeats its id.
enum : uint32_t {
    kWindowChunk = 110,
    kScaleChunk = 210,
    kFileInfoChunk = 310,
    kPatternChunk = 410,
    kViewChunk = 510,
};

const uint8_t kPlainChunk = 0;
const int32_t kWindowPayload = 20;  // flag and four coordinates
const int32_t kNumberPayload = 4;

// The pattern dialog's values, in the order they are stored: each as a text
// (a byte count and the bytes), list indices and checks as decimal numbers.
// A file cut short keeps the defaults for the values it does not reach, so
// files from before the line shape and the later values load as they were.
// The dot shape is kept by its value, which the first three shapes (圆, 方,
// 椭圆) have always had.
class PatternValues {
  public:
    explicit PatternValues(XKMPatternFields& fields) : fields(fields) {}

    template <class Visit>
    void Each(Visit visit) {
        visit(fields.kind);
        visit(fields.lines);
        visit(fields.angle);
        visit(fields.shape);
        visit(fields.densityFrom);
        visit(fields.densityTo);
        visit(fields.gradation);
        visit(fields.direction);
        visit(fields.length);
        visit(fields.repeat);
        visit(fields.resolution);
        visit(fields.seed);
        visit(fields.lineShape);
        visit(fields.amplitude);
        visit(fields.wavelength);
        visit(fields.dot);
        visit(fields.grain);
        visit(fields.matrix);
    }

  private:
    XKMPatternFields& fields;
};

void PutText(XSetStream& stream, const XString& text) {
    stream.PutUInt32(static_cast<uint32_t>(text.Length()));
    stream.PutBytes(text.CStr(), text.Length());
}

// One whole text from the chunk's remaining bytes; false, with nothing
// read into text, when the chunk ends before the text does.
bool GetText(XGetStream& stream, int64_t& left, XString& text) {
    if (left < kNumberPayload) return false;
    const int64_t count = stream.GetUInt32();
    left -= kNumberPayload;
    if (count > left) {
        left = 0;
        return false;
    }
    XString read;
    char* bytes = read.SetLength(static_cast<int32_t>(count));
    if (count > 0) stream.GetBytes(bytes, static_cast<int32_t>(count));
    left -= count;
    text = read;
    return true;
}

struct PutValue {
    XSetStream& stream;
    void operator()(const XString& text) const { PutText(stream, text); }
    void operator()(int32_t value) const {
        XString text;
        text.FromInt(value);
        PutText(stream, text);
    }
    void operator()(bool value) const { (*this)(int32_t(value ? 1 : 0)); }
};

struct GetValue {
    XGetStream& stream;
    int64_t& left;
    void operator()(XString& text) const {
        XString read;
        if (GetText(stream, left, read)) text = read;
    }
    void operator()(int32_t& value) const {
        XString read;
        bool ok = false;
        if (!GetText(stream, left, read)) return;
        const int32_t number = read.ToInt(&ok);
        if (ok) value = number;
    }
    void operator()(bool& value) const {
        int32_t number = value ? 1 : 0;
        (*this)(number);
        value = number != 0;
    }
};

}  // namespace

void XKMPreferences::Write(XFile& file) const {
    XSetStream stream(file);
    stream.PutBytes(kMagic, sizeof kMagic);
    {
        XChunk chunk(stream, kWindowChunk, kWindowChunk, kPlainChunk);
        stream.PutUInt32(maximized ? 1 : 0);
        stream.PutUInt32(static_cast<uint32_t>(windowRect.left));
        stream.PutUInt32(static_cast<uint32_t>(windowRect.top));
        stream.PutUInt32(static_cast<uint32_t>(windowRect.right));
        stream.PutUInt32(static_cast<uint32_t>(windowRect.bottom));
    }
    {
        XChunk chunk(stream, kScaleChunk, kScaleChunk, kPlainChunk);
        stream.PutUInt32(static_cast<uint32_t>(scaleIndex));
    }
    {
        XChunk chunk(stream, kFileInfoChunk, kFileInfoChunk, kPlainChunk);
        stream.PutUInt32(static_cast<uint32_t>(fileInfo.Length()));
        stream.PutBytes(fileInfo.CStr(), fileInfo.Length());
    }
    {
        XChunk chunk(stream, kPatternChunk, kPatternChunk, kPlainChunk);
        XKMPatternFields values = pattern;
        PatternValues(values).Each(PutValue{stream});
    }
    {
        XChunk chunk(stream, kViewChunk, kViewChunk, kPlainChunk);
        stream.PutUInt32(tiled ? 1 : 0);
    }
    stream.Flush();
    stream.Stream().SetLength(stream.Position());
}

void XKMPreferences::Read(XFile& file) {
    *this = XKMPreferences();
    XGetStream stream(file);
    const int32_t length = stream.Length();
    if (length < static_cast<int32_t>(sizeof kMagic)) return;
    char magic[sizeof kMagic];
    stream.GetBytes(magic, sizeof magic);
    if (std::memcmp(magic, kMagic, sizeof kMagic) != 0) return;

    XFindChunk finder(stream);
    int32_t lastPayload = -1;
    while (finder.Next()) {
        // A size that wraps the walk back would find the same chunks again.
        const int32_t payload = stream.Position();
        if (payload <= lastPayload) break;
        lastPayload = payload;
        // Only the bytes that the file really holds count.
        int64_t present = static_cast<int64_t>(length) - payload;
        if (present > finder.Size()) present = finder.Size();
        if (present < 0) present = 0;

        switch (finder.Id()) {
            case kWindowChunk:
                if (present < kWindowPayload) break;
                maximized = stream.GetUInt32() != 0;
                windowRect.left = static_cast<int32_t>(stream.GetUInt32());
                windowRect.top = static_cast<int32_t>(stream.GetUInt32());
                windowRect.right = static_cast<int32_t>(stream.GetUInt32());
                windowRect.bottom = static_cast<int32_t>(stream.GetUInt32());
                break;
            case kScaleChunk:
                if (present < kNumberPayload) break;
                scaleIndex = static_cast<int32_t>(stream.GetUInt32());
                break;
            case kFileInfoChunk: {
                if (present < kNumberPayload) break;
                int64_t count = stream.GetUInt32();
                if (count > present - kNumberPayload) count = present - kNumberPayload;
                XString text;
                char* bytes = text.SetLength(static_cast<int32_t>(count));
                if (count > 0) stream.GetBytes(bytes, static_cast<int32_t>(count));
                fileInfo = text;
                break;
            }
            case kPatternChunk: {
                XKMPatternFields values;
                int64_t left = present;
                PatternValues(values).Each(GetValue{stream, left});
                pattern = values;
                break;
            }
            case kViewChunk:
                if (present < kNumberPayload) break;
                tiled = stream.GetUInt32() != 0;
                break;
            default:
                break;
        }
    }
    if (scaleIndex < 0 || scaleIndex >= kScaleCount) scaleIndex = kDefaultScaleIndex;
}
