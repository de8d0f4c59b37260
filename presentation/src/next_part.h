// The field splitter shared by the presentation server: splits one part off a
// text at a delimiter and, on request, reads it as a number.
#pragma once

#include "win/types.h"

namespace quorvue {

// Kinds of PM_NEXTPART: where the part goes.
constexpr win::WORD NP_TEXT = 0;   // a pointer to the part
constexpr win::WORD NP_WORD = 1;   // a 16-bit number
constexpr win::WORD NP_DWORD = 2;  // a 32-bit number
constexpr win::WORD NP_BYTE = 3;   // an 8-bit number

// Finds the first delimiter byte (0 takes the whole rest), overwrites it with a
// zero byte and answers the text behind it; at the end of the text, the
// terminating zero. The part is stored in out as the kind says.
win::LPSTR PM_NEXTPART(win::LPSTR text, char delimiter, win::LPVOID out, win::WORD kind);

// The number a part stands for: blanks and tabs skipped, then leading zeros, at
// most 20 characters; "x" or "X" then hexadecimal digits, otherwise a signed
// decimal number; no digits give 0.
win::LONG part_number(const char* part);

}  // namespace quorvue
