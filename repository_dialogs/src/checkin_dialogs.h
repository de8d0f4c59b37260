// Check-in: the list of a user's check-outs (CHECKIN), one check-out with its
// entities (CHECKIN_DETAIL) and the error list after a failed check-out or
// check-in (CHK_ERR).
#pragma once

#include <initializer_list>
#include <string>

#include "win/types.h"

namespace entboxes {

// The texts joined by FIELD_MARK.
std::string fm_join(std::initializer_list<const char*> items);

int checkin_dialog(win::HWND owner, win::WORD mode, const char* application, const char* user,
                   char** result, const char* format_code);
win::BOOL checkin_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
int checkin_detail_dialog(win::HWND owner, win::WORD mode, const char* checkout_id);
win::BOOL checkin_detail_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                              win::LPARAM lParam);
win::LRESULT checkin_detail_grid_trap(win::HWND window, win::UINT msg, win::WPARAM wParam,
                                      win::LPARAM lParam);
int check_error_dialog(win::HWND owner, win::WORD mode, const char* error_text,
                       const char* checkout_id);
win::BOOL check_error_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace entboxes
