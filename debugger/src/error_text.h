// Runtime error texts: the message of an error code from HLVERROR.DAT, with
// the error's arguments put in place of its %1% ... %9% placeholders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "win/types.h"

namespace hlv {

// The message line of `code` in the file text: from the code to the end of
// its line (a CR before the LF left off); the code itself when the code is
// empty, 20 characters or longer, or has no line.
std::string_view FindErrorEntry(std::string_view code, std::string_view file_text);
// Appends the message to `out`, the zero-terminated arguments replacing the
// message's first placeholder of each digit 1 to 9 in turn (arguments are
// never searched for placeholders).
void AppendWithArgs(std::string_view message, std::string_view args, std::string& out);
// The finished message for an error text (code, zero, arguments each closed by
// a zero) against a file image.
std::string FormatErrorText(std::string_view file_text, std::string_view error_text);

// 0 loaded; 14 the file cannot be opened or measured; 2 no block; 6 no lock.
int LoadErrorFile();
const char* LockErrorFile();
void UnlockErrorFile();
void FreeErrorFile();
// The stop's error message in a new movable block (length counts the closing
// zero), or 0 when the stop carries no error text or the file cannot be had.
win::HGLOBAL BuildErrorText(win::WORD* length);

}  // namespace hlv
