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
    // Tiled, the view is filled with copies of the image at the zoom, and
    // scrolling runs on through them (XTiledSampling); it starts with a
    // copy's top-left corner at the view's. Untiled, one copy is shown.
    void SetTiled(bool on);
    bool IsTiled() const { return tiled; }

  protected:
    // Lays out the image or the plane of its copies.
    void ShowImage();

    const XRaster* image = nullptr;  // not owned
    bool tiled = false;
};
