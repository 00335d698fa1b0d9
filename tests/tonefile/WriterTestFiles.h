#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "framework/XError.h"
#include "tonefile/XFile.h"
#include "tonefile/XStream.h"

// A stream over another one whose writes fail once more than `limit` bytes
// would have been written through it, as a full disk does.
class LimitedStream : public XStream {
  public:
    LimitedStream(XStream* inner, int64_t limit)
        : XStream(inner->Mode()), inner(inner), limit(limit) {}

    void Write(const void* source, int32_t n) override {
        if (written + n > limit) throw XError(XError::kGeneric);
        written += n;
        inner->Write(source, n);
    }
    void Read(void* destination, int32_t n) override { inner->Read(destination, n); }
    void SetPosition(int32_t offset) override { inner->SetPosition(offset); }
    int32_t GetPosition() override { return inner->GetPosition(); }
    void SetLength(int32_t length) override { inner->SetLength(length); }
    int32_t GetLength() override { return inner->GetLength(); }

  private:
    std::unique_ptr<XStream> inner;
    int64_t written = 0;
    int64_t limit;
};

// A file whose streams are those of another file, limited as above.
class LimitedFile : public XFile {
  public:
    LimitedFile(XFile& inner, int64_t limit) : inner(inner), limit(limit) {}
    XStream* OpenStream(uint8_t mode) override {
        return new LimitedStream(inner.OpenStream(mode), limit);
    }

  private:
    XFile& inner;
    int64_t limit;
};

// A temporary folder with one file in it, as a platform file object.
struct OneFileFolder {
    TempFolder folder;
    std::string path = folder / "data.bin";
    std::unique_ptr<XFile> file;

    explicit OneFileFolder(const std::vector<uint8_t>& contents = std::vector<uint8_t>()) {
        WriteWholeFile(path, contents);
        file.reset(NewFile(path));
    }
};
