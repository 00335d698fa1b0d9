#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/XImagePreview.h"
#include "imaging/XTool.h"

// A preview that records what the model asks of the window side. The cache
// is granted up to cacheBudget pixels (and always when forced).
class RecordingPreview : public XImagePreview {
  public:
    int64_t cacheBudget = 0;
    // Unforced requests over the budget fail as memory running out would.
    bool failOverBudget = false;
    int32_t layouts = 0;
    int32_t discards = 0;
    int32_t cursorChanges = 0;
    std::vector<XRect> renders;
    std::vector<XRect> presents;
    // Pixels presented that differ from what the image shows there.
    int32_t wrongPixels = 0;

    void Layout() override;
    void CursorChanged() override;
    void Present(const XRaster& raster, const XRect& rect) override;
    void Render(XRaster& raster, const XRect& rect) override;
    void DiscardCache() override;
    void AllocateCache(XImage& image, const XRect& rect, bool force) override;
};

// The value view pixel (x, y) of preview should show, byte k, straight from
// the sampling rules: the nearest pixel at 100 % and above, else the
// truncated mean over the box that starts under the pixel.
uint8_t ExpectedPixel(const XPreview& preview, const XRaster& image, int32_t x, int32_t y,
                      int32_t k = 0);

// A one-byte raster over memory filled with a pattern that differs between
// neighbours.
struct PatternImage {
    PatternImage(int32_t width, int32_t height, uint32_t seed = 1);
    std::vector<uint8_t> bytes;
    XRaster raster;
};

// A tool that notes its operations in a log ("press 3,4; "), each behind a
// prefix naming the tool, and can be made inactive.
class RecordingTool : public XTool {
  public:
    RecordingTool(std::string& log, const char* prefix, int32_t cursor, bool constrain = false)
        : XTool(constrain), log(log), prefix(prefix), cursor(cursor) {}
    bool inactive = false;

    int32_t CursorId() override { return cursor; }
    bool IsInactive() override { return inactive; }
    void Hover(int32_t x, int32_t y) override { Note("hover", x, y); }
    void Press(int32_t x, int32_t y) override { Note("press", x, y); }
    void Drag(int32_t x, int32_t y) override { Note("drag", x, y); }
    void Release(int32_t x, int32_t y) override { Note("release", x, y); }

  private:
    void Note(const char* what, int32_t x, int32_t y) {
        log += prefix + what + " " + std::to_string(x) + "," + std::to_string(y) + "; ";
    }
    std::string& log;
    std::string prefix;
    int32_t cursor;
};
