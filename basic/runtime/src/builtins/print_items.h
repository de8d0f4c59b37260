// What PRINT writes, to a file channel or to the viewport: each item's text
// and the blanks or line end of the separator written after it.
#pragma once

#include <cstddef>
#include <string>

#include "run.h"

namespace vekrun::builtins {

// The text that the pending separator appends: ',' blanks to the next zone
// of 14 columns, 0 a line end (the separator becomes ';' and the column 0),
// ';' nothing. The column grows by the blanks.
std::string separator_text(char& separator, WORD& column);

// The descriptor word of a PRINT or WRITE item at a frame position: the
// compiler pushes it in place of an address.
inline WORD item_descriptor(tagRUNCONTEXT& ctx, int position) {
    Run& r = run_of(ctx);
    return r.stack_word(static_cast<WORD>(r.sp() + 2 * (position + 1)));
}

struct PrintedItem {
    std::string text;
    std::size_t counted = 0;  // the columns it moves (a number's blanks do not count)
};

// The text of the item whose descriptor word is `type` (the value type in the
// low byte) and whose value is in slot `slot`; another type raises 310.
PrintedItem print_item_text(tagRUNCONTEXT& ctx, WORD type, int slot);

}  // namespace vekrun::builtins
