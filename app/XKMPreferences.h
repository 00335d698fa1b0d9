#pragma once

#include <cstdint>

#include "app/XKMPatternForm.h"
#include "framework/XRect.h"
#include "imaging/XPreview.h"
#include "tonefile/XString.h"

class XFile;

// What the program keeps between runs: the main window's normal rectangle and
// maximised state, the tone preview's scale, the file information text and
// the last values of the tone pattern dialog and whether the tone preview is
// tiled. The file is the magic "KpMl" and five chunks, all numbers
// big-endian; a program that knows only the first ones skips the others.
struct XKMPreferences {
    static constexpr int32_t kDefaultScaleIndex = 7;  // 100 %
    static constexpr int32_t kScaleCount = XPreview::kZoomStepCount;

    XRect windowRect;  // empty: leave the window where it is
    bool maximized = false;
    int32_t scaleIndex = kDefaultScaleIndex;
    XString fileInfo;
    XKMPatternFields pattern;
    bool tiled = false;

    // Replaces the whole content of the file.
    void Write(XFile& file) const;
    // Starts from the defaults and takes what the file gives. A foreign,
    // truncated or damaged file yields the defaults for what cannot be read.
    void Read(XFile& file);
};
