#pragma once

#include <cstdint>

#include "framework/XRect.h"
#include "imaging/XPreview.h"
#include "tonefile/XString.h"

class XFile;

// What the program keeps between runs: the main window's normal rectangle and
// maximised state, the tone preview's scale and the file information text.
// The file is the magic "KpMl" and three chunks, all numbers big-endian.
struct XKMPreferences {
    static constexpr int32_t kDefaultScaleIndex = 7;  // 100 %
    static constexpr int32_t kScaleCount = XPreview::kZoomStepCount;

    XRect windowRect;  // empty: leave the window where it is
    bool maximized = false;
    int32_t scaleIndex = kDefaultScaleIndex;
    XString fileInfo;

    // Replaces the whole content of the file.
    void Write(XFile& file) const;
    // Starts from the defaults and takes what the file gives. A foreign,
    // truncated or damaged file yields the defaults for what cannot be read.
    void Read(XFile& file);
};
