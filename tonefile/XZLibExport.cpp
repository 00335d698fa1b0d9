#include "tonefile/XZLibExport.h"

#include <cstring>
#include <exception>

#include "framework/XError.h"
#include "tonefile/XSetStream.h"

namespace {

// The block hands zlib the version of the library it is linked with and the
// size of that library's stream record, so zlib can check that both match.
const char kZLibInterface[] = ZLIB_VERSION;

// zlib's results as framework errors: out of memory or out of room is
// kNoMemory, anything else that is not a normal result is kGeneric.
void CheckResult(int result) {
    switch (result) {
        case Z_ERRNO:
        case Z_OK:
        case Z_STREAM_END:
            return;
        case Z_MEM_ERROR:
        case Z_BUF_ERROR:
            throw XError(XError::kNoMemory);
        default:
            throw XError(XError::kGeneric);
    }
}

}  // namespace

XZLibExport::XZLibExport(XSetStream& stream)
    : stream(&stream), output(kOutputSize), uncaught(std::uncaught_exceptions()) {
    std::memset(&zlib, 0, sizeof zlib);
    // zlib's defaults: level 6, 15-bit window, memory level 8, with the
    // zlib header and the Adler-32 trailer.
    CheckResult(
        deflateInit_(&zlib, Z_DEFAULT_COMPRESSION, kZLibInterface, static_cast<int>(sizeof zlib)));
    initialized = true;
    zlib.next_out = output.Data();
    zlib.avail_out = kOutputSize;
    try {
        start = stream.Position();
        // The count is written when the block closes; skip its 4 bytes.
        stream.Flush();
        stream.Seek(start + 4);
    } catch (...) {
        deflateEnd(&zlib);
        throw;
    }
}

XZLibExport::~XZLibExport() noexcept(false) {
    if (std::uncaught_exceptions() <= uncaught) {
        try {
            MarkEnd();
            Pump();
            const int32_t endPosition = stream->Position();
            stream->Flush();
            stream->Seek(start);
            stream->PutUInt32(static_cast<uint32_t>(endPosition - (start + 4)));
            stream->Flush();
            stream->Seek(endPosition);
        } catch (...) {
            if (initialized) deflateEnd(&zlib);
            throw;
        }
    }
    if (initialized) deflateEnd(&zlib);
}

void XZLibExport::SetInput(const void* bytes, int32_t count) {
    // zlib reads the input but takes it through a non-const pointer.
    zlib.next_in = static_cast<Bytef*>(const_cast<void*>(bytes));
    zlib.avail_in = count > 0 ? static_cast<uInt>(count) : 0;
}

void XZLibExport::MarkEnd() {
    zlib.next_in = nullptr;
    zlib.avail_in = 0;
    finishing = true;
}

bool XZLibExport::Pump() {
    if (finished) return false;
    if (zlib.avail_in == 0 && !finishing) return true;
    const int flush = finishing ? Z_FINISH : Z_NO_FLUSH;
    for (;;) {
        if (zlib.avail_out == 0) {
            stream->PutBytes(output.Data(), kOutputSize);
            zlib.next_out = output.Data();
            zlib.avail_out = kOutputSize;
        }
        const int result = deflate(&zlib, flush);
        CheckResult(result);
        if (result == Z_OK) {
            if (zlib.avail_in == 0 && !finishing) return true;
        } else if (result == Z_STREAM_END) {
            finished = true;
            stream->PutBytes(output.Data(), kOutputSize - static_cast<int32_t>(zlib.avail_out));
            return false;
        } else {
            return true;
        }
    }
}

void XZLibExport::Write(const void* bytes, int32_t count) {
    SetInput(bytes, count);
    Pump();
}
