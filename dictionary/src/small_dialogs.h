// The Column Heading and Remove Relational Indexes dialogs, the data-type
// check, and the conversions between multi-line texts and value-mark lists.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dictkit/dictkit.h"
#include "win/dialogs.h"

namespace dictkit {

// CR LF pairs to value marks; nothing for an empty text.
std::optional<std::string> LinesToValueMarks(std::string_view text);
std::string ValueMarksToLines(std::string_view text);

// A dialog that edits one text, a block of the common library, in its edit
// field: OK (a typed separator byte refused) replaces the text, freeing the
// old one, and ends with 1; Cancel ends with 0. `cell` keeps the open
// dialog's text pointer for the procedure that passes it.
win::BOOL text_dialog_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam,
                           char**& cell, int edit);
win::WORD run_text_dialog(win::HWND owner, const char* name, win::DLGPROC proc, char** text);

win::BOOL heading_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
win::WORD run_heading(win::HWND owner, char** text);
win::BOOL remove_indexes_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                              win::LPARAM lParam);
win::WORD valid_data_type(win::HWND owner, HSESSION session, const char* column,
                          const char* table_type, const char* data_type);
win::WORD load_strings_into(win::HWND* window, win::WORD mode, win::WORD first, win::WORD last);

}  // namespace dictkit
