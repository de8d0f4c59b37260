// What the parts of the dialog manager share.
#pragma once

#include <map>
#include <span>

#include "win/dialogs.h"

namespace win::dialogs {

struct DialogState {
    DLGPROC proc = nullptr;
    HFONT font = 0;  // made from the template, deleted with the dialog
    WORD def_id = 0;
    HWND focus = 0;  // the control that had the focus last
    bool modal = false;
    bool ended = false;
    int result = 0;
};

DialogState* state(HWND dlg);
std::map<HWND, DialogState>& states();

HWND create_from_bytes(HINSTANCE instance, std::span<const BYTE> bytes, HWND owner, DLGPROC proc,
                       LPARAM param, bool modal);
// Moves the focus to a control as the dialog manager does: the default push
// button follows it, an edit field's text is selected.
void set_dialog_focus(HWND dlg, HWND control);
void base_units(HFONT font, int* x, int* y);
std::span<const BYTE> resource_bytes(HINSTANCE instance, LPCSTR name);

}  // namespace win::dialogs
