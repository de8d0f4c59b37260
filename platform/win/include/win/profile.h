// KERNEL: profiles (INI files) as real text files, with the platform's rules:
// - sections and keys compare without regard to case; the first of duplicates wins;
// - values lose the blanks around them, and one pair of quotes around a whole
//   value is taken off when read;
// - a missing key gives the default (with its trailing blanks taken off);
// - a null key lists the section's keys, a null section lists the sections: each
//   name ends with a 0 byte and the list with a second one;
// - writing a null value deletes the key, writing a null key deletes the section;
// - a file name without a directory is in the Windows directory; WIN.INI is the
//   file of GetProfileString and its relatives.
// Reads answer the number of bytes copied, without the final 0; a text that does
// not fit is cut to size - 1 (size - 2 for lists, which keep both 0 bytes).
#pragma once

#include "win/types.h"

namespace win {

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer,
                            int size, LPCSTR file);
// The value read as a decimal number (leading digits only); the default when the
// key is missing or does not start with a digit. Negative numbers give 0.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int default_value, LPCSTR file);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, int size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, int default_value);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

}  // namespace win
