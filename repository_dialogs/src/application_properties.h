// The Application Properties dialog (APPROP).
#pragma once

#include "win/types.h"

namespace entboxes {

// Nonzero when something was changed and written.
int application_properties_dialog(win::HWND owner, const char* application, char** database,
                                  const char* user, const char* password, win::WORD read_only);
win::BOOL application_properties_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                      win::LPARAM lParam);

void register_application_properties_template(win::HINSTANCE instance);

}  // namespace entboxes
