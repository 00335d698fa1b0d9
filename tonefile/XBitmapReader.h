#pragma once

#include <cstdint>

class XFile;
class XGetStream;
class XImage;

// Reading Windows bitmap (BMP) files into images. Every operation opens its
// own input stream on the file and closes it before it returns.
//
// Read: 1, 2, 4 and 8 bits per pixel through a colour table, 16 and 32 bits
// as 5-5-5 and blue-green-red-unused or through the channel masks the header
// gives, 24 bits as blue-green-red, run-length encoded 4- and 8-bit pixels,
// bottom-up and top-down rows, the 12-byte core header and the longer
// information headers. Pixels with an alpha mask lie over white paper; the
// fourth byte of plain 32-bit pixels is no alpha. The last stored row may
// lack its padding (it reads as zero). Refused: embedded JPEG or PNG data,
// 64-bit pixels and every other encoding, and any file too short for the
// pixels its headers promise.

// The 14-byte file header.
struct BitmapFileHeader {
    uint16_t bfType = 0;  // "BM" read as one big-endian value, 0x424D
    uint32_t bfSize = 0;
    uint16_t bfReserved1 = 0;
    uint16_t bfReserved2 = 0;
    uint32_t bfOffBits = 0;  // file offset of the pixel data
};

// The information header in its 40-byte form; a 12-byte core header is
// widened into it. The masks are those of 16- and 32-bit pixels with channel
// masks, taken from the longer headers or from the masks after a 40-byte one;
// the alpha mask is 0 where the header carries none.
struct BitmapInfoHeader {
    uint32_t biSize = 0;
    int32_t biWidth = 0;
    int32_t biHeight = 0;  // negative: rows stored top-down
    uint16_t biPlanes = 0;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
};

// What ReadBitmap makes of the pixels.
enum BitmapRequest : uint8_t {
    kBitmapColour = 0,  // 3 bytes per pixel: red, green, blue
    kBitmapGrey = 1,    // 1 byte per pixel: grey, 255 is white
    kBitmapInk = 2,     // 1 byte per pixel: inverted grey, 0 is paper, 255 full ink
};

// True exactly when the file begins with the bytes "B" "M".
bool IsBitmapFile(XFile& file);

// Reads both headers from the start of the stream. False when the file is
// too short for them or the information header has a size no bitmap uses;
// the headers then hold what could be read.
bool ReadBitmapHeader(BitmapFileHeader& fileHeader, BitmapInfoHeader& infoHeader,
                      XGetStream& stream);

// Width, height (rows, whichever way they are stored), bits per pixel and
// horizontal pixels per metre from the headers. Width and height are 0 when
// the file is not a bitmap; the other two are then left as they were.
void GetBitmapInfo(int32_t& width, int32_t& height, int32_t& bitCount, int32_t& pixelsPerMetre,
                   XFile& file);

// The number of rows, or 0 when the file is not a bitmap.
int32_t GetBitmapHeight(XFile& file);

// True when ReadBitmap would read the file's pixels: its headers describe an
// encoding this reader converts and the file holds all the data they call for.
bool IsReadableBitmap(XFile& file);

// Replaces the image's content with the file's pixels as the request asks,
// taking one progress step per row. Returns false, with the image untouched,
// when the file is not a readable bitmap or the request is unknown.
bool ReadBitmap(XImage& image, XFile& file, uint8_t request);

// Bytes of one stored row: width x bits per pixel, rounded up to whole bytes
// and then to a multiple of 4.
int64_t RowBytes(int32_t width, int32_t bitCount);
