#include "form_class.h"

#include "controls/datatbl.h"
#include "form_procedure.h"
#include "win/gdi.h"
#include "win/resources.h"
#include "win/user.h"

namespace quorvue {

bool register_form_class(win::HINSTANCE instance) {
    win::WNDCLASS form{};
    form.style = win::CS_DBLCLKS;
    form.lpfnWndProc = PM_TRACEPROC;
    form.cbWndExtra = 12;
    form.hInstance = instance;
    form.hCursor = win::LoadCursor(0, win::MAKEINTRESOURCE(win::IDC_ARROW));
    form.lpszClassName = kFormClass;
    // The grid kit of edit tables loads with the presentation server.
    DATATBLLOAD();
    return win::RegisterClass(&form) != 0;
}

}  // namespace quorvue
