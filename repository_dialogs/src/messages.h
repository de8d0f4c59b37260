// Message boxes of the library: string-table texts, formatted as the
// platform's wsprintf formats them, shown with the caption "Application
// Manager".
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "win/types.h"

namespace entboxes {

inline constexpr char kCaption[] = "Application Manager";

// The string-table text (at most 255 characters, as a 256-byte buffer holds).
std::string load_text(win::UINT id);
// wsprintf's rule: "%s" takes the next text, "%d" the next text as it is, and a
// "%" before any other character prints that character; the result is cut at
// 1,024 characters as wsprintf's buffer limit cuts it.
std::string format_text(std::string_view format, std::initializer_list<std::string_view> args);
// Shows message `id` formatted with the texts; answers MessageBox's answer.
int show_message(win::HWND owner, win::UINT id, win::UINT style,
                 std::initializer_list<std::string_view> args = {});

}  // namespace entboxes
