/*
 * Adapts the bitmap reader to the decoder interface: header size and resolution, the readability
 * check, one progress step per row, and reading the ink image.
 */
#include "tonefile/XBitmapDecoder.h"

#include "tonefile/XBitmapReader.h"

bool XBitmapDecoder::ReadHeader(int32_t& width, int32_t& height, int32_t& pixelsPerMetre) {
    int32_t bitCount = 0;
    // GetBitmapInfo leaves this value untouched when it cannot read the header.
    pixelsPerMetre = 0;
    GetBitmapInfo(width, height, bitCount, pixelsPerMetre, file);
    return true;
}

bool XBitmapDecoder::Check() {
    return IsReadableBitmap(file);
}

int32_t XBitmapDecoder::Steps() {
    return GetBitmapHeight(file);
}

bool XBitmapDecoder::ReadInk(XImage& image) {
    return ReadBitmap(image, file, kBitmapInk);
}
