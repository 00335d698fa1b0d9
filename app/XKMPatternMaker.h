#pragma once

struct XPatternRequest;
class XKMCommand;

// Makes a tone pattern and puts it into the document as one step, through
// the handler's commands as an import and the user's own choices would: the
// tile becomes the tone image with its resolution and default file name, the
// fields describe it, and when the thumbnail was not imported it is cut from
// the new tile.
class XKMPatternMaker {
  public:
    // Generates the tile under a progress of the interface (shown when the
    // work turns out long; the user may cancel), then adopts it. Errors are
    // shown as the handler shows its own; a failed or cancelled tile leaves
    // the document as it was. True when the document took the tile.
    static bool Make(XKMCommand& command, const XPatternRequest& request);
};
