// The desktop's ANSI character set, Windows-1252, against Unicode: for the
// edges where text leaves the desktop (drawing with fonts) or comes in
// (characters a person types on the live display).
#pragma once

namespace win::code_page {

// The code point of a byte. The five bytes the set leaves unassigned (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of the same value.
char32_t to_unicode(unsigned char c);
// The byte of a code point, -1 when the set has none.
int from_unicode(char32_t code_point);

}  // namespace win::code_page

namespace win {

// Converts a zero-terminated text between the OEM character set (code page
// 437) and the ANSI one, in place when both pointers are the same; a
// character the other set lacks becomes '_'.
void OemToAnsi(const char* oem, char* ansi);
void AnsiToOem(const char* ansi, char* oem);

}  // namespace win
