/*
 * Fills the three list tables the header declares and gives range-checked lookups into two of
 * them. Each row pairs the text the list shows with its command line alias. Expression and image
 * kind rows also carry the field switches and the code the tone data file gets.
 */
#include "app/XKMSettings.h"

namespace km {

const ExpressionEntry kExpressionEntries[kExpressionCount] = {
    {"没有", "none", false, 0, kToneKindOther, false},
    {"灰色尺度", "greyscale", false, 0, kToneKindGreyScale, false},
    {"网", "screen", true, 1, kToneKindOther, true},
    {"挂网", "hung-screen", false, 2, kToneKindOther, true},
    {"砂目", "sand", true, 3, kToneKindOther, true},
    {"线", "lines", true, 4, kToneKindOther, true},
    {"ディザ", "dither", false, 5, kToneKindOther, true},
    {"点描", "stipple", false, 6, kToneKindOther, true},
    {"砂挂网", "sand-screen", false, 7, kToneKindOther, true},
    {"其他", "other", true, -1, kToneKindOther, false},
};

const ImageKindEntry kImageKindEntries[kImageKindCount] = {
    {"图像", "image", true, 0, true, 1, kSuffixName},
    {"涂抹消耗", "smear", false, 1, false, 2, kSuffixNone},
    {"浓淡法", "shading", false, 2, true, 3, kSuffixShading},
    {"其他", "other", true, 2, true, 1, kSuffixName},
};

const SizeEntry kSizeEntries[kSizeCount] = {
    {"没有", "none"},
    {"横的长度", "horizontal"},
    {"纵的长度", "vertical"},
    {"横和纵的长度", "both"},
};

const ExpressionEntry& Expression(int32_t index) {
    // An index outside the list, such as -1 or 10, returns entry 0. For expressions that entry has
    // code 0, so no expression is written.
    return kExpressionEntries[(index >= 0 && index < kExpressionCount) ? index : 0];
}

const ImageKindEntry& ImageKind(int32_t index) {
    return kImageKindEntries[(index >= 0 && index < kImageKindCount) ? index : 0];
}

}  // namespace km
