#pragma once

#include "imaging/XPreview.h"

// A preview that shows one raster.
class XImagePreview : public XPreview {
  public:
    XImagePreview() = default;
    ~XImagePreview() override;

    // Samples the image: nearest pixel at 100 % and larger, the average of
    // the covered pixels below 100 %.
    void Render(XRaster& raster, const XRect& rect) override;

    // Shows raster (not owned; null shows nothing).
    void SetImage(const XRaster* raster);
    const XRaster* Image() const { return image; }

  protected:
    const XRaster* image = nullptr;  // not owned
};
