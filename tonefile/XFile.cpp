#include "tonefile/XFile.h"

#include <memory>

#include "framework/XError.h"
#include "tonefile/XStream.h"

namespace {

// Temporary names are the decimal numbers below this one.
constexpr int32_t kTempNameLimit = 99999999;

bool Listed(const std::vector<XString>& names, const XString& name) {
    for (const XString& entry : names) {
        if (entry == name) return true;
    }
    return false;
}

}  // namespace

XFile::Factory XFile::factory = nullptr;

XFile* XFile::New() {
    if (!factory) throw XError(XError::kBadAccess);
    return factory();
}

void XFile::SetFactory(Factory newFactory) {
    factory = newFactory;
}

XStream* XFile::OpenStream(uint8_t mode) {
    return new XStream(mode);
}

void XFile::ToChildFolder(const XString& name) {
    ToChild(name);
    if (!Exists()) {
        CreateFolder();
    } else if (!IsFolder()) {
        Delete();
        CreateFolder();
    }
}

void XFile::ToChildFile(const XString& name) {
    ToChild(name);
    if (!Exists()) {
        CreateFile();
    } else if (IsFolder()) {
        Delete();
        CreateFile();
    }
}

XFile* XFile::MakeTempSibling() {
    std::unique_ptr<XFile> sibling(Clone());
    if (!sibling) return nullptr;
    sibling->ToContainer();
    std::vector<XString> names;
    sibling->ListFolder(names);
    XString name;
    for (int32_t n = 0; n < kTempNameLimit; ++n) {
        name.FromInt(n);
        sibling->ToChild(name);
        if (Listed(names, name) && !sibling->RemoveIfStale()) {
            sibling->ToParent();
            continue;
        }
        try {
            sibling->CreateFile();
        } catch (...) {
            // Another run took the name since the folder was listed (or it
            // was never listed): the next number may be free.
            if (!sibling->Exists()) throw;
            sibling->ToParent();
            continue;
        }
        try {
            sibling->SetHidden();
        } catch (...) {
            // The file was made here; it must not stay behind.
            try {
                sibling->Delete();
            } catch (...) {
            }
            throw;
        }
        return sibling.release();
    }
    // Every name is taken: handing back the folder would let the caller write
    // over it, so this is a failure.
    throw XError(XError::kGeneric);
}

StTempFile::~StTempFile() {
    if (!done && written) {
        // Runs while the error that stopped the output travels; a second
        // failure here must not replace it.
        try {
            written->Delete();
        } catch (...) {
        }
    }
    if (isTemporary) delete written;
}
