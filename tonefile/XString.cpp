#include "tonefile/XString.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "framework/XError.h"
#include "tonefile/XMemory.h"

namespace {

// The storage of every empty string: length byte 0, terminator 0. Never
// written and never freed.
uint8_t emptyStorage[2] = {0, 0};

constexpr int32_t kMaxLength = INT32_MAX - 2;  // storage is length + 2 bytes
constexpr int32_t kLongLength = 255;           // length byte of longer strings
constexpr int32_t kFormatArea = 256;           // bytes printf may produce

bool IsSingleByte(uint8_t b) {
    return b >= 1 && b <= 127;
}

// A fresh storage block for n > 0 characters with its length byte and
// terminator set, or null when there is no memory.
uint8_t* NewStorage(int32_t n) {
    uint8_t* block = XMemory::Allocate(static_cast<size_t>(n) + 2);
    if (!block) return nullptr;
    block[0] = static_cast<uint8_t>(n > kLongLength ? kLongLength : n);
    block[n + 1] = 0;
    return block;
}

}  // namespace

XString::XString() : storage(emptyStorage), length(0), shared(true) {}

XString::XString(const char* text) : XString() {
    if (text) Insert(0, text, static_cast<int32_t>(std::strlen(text)));
}

XString::XString(const char* characters, int32_t count) : XString() {
    Insert(0, characters, count);
}

XString::XString(const XString& other) : XString() {
    Insert(0, other.CStr(), other.length);
}

XString& XString::operator=(const XString& other) {
    // Builds into a copy first, so that the old contents stay readable even
    // when they are the source.
    if (this != &other) {
        XString copy(other.CStr(), other.length);
        Swap(copy);
    }
    return *this;
}

XString& XString::operator=(const char* text) {
    XString copy(text);
    Swap(copy);
    return *this;
}

void XString::Swap(XString& other) {
    std::swap(storage, other.storage);
    std::swap(length, other.length);
    std::swap(shared, other.shared);
}

XString::~XString() {
    Release();
}

void XString::Release() {
    if (!shared) XMemory::Free(storage);
    storage = emptyStorage;
    length = 0;
    shared = true;
}

char* XString::Allocate(int32_t n) {
    uint8_t* block = NewStorage(n);
    Release();
    if (!block) throw XError(XError::kNoMemory);
    storage = block;
    length = n;
    shared = false;
    return reinterpret_cast<char*>(storage) + 1;
}

char* XString::SetLength(int32_t n) {
    if (n > kMaxLength) throw XError(XError::kBadAccess);
    if (n <= 0) {
        Release();
        return reinterpret_cast<char*>(storage) + 1;
    }
    return Allocate(n);
}

void XString::Insert(int32_t position, const char* characters, int32_t count) {
    if (count < 0 || count > kMaxLength - length || (count > 0 && !characters)) {
        throw XError(XError::kBadAccess);
    }
    if (position < 0) position = 0;
    if (position > length) position = length;
    int32_t newLength = length + count;
    if (newLength == 0) {
        Release();
        return;
    }
    if (count == 0) return;
    // The characters may lie inside this string, so the old storage stays
    // until the new one is filled.
    uint8_t* block = NewStorage(newLength);
    if (!block) {
        Release();
        throw XError(XError::kNoMemory);
    }
    const uint8_t* old = storage + 1;
    std::memcpy(block + 1, old, static_cast<size_t>(position));
    std::memcpy(block + 1 + position, characters, static_cast<size_t>(count));
    std::memcpy(block + 1 + position + count, old + position,
                static_cast<size_t>(length - position));
    Release();
    storage = block;
    length = newLength;
    shared = false;
}

void XString::Append(const char* text) {
    if (text) Insert(length, text, static_cast<int32_t>(std::strlen(text)));
}

void XString::Erase(int32_t position, int32_t count) {
    if (count < 0) throw XError(XError::kBadAccess);
    if (position < 0) position = 0;
    if (position > length) position = length;
    if (count > length - position) count = length - position;
    if (count == 0) return;
    int32_t newLength = length - count;
    if (newLength == 0) {
        Release();
        return;
    }
    uint8_t* block = NewStorage(newLength);
    if (!block) {
        Release();
        throw XError(XError::kNoMemory);
    }
    std::memcpy(block + 1, storage + 1, static_cast<size_t>(position));
    std::memcpy(block + 1 + position, storage + 1 + position + count,
                static_cast<size_t>(newLength - position));
    Release();
    storage = block;
    length = newLength;
    shared = false;
}

void XString::Extract(int32_t position, int32_t count, XString& out) const {
    if (count < 0) throw XError(XError::kBadAccess);
    if (position < 0) position = 0;
    if (position > length) position = length;
    if (count > length - position) count = length - position;
    XString part(CStr() + position, count);
    out = part;
}

int XString::Compare(const XString& other) const {
    if (length != other.length) return length < other.length ? -1 : 1;
    if (length == 0) return 0;
    return std::memcmp(storage + 1, other.storage + 1, static_cast<size_t>(length));
}

bool XString::FindChar(char c, int32_t from, int32_t* index) const {
    if (from < 0) from = 0;
    if (from >= length) return false;
    const uint8_t* bytes = storage + 1;
    const uint8_t wanted = static_cast<uint8_t>(c);
    int32_t i = from;
    // Starting just behind the first byte of a two-byte character would land
    // on its second byte.
    if (from > 0 && !IsSingleByte(bytes[from - 1])) i = from + 1;
    while (i < length) {
        if (IsSingleByte(bytes[i])) {
            if (bytes[i] == wanted) {
                if (index) *index = i;
                return true;
            }
            i += 1;
        } else {
            i += 2;
        }
    }
    return false;
}

bool XString::FindLastChar(char c, int32_t limit, int32_t* index) const {
    int32_t last;
    if (!FindChar(c, 0, &last)) return false;
    int32_t hit;
    while (FindChar(c, last + 1, &hit) && hit <= limit) last = hit;
    if (index) *index = last;
    return true;
}

void XString::FromInt(int32_t value, const char* format) {
    char area[kFormatArea];
    std::snprintf(area, sizeof area, format ? format : "%d", value);
    *this = area;
}

void XString::FromFloat(float value, const char* format) {
    char area[kFormatArea];
    std::snprintf(area, sizeof area, format ? format : "%f", static_cast<double>(value));
    *this = area;
}

int32_t XString::ToInt(bool* ok) const {
    const uint8_t* bytes = storage + 1;
    int32_t i = 0;
    bool negative = length > 0 && bytes[0] == '-';
    if (negative) i = 1;
    // Accumulated wide so that a value beyond 32 bits is refused instead of
    // wrapping round to a different number.
    int64_t value = 0;
    bool good = i < length;
    for (; good && i < length; ++i) {
        if (bytes[i] < '0' || bytes[i] > '9') {
            good = false;
            break;
        }
        value = value * 10 + (bytes[i] - '0');
        if (value > static_cast<int64_t>(INT32_MAX) + 1) good = false;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) good = false;
    if (ok) *ok = good;
    return good ? static_cast<int32_t>(value) : 0;
}

double XString::ToFloat(bool* ok) const {
    // Fraction digits beyond this many are checked but do not count: they
    // lie below the precision that the fields work with.
    constexpr int kFractionDigits = 9;
    const uint8_t* bytes = storage + 1;
    int32_t i = 0;
    bool negative = length > 0 && bytes[0] == '-';
    if (negative) i = 1;
    int64_t integer = 0;
    int64_t numerator = 0;
    int64_t denominator = 1;
    int fractionDigits = 0;
    bool seenPoint = false;
    bool good = i < length;
    for (; good && i < length; ++i) {
        uint8_t b = bytes[i];
        if (b == '.' && !seenPoint) {
            seenPoint = true;
        } else if (b >= '0' && b <= '9') {
            if (!seenPoint) {
                integer = integer * 10 + (b - '0');
                if (integer > INT32_MAX) good = false;
            } else if (fractionDigits < kFractionDigits) {
                numerator = numerator * 10 + (b - '0');
                denominator *= 10;
                ++fractionDigits;
            }
        } else {
            good = false;
        }
    }
    // As with "12." and ".5", a full stop needs no digits beside it: "."
    // reads as 0.
    if (ok) *ok = good;
    if (!good) return 0;
    long double value = static_cast<long double>(integer) +
                        static_cast<long double>(numerator) / static_cast<long double>(denominator);
    return static_cast<double>(negative ? -value : value);
}
