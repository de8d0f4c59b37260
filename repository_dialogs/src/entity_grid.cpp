// The EditTbl grids of the selection, check-out and check-in dialogs.
#include "entity_grid.h"

#include <cstring>

#include "controls/datatbl.h"
#include "messages.h"
#include "module_state.h"
#include "win/messages.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace entboxes {

// Creates EditTbl grids on a dialog and converts entities between strings and the fixed-width rows
// these grids show. A caller makes the grid first, sets its columns next and then fills or inserts
// rows. entity_slot() writes the row layout that slot_keys() reads back through field_text(), so
// both depend on the same slot constants.
win::HWND make_grid(win::HWND dialog, const char* name, int id, win::DWORD own_style, int x, int y,
                    int cx, int cy) {
    ModuleState& m = module();
    // The grid kit registers its classes once per desktop; loading it again
    // does nothing.
    DATATBLLOAD();
    m.grid_prepared = true;
    const win::DWORD units = m.base_units ? m.base_units : win::GetDialogBaseUnits();
    // A dialog unit is a quarter of the base width and an eighth of the base height. With a base
    // of 7 by 16, x = 6 gives 6 * 7 / 4 = 10 pixels; multiplying first keeps the rounding loss
    // below one pixel.
    const int h = win::LOWORD(units), v = win::HIWORD(units);
    const win::HWND grid =
        win::CreateWindow("EditTbl", name,
                          win::WS_CHILD | win::WS_VISIBLE | win::WS_BORDER | win::WS_VSCROLL |
                              win::WS_GROUP | win::WS_TABSTOP | own_style,
                          x * h / 4, y * v / 8, cx * h / 4, cy * v / 8, dialog,
                          static_cast<win::HMENU>(id), instance(), nullptr);
    if (!grid) return 0;
    // A child made at run time does not get the dialog's font by itself.
    win::SendMessage(grid, win::WM_SETFONT, win::SendMessage(dialog, win::WM_GETFONT, 0, 0), 0);
    return grid;
}

void set_grid_columns(win::HWND grid, std::initializer_list<GridColumn> columns) {
    win::WPARAM c = 0;
    for (const GridColumn& column : columns) {
        win::SendMessage(grid, kGridColumnStyle, c, 135);
        win::SendMessage(grid, kGridColumnBytes, c, column.bytes);
        win::SendMessage(grid, kGridColumnWidth, c, column.width);
        // Held in a named string so that the pointer stays valid while the message is handled.
        const std::string title = load_text(column.title);
        win::SendMessage(grid, kGridColumnTitle, c, reinterpret_cast<win::LPARAM>(title.c_str()));
        ++c;
    }
}

std::string field_text(const char* field, std::size_t width) {
    return std::string(field, strnlen(field, width));
}

std::vector<char> entity_slot(std::string_view key, std::string_view text) {
    // The zero fill and the cuts one byte short of each field guarantee a terminator in both, even
    // for text that is too long.
    std::vector<char> slot(kSlotSize, 0);
    std::memcpy(slot.data(), key.data(), std::min<std::size_t>(key.size(), kSlotKeyBytes - 1));
    std::memcpy(slot.data() + kSlotKeyBytes, text.data(),
                std::min<std::size_t>(text.size(), kSlotTextBytes - 1));
    return slot;
}

std::vector<std::string> slot_keys(const GridRows& rows) {
    std::vector<std::string> keys;
    // Row r starts at r * width: with 256-byte slots, row 2 starts at byte 512.
    for (int r = 0; r < rows.count; ++r)
        keys.push_back(field_text(rows.bytes.data() + static_cast<std::size_t>(r) * rows.width,
                                  std::min(rows.width, kSlotKeyBytes)));
    return keys;
}

void fill_slot_rows(win::HWND grid, const char* slots, int count) {
    GridRows rows;
    rows.width = kSlotSize;
    // Null slots count as no rows whatever count says, and the empty set is still sent to the
    // grid.
    rows.count = slots ? count : 0;
    if (rows.count > 0)
        rows.bytes.assign(slots, slots + static_cast<std::size_t>(count) * kSlotSize);
    CMFILLGRIDROWS(grid, rows);
}

void insert_grid_row(win::HWND grid, win::LPARAM row, const char* image) {
    // The row must be made current first, as the row image that follows carries no position.
    win::SendMessage(grid, kGridMakeCurrent, 0, row);
    win::SendMessage(grid, kGridSetRow, 0, reinterpret_cast<win::LPARAM>(image));
}

win::HWND grid_inner_window(win::HWND grid) {
    const win::HWND inner = win::GetWindowWord(grid, 0);
    return inner && win::IsWindow(inner) ? inner : grid;
}

}  // namespace entboxes
