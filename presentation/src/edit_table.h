// Edit tables: the grid of an EDITTABLE control, set up from its definition
// and read and written as texts (cells, rows, columns, the whole table), its
// rows and columns inserted, deleted and moved, its column settings and its
// selection. The grid holds the data; the server keeps only the row buffer
// size LEN on it. Positions are counted from 1.
#pragma once

#include <optional>
#include <string>

#include "win/types.h"

namespace quorvue {

struct DefinitionRecord;
struct PropertyAccess;

// Sets up a new grid from its control definition.
void PM_SETUPEDITTABLE(win::HWND grid, const DefinitionRecord& d);

// Replaces the whole table: items at `item` (rows, or columns when byColumns),
// cells at `cell`.
void PM_PUTTABLE(win::HWND grid, const std::string& text, char item, char cell, bool byColumns);
// The whole table, items separated by FIELD_MARK and cells by VALUE_MARK;
// empty when the grid is empty or the text would not fit 64 KB.
std::string PM_GETTABLE(win::HWND grid, bool byColumns);
// One cell: mode 0 the access position, 1 the current cell.
std::string PM_GETCELL(win::HWND grid, win::WPARAM mode);
void PM_PUTCELL(win::HWND grid, const std::string& text, win::WPARAM mode);
// A row (cells separated by VALUE_MARK) or a column (FIELD_MARK); nullopt
// when the position is none.
std::optional<std::string> PM_GETROW(win::HWND grid, long row);
std::optional<std::string> PM_GETCOLUMN(win::HWND grid, long column);
// Write a row or a column; the reply is its position, empty when none.
std::string PM_PUTROW(win::HWND grid, const std::string& text, long row);
std::string PM_PUTCOLUMN(win::HWND grid, const std::string& text, long column);
// Inserts FIELD_MARK-separated rows before the position; the last row inserted.
std::string PM_INSERTROWS(win::HWND grid, const std::string& rows, long position);
// Deletes a row; its text.
std::string PM_DELETEROW(win::HWND grid, long row);
// Moves a row before the target; the new row number (-1 for the end).
std::string PM_MOVEROW(win::HWND grid, long row, long target);
// Inserts a column from "title FM style FM count FM width FM values"; its position.
std::string PM_INSERTCOLUMN(win::HWND grid, const std::string& description, long position);
// Deletes a column; "title FM style FM count FM width" (width in dialog units).
std::string PM_DELETECOLUMN(win::HWND grid, long column);
// Kinds of column setting.
enum class ColumnValue { Text, Short, Long };
// A column setting of one column, or of all for column 0: the old values
// separated by FIELD_MARK; new values from a FIELD_MARK list when one is given.
std::string PM_COLUMNSETTING(win::HWND grid, long column, const std::string& values,
                             ColumnValue kind, win::UINT getMessage, win::UINT setMessage);
// SELPOS of an edit table.
std::string PM_GETGRIDSELECTION(win::HWND grid);
void PM_SETGRIDSELECTION(win::HWND grid, const std::string& value);
// Ends in-place editing before the data under the editor changes: always for
// the current cell, else when the access cell is the current one in the
// checked directions (1 column, 2 row).
void PM_ENDGRIDEDIT(win::HWND grid, bool currentCell, win::WORD checks);

// The datum an edit table's event is raised with: for CHAR the character the
// grid reports, for CHANGED the current
// column (its row is remembered on the grid), for DELETEROW a new block with
// the deleted row + 1, FIELD_MARK and the row's text (when the grid has a
// handler for it); 0 otherwise.
win::WPARAM grid_event_datum(win::HWND grid, win::WORD event);
// The parameters of an edit table's CHANGED (the changed cell's text),
// POSCHANGED (column + 1 and row + 1 of the current cell), INSERTROW (the
// current row + 1) and DELETEROW (the datum's text); nullopt for the others.
std::optional<std::string> grid_event_parameters(win::HWND grid, win::WORD event,
                                                 win::WPARAM datum);

// The properties and methods of an edit table: nullopt when the name is not
// an edit table's.
std::optional<std::string> edit_table_property(const std::string& name, const PropertyAccess& a);
std::optional<std::string> edit_table_method(win::HWND grid, const std::string& method,
                                             const std::string& arguments);

}  // namespace quorvue
