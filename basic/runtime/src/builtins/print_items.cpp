/*
 * Builds the text that printing puts out between and for values. separator_text turns a separator
 * into blanks or a line end and updates the caller's column, while print_item_text formats one
 * argument by its type.
 */
#include "print_items.h"

#include "frame.h"
#include "number_text.h"

namespace vekrun::builtins {

std::string separator_text(char& separator, WORD& column) {
    if (separator == ',') {
        // Zones are 14 columns wide: column 5 gets 9 blanks and moves to 14, and a column already
        // at a multiple of 14 gets none.
        const int pad = (14 - column % 14) % 14;
        column = static_cast<WORD>(column + pad);
        return std::string(static_cast<std::size_t>(pad), ' ');
    }
    if (separator == 0) {
        column = 0;
        // With ';' left behind, another call on the same variable adds no second line end.
        separator = ';';
        return "\r\n";
    }
    return {};
}

PrintedItem print_item_text(tagRUNCONTEXT& ctx, WORD type, int slot) {
    PrintedItem item;
    switch (type & 0xFF) {
        case 1: {
            const int v = arg_int(ctx, slot);
            item.text = (v < 0 ? "" : " ") + std::to_string(v) + " ";
            item.counted = item.text.size();
            break;
        }
        case 2: {
            const long v = arg_long(ctx, slot);
            item.text = (v < 0 ? "" : " ") + std::to_string(v) + " ";
            item.counted = item.text.size();
            break;
        }
        case 3:
            item.text = arg_text(ctx, slot);
            item.counted = item.text.size();
            break;
        case 4:
        case 5: {
            const double v = (type & 0xFF) == 4 ? arg_single(ctx, slot) : arg_double(ctx, slot);
            const std::string number = number_to_text(v, (type & 0xFF) == 4 ? 7 : 15, true);
            item.text = (v < 0 ? "" : " ") + number + " ";
            item.counted = number.size();
            break;
        }
        default:
            raise_error(ctx, 310);
    }
    return item;
}

}  // namespace vekrun::builtins
