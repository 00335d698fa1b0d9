#pragma once

#include <cstdint>

#include "framework/XError.h"

class XFile;
class XImage;

// Reads an image file into one byte of inverted grey per pixel (0 paper,
// 255 full ink), whatever its format. The import asks in this order: the
// header (size and resolution, to apply its limits), whether the whole file
// can be read, and then the pixels. Which decoder reads a file is decided by
// its first bytes, not by its name.
class XImageDecoder {
  public:
    enum Format : uint8_t {
        kUnknownFormat = 0,
        kBitmapFormat = 1,  // begins with "BM"
        kPngFormat = 2,     // begins with the PNG signature
    };
    // Makes the platform's PNG decoder for a file; the result is owned by
    // the caller.
    typedef XImageDecoder* (*Factory)(XFile& file);

    static Format FormatOf(XFile& file);
    // A new decoder for the file's format, owned by the caller; null when
    // the file is of no format read here, or is a PNG file and no PNG
    // decoder is installed.
    static XImageDecoder* New(XFile& file);
    static void SetPngFactory(Factory factory);

    explicit XImageDecoder(XFile& file) : file(file) {}
    XImageDecoder(const XImageDecoder&) = delete;
    XImageDecoder& operator=(const XImageDecoder&) = delete;
    virtual ~XImageDecoder() {}

    virtual Format GetFormat() const = 0;
    // Width, height and horizontal pixels per metre (0 when the file gives
    // none) from the headers alone. False when there is no readable header.
    virtual bool ReadHeader(int32_t& width, int32_t& height, int32_t& pixelsPerMetre) = 0;
    // True when the whole file can be read as its header describes it.
    virtual bool Check() = 0;
    // The progress steps ReadInk takes.
    virtual int32_t Steps() = 0;
    // Replaces the image's content with the file's pixels as inverted grey,
    // taking the progress steps (where a cancellation may be thrown). False
    // with the image untouched when the file is refused before any pixel;
    // a failure later returns false or throws with the image partly filled.
    virtual bool ReadInk(XImage& image) = 0;
    // Why ReadHeader, Check or ReadInk returned false: a file of the
    // decoder's format that is damaged or of a kind it does not read.
    virtual XError::Reason Refusal() const = 0;

  protected:
    XFile& file;

  private:
    static Factory pngFactory;
};
