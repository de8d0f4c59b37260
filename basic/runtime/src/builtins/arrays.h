// One-dimension arrays of the run's string heap re-dimensioned by built-ins
// (FileList, DiskDrives, ReadINISection and the host extension interface).
#pragma once

#include <string>
#include <vector>

#include "run.h"

namespace vekrun::builtins {

// The dimension count of an array block (0 for handle 0).
WORD array_dimensions(tagRUNCONTEXT& ctx, WORD handle);

// Frees every element string and resizes the array to n empty elements with
// its lower bound kept (0 when it had no dimensions); n = 0 leaves it without
// dimensions. Raises 311 for more than one dimension. Answers the array's
// handle, which may have changed, or 0 when the block cannot grow.
WORD resize_string_array(tagRUNCONTEXT& ctx, WORD handle, int n, bool& ok);
// The same for 16-bit elements, keeping their values; nothing changes when
// the array already has one dimension of n elements.
WORD resize_int_array(tagRUNCONTEXT& ctx, WORD handle, int n, bool& ok);

// The elements of a string array and its lower bound (0 and none for handle
// 0 or an array without dimensions). More than one dimension raises 311 with
// the code given.
struct StringArrayItems {
    std::int16_t lower = 0;
    std::vector<std::string> items;
};
StringArrayItems read_string_array(tagRUNCONTEXT& ctx, WORD handle, WORD code_311);

// The string array variable in a slot re-dimensioned to the names and filled
// with them; no room raises 301 (not trappable).
void fill_string_array(tagRUNCONTEXT& ctx, int slot, const std::vector<std::string>& names);

// The array re-dimension of the extension interface: a one-dimension array
// that is a parameter of the current call resized to n elements (strings
// emptied, integers kept); the call's slots that held its handle follow the
// block when it moves. 1 done, 0 no room; an array of more dimensions raises
// 311 (not trappable).
WORD redim_parameter_array(tagRUNCONTEXT& ctx, WORD array, std::int16_t n, bool strings);

}  // namespace vekrun::builtins
