// The Column Heading and Remove Relational Indexes dialogs, the data-type
// check, and the conversions between multi-line texts and value-mark lists.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dictkit/dictkit.h"

namespace dictkit {

// CR LF pairs to value marks; nothing for an empty text.
std::optional<std::string> LinesToValueMarks(std::string_view text);
std::string ValueMarksToLines(std::string_view text);

win::BOOL heading_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::WORD run_heading(win::HWND owner, char** text);
win::BOOL remove_indexes_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                              win::LPARAM lParam);
win::WORD valid_data_type(win::HWND owner, HSESSION session, const char* column,
                          const char* table_type, const char* data_type);
win::WORD load_strings_into(win::HWND* window, win::WORD mode, win::WORD first, win::WORD last);

}  // namespace dictkit
