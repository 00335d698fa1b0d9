/*
 * Holds the table of pattern kinds, indexed by each kind's value, and the lookups over it. A
 * kind's entry is found by value, falling back to the first entry, or by name through a linear
 * scan. The angle period comes from the entry, except for ellipse screens. Dot and line shapes are
 * named by their values.
 */
#include "pattern/XPatternKinds.h"

#include <cstring>

namespace {

// Indexed by the kind's value.
const XPatternKind kKinds[XPatternKinds::kCount] = {
    // kind, name, expression, lines, angle, shape, lineShape, seed, matrix, dot, grain,
    // angle, period
    {XPatternRequest::kScreen, "screen", 2, true, true, true, false, false, false, false, false, 45,
     90},
    {XPatternRequest::kLines, "lines", 5, true, true, false, true, false, false, false, false, 0,
     180},
    {XPatternRequest::kSand, "sand", 4, true, false, false, false, true, false, false, true, 0, 0},
    {XPatternRequest::kDither, "dither", 6, false, false, false, false, false, true, false, false,
     0, 0},
    {XPatternRequest::kStipple, "stipple", 7, false, false, false, false, true, false, true, false,
     0, 0},
    {XPatternRequest::kCross, "cross", 5, true, true, false, false, false, false, false, false, 45,
     90},
};

// Read by ShapeName with the Shape value as the index, so the order here must follow that enum's
// values.
const char* const kShapeNames[XPatternKinds::kShapeCount] = {"round", "square", "ellipse",
                                                             "euclidean", "diamond"};
const char* const kLineShapeNames[XPatternKinds::kLineShapeCount] = {"straight", "wave", "zigzag"};

}  // namespace

// Any value outside 0 to kCount - 1 reads entry 0, the screen, so a reference is always returned.
const XPatternKind& XPatternKinds::Of(XPatternRequest::Kind kind) {
    return kKinds[(kind >= 0 && kind < kCount) ? kind : 0];
}

// Compares against each entry in table order with strcmp, so name must not be null. The first
// match is returned.
const XPatternKind* XPatternKinds::Named(const char* name) {
    for (const XPatternKind& kind : kKinds) {
        if (std::strcmp(kind.name, name) == 0) return &kind;
    }
    return nullptr;
}

// An ellipse screen gives 180 instead of the table's 90. A 45° and a 135° ellipse screen are
// therefore told apart, while a round one would count as the same.
double XPatternKinds::AnglePeriod(const XPatternRequest& request) {
    if (request.kind == XPatternRequest::kScreen && request.shape == XPatternRequest::kEllipse) {
        return 180.0;
    }
    return Of(request.kind).anglePeriod;
}

// A value outside the table gives "" rather than reading past the array.
const char* XPatternKinds::ShapeName(XPatternRequest::Shape shape) {
    return (shape >= 0 && shape < kShapeCount) ? kShapeNames[shape] : "";
}

const char* XPatternKinds::LineShapeName(XPatternRequest::LineShape shape) {
    return (shape >= 0 && shape < kLineShapeCount) ? kLineShapeNames[shape] : "";
}
