/*
 * Reads the PNG header once, caching the result in loaded and valid. ReadInk creates a one-channel
 * image, points target at it and runs the platform's Decode. Decode calls SetSamples and then
 * PutRow, which places each delivered row through XPngInk.
 */
#include "tonefile/XPngDecoder.h"

#include "framework/XProgress.h"
#include "imaging/XImage.h"
#include "tonefile/XGetStream.h"

XPngDecoder::~XPngDecoder() {}

bool XPngDecoder::LoadHeader() {
    if (!loaded) {
        XGetStream stream(file);
        valid = ReadPngHeader(stream, header);
        loaded = true;
    }
    return valid;
}

bool XPngDecoder::ReadHeader(int32_t& width, int32_t& height, int32_t& pixelsPerMetre) {
    width = 0;
    height = 0;
    pixelsPerMetre = 0;
    if (!LoadHeader()) return false;
    width = header.width;
    height = header.height;
    pixelsPerMetre = header.pixelsPerMetre;
    return true;
}

bool XPngDecoder::Check() {
    if (!LoadHeader()) return false;
    XGetStream stream(file);
    return CheckPngFile(stream, header);
}

int32_t XPngDecoder::Steps() {
    if (!LoadHeader()) return 0;
    return byPass ? header.DeliveredRows() : header.height;
}

bool XPngDecoder::ReadInk(XImage& image) {
    if (!LoadHeader()) return false;
    image.Create(XRect(0, 0, header.width, header.height), 1);
    image.SetChannels(0, 0, 0, 0);
    target = &image;
    ink.reset();
    bool decoded = false;
    try {
        // A Decode that never called SetSamples counts as a failure.
        decoded = Decode() && ink;
    } catch (...) {
        // Cleared on both paths, so a PutRow after ReadInk writes nothing.
        target = nullptr;
        throw;
    }
    target = nullptr;
    return decoded;
}

void XPngDecoder::SetSamples(const XPngSamples& samples) {
    ink.reset(new XPngInk(header, samples));
}

void XPngDecoder::PutRow(const uint8_t* row, int32_t pass, int32_t passRow) {
    // The step is taken before any early return, so the count always matches Steps.
    ProgressStep();
    if (!target || !ink) return;
    XPngHeader::Pass place = {0, 0, 1, 1};
    int32_t columns = header.width;
    if (header.interlaced && byPass) {
        place = XPngHeader::kPasses[pass];
        columns = header.PassColumns(pass);
    }
    // For pass 1, {4,0,8,8}, passRow 2 gives y 16; its pixels start at column 4 and lie 8 pixels
    // apart.
    const int32_t y = place.y + passRow * place.dy;
    if (y >= header.height || columns <= 0) return;
    ink->Convert(row, columns, target->PixelAt(place.x, y), place.dx * target->pixelStep);
}
