#include "trace_proc.h"

#include <vector>

#include "definition.h"
#include "object_registry.h"
#include "ps_flags.h"
#include "system_monitor.h"
#include "win/user.h"
#include "window_builder.h"

namespace quorvue {

namespace {

bool busy() {
    return HRQST != NO_HANDLE || (PSFLAGS & PSF_GETEVENT);
}

// Frees what the form's controls and the form itself hold.
void clear_form(win::HWND form) {
    std::vector<win::HWND> children;
    win::EnumChildWindows(
        form,
        [&](win::HWND child, win::LPARAM) {
            children.push_back(child);
            return win::TRUE;
        },
        0);
    for (const win::HWND child : children)
        if (object_type_of(child) && object_type_of(child) != OT_WINDOW) PM_CLEARPROPERTIES(child);
    if (object_type_of(form) == OT_WINDOW && !win::GetParent(form) && topLevelWindows > 0)
        --topLevelWindows;
    PM_CLEARPROPERTIES(form);
}

}  // namespace

bool PM_CLOSEWINDOWS() {
    std::vector<win::HWND> forms;
    win::EnumWindows(
        [&](win::HWND hwnd, win::LPARAM) {
            if (object_type_of(hwnd) == OT_WINDOW) forms.push_back(hwnd);
            return win::TRUE;
        },
        0);
    bool all = true;
    for (const win::HWND form : forms) {
        if (!win::IsWindow(form)) continue;
        win::SendMessage(form, win::WM_CLOSE, 0, 0);
        all = all && !win::IsWindow(form);
    }
    return all;
}

win::LRESULT PM_TRACEPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
        case PM_QUERYBUSY:
            return busy();
        case win::WM_CLOSE:
            // The presentation server window lives until shutdown; closing it
            // closes the windows the engine built.
            if (hwnd == server_window()) {
                PM_CLOSEWINDOWS();
                return 0;
            }
            break;
        case win::WM_DESTROY:
            if (hwnd != server_window()) clear_form(hwnd);
            return 0;
        default:
            break;
    }
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace quorvue
