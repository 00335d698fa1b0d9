#include "tonefile/wic/WPngDecoder.h"

#include "framework/win/WinApi.h"

// windows.h first.
#include <wincodec.h>

#include <algorithm>
#include <vector>

#include "framework/XError.h"
#include "tonefile/XBuffer.h"
#include "tonefile/XFile.h"
#include "tonefile/XGetStream.h"
#include "tonefile/XPngRowDecoder.h"
#include "tonefile/XString.h"

namespace {

// The largest frame WIC decodes: 64 MiB, an 8000 x 8000 grey or a 4700 x
// 4700 RGB tile, next to the 900 MB the largest image takes in a 32-bit
// address space.
constexpr int64_t kFrameBudget = 64 << 20;

// Holds one COM interface pointer and releases it.
template <typename T>
class StComPointer {
  public:
    StComPointer() = default;
    StComPointer(const StComPointer&) = delete;
    StComPointer& operator=(const StComPointer&) = delete;
    ~StComPointer() {
        if (pointer) pointer->Release();
    }
    T** operator&() { return &pointer; }
    T* operator->() const { return pointer; }
    T* Get() const { return pointer; }

  private:
    T* pointer = nullptr;  // owned reference
};

// COM for the current thread while the decoder works; left as it was when
// the thread had already chosen another model.
class StCom {
  public:
    StCom() : result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    StCom(const StCom&) = delete;
    StCom& operator=(const StCom&) = delete;
    ~StCom() {
        if (SUCCEEDED(result)) CoUninitialize();
    }

  private:
    HRESULT result;
};

// The pixel formats of WIC's PNG decoder, as the shared conversion reads
// them.
struct KnownFormat {
    const GUID* format;
    XPngSamples::Order order;
    int32_t depth;
};

const KnownFormat kKnownFormats[] = {
    {&GUID_WICPixelFormatBlackWhite, XPngSamples::kGrey, 1},
    {&GUID_WICPixelFormat2bppGray, XPngSamples::kGrey, 2},
    {&GUID_WICPixelFormat4bppGray, XPngSamples::kGrey, 4},
    {&GUID_WICPixelFormat8bppGray, XPngSamples::kGrey, 8},
    {&GUID_WICPixelFormat16bppGray, XPngSamples::kGrey, 16},
    {&GUID_WICPixelFormat1bppIndexed, XPngSamples::kIndexed, 1},
    {&GUID_WICPixelFormat2bppIndexed, XPngSamples::kIndexed, 2},
    {&GUID_WICPixelFormat4bppIndexed, XPngSamples::kIndexed, 4},
    {&GUID_WICPixelFormat8bppIndexed, XPngSamples::kIndexed, 8},
    {&GUID_WICPixelFormat24bppBGR, XPngSamples::kBgr, 8},
    {&GUID_WICPixelFormat24bppRGB, XPngSamples::kRgb, 8},
    {&GUID_WICPixelFormat32bppBGRA, XPngSamples::kBgra, 8},
    {&GUID_WICPixelFormat32bppRGBA, XPngSamples::kRgba, 8},
    {&GUID_WICPixelFormat48bppRGB, XPngSamples::kRgb, 16},
    {&GUID_WICPixelFormat48bppBGR, XPngSamples::kBgr, 16},
    {&GUID_WICPixelFormat64bppRGBA, XPngSamples::kRgba, 16},
    {&GUID_WICPixelFormat64bppBGRA, XPngSamples::kBgra, 16},
};

bool Known(const GUID& format, XPngSamples& samples) {
    for (const KnownFormat& known : kKnownFormats) {
        if (IsEqualGUID(format, *known.format)) {
            samples.order = known.order;
            samples.depth = known.depth;
            return true;
        }
    }
    return false;
}

// Whether a WIC call succeeded; running out of memory is the framework's
// memory error rather than a file that cannot be read.
bool Succeeded(HRESULT result) {
    if (result == E_OUTOFMEMORY) XError::Throw(XError::kNoMemory);
    return SUCCEEDED(result);
}

// The file's path in UTF-16 from the system code page.
std::vector<wchar_t> WidePath(XFile& file) {
    XString path;
    file.GetPath(path);
    const int n = MultiByteToWideChar(CP_ACP, 0, path.CStr(), path.Length(), nullptr, 0);
    std::vector<wchar_t> wide(static_cast<size_t>(n > 0 ? n : 0) + 1, L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, path.CStr(), path.Length(), wide.data(), n);
    return wide;
}

// The frame's palette as red, green, blue, alpha.
bool ReadPalette(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame, uint8_t (*entries)[4],
                 int32_t& count) {
    StComPointer<IWICPalette> palette;
    if (!Succeeded(factory->CreatePalette(&palette)) ||
        !Succeeded(frame->CopyPalette(palette.Get()))) {
        return false;
    }
    WICColor colours[256];
    UINT held = 0;
    if (!Succeeded(palette->GetColors(256, colours, &held))) return false;
    count = static_cast<int32_t>(held);
    for (UINT i = 0; i < held; i++) {
        const WICColor c = colours[i];  // alpha, red, green, blue from the top
        entries[i][0] = static_cast<uint8_t>(c >> 16);
        entries[i][1] = static_cast<uint8_t>(c >> 8);
        entries[i][2] = static_cast<uint8_t>(c);
        entries[i][3] = static_cast<uint8_t>(c >> 24);
    }
    return true;
}

}  // namespace

int64_t WPngDecoder::frameBudget = kFrameBudget;

XImageDecoder* WPngDecoder::Make(XFile& file) {
    XPngHeader header;
    XGetStream stream(file);
    if (ReadPngHeader(stream, header) && FrameBytes(header) > frameBudget) {
        return new XPngRowDecoder(file);
    }
    return new WPngDecoder(file);
}

int64_t WPngDecoder::FrameBytes(const XPngHeader& header) {
    // WIC has no grey with alpha, and may give colour-keyed pixels an alpha
    // of their own: such frames are taken as RGBA of the file's depth.
    int64_t bits = static_cast<int64_t>(header.Channels()) * header.depth;
    if (header.colourType == XPngHeader::kGreyAlpha || header.hasKey) {
        bits = 4 * std::max<int64_t>(header.depth, 8);
    }
    return (header.width * bits + 7) / 8 * header.height;
}

int64_t WPngDecoder::SetFrameBudget(int64_t bytes) {
    const int64_t before = frameBudget;
    frameBudget = bytes;
    return before;
}

bool WPngDecoder::Decode() {
    StCom com;
    StComPointer<IWICImagingFactory> factory;
    if (!Succeeded(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory, reinterpret_cast<void**>(&factory)))) {
        return false;
    }
    const std::vector<wchar_t> path = WidePath(file);
    StComPointer<IWICBitmapDecoder> decoder;
    if (!Succeeded(factory->CreateDecoderFromFilename(path.data(), nullptr, GENERIC_READ,
                                                      WICDecodeMetadataCacheOnDemand, &decoder))) {
        return false;
    }
    StComPointer<IWICBitmapFrameDecode> frame;
    if (!Succeeded(decoder->GetFrame(0, &frame))) return false;
    UINT width = 0;
    UINT height = 0;
    const XPngHeader& header = Header();
    if (!Succeeded(frame->GetSize(&width, &height))) return false;
    if (width != static_cast<UINT>(header.width) || height != static_cast<UINT>(header.height)) {
        return false;
    }

    WICPixelFormatGUID format;
    if (!Succeeded(frame->GetPixelFormat(&format))) return false;
    XPngSamples samples;
    IWICBitmapSource* source = frame.Get();
    StComPointer<IWICFormatConverter> converter;
    if (!Known(format, samples)) {
        if (!Succeeded(factory->CreateFormatConverter(&converter))) return false;
        if (!Succeeded(converter->Initialize(frame.Get(), GUID_WICPixelFormat64bppRGBA,
                                             WICBitmapDitherTypeNone, nullptr, 0.0,
                                             WICBitmapPaletteTypeCustom))) {
            return false;
        }
        samples.order = XPngSamples::kRgba;
        samples.depth = 16;
        source = converter.Get();
    }
    // WIC may hand a grey file with a colour key over as indices into a
    // palette of its own.
    uint8_t palette[256][4] = {};
    if (samples.order == XPngSamples::kIndexed && header.colourType != XPngHeader::kIndexed) {
        if (!ReadPalette(factory.Get(), frame.Get(), palette, samples.paletteEntries)) {
            return false;
        }
        samples.palette = palette;
    }
    SetSamples(samples);

    const int64_t stride = samples.RowBytes(header.width);
    if (stride > INT32_MAX) XError::Throw(XError::kNoMemory);
    XBuffer row(static_cast<int32_t>(stride));
    for (int32_t y = 0; y < header.height; y++) {
        const WICRect rect = {0, y, header.width, 1};
        if (!Succeeded(source->CopyPixels(&rect, static_cast<UINT>(stride),
                                          static_cast<UINT>(stride), row.Data()))) {
            return false;
        }
        PutRow(row.Data(), 0, y);
    }
    return true;
}
