#pragma once

#include <cstdint>

#include "framework/win/WinApi.h"

class XString;

// The names of one drop of files from the shell. The drop is released when
// the object goes away, on every path.
class WDropFiles {
  public:
    explicit WDropFiles(HDROP drop);
    WDropFiles(const WDropFiles&) = delete;
    WDropFiles& operator=(const WDropFiles&) = delete;
    virtual ~WDropFiles();

    int32_t Count() const { return count; }
    // The name at index; an index outside 0 .. count - 1 gives the empty string.
    void GetName(int32_t index, XString& name) const;

    // Held by the window procedure around a WM_DROPFILES handler: releases the
    // drop afterwards when no WDropFiles has done so, so a handler that throws
    // or ignores the drop leaks nothing and nothing is released twice.
    class Guard {
      public:
        explicit Guard(HDROP drop);
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard();

      private:
        friend class WDropFiles;
        HDROP drop;
        bool released = false;
        Guard* outer;  // the guard of a drop further up the stack
    };

  private:
    // The guard watching this drop, or null outside a WM_DROPFILES handler.
    static Guard* FindGuard(HDROP drop);

    HDROP drop;
    int32_t count = 0;
};
