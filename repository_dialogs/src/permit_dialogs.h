// The entry-point and logon-banner picker (SETENTRY) and the permit list
// editor (SETUPPERMIT).
#pragma once

#include "win/types.h"

namespace entboxes {

// Mode 1 the entry-point window, 2 the logon-banner image; 1 when *name was
// replaced (an empty text for none).
int entry_point_dialog(win::HWND owner, win::WORD mode, char** name);
win::BOOL entry_point_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
// Mode 1 create, 2 access, 3 update permission; 1 when *permits was replaced.
int permit_dialog(win::HWND owner, win::WORD read_only, win::WORD mode, char** permits,
                  const char* new_user_text, const char* database);
win::BOOL permit_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

void register_permit_templates(win::HINSTANCE instance);

}  // namespace entboxes
