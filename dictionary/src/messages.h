// The status text of the last attach command, the library's error messages
// and temporary names.
#pragma once

#include <string>
#include <string_view>

#include "dictkit/dictkit.h"

namespace dictkit {

win::WORD get_status_text(char* buffer);
win::WORD set_status_text(const char* text);
// The string number that a code of the given kind is shown with (0: none).
win::WORD error_message_number(win::WORD code, win::WORD kind);
win::WORD show_error_message(win::HWND owner, const char* caption, const char* detail,
                             win::WORD code, win::WORD kind);

// "orders" -> "TEMP_ORDERS", "DICT.orders" -> "DICT.TEMP_ORDERS".
std::string temp_name(std::string_view name);
win::HGLOBAL create_temp_name(win::HGLOBAL name);

}  // namespace dictkit
