// The Validation/Conversion/Display dialog: the column's validation patterns
// (one per line) and its output conversion, chosen from pattern lists.
#pragma once

#include <string>
#include <string_view>

#include "dictkit/dictkit.h"

namespace dictkit {

// The box's new text after choosing a pattern code.
std::string apply_pattern(std::string_view box, std::string_view code, bool validation);

win::BOOL valid_conv_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::WORD run_valid_conv(win::HWND owner, char** texts);

}  // namespace dictkit
