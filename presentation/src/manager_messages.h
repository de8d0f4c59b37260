// The application manager's message boxes: a string-table text formatted
// with its arguments.
#pragma once

#include <cstdarg>

#include "win/types.h"

namespace quorvue {

// Keeps the instance whose string table the boxes read and the default
// caption (at most 127 characters; null keeps the previous one).
void AM_INITMESSAGES(win::HINSTANCE instance, win::LPCSTR caption);
// Shows string `id` (at most 254 characters) formatted with the arguments
// (conversions %s, %c, %d and %l...); a null caption is the default one.
// The MessageBox answer, 0 when no box could be shown.
int AM_MESSAGEBOX(win::HWND owner, win::UINT id, win::LPCSTR caption, win::UINT style, ...);
int AM_VMESSAGEBOX(win::HWND owner, win::UINT id, win::LPCSTR caption, win::UINT style,
                   std::va_list arguments);

// The size the formatted text needs, terminator included, worked out from the
// format and the arguments it names.
std::size_t formatted_size(const char* format, std::va_list arguments);

}  // namespace quorvue
