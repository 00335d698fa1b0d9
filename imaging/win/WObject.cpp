/*
 * Wrappers that delete their graphics handle on destruction; the brush builds its handle from a
 * style, colour and hatch or raises the last system error.
 */
#include "imaging/win/WObject.h"

#include "framework/win/WError.h"

WObject::~WObject() {
    if (handle) DeleteObject(handle);
}

WBrush::WBrush(UINT style, COLORREF colour, ULONG_PTR hatch) {
    LOGBRUSH description{};
    description.lbStyle = style;
    description.lbColor = colour;
    description.lbHatch = hatch;
    handle = CreateBrushIndirect(&description);
    if (!handle) WError::ThrowLastError();
}
