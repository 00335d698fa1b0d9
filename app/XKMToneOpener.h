#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/XError.h"
#include "imaging/XImage.h"
#include "tonefile/XString.h"

class XCommand;
class XFile;

// A tone data file that cannot be opened: not one at all, or damaged. Its
// message names the file.
class XKMOpenError : public XError {
  public:
    XKMOpenError(const XString& fileName, const std::string& damage)
        : XError(kGeneric, damage.empty() ? kNotToneData : kDamagedToneData),
          fileName(fileName),
          damage(damage) {}
    bool GetMessageText(XString& text) const override;
    TextSource GetTextSource() const override { return kOwnText; }

    XString fileName;
    std::string damage;  // empty when the file is no tone data file at all
};

// The settings document read back from a tone data file: its images and the
// field values that make the program write the same items again.
struct XKMOpenedTone {
    // Something of the file that generation will not write as it stands.
    struct Change {
        enum Reason {
            kUnknownItem,  // an item this program does not write: left out
            kUnheld,       // does not go with the other settings: left out
            kAdded,        // missing where the settings write it
            kDensity,      // not a whole percent: becomes value %
            kColour,       // three bytes per pixel: becomes grey
            kPitch,        // no resolution and line count give it: becomes value
            kPeriod,       // not the image's side: becomes it
            kValue,        // a value the settings cannot hold: becomes value
            kOrder,        // the items come in the writer's order
        };
        uint32_t item;
        Reason reason;
        int32_t value;
    };

    XImage toneImage;  // empty when the file has none
    XImage thumbnail;
    int32_t resolution = 0;  // 0 when unknown
    int32_t expression = 0;  // list indexes
    int32_t imageKind = 0;
    int32_t size = 0;
    XString lineCount;  // shown while the expression enables it
    XString name;
    XString densityFrom;
    XString densityTo;
    bool repeat = false;
    XString fileInfo;
    std::vector<Change> changes;
};

// Opens tone data files into the settings document: the one reader of the
// file walks its items, and each item's value becomes the field value that
// the writer turns into that item again.
class XKMToneOpener {
  public:
    // True when the file begins with the tone data magic; the first bytes,
    // not the name, say what a file is.
    static bool IsToneDataFile(XFile& file);
    // Reads the whole file. Refusals (no tone data file, damaged, larger
    // than this program writes) raise XKMOpenError naming the file; file
    // errors and a cancellation pass through.
    static void Read(XFile& file, XKMOpenedTone& tone);
    // Sets the fields through the handler's commands, as the user would set
    // them: lists first, then the texts the enabled fields show.
    static void Apply(const XKMOpenedTone& tone, XCommand& command);

    // The resolution and line count text ("%.1f") that give the cell pitch
    // item; false when none does.
    static bool FindPitch(int32_t pitch, int32_t& resolution, XString& lineCount);
    // The line count text ("%.1f", 1.0 to 1000.0) that gives the cell pitch
    // at the resolution; false when none does.
    static bool LineCountFor(int32_t pitch, int32_t resolution, XString& lineCount);
    // The whole percent whose 16.16 fraction is the density item; false
    // when none is (the nearest percent is given).
    static bool FindPercent(int32_t fixed, int32_t& percent);

    // The title of the warning, and one change in the interface's language.
    static const char* WarningTitle();
    static void ChangeText(const XKMOpenedTone::Change& change, XString& text);
    // The warning listing the changes, in the interface's language.
    static void ChangesText(const std::vector<XKMOpenedTone::Change>& changes, XString& text);
    // One change in English, for the command line.
    static std::string ChangeInEnglish(const XKMOpenedTone::Change& change);
};
