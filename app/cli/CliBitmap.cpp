#include "app/cli/CliBitmap.h"

#include <memory>

#include "app/cli/CliSupport.h"
#include "tonefile/XFile.h"
#include "tonefile/XGreyBitmapExport.h"
#include "tonefile/XSetStream.h"
#include "tonefile/XStream.h"
#include "tonefile/XToneDataExport.h"

namespace cli {

int32_t PixelsPerMetre(int32_t dotsPerInch) {
    return static_cast<int32_t>((static_cast<int64_t>(dotsPerInch) * 10000 + 127) / 254);
}

void WriteBitmap(const std::string& path, const XGreyBitmapExport& bitmap) {
    std::unique_ptr<XFile> target(NewFile(path));
    WriteReplacing(*target, [&bitmap](XFile& written) {
        XSetStream stream(written);
        bitmap.Write(stream);
        stream.Flush();
        stream.Stream().SetLength(stream.Position());
    });
}

void WriteBitmap(const std::string& path, const XRaster& raster, int32_t pixelsPerMetre) {
    XGreyBitmapExport bitmap;
    bitmap.Take(raster);
    bitmap.SetPixelsPerMetre(pixelsPerMetre);
    WriteBitmap(path, bitmap);
}

}  // namespace cli
