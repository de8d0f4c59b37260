// Check-out: the chooser CHECKENTITY, the check-out dialog NEW_CHECKOUT and
// the box ENT_CHKOUT_INFO of an entity's last change.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace entboxes {

// The most entities one check-out takes.
constexpr int kMostCheckoutRows = 250;

int new_checkout_chooser(win::HWND owner, const char* application, const char* database,
                         const char* user, const char* key);
win::BOOL new_checkout_chooser_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                    win::LPARAM lParam);
int checkout_dialog(win::HWND owner, const char* application, const char* database,
                    const char* user, const char* key);
win::BOOL checkout_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::LRESULT checkout_grid_trap(win::HWND window, win::UINT msg, win::WPARAM wParam,
                                win::LPARAM lParam);
void entity_checkout_info(win::HWND owner, const char* key);
win::BOOL entity_checkout_info_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                    win::LPARAM lParam);

// A text typed by the user as it may stand in a check-out record: the marks
// that separate the record's fields and values are left out.
std::string record_text(std::string text);
// A location as the check-out keeps it: upper case, "\" after a lone drive.
std::string checkout_location(std::string location);
// The format code of the repository at the location (second TAB field of
// REPOS_CHECKFORMAT); empty when the engine answered nothing.
std::string location_format(const std::string& location);
// REPOS_CHECKOUT with the id; on no answer the error list, and after
// Continue the remote repository attached again (unless location is empty)
// and the check-out run with 1.
void run_checkout(win::HWND dialog, const std::string& id, const std::string& location,
                  const std::string& format);

}  // namespace entboxes
