// The EditTbl grids of the selection, check-out and check-in dialogs: made at
// run time on the dialog, their columns, and rows as fixed-width byte images.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "list_moves.h"
#include "win/types.h"

namespace entboxes {

// Messages of the EditTbl grid.
constexpr win::UINT kGridClear = 1025, kGridColumns = 1032, kGridColumnOption = 1034,
                    kGridColumnStyle = 1036, kGridColumnBytes = 1038, kGridColumnWidth = 1040,
                    kGridColumnTitle = 1044, kGridRowCount = 1054, kGridMakeCurrent = 1065,
                    kGridGetRow = 1066, kGridSetRow = 1068, kGridGetCell = 1077,
                    kGridPutCell = 1078, kGridSelectRows = 1083, kGridSelectedCount = 1086,
                    kGridCurrentRow = 1088, kGridCurrentIndex = 1115;
constexpr win::LPARAM kGridNewRow = -2;

// One collected entity, the image of one row of the selection grids: the key
// (at most 129 characters) in bytes 0-129, the check-out text (at most 125) in
// 130-255.
constexpr int kSlotSize = 256, kSlotKeyBytes = 130, kSlotTextBytes = 126;

struct GridColumn {
    win::UINT title;  // string-table text
    int bytes;        // byte length in a row
    int width;        // display width
};

// Creates the grid (class "EditTbl") on the dialog at a place given in dialog
// base units, with the dialog's font; 0 when it could not be made.
win::HWND make_grid(win::HWND dialog, const char* name, int id, win::DWORD own_style, int x, int y,
                    int cx, int cy);
// The columns: style 135, byte length, display width and title of each.
void set_grid_columns(win::HWND grid, std::initializer_list<GridColumn> columns);

// The text of a fixed-width field: up to its first zero byte, never past it.
std::string field_text(const char* field, std::size_t width);
// A zeroed slot holding the key and the check-out text (each cut to its field).
std::vector<char> entity_slot(std::string_view key, std::string_view text);
// The keys standing in the first field of the rows.
std::vector<std::string> slot_keys(const GridRows& rows);
// The grid's rows made of the slots (none for null).
void fill_slot_rows(win::HWND grid, const char* slots, int count);
// Inserts a row image before the row (kGridNewRow: after the last).
void insert_grid_row(win::HWND grid, win::LPARAM row, const char* image);

// The grid's inner window (window word 0), or the grid itself.
win::HWND grid_inner_window(win::HWND grid);

}  // namespace entboxes
