/*
 * Opens a tone data file into an XKMOpenedTone and records what generating it again would alter.
 * Read checks the magic, then lets XToneDataReader stream the tone image rows into an ImageSink
 * and copies the thumbnail through a second sink. It then hands the item list to ItemReader, whose
 * Decide turns items back into list selections and field texts and notes each difference it
 * detects as a Change. Apply replays those values through the command handler, lists before texts,
 * so field enabling follows the selections. The Find helpers search for the whole values that give
 * the stored 16.16 numbers, and the Change texts format the warning in Chinese or English.
 */
#include "app/XKMToneOpener.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "app/XKMCommand.h"
#include "app/XKMIds.h"
#include "app/XKMSettings.h"
#include "framework/XProgress.h"
#include "tonefile/XFile.h"
#include "tonefile/XGetStream.h"
#include "tonefile/XGrey.h"
#include "tonefile/XResolution.h"
#include "tonefile/XToneDataExport.h"
#include "tonefile/XToneDataReader.h"

namespace {

typedef XKMOpenedTone::Change Change;

const char kWarningTitle[] = "注意";
const char kNotToneDataText[] = "不是网纸文件";
const char kDamagedText[] = "网纸文件已损坏";
const char kChangesHeading[] = "这个网纸文件有本程序不会这样写的项目，再生成时将改变：";

// Resolutions tried first, as tone images are mostly made at one of them.
const int32_t kCommonResolutions[] = {600, 1200, 300, 350, 400, 720, 72};
// Line counts are kept to a tenth: 10 to 10000 tenths (1.0 to 1000.0).
const int32_t kFewestTenths = 10;
const int32_t kMostTenths = 10000;
// Put in the line count field when the pitch is 0 or matches no resolution and line count, so an
// enabled field is never left empty.
const char kUnknownLineCount[] = "50.0";
const int32_t kWholePercent = 100;

// The writer's order of items; its index ranks them.
const uint32_t kItemOrder[] = {km::kItemToneImage,   km::kItemThumbnail, km::kItemFileInfo,
                               km::kItemExpression,  km::kItemToneKind,  km::kItemPitch,
                               km::kItemImageKind,   km::kItemName,      km::kItemDensityFrom,
                               km::kItemDensityTo,   km::kItemRepeat,    km::kItemWidthPeriod,
                               km::kItemHeightPeriod};

// A linear search giving the position in kItemOrder; for example, kItemExpression gives 3. An id
// absent from the table gives -1, and Take treats such an item as unknown.
int32_t Rank(uint32_t id) {
    for (size_t i = 0; i < sizeof kItemOrder / sizeof kItemOrder[0]; ++i) {
        if (kItemOrder[i] == id) return static_cast<int32_t>(i);
    }
    return -1;
}

// The type the writer gives each id. Take treats a known id stored with another type like an
// unknown item, so a text never gets read as an integer.
uint16_t ItemType(uint32_t id) {
    switch (id) {
        case km::kItemToneImage:
        case km::kItemThumbnail:
            return XToneDataExport::kImage;
        case km::kItemFileInfo:
        case km::kItemName:
            return XToneDataExport::kText;
        default:
            return XToneDataExport::kInteger;
    }
}

// Puts the rows of an image item straight into an image, one byte of ink
// per pixel, turning stored columns back into the image's own and colours
// into grey.
class ImageSink : public XToneImageSink {
  public:
    ImageSink(XImage& image, bool counted) : image(image), counted(counted) {}

    // Keeps the item's layout for Row and sizes the image to the item's width and height with one
    // byte per pixel. When counted, each stored row is one progress step.
    void Begin(const XToneImageItem& item) override {
        stored = item;
        image.Create(XRect(0, 0, item.width, item.height), 1);
        if (counted) ProgressBegin(static_cast<int32_t>(item.storedHeight));
    }

    // r is the stored row index. When the item is transposed, the stored row and column are
    // swapped before the write.
    void Row(int32_t r, const uint8_t* row) override {
        const int32_t count = static_cast<int32_t>(stored.storedWidth);
        // Three bytes per pixel are folded into one grey value through Grey. Any other pixel size
        // is read one byte at a time.
        const bool colour = stored.pixelBytes == 3;
        for (int32_t p = 0; p < count; ++p) {
            const uint8_t* pixel = row + (colour ? 3 * p : p);
            const uint8_t ink = colour ? Grey(pixel[0], pixel[1], pixel[2]) : pixel[0];
            if (stored.transposed) {
                *image.PixelAt(r, p) = ink;
            } else {
                *image.PixelAt(p, r) = ink;
            }
        }
        if (counted) ProgressStep();
    }

  private:
    XImage& image;
    bool counted;  // rows are steps of the current progress
    XToneImageItem stored;
};

// Built from the pointer and the size, so the stored text needs no terminator.
void Text(const XToneItem& item, XString& text) {
    text = XString(item.text.data(), static_cast<int32_t>(item.text.size()));
}

// Writes the bare number with no percent sign; 100 becomes "100".
void FromPercent(int32_t percent, XString& text) {
    text.FromInt(percent);
}

// Walks the items into the document, noting what will change.
class ItemReader {
  public:
    // Takes every item in file order. Nothing is decided until Decide runs.
    ItemReader(const XToneDataReader& reader, XKMOpenedTone& tone) : tone(tone) {
        for (const XToneItem& item : reader.Items()) Take(item);
    }

    // The order matters. The line count depends on the chosen expression, and the densities, size
    // and name depend on the chosen image kind. DecideOrder runs last so it sees every id that an
    // earlier step dropped.
    void Decide() {
        DecideExpression();
        DecideImageKind();
        DecideLineCount();
        DecideDensities();
        DecideSize();
        // The name is read only where the image kind enables the name field. An empty name counts
        // as left out.
        Keep(
            km::kItemName,
            [&](const XToneItem& item) {
                Text(item, tone.name);
                return !tone.name.IsEmpty();
            },
            km::kImageKindEntries[tone.imageKind].name);
        Keep(km::kItemFileInfo, [&](const XToneItem& item) {
            Text(item, tone.fileInfo);
            return !tone.fileInfo.IsEmpty();
        });
        DecideOrder();
    }

  private:
    // Each id is kept only at its first occurrence, which also goes into sequence. An empty image
    // is noted as left out, yet stays in found. A colour image is noted but kept.
    void Take(const XToneItem& item) {
        const int32_t rank = Rank(item.id);
        if (rank < 0 || item.type != ItemType(item.id)) {
            Note(item.id, Change::kUnknownItem);
            return;
        }
        if (found.count(item.id)) {
            Note(item.id, Change::kUnheld);  // only the first one is read
            return;
        }
        found[item.id] = &item;
        sequence.push_back(item.id);
        if (item.type == XToneDataExport::kImage) {
            if (item.image.empty) {
                Note(item.id, Change::kUnheld);
            } else if (item.image.pixelBytes != 1) {
                Note(item.id, Change::kColour);
            }
        }
    }

    // kUnheld and kUnknownItem ids go into dropped, so DecideOrder ignores them. value is what
    // gets written instead, for kDensity, kPitch and kValue.
    void Note(uint32_t id, Change::Reason reason, int32_t value = 0) {
        tone.changes.push_back(Change{id, reason, value});
        if (reason == Change::kUnheld || reason == Change::kUnknownItem) dropped.insert(id);
    }

    const XToneItem* Item(uint32_t id) const {
        const auto it = found.find(id);
        return it == found.end() ? nullptr : it->second;
    }

    // Reads the item when the settings write it; when they do not, notes it
    // as left out.
    template <class Reader>
    void Keep(uint32_t id, Reader read, bool written = true) {
        // A missing item notes nothing. With written false, read is never called, so an item that
        // is present is always noted as left out.
        const XToneItem* item = Item(id);
        if (item && (!written || !read(*item))) Note(id, Change::kUnheld);
    }

    // A missing tone kind counts as "other" and is noted as added. Grey scale selects entry 1 and
    // drops any expression code. Another unknown kind is noted as becoming "other".
    void DecideExpression() {
        const XToneItem* kind = Item(km::kItemToneKind);
        const XToneItem* code = Item(km::kItemExpression);
        const int32_t toneKind = kind ? kind->integer : km::kToneKindOther;
        if (!kind) Note(km::kItemToneKind, Change::kAdded);
        if (toneKind == km::kToneKindGreyScale) {
            tone.expression = 1;
            if (code) Note(km::kItemExpression, Change::kUnheld);
            return;
        }
        if (toneKind != km::kToneKindOther) {
            Note(km::kItemToneKind, Change::kValue, km::kToneKindOther);
        }
        tone.expression = 0;
        if (!code) return;
        // Entries with code 0 are skipped, so a stored code 0 never matches and is noted as left
        // out. For example, code 3 selects entry 4.
        for (int32_t i = 0; i < km::kExpressionCount; ++i) {
            if (km::kExpressionEntries[i].code != 0 &&
                km::kExpressionEntries[i].code == code->integer) {
                tone.expression = i;
                return;
            }
        }
        Note(km::kItemExpression, Change::kUnheld);
    }

    // With no image kind item, entry 0 is chosen and the item is noted as added. An unknown code
    // also falls back to entry 0 and is noted as becoming entry 0's code, 1.
    void DecideImageKind() {
        const XToneItem* kind = Item(km::kItemImageKind);
        const bool densities = Item(km::kItemDensityFrom) || Item(km::kItemDensityTo);
        tone.imageKind = 0;
        if (!kind) {
            Note(km::kItemImageKind, Change::kAdded);
            return;
        }
        for (int32_t i = 0; i < km::kImageKindCount; ++i) {
            const km::ImageKindEntry& entry = km::kImageKindEntries[i];
            if (entry.code != kind->integer) continue;
            // Two entries write code 1; the one with densities is "other".
            if (entry.densityForm == XKMCommand::kNoDensity && densities) continue;
            tone.imageKind = i;
            return;
        }
        Note(km::kItemImageKind, Change::kValue, km::kImageKindEntries[0].code);
    }

    // The expression chosen earlier decides whether a pitch is kept. On success, FindPitch fills
    // both the resolution and the line count text.
    void DecideLineCount() {
        const bool enabled = km::kExpressionEntries[tone.expression].lineCount;
        const XToneItem* pitch = Item(km::kItemPitch);
        // A line count below 1 writes no pitch.
        tone.lineCount = "0.0";
        if (!pitch) return;
        if (!enabled) {
            Note(km::kItemPitch, Change::kUnheld);
            return;
        }
        if (pitch->integer == 0) {
            // Written without a resolution: any line count gives it.
            tone.lineCount = kUnknownLineCount;
            return;
        }
        if (!XKMToneOpener::FindPitch(pitch->integer, tone.resolution, tone.lineCount)) {
            // Resetting to 0 marks the resolution as unknown, because FindPitch sets it only on
            // success.
            tone.resolution = 0;
            // FindPitch refuses any pitch of 0 or less, so a negative pitch arrives here and is
            // dropped. A positive pitch that nothing matches is kept with a placeholder line
            // count.
            if (pitch->integer < 0) {
                Note(km::kItemPitch, Change::kUnheld);
                return;
            }
            tone.lineCount = kUnknownLineCount;
            Note(km::kItemPitch, Change::kPitch, 0);
        }
    }

    // Without densities, both density items and the repeat item are dropped. Otherwise, a missing
    // "to" defaults to 100 and a missing "from" to 0, and each is noted as added.
    void DecideDensities() {
        const int32_t form = km::kImageKindEntries[tone.imageKind].densityForm;
        tone.densityFrom = "0";
        tone.densityTo = "100";
        if (form == XKMCommand::kNoDensity) {
            Keep(km::kItemDensityFrom, [](const XToneItem&) { return false; });
            Keep(km::kItemDensityTo, [](const XToneItem&) { return false; });
            Keep(km::kItemRepeat, [](const XToneItem&) { return false; });
            return;
        }
        const XToneItem* to = Item(km::kItemDensityTo);
        const XToneItem* from = Item(km::kItemDensityFrom);
        if (!to) Note(km::kItemDensityTo, Change::kAdded);
        if (!from) Note(km::kItemDensityFrom, Change::kAdded);
        int32_t toPercent = kWholePercent;
        if (to) Percent(*to, toPercent);
        FromPercent(toPercent, tone.densityTo);
        // A single density writes "from" equal to "to". A stored "from" that differs from the
        // fixed value of "to" is noted as becoming that percent, and repeat is dropped.
        if (form == XKMCommand::kSingleDensity) {
            tone.densityFrom = tone.densityTo;
            if (from && from->integer != XKMCommand::DensityFixed(toPercent)) {
                Note(km::kItemDensityFrom, Change::kDensity, toPercent);
            }
            Keep(km::kItemRepeat, [](const XToneItem&) { return false; });
            return;
        }
        int32_t fromPercent = 0;
        if (from) Percent(*from, fromPercent);
        FromPercent(fromPercent, tone.densityFrom);
        // A range keeps the repeat flag. Any stored value other than 1 is noted as becoming 1.
        Keep(km::kItemRepeat, [&](const XToneItem& item) {
            tone.repeat = true;
            if (item.integer != 1) Note(km::kItemRepeat, Change::kValue, 1);
            return true;
        });
    }

    // On failure, percent keeps the nearest whole percent, and that percent is the value the
    // change reports.
    void Percent(const XToneItem& item, int32_t& percent) {
        if (!XKMToneOpener::FindPercent(item.integer, percent)) {
            Note(item.id, Change::kDensity, percent);
        }
    }

    // The size selection is built from which period items exist; both give 1|2 = 3, kSizeBoth.
    // Each period must equal the image side in 16.16, so a 64-pixel width expects 4194304.
    void DecideSize() {
        const bool enabled = km::kImageKindEntries[tone.imageKind].size;
        const XToneItem* width = Item(km::kItemWidthPeriod);
        const XToneItem* height = Item(km::kItemHeightPeriod);
        if (!enabled) {
            tone.size = km::kSizeNone;
            Keep(km::kItemWidthPeriod, [](const XToneItem&) { return false; });
            Keep(km::kItemHeightPeriod, [](const XToneItem&) { return false; });
            return;
        }
        tone.size = (width ? km::kSizeHorizontal : 0) | (height ? km::kSizeVertical : 0);
        if (width && width->integer != Side(tone.toneImage.Width())) {
            Note(km::kItemWidthPeriod, Change::kPeriod);
        }
        if (height && height->integer != Side(tone.toneImage.Height())) {
            Note(km::kItemHeightPeriod, Change::kPeriod);
        }
    }

    // Clamped because 32768 pixels or more would pass INT32_MAX once shifted.
    static int32_t Side(int32_t pixels) {
        const int64_t fixed = static_cast<int64_t>(pixels) << 16;
        return fixed > INT32_MAX ? INT32_MAX : static_cast<int32_t>(fixed);
    }

    // Items the writer keeps come out in its order.
    void DecideOrder() {
        int32_t last = -1;
        for (uint32_t id : sequence) {
            if (dropped.count(id)) continue;
            const int32_t rank = Rank(id);
            if (rank < last) {
                tone.changes.push_back(Change{0, Change::kOrder, 0});
                return;
            }
            last = rank;
        }
    }

    XKMOpenedTone& tone;
    std::map<uint32_t, const XToneItem*> found;  // the first item of each id
    // The ids of first occurrences in file order, used only by DecideOrder.
    std::vector<uint32_t> sequence;
    // The ids noted as unknown or left out.
    std::set<uint32_t> dropped;
};

}  // namespace

// The file name in quotes, then either the "not tone data" text or the damage text with the
// reader's reason in parentheses.
bool XKMOpenError::GetMessageText(XString& text) const {
    text = "“";
    text.Append(fileName);
    text.Append("”");
    if (damage.empty()) {
        text.Append(kNotToneDataText);
        return true;
    }
    text.Append(kDamagedText);
    text.Append("（");
    text.Append(damage.c_str());
    text.Append("）");
    return true;
}

const char* XKMToneOpener::WarningTitle() {
    return kWarningTitle;
}

// Files shorter than the 8-byte magic are refused before anything is read.
bool XKMToneOpener::IsToneDataFile(XFile& file) {
    XGetStream in(file);
    char magic[8] = {};
    if (in.Length() < 8) return false;
    in.GetBytes(magic, 8);
    return std::memcmp(magic, XToneDataExport::kMagic, 8) == 0;
}

// The magic is checked first, so a foreign file gives an XKMOpenError with an empty reason.
// XToneDataError becomes XKMOpenError carrying its reason, and other exceptions pass through.
void XKMToneOpener::Read(XFile& file, XKMOpenedTone& tone) {
    XString name;
    file.GetName(name);
    if (!IsToneDataFile(file)) throw XKMOpenError(name, "");
    ImageSink sink(tone.toneImage, true);
    try {
        // The tone image rows stream into tone.toneImage while the items are read, counted as
        // progress.
        XToneDataReader reader(file, km::kItemToneImage, sink, true);
        ItemReader items(reader, tone);
        const XToneItem* thumbnail = reader.Find(km::kItemThumbnail);
        if (thumbnail && thumbnail->type == XToneDataExport::kImage && !thumbnail->image.empty) {
            // The reader has turned the pixels back into the image's rows.
            XToneImageItem image = thumbnail->image;
            // Resetting the layout makes ImageSink write row y of the stored pixels to image row
            // y, with no progress counting.
            image.transposed = 0;
            image.storedWidth = static_cast<uint32_t>(image.width);
            image.storedHeight = static_cast<uint32_t>(image.height);
            ImageSink thumbnailSink(tone.thumbnail, false);
            thumbnailSink.Begin(image);
            // The stride covers whole pixels; a 3-byte image 100 pixels wide has rows of 300
            // bytes.
            const size_t row = static_cast<size_t>(image.width) * image.pixelBytes;
            for (int32_t y = 0; y < image.height; ++y) {
                thumbnailSink.Row(y, image.pixels.data() + row * static_cast<size_t>(y));
            }
        }
        // Decide runs after the tone image is loaded, because DecideSize compares the periods with
        // its sides.
        items.Decide();
    } catch (const XToneDataError& error) {
        throw XKMOpenError(name, error.reason);
    }
}

// Each selection is sent as a command, so the handler updates which fields are enabled before any
// text is typed. Size and repeat are set only when enabled.
void XKMToneOpener::Apply(const XKMOpenedTone& tone, XCommand& command) {
    const auto choose = [&](int32_t id, int32_t index) {
        command.SetControlSelection(id, index);
        command.Command(id, nullptr);
    };
    // Only fields the lists leave enabled are typed into.
    const auto type = [&](int32_t id, const XString& text) {
        if (!command.IsControlEnabled(id)) return;
        command.SetControlText(id, text);
        command.Command(id, nullptr);
    };
    choose(km::kExpression, tone.expression);
    choose(km::kImageKind, tone.imageKind);
    type(km::kLineCount, tone.lineCount);
    type(km::kName, tone.name);
    type(km::kDensityFrom, tone.densityFrom);
    type(km::kDensityTo, tone.densityTo);
    if (command.IsControlEnabled(km::kRepeat)) {
        command.SetControlChecked(km::kRepeat, tone.repeat);
        command.Command(km::kRepeat, nullptr);
    }
    if (command.IsControlEnabled(km::kSize)) choose(km::kSize, tone.size);
    type(km::kFileInfo, tone.fileInfo);
}

// cell is the pitch in pixels. At 600 dpi, pitch 786432 gives cell 12, so the nearest line count
// is 500 tenths. The loop then tries "49.8" to "50.2", skips values outside 1.0 to 1000.0, and
// returns the first text whose CellPitch gives back the pitch exactly.
bool XKMToneOpener::LineCountFor(int32_t pitch, int32_t resolution, XString& lineCount) {
    if (pitch <= 0 || resolution <= 0) return false;
    const double cell = pitch / 65536.0;
    const int32_t nearest = static_cast<int32_t>(std::lround(resolution * 10 / cell));
    for (int32_t tenths = nearest - 2; tenths <= nearest + 2; ++tenths) {
        if (tenths < kFewestTenths || tenths > kMostTenths) continue;
        char text[16];
        std::snprintf(text, sizeof text, "%d.%d", static_cast<int>(tenths / 10),
                      static_cast<int>(tenths % 10));
        const XString candidate(text);
        if (XKMCommand::CellPitch(resolution, candidate.ToFloat()) == pitch) {
            lineCount = candidate;
            return true;
        }
    }
    return false;
}

// Common resolutions are tried first, then every resolution from XResolution::kLowest to kHighest.
// The first match wins, so a pitch that fits both 600 and 1200 reports 600.
bool XKMToneOpener::FindPitch(int32_t pitch, int32_t& resolution, XString& lineCount) {
    if (pitch <= 0) return false;
    const auto found = [&](int32_t dpi) {
        if (!LineCountFor(pitch, dpi, lineCount)) return false;
        resolution = dpi;
        return true;
    };
    for (int32_t dpi : kCommonResolutions) {
        if (found(dpi)) return true;
    }
    for (int32_t dpi = XResolution::kLowest; dpi <= XResolution::kHighest; ++dpi) {
        if (found(dpi)) return true;
    }
    return false;
}

// The exact percent is clamped to 0..100 and rounded; 32768 gives 50. The rounded percent and its
// two neighbours, limited to 0..100, are then checked against DensityFixed.
bool XKMToneOpener::FindPercent(int32_t fixed, int32_t& percent) {
    const double exact = fixed * 100.0 / 65536.0;
    percent = static_cast<int32_t>(std::lround(exact < 0 ? 0 : exact > 100 ? 100 : exact));
    for (int32_t p = percent - 1; p <= percent + 1; ++p) {
        if (p >= 0 && p <= kWholePercent && XKMCommand::DensityFixed(p) == fixed) {
            percent = p;
            return true;
        }
    }
    return false;
}

namespace {

struct ReasonTexts {
    const char* chinese;  // "%d" takes the value where there is one
    const char* english;
};

// Indexed by Change::Reason.
const ReasonTexts kReasonTexts[] = {
    {"本程序不写的项目，将去掉", "not an item this program writes: left out"},
    {"与其他设置不符，将去掉", "does not go with the other settings: left out"},
    {"没有此项目，将写入", "missing: written"},
    {"浓度不是整数百分比，将写为 %d％", "not a whole percent: becomes %d %%"},
    {"彩色图像，将写为灰度图像", "a colour image: becomes grey"},
    {"网点间距无法由分辨率和线数得到，将写为 %d",
     "no resolution and line count give this cell pitch: becomes %d"},
    {"不是图像的尺寸，将写为图像的尺寸", "not the image's side: becomes it"},
    {"将写为 %d", "becomes %d"},
    {"项目的顺序将改为本程序的顺序", "the items are written in this program's order"},
};

// "item 128: " and the reason, in one language.
std::string Format(const char* item, const char* reason, const Change& change) {
    // The reason text is the format, and %% prints a percent sign. For example, a kDensity change
    // on item 128 with value 50 gives "item 128: not a whole percent: becomes 50 %". A kOrder
    // change has no item, so it gets no prefix.
    char text[256];
    std::snprintf(text, sizeof text, reason, static_cast<int>(change.value));
    if (change.reason == Change::kOrder) return text;
    char number[48];
    std::snprintf(number, sizeof number, "%s %u: ", item, static_cast<unsigned>(change.item));
    return std::string(number) + text;
}

}  // namespace

// Picks the Chinese row of the reason's texts.
void XKMToneOpener::ChangeText(const Change& change, XString& text) {
    text = Format("项目", kReasonTexts[change.reason].chinese, change).c_str();
}

// The heading, then one line per change, each after a newline. An empty list gives the heading
// alone.
void XKMToneOpener::ChangesText(const std::vector<Change>& changes, XString& text) {
    text = kChangesHeading;
    for (const Change& change : changes) {
        XString line;
        ChangeText(change, line);
        text.Append("\n");
        text.Append(line);
    }
}

// The same format with the English row, for the command line.
std::string XKMToneOpener::ChangeInEnglish(const Change& change) {
    return Format("item", kReasonTexts[change.reason].english, change);
}
