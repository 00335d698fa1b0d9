#pragma once

#include <cstdint>

#include "tonefile/XResolution.h"
#include "tonefile/XToneLimits.h"

class XString;

// What the tone pattern generator is asked to draw. Every field has a value a
// user would start from; Check tells whether the whole request can be made.
// Densities are whole percent of ink, as the density fields hold them.
struct XPatternRequest {
    enum Kind : int32_t {
        kScreen = 0,   // dot screen at a line count and angle
        kLines = 1,    // parallel lines at a line count and angle
        kSand = 2,     // random grain about resolution / lines pixels wide
        kDither = 3,   // ordered dither from a threshold matrix
        kStipple = 4,  // random round dots of a given diameter
        kCross = 5,    // two line screens at right angles, a line count and angle
    };
    // Screen dots: circles that touch at about 78 % ink and then join;
    // squares; chains that join along the screen first, then across; round
    // dots that meet as a checkerboard at half ink and leave round holes;
    // diamonds.
    enum Shape : int32_t { kRound = 0, kSquare = 1, kEllipse = 2, kEuclidean = 3, kDiamond = 4 };
    // Lines: straight, or waving sideways smoothly or in straight strokes.
    enum LineShape : int32_t { kStraight = 0, kWave = 1, kZigzag = 2 };
    // Flat tones have one density; a gradation runs from densityFrom at the
    // start of the tile to densityTo at its end along the gradient.
    enum Gradient : int32_t { kFlat = 0, kHorizontal = 1, kVertical = 2 };
    // Threshold matrices of the dither: Bayer matrices by their side, or a
    // blue-noise matrix of the generator's own making.
    enum Matrix : int32_t { kBlueNoise = 0, kBayer4 = 4, kBayer8 = 8, kBayer16 = 16 };

    // Why a request cannot be made; kFine when it can.
    enum Problem : int32_t {
        kFine = 0,
        kBadKind,
        kBadLines,  // line count out of range for the kind and resolution, or
                    // fewer lines than a tile of maxSize pixels holds
        kBadAngle,  // not a finite number, or more than a turn either way
        kBadShape,
        kBadDensity,     // outside 0 to 100
        kBadGradient,    // unknown gradient, or a range without a gradient
        kBadLength,      // gradation length outside 1 to kLargestSide
        kBadResolution,  // outside the range of XResolution
        kBadMaxSize,     // outside 1 to kLargestSide, or below minSize
        kBadTolerance,   // negative or not a number
        kBadMatrix,
        kBadDot,  // dot diameter outside 1 to kLargestDot pixels
        kBadLineShape,
        kBadAmplitude,   // outside 0 to kMostAmplitude pitches
        kBadWavelength,  // outside kLeastWavelength to kMostWavelength pitches
        kBadGrain,       // grain size outside 0 to kLargestDot pixels
    };

    static constexpr int32_t kLargestSide = XToneLimits::kLargestSide;  // of a tone image
    static constexpr int32_t kLargestDot = 256;
    // Line counts as the line count field takes them.
    static constexpr double kLeastLines = 1.0;
    static constexpr double kMostLines = 1000.0;
    // Angles are taken within one turn either way; beyond that the lattice
    // search loses the precision it needs to find the screen.
    static constexpr double kMostAngle = 360.0;
    // A wave's amplitude and wavelength, in line pitches.
    static constexpr double kMostAmplitude = 2.0;
    static constexpr double kLeastWavelength = 0.5;
    static constexpr double kMostWavelength = 100.0;

    Kind kind = kScreen;
    double lines = 60.0;       // lines per inch: screen, lines; grain size for sand
    double angle = 45.0;       // degrees counterclockwise on the page; lines at 0 run horizontally
    Shape shape = kRound;      // screen dots
    int32_t densityFrom = 50;  // percent; for a flat tone the same as densityTo
    int32_t densityTo = 50;    // percent
    Gradient gradient = kFlat;
    int32_t length = 0;          // gradation: pixels along the gradient (rounded to whole repeats)
    bool repeat = false;         // gradation: the density range repeats
    int32_t resolution = 600;    // dots per inch
    bool grey = false;           // anti-aliased edges instead of pure ink and paper
    int32_t maxSize = 2048;      // the largest tile side searched
    int32_t minSize = 0;         // the tile repeats its pattern until each side reaches this
    double lineTolerance = 0.5;  // percent of the line count
    double angleTolerance = 0.25;     // degrees
    uint64_t seed = 1;                // sand and stipple
    Matrix matrix = kBayer8;          // dither
    int32_t dot = 4;                  // stipple dot diameter in pixels
    LineShape lineShape = kStraight;  // lines
    double amplitude = 0.33;          // lines: sideways reach of a wave, in pitches
    double wavelength = 4.0;          // lines: length of a wave along the line, in pitches
    // Sand grain size in pixels; 0 takes it from the line count and
    // resolution (resolution / lines).
    int32_t grain = 0;

    // A flat tone of one density.
    void SetDensity(int32_t percent) { densityFrom = densityTo = percent; }
    bool IsGradation() const { return gradient != kFlat; }

    // The first thing wrong with the request, or kFine.
    Problem Check() const;
    // The fewest lines per inch whose period still fits into a tile of
    // maxSize pixels at the resolution (screens and lines).
    double LeastLinesInTile() const;
    // The output name a user would expect, from the kind and its parameters,
    // e.g. screen-60L-45d-30p.tdt.
    void DefaultName(XString& name) const;
};
