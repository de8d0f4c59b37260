// String values of a run and the built-in call frame: the services that
// instructions, built-ins and host extensions use on string handles and on
// the parameters of a call.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "run.h"

namespace vekrun {

// The text of a string handle: 0 is the empty string, a handle below the
// constant boundary a constant of the data-block copy, any other a heap block.
// A handle that names neither is fatal.
std::string_view string_text(tagRUNCONTEXT& ctx, WORD handle);
// A new string block holding the text; 0 when there is no room.
WORD new_string(tagRUNCONTEXT& ctx, std::string_view text);
// The same, raising 301 (not trappable) when there is no room.
WORD new_string_or_raise(tagRUNCONTEXT& ctx, std::string_view text);
// A block with room for n bytes, its length word n and the text zero; 0 when
// there is no room.
WORD alloc_string_block(tagRUNCONTEXT& ctx, WORD n);
// Frees a heap string; 0 and constants are left alone. A string array's block
// takes the strings of its elements with it.
void free_string_value(tagRUNCONTEXT& ctx, WORD handle);
// A copy; 0 for 0 and for the empty string; 301 (not trappable) when no room.
WORD duplicate_string(tagRUNCONTEXT& ctx, WORD handle);
// a & b as a new string (0 when both are 0); 301 (not trappable) when no room.
WORD concat_strings(tagRUNCONTEXT& ctx, WORD a, WORD b);
// Kinds 0 (=), 1 (>), 2 (>=); answers -1 for true, 0 for false.
std::int16_t compare_string_values(tagRUNCONTEXT& ctx, int kind, WORD a, WORD b);
// Byte order of two texts: < 0, 0, > 0 (unsigned bytes, then the shorter first).
int compare_strings(std::string_view a, std::string_view b);

// A pointer to the text of a string handle, 2 bytes after its length word
// (handle 0 gives a static empty text). The heap never moves, so unlocking
// only ends the use.
const char* lock_string_text(tagRUNCONTEXT& ctx, WORD handle);
void unlock_string_text(tagRUNCONTEXT& ctx, WORD handle);
// The length word before a text from lock_string_text.
WORD string_length_of_text(const char* text);
// The text of the string in parameter i, noted in entry i (0 to 8) of the
// library-wide lock table, so that it can be unlocked by index alone.
const char* lock_string_param(tagRUNCONTEXT& ctx, int i);
void unlock_string_param(int i);
void unlock_string_params(std::initializer_list<int> indexes);

// The built-in call frame at REG_SP: word 0 the count, word i + 1 the stack
// offset of parameter i's slot.
WORD param_slot_offset(tagRUNCONTEXT& ctx, int i);
DWORD param_get_dword(tagRUNCONTEXT& ctx, int i);  // i = -1: the count
WORD param_get_word(tagRUNCONTEXT& ctx, int i);
void param_set_word(tagRUNCONTEXT& ctx, int i, WORD value);    // i = -1: nothing
void param_set_dword(tagRUNCONTEXT& ctx, int i, DWORD value);  // i = -1: nothing
float param_get_single(tagRUNCONTEXT& ctx, int i);
void param_set_single(tagRUNCONTEXT& ctx, int i, float value);
double param_get_double(tagRUNCONTEXT& ctx, int i);
void param_set_double(tagRUNCONTEXT& ctx, int i, double value);

}  // namespace vekrun
