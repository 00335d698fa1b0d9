// libFuzzer harness of the preferences reader: every input is a whole
// preferences file, served from memory. Built and run by scripts/fuzz.sh.

#include <cstdint>
#include <cstdlib>

#include "MemoryFile.h"
#include "app/XKMPreferences.h"
#include "framework/XError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    MemoryFile file(data, static_cast<int32_t>(size));
    XKMPreferences preferences;
    try {
        preferences.Read(file);
    } catch (const XError&) {
        std::abort();  // a damaged file yields defaults, never an error
    }
    if (preferences.scaleIndex < 0 || preferences.scaleIndex >= XKMPreferences::kScaleCount) {
        std::abort();
    }
    if (preferences.fileInfo.Length() > static_cast<int32_t>(size)) std::abort();
    return 0;
}
