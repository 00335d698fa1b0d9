#pragma once

#include <cstdint>

#include "pattern/XPatternRequest.h"
#include "tonefile/XString.h"

class XImage;

// What the generator made: the numbers that describe the tile truthfully.
struct XPatternReport {
    int32_t width = 0;  // tile size in pixels
    int32_t height = 0;
    double lines = 0;  // achieved lines per inch (screen, lines); the asked grain (sand); else 0
    double angle = 0;  // achieved angle in degrees (screen, lines); else 0
    // The achieved line count and angle lie within the request's tolerance.
    // When no tile up to the largest side does, the closest one is made and
    // this is false.
    bool withinTolerance = true;
    // The screen's lattice in the tile: the tile's top edge (width, 0) spans
    // periodsAlong screen periods along the screen's direction and
    // periodsAcross across it; for lines, the line phase advances by
    // periodsAlong over the tile's width and by periodsAcross over its height.
    int32_t periodsAlong = 0;
    int32_t periodsAcross = 0;
    // The gradation's length after rounding to whole repeats; 0 when flat.
    int32_t length = 0;
};

// The tone settings that describe a generated tile, as list indices and field
// texts of the tone settings (expression list, line count field, image kind
// list, density fields and repeat check).
struct XPatternSettings {
    int32_t expression = 0;   // index in the expression list
    XString lineCount;        // "%.1f" text; empty when the expression has no line count
    int32_t imageKind = 0;    // index in the image kind list
    int32_t densityFrom = 0;  // percent
    int32_t densityTo = 0;    // percent
    bool repeat = false;
};

// Makes seamless tone tiles: one byte of ink per pixel (0 paper, 255 full
// ink), bilevel unless grey edges are asked for. The same request gives the
// same bytes on every platform. The work runs under the current progress
// (ProgressBegin and ProgressStep), so a caller that creates one shows it and
// lets the user cancel, which arrives as XError kCancelled.
class XPatternGenerator {
  public:
    // Replaces the image's content with the tile and describes it. A request
    // that fails Check raises XError kGeneric and leaves the image as it was;
    // a tile that memory cannot hold raises kNoMemory.
    static void Generate(const XPatternRequest& request, XImage& tile, XPatternReport& report);

    // Only the tile's geometry (size, achieved line count and angle), without
    // drawing it: cheap, for showing what a request will give.
    static void Plan(const XPatternRequest& request, XPatternReport& report);

    // The settings that describe the tile: the expression of the kind, the
    // achieved line count, a flat tone as "涂抹消耗" with its density, a
    // gradation as "浓淡法" with its range and repeat.
    static void Settings(const XPatternRequest& request, const XPatternReport& report,
                         XPatternSettings& settings);
};
