#pragma once

#include <cstdint>

// The resolutions, in dots per inch, that a tone image may be given: for an
// imported image (kelpmill-cli make --dpi) and for a generated pattern (the
// pattern dialog's resolution field, kelpmill-cli pattern --dpi) alike.
struct XResolution {
    static constexpr int32_t kLowest = 1;
    static constexpr int32_t kHighest = 10000;

    static bool IsAllowed(int64_t dotsPerInch) {
        return dotsPerInch >= kLowest && dotsPerInch <= kHighest;
    }
};
