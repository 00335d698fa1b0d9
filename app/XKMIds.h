#pragma once

#include <cstdint>

// The numbers shared by the main window and the application's command
// handler: control ids (a control's notifications arrive as the command of
// the same number) and the commands that no control starts.
namespace km {

enum : int32_t {
    kInfoFrame = 905,          // the frame around the tone information
    kGenerate = 910,           // argument: the XFile chosen in the save dialog
    kValidate = 915,           // argument: bool*, true when the settings are valid
    kTonePreview = 1010,       // image preview of the tone image
    kToneScaleChanged = 1015,  // the tone preview changed its scale
    kImportTone = 1020,        // argument: the XFile to import
    kOpenTone = 1022,          // argument: the tone data XFile to open
    kAdoptTone = 1025,         // argument: XKMCommand::Adoption*, a tile made elsewhere
    kScaleList = 1030,         // the preview scale list
    kTiledView = 1035,         // the tone preview is tiled or not: turns it over
    kSizeText = 1040,          // physical size of the tone image
    kThumbnailPreview = 1110,  // image preview of the thumbnail
    kImportThumbnail = 1120,   // argument: the XFile to import
    kCutThumbnail = 1125,      // the thumbnail becomes a cut of the tone image
    kFileInfo = 2010,          // edit: file information
    kExpression = 2210,        // list: expression
    kExpressionLabel = 2220,
    kLineCount = 2310,  // edit: line count
    kLineCountLabel = 2320,
    kLineCountUnit = 2330,
    kImageKind = 2410,  // list: image kind
    kImageKindLabel = 2420,
    kName = 2510,  // edit: name
    kNameLabel = 2520,
    kDensityFrom = 2610,  // edit: first density
    kDensityTo = 2620,    // edit: second density
    kRepeat = 2630,       // check box: repeat
    kDensityLabel = 2640,
    kDensitySeparator = 2650,
    kDensityUnit = 2660,
    kSize = 2710,  // list: which side is one repeat period
    kSizeLabel = 2720,
    kToneName = 2810,  // derived tone name
    kLoadPreferences = 10110,
    kSavePreferences = 10120,
    kDefaultFileName = 10210,  // argument: XString* to receive the name
};

// The most bytes each edit field takes.
constexpr int32_t kLineCountBytes = 5;
constexpr int32_t kNameBytes = 16;
constexpr int32_t kDensityBytes = 3;
constexpr int32_t kFileInfoBytes = 256;

}  // namespace km
