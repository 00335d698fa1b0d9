#pragma once

#include <cstdint>

// The framework's string: bytes in the system's ANSI code page with a length
// byte in front (255 when the length exceeds 255) and a terminator behind.
// A byte in 1..127 is a one-byte character; any other byte starts a two-byte
// character, which searches step over whole.
class XString {
  public:
    XString();
    XString(const char* text);  // null gives the empty string
    XString(const char* characters, int32_t count);
    XString(const XString& other);
    XString& operator=(const XString& other);
    XString& operator=(const char* text);
    virtual ~XString();

    // Discards the contents and makes room for n undefined characters
    // (terminated); n <= 0 empties the string. Returns the characters.
    char* SetLength(int32_t n);

    void Insert(int32_t position, const char* characters, int32_t count);
    void Append(const char* characters, int32_t count) { Insert(length, characters, count); }
    void Append(const char* text);
    void Append(const XString& other) { Insert(length, other.CStr(), other.length); }
    void Erase(int32_t position, int32_t count);
    void Extract(int32_t position, int32_t count, XString& out) const;

    // 0 exactly when both hold the same bytes.
    int Compare(const XString& other) const;
    bool operator==(const XString& other) const { return Compare(other) == 0; }
    bool operator!=(const XString& other) const { return Compare(other) != 0; }

    bool FindChar(char c, int32_t from, int32_t* index) const;
    bool FindLastChar(char c, int32_t limit, int32_t* index) const;

    const char* CStr() const { return reinterpret_cast<const char*>(storage) + 1; }
    int32_t Length() const { return length; }
    bool IsEmpty() const { return length == 0; }
    // The length byte as stored in front of the characters.
    uint8_t LengthByte() const { return storage[0]; }

    // printf-style: "%d" and "%f" when the format is null. FromFloat takes a
    // single-precision value, so a number typed as 60.15 is the float
    // 60.1500015... and formats with "%.1f" as 60.2.
    void FromInt(int32_t value, const char* format = nullptr);
    void FromFloat(float value, const char* format = nullptr);

    int32_t ToInt(bool* ok = nullptr) const;
    double ToFloat(bool* ok = nullptr) const;

  private:
    // Exchanges the contents of the two strings.
    void Swap(XString& other);
    // Frees owned storage and takes the shared empty one.
    void Release();
    // Replaces the storage with a fresh block for n > 0 characters.
    char* Allocate(int32_t n);

    uint8_t* storage;  // owned unless shared
    int32_t length;
    bool shared;  // storage is the static empty storage
};
