/*
 * Checks whether a pattern request can be made and builds its default file name. Check tests the
 * fields in a fixed order and returns the first problem it finds. It tests a kind-specific field
 * only when that kind's XPatternKinds entry says the kind uses it, so the kind index must be
 * checked before the entry is looked up. DefaultName joins the kind's name, its parameters, the
 * density, the gradient and ".tdt", with Number writing decimals the way a user types them.
 */
#include "pattern/XPatternRequest.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "pattern/XPatternKinds.h"
#include "tonefile/XString.h"

namespace {

bool Finite(double value) {
    return std::isfinite(value);
}

// A number as a user writes it: 60, 27.5, 133.333.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string result = text;
    while (!result.empty() && result.back() == '0') result.pop_back();
    if (!result.empty() && result.back() == '.') result.pop_back();
    return result;
}

}  // namespace

XPatternRequest::Problem XPatternRequest::Check() const {
    // The range test must come first, because XPatternKinds::Of is looked up with this value on
    // the next line.
    if (kind < kScreen || kind >= XPatternKinds::kCount) return kBadKind;
    const XPatternKind& uses = XPatternKinds::Of(kind);
    if (!XResolution::IsAllowed(resolution)) return kBadResolution;
    if (uses.lines) {
        // Screens and lines need at least two pixels per period to show one;
        // a grain needs at least one.
        const double smallest = kind == kSand ? 1.0 : 2.0;
        // A NaN fails every comparison, so finiteness is tested first. Example: 400 lines at 600
        // dpi is 1.5 pixels per period, refused for a screen but allowed for sand.
        if (!Finite(lines) || lines < kLeastLines || lines > kMostLines ||
            resolution / lines < smallest) {
            return kBadLines;
        }
    }
    if (uses.angle && (!Finite(angle) || std::fabs(angle) > kMostAngle)) return kBadAngle;
    if (uses.shape && (shape < kRound || shape > kDiamond)) return kBadShape;
    if (uses.lineShape) {
        if (lineShape < kStraight || lineShape > kZigzag) return kBadLineShape;
        if (lineShape != kStraight) {
            if (!Finite(amplitude) || amplitude < 0 || amplitude > kMostAmplitude) {
                return kBadAmplitude;
            }
            if (!Finite(wavelength) || wavelength < kLeastWavelength ||
                wavelength > kMostWavelength) {
                return kBadWavelength;
            }
        }
    }
    if (densityFrom < 0 || densityFrom > 100 || densityTo < 0 || densityTo > 100) {
        return kBadDensity;
    }
    if (gradient < kFlat || gradient > kVertical) return kBadGradient;
    // A flat tone must have equal densities and no repeat, and only a gradation needs a length.
    if (gradient == kFlat && (densityFrom != densityTo || repeat)) return kBadGradient;
    if (gradient != kFlat && (length < 1 || length > kLargestSide)) return kBadLength;
    if (maxSize < 1 || maxSize > kLargestSide || minSize < 0 || minSize > maxSize) {
        return kBadMaxSize;
    }
    if (!Finite(lineTolerance) || !Finite(angleTolerance) || lineTolerance < 0 ||
        angleTolerance < 0) {
        return kBadTolerance;
    }
    if (uses.matrix) {
        if (matrix != kBlueNoise && matrix != kBayer4 && matrix != kBayer8 && matrix != kBayer16) {
            return kBadMatrix;
        }
    }
    if (uses.dot && (dot < 1 || dot > kLargestDot)) return kBadDot;
    if (uses.grain && (grain < 0 || grain > kLargestDot)) return kBadGrain;
    // A period longer than the largest tile cannot repeat in it: no tile
    // comes near such a line count.
    if (uses.angle && lines * (1.0 + lineTolerance / 100.0) < LeastLinesInTile()) {
        // Example: at 600 dpi with maxSize 2048 the least is about 0.293 lines, so 0.25 lines
        // stretched by a 0.5% tolerance to 0.25125 is refused.
        return kBadLines;
    }
    return kFine;
}

double XPatternRequest::LeastLinesInTile() const {
    // A size of zero or less gives HUGE_VAL instead of dividing by it. Check has already refused
    // such a size before it gets here.
    return maxSize > 0 ? static_cast<double>(resolution) / maxSize : HUGE_VAL;
}

void XPatternRequest::DefaultName(XString& name) const {
    const XPatternKind& uses = XPatternKinds::Of(kind);
    std::string text = uses.name;
    switch (kind) {
        case kScreen:
        case kLines:
        case kCross:
            // Example: 60 lines at 45 degrees adds "-60L-45d".
            text += "-" + Number(lines) + "L-" + Number(angle) + "d";
            // Round dots and straight lines go without saying.
            if (uses.shape && shape != kRound && *XPatternKinds::ShapeName(shape)) {
                text += std::string("-") + XPatternKinds::ShapeName(shape);
            }
            if (uses.lineShape && lineShape != kStraight &&
                *XPatternKinds::LineShapeName(lineShape)) {
                text += std::string("-") + XPatternKinds::LineShapeName(lineShape);
            }
            break;
        case kSand:
            text += "-" + Number(lines) + "L";
            if (grain > 0) text += "-" + std::to_string(grain) + "px";
            break;
        case kDither:
            text += matrix == kBlueNoise ? std::string("-blue")
                                         : "-bayer" + std::to_string(static_cast<int>(matrix));
            break;
        case kStipple:
            text += "-" + std::to_string(dot) + "px";
            break;
    }
    // Example: a flat 30% adds "-30p", and a horizontal gradation from 10 to 90 adds "-10-90p-h".
    text += "-" + std::to_string(densityFrom);
    if (IsGradation()) {
        text += "-" + std::to_string(densityTo) + "p";
        text += gradient == kVertical ? "-v" : "-h";
    } else {
        text += "p";
    }
    if (grey) text += "-grey";
    text += ".tdt";
    name = XString(text.data(), static_cast<int32_t>(text.size()));
}
