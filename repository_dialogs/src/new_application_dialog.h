// The New Application dialog (NEWAPP): a new application in the repository
// with a database of its own, cloned from the one it inherits from, and the
// session reopened on it as the author.
#pragma once

#include "win/types.h"

namespace entboxes {

// 1 when the application, its database and the session on it exist; the
// caller's texts then hold the application, the author and the password.
int new_application_dialog(win::HWND owner, char** application, char** user, char** password);
win::BOOL new_application_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                               win::LPARAM lParam);
void register_new_application_template(win::HINSTANCE instance);

}  // namespace entboxes
