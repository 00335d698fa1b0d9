#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "tonefile/XBuffer.h"

// The filter list of the system's open and save dialogs: one entry per file
// kind, each a label and a pattern, both NUL-terminated.
class WFileFilter {
  public:
    // Room for a label or a pattern, and for one whole entry, each with its
    // terminators.
    static constexpr int32_t kTextRoom = 256;

    WFileFilter() = default;
    WFileFilter(const WFileFilter&) = delete;
    WFileFilter& operator=(const WFileFilter&) = delete;
    virtual ~WFileFilter() {}

    // Adds "description (*.extension)" for *.extension, or the description
    // alone for the extension "*". Texts longer than their room are cut at a
    // character boundary.
    void AddFilter(const char* description, const char* extension);
    // Adds "description (*.a;*.b)" for files of any of the extensions.
    void AddFilter(const char* description, std::initializer_list<const char*> extensions);
    // The entries added, then the all-files entry, then the closing NUL,
    // copied into out; returns its bytes, ready to be the dialog's filter.
    const char* GetFilterString(XBuffer& out) const;

  private:
    // Appends one entry to a list of entries.
    static void Append(XBuffer& list, const char* description, const char* extension);
    static void AppendPattern(XBuffer& list, std::string label, std::string pattern);

    XBuffer entries;  // label, NUL, pattern, NUL for each entry added
};
