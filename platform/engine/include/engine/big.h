// BIG, the engine's value services, as the debugger calls them while the
// engine is stopped. Engine memory is addressed by 32-bit far pointers
// (segment:offset, see memory.h); BIGADDRESS turns one into an address of this
// process, checked to hold the given number of bytes, which is how code
// outside the engine reads engine memory. Texts and byte buffers of the caller
// are ordinary addresses.
#pragma once

#include <cstdint>

#include "win/types.h"

using FARPTR = std::uint32_t;

extern "C" {

// The address of `length` bytes at the far pointer; null when they do not lie
// inside one block of engine memory.
void* BIGADDRESS(FARPTR pointer, win::DWORD length);
FARPTR BIGGETENGINESTATE();
// A descriptor (in a scratch slot) holding the value as a number: a long
// (type 5) for whole numbers, otherwise a double (type 3). 0 for no value.
FARPTR BIGGETNUMBER(FARPTR descriptor);
// A descriptor (in a scratch slot) holding the value as text. 0 for no value.
FARPTR BIGGETSTRING(FARPTR descriptor);
void BIGCOPYDESC(FARPTR destination, FARPTR source);
void BIGMAKESTRING(FARPTR descriptor, win::WORD length);
void BIGPUTBYTES(FARPTR descriptor, win::WORD offset, const void* bytes, win::WORD length);
void BIGSTORELONG(FARPTR descriptor, win::LONG value);
// Element (row, column) of an array descriptor; one-dimensional arrays use the
// row alone. 0 outside the array.
FARPTR BIGGETELEMENT(FARPTR array, const win::WORD* subscripts);
win::BOOL BIGCOMPAREBYTES(const void* a, const void* b, win::WORD length);
// Offset of the delimiter that opens field n (from 0; 0 for field 0); the
// length or more when there is no such field.
win::WORD BIGFINDFIELD(const void* text, win::BYTE delimiter, win::WORD length, win::WORD n);
// The call-by-name routine: its arguments are the descriptors below the
// argument stack's top; the result text is left in context entry 39.
win::WORD BIGCALLBYNAME(const char* routine, win::WORD argc);
}
