// Open, run and log in to an application (OPENAPP and RUNTIME_RUNAPP).
#pragma once

#include "win/types.h"

namespace entboxes {

int open_app_dialog(win::HWND owner, win::WORD mode, char** application, char** database,
                    char** user, char** password, char** entry_point, win::WORD quiet_try);
win::BOOL open_app_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
int run_app_dialog(win::HWND owner, const char* application, char** database, char** user,
                   char** password, char** entry_point, win::WORD quiet_try);
win::BOOL run_app_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace entboxes
