// String arrays own the strings of their elements. The array block itself does
// not say whether its 2-byte elements are strings or integers, so the run finds
// out where string arrays are made: each NEWARRAY whose new handle goes to a
// variable that the procedure's debug record lists as a string array. Such a
// block is marked in the heap, and the strings go whenever the block goes.
#pragma once

#include <span>
#include <vector>

#include "run.h"

namespace vekrun {

// For each code offset, whether a NEWARRAY there makes a string array (empty
// without a debug block). Reads nothing outside the blocks.
std::vector<bool> string_array_sites(std::span<const BYTE> code, const std::vector<bool>& starts,
                                     std::span<const BYTE> debug);

// Frees the strings of an array block's elements and sets them to the empty
// string; the block stays. An element that names no string block is fatal.
void free_array_strings(tagRUNCONTEXT& ctx, WORD handle);

}  // namespace vekrun
