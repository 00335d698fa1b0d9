/*
 * Picks a decoder from a file's first bytes, trying bitmap before PNG. PNG decoders come only from
 * a factory installed at run time, so New returns null for a PNG file until SetPngFactory has been
 * called.
 */
#include "tonefile/XImageDecoder.h"

#include "tonefile/XBitmapDecoder.h"
#include "tonefile/XBitmapReader.h"
#include "tonefile/XPngHeader.h"

XImageDecoder::Factory XImageDecoder::pngFactory = nullptr;

XImageDecoder::Format XImageDecoder::FormatOf(XFile& file) {
    if (IsBitmapFile(file)) return kBitmapFormat;
    if (IsPngFile(file)) return kPngFormat;
    return kUnknownFormat;
}

XImageDecoder* XImageDecoder::New(XFile& file) {
    switch (FormatOf(file)) {
        case kBitmapFormat:
            return new XBitmapDecoder(file);
        case kPngFormat:
            return pngFactory ? pngFactory(file) : nullptr;
        default:
            return nullptr;
    }
}

void XImageDecoder::SetPngFactory(Factory factory) {
    pngFactory = factory;
}
