// The Preferences dialog (APP_SETTING): the application manager's view
// preferences edited in place and written to its settings file.
#pragma once

#include "entboxes/entboxes.h"
#include "win/types.h"

namespace entboxes {

// 1 after OK (record updated and written to the settings file), 0 after Cancel
// or when the dialog did not open.
int preferences_dialog(win::HWND owner, const char* application, tagAPPSETTINGREC* settings);
win::BOOL preferences_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
void register_preferences_template(win::HINSTANCE instance);

}  // namespace entboxes
