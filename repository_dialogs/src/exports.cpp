// Exported functions of ENTBOXES.
#include "designer_window.h"
#include "entboxes/entboxes.h"
#include "qv/export.h"
#include "win/types.h"

QV_EXPORT win::HWND SETAPPDSNRHANDLE(win::HWND hwnd) {
    entboxes::set_designer_window(hwnd);
    return hwnd;
}
