/*
 * Writes grey bitmaps so that a file already at the target is replaced only by a finished one.
 * WriteBitmap builds or takes an XGreyBitmapExport and hands WriteInto to WriteReplacing.
 * StagedBitmap instead writes into a temporary sibling made at construction and moves it onto the
 * target only in Commit; its destructor deletes the temporary unless it was committed.
 */
#include "app/cli/CliBitmap.h"

#include <memory>

#include "app/cli/CliSupport.h"
#include "tonefile/XFile.h"
#include "tonefile/XGreyBitmapExport.h"
#include "tonefile/XSetStream.h"
#include "tonefile/XStream.h"
#include "tonefile/XToneDataExport.h"

namespace cli {

// A metre is 10000/254 inches, and adding 127 (half the divisor) rounds to the nearest whole
// number: 300 dpi gives (3000000 + 127) / 254 = 11811. The product is formed in 64 bits so that
// large resolutions cannot overflow.
int32_t PixelsPerMetre(int32_t dotsPerInch) {
    return static_cast<int32_t>((static_cast<int64_t>(dotsPerInch) * 10000 + 127) / 254);
}

namespace {

void WriteInto(XFile& written, const XGreyBitmapExport& bitmap) {
    XSetStream stream(written);
    bitmap.Write(stream);
    stream.Flush();
    // Cutting the file at the position reached leaves none of a longer file's old bytes after the
    // bitmap.
    stream.Stream().SetLength(stream.Position());
}

}  // namespace

void WriteBitmap(const std::string& path, const XGreyBitmapExport& bitmap) {
    std::unique_ptr<XFile> target(NewFile(path));
    WriteReplacing(*target, [&bitmap](XFile& written) { WriteInto(written, bitmap); });
}

StagedBitmap::StagedBitmap(const std::string& path) : target(NewFile(path)), temporary(nullptr) {
    try {
        temporary = target->MakeTempSibling();
    } catch (...) {
        delete target;
        throw;
    }
}

StagedBitmap::~StagedBitmap() {
    if (!committed && temporary) {
        try {
            temporary->Delete();
        } catch (...) {
        }
    }
    delete temporary;
    delete target;
}

void StagedBitmap::Write(const XRaster& raster, int32_t pixelsPerMetre) {
    XGreyBitmapExport bitmap;
    bitmap.Take(raster);
    bitmap.SetPixelsPerMetre(pixelsPerMetre);
    WriteInto(*temporary, bitmap);
}

void StagedBitmap::Commit() {
    // Where only a file that is there is replaced, the name is taken first.
    const bool placed = !target->StagesNewFiles() && !target->Exists();
    if (placed) target->CreateFile();
    try {
        target->ReplaceWith(*temporary);
    } catch (...) {
        if (placed) {
            try {
                target->Delete();
            } catch (...) {
            }
        }
        throw;
    }
    committed = true;
}

void WriteBitmap(const std::string& path, const XRaster& raster, int32_t pixelsPerMetre) {
    XGreyBitmapExport bitmap;
    bitmap.Take(raster);
    bitmap.SetPixelsPerMetre(pixelsPerMetre);
    WriteBitmap(path, bitmap);
}

}  // namespace cli
