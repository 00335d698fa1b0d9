/*
 * Builds the benchmark's tone tiles and writes one-byte images as 8-bit grey BMP files.
 * MakeHalftone fills a square image with an anti-aliased dot screen, and MakeBilevel thresholds
 * such an image into pure 0 and 255. WriteGreyBmp turns ink values into greys and hands them row
 * by row to WriteGreyBmpRows. That function builds the whole header and palette in memory, then
 * asks its callback for each row from the bottom up.
 */
#include "BenchTones.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "imaging/XImage.h"

void MakeHalftone(XImage& image, int32_t side) {
    image.Create(XRect(0, 0, side, side), 1);
    const double cell = 10.0;
    // c and s are the cosine and sine of 45 degrees, so u and v below are the pixel's position on
    // the rotated screen, counted in cells.
    const double c = std::sqrt(0.5), s = c;  // 45 degrees
    for (int32_t y = 0; y < side; ++y) {
        uint8_t* row = image.PixelAt(0, y);
        // The dot radius grows linearly down the tile, from 1 pixel on row 0 to just under 6.5
        // pixels on the last row.
        const double radius = 1.0 + 5.5 * y / side;
        for (int32_t x = 0; x < side; ++x) {
            const double u = (x * c + y * s) / cell, v = (y * c - x * s) / cell;
            // The fractional part minus 0.5, times the cell size, gives the pixel's offset from
            // its cell centre, in the range -5 to 5 pixels.
            const double du = (u - std::floor(u) - 0.5) * cell,
                         dv = (v - std::floor(v) - 0.5) * cell;
            // Half a pixel is added so that a pixel exactly on the circle gets half ink: with
            // radius 3 and distance 3, edge is 0.5 and the pixel gets lround(127.5) = 128. Edge
            // values outside 0 to 1 give a hard 0 or 255.
            const double edge = radius - std::sqrt(du * du + dv * dv) + 0.5;
            row[x] = static_cast<uint8_t>(edge <= 0   ? 0
                                          : edge >= 1 ? 255
                                                      : std::lround(edge * 255));
        }
    }
}

void MakeBilevel(const XImage& grey, XImage& image) {
    image.Create(grey.bounds, 1);
    const int32_t width = grey.bounds.right - grey.bounds.left;
    const int32_t height = grey.bounds.bottom - grey.bounds.top;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* from = grey.PixelAt(0, y);
        uint8_t* to = image.PixelAt(0, y);
        // The threshold keeps 128 and above as full ink, so half-covered edge pixels (128) turn
        // black.
        for (int32_t x = 0; x < width; ++x) to[x] = from[x] > 127 ? 255 : 0;
    }
}

namespace {

// Writes the low byte first: 1078 in 4 bytes gives 0x36 0x04 0x00 0x00.
void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

bool WriteGreyBmpRows(const std::string& path, uint32_t width, uint32_t height,
                      uint32_t pixelsPerMetre,
                      const std::function<void(uint32_t y, uint8_t* greys)>& greysOfRow) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 10 stores 12 bytes per row.
    const uint32_t rowBytes = (width + 3) / 4 * 4;
    // 14-byte file header, plus 40-byte info header, plus 256 four-byte palette entries = 1078,
    // where the pixels start.
    const uint32_t offset = 14 + 40 + 256 * 4;
    std::vector<uint8_t> head;
    head.push_back('B');
    head.push_back('M');
    PutLittle(head, offset + rowBytes * height, 4);
    PutLittle(head, 0, 4);  // reserved
    PutLittle(head, offset, 4);
    PutLittle(head, 40, 4);
    PutLittle(head, width, 4);
    // A positive height marks bottom-up rows, which is the order the loop below writes.
    PutLittle(head, height, 4);
    PutLittle(head, 1, 2);  // planes
    PutLittle(head, 8, 2);  // bits per pixel
    PutLittle(head, 0, 4);  // no compression
    PutLittle(head, rowBytes * height, 4);
    PutLittle(head, pixelsPerMetre, 4);
    PutLittle(head, pixelsPerMetre, 4);
    PutLittle(head, 256, 4);
    PutLittle(head, 0, 4);  // every colour important
    // Entry i has blue, green and red all equal to i, so each pixel byte is its own grey level.
    for (uint32_t i = 0; i < 256; ++i) PutLittle(head, i | i << 8 | i << 16, 4);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(head.data(), 1, head.size(), file) == head.size();
    // Zeroed once; the padding stays zero as long as the callback fills only the first width
    // bytes.
    std::vector<uint8_t> row(rowBytes, 0);
    // The test y-- > 0 visits height-1 down to 0 without wrapping the unsigned counter, and the
    // loop stops after the first failed write.
    for (uint32_t y = height; written && y-- > 0;) {
        greysOfRow(y, row.data());
        written = std::fwrite(row.data(), 1, rowBytes, file) == rowBytes;
    }
    // The file is closed even after a failed write; either failure gives false.
    return std::fclose(file) == 0 && written;
}

bool WriteGreyBmp(const std::string& path, const XImage& image) {
    const uint32_t width = static_cast<uint32_t>(image.bounds.right - image.bounds.left);
    const uint32_t height = static_cast<uint32_t>(image.bounds.bottom - image.bounds.top);
    // 600 dots per inch / 0.0254 m per inch = 23622.05, truncated.
    const uint32_t pixelsPerMetre = 23622;  // 600 dpi
    // The image holds ink; the bitmap holds grey.
    return WriteGreyBmpRows(path, width, height, pixelsPerMetre, [&](uint32_t y, uint8_t* greys) {
        const uint8_t* ink = image.PixelAt(0, static_cast<int32_t>(y));
        // Full ink 255 becomes grey 0, black.
        for (uint32_t x = 0; x < width; ++x) greys[x] = static_cast<uint8_t>(255 - ink[x]);
    });
}
