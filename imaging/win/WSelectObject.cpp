/*
 * Selects an object into a context and restores the replaced one on destruction, but only when the
 * selection succeeded; a failure raises the last system error.
 */
#include "imaging/win/WSelectObject.h"

#include "framework/win/WError.h"

WSelectObject::WSelectObject(HDC target, HGDIOBJ object) {
    HGDIOBJ replaced = SelectObject(target, object);
    if (!replaced || replaced == HGDI_ERROR) {
        WError::ThrowLastError();
        return;
    }
    previous = replaced;
    dc = target;
}

WSelectObject::~WSelectObject() {
    if (dc) SelectObject(dc, previous);
}
