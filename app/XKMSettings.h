#pragma once

#include <cstdint>
#include <vector>

#include "tonefile/XString.h"

// The entries of the tone settings' three lists and what each one means for
// the field rules, the tone name and the tone data file. The list index is
// the selection. Each entry also has a short ASCII alias for the command line.
namespace km {

enum ToneNameSuffix { kSuffixNone, kSuffixName, kSuffixShading };

enum : int32_t {
    kToneKindOther = 1,
    kToneKindGreyScale = 2,
};

struct ExpressionEntry {
    const char* text;  // as the list shows it
    const char* alias;
    bool lineCount;  // the line count field is enabled
    int32_t code;    // expression code written; 0 writes none
    int32_t toneKind;
    bool namesTone;  // the text starts the tone name
};

struct ImageKindEntry {
    const char* text;
    const char* alias;
    bool name;            // the name field is enabled
    int32_t densityForm;  // 0 off, 1 single density, 2 range
    bool size;            // the size list is enabled
    int32_t code;         // image kind code written
    ToneNameSuffix suffix;
};

struct SizeEntry {
    const char* text;
    const char* alias;
};

enum : int32_t {
    kSizeNone = 0,
    kSizeHorizontal = 1,
    kSizeVertical = 2,
    kSizeBoth = 3,
};

// The items of a tone data file, by id.
enum : uint32_t {
    kItemToneImage = 111,
    kItemThumbnail = 112,
    kItemFileInfo = 113,
    kItemToneKind = 121,
    kItemName = 122,
    kItemExpression = 123,
    kItemImageKind = 124,
    kItemPitch = 125,
    kItemWidthPeriod = 126,
    kItemHeightPeriod = 127,
    kItemDensityFrom = 128,
    kItemDensityTo = 129,
    kItemRepeat = 130,
};

constexpr int32_t kExpressionCount = 10;
constexpr int32_t kImageKindCount = 4;
constexpr int32_t kSizeCount = 4;

extern const ExpressionEntry kExpressionEntries[kExpressionCount];
extern const ImageKindEntry kImageKindEntries[kImageKindCount];
extern const SizeEntry kSizeEntries[kSizeCount];

// The entry of a selection; a selection outside the list counts as entry 0.
const ExpressionEntry& Expression(int32_t index);
const ImageKindEntry& ImageKind(int32_t index);

template <class Entry, int32_t N>
std::vector<XString> ListTexts(const Entry (&entries)[N]) {
    std::vector<XString> texts;
    for (const Entry& entry : entries) texts.push_back(entry.text);
    return texts;
}

}  // namespace km
