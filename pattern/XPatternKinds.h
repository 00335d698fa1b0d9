#pragma once

#include <cstdint>

#include "pattern/XPatternRequest.h"

// What each pattern kind is: its name, the tone settings expression that
// describes it, the request fields it takes and its defaults. The generator,
// the pattern dialog and the command line read it from here.
struct XPatternKind {
    XPatternRequest::Kind kind;
    const char* name;    // as the command line and default names spell it
    int32_t expression;  // index in the expression list
    // The request fields the kind uses; the others keep their defaults.
    bool lines;      // line count (the grain for sand)
    bool angle;      // angle and tolerance
    bool shape;      // screen dot shape
    bool lineShape;  // line shape, amplitude and wavelength
    bool seed;
    bool matrix;
    bool dot;
    bool grain;
    double angleDefault;  // degrees
    // The angle after which the pattern looks the same again.
    double anglePeriod;
};

class XPatternKinds {
  public:
    static constexpr int32_t kCount = 6;
    static constexpr int32_t kShapeCount = 5;
    static constexpr int32_t kLineShapeCount = 3;

    // The kind's entry; an unknown kind has the screen's.
    static const XPatternKind& Of(XPatternRequest::Kind kind);
    // The entry named so, or null.
    static const XPatternKind* Named(const char* name);
    // The angle period of a request: chain dots repeat only after half a turn.
    static double AnglePeriod(const XPatternRequest& request);

    // Names of the dot and line shapes by their values; "" for others.
    static const char* ShapeName(XPatternRequest::Shape shape);
    static const char* LineShapeName(XPatternRequest::LineShape shape);
};
