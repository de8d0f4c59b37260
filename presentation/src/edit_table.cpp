/*
 * Drives a grid control by DT_ messages: it lays out the columns from a definition record, then
 * reads and writes the table, its rows, columns, cells, selection, colours and fonts as marked
 * text. edit_table_property and edit_table_method turn names into calls of the PM_ functions,
 * which count positions from 1 where the grid counts from 0. Two pieces of state live in the
 * window itself: the access position, which many messages act on and which sequential reads and
 * writes move along, and the property LEN, the size of a row buffer. PM_SETUPEDITTABLE must run
 * first, since most transfers refuse to work while LEN is 0.
 */
#include "edit_table.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "control_properties.h"
#include "controls/datatbl.h"
#include "definition.h"
#include "events.h"
#include "fonts.h"
#include "next_part.h"
#include "qv/marks.h"
#include "request_layer.h"
#include "win/global_lock.h"
#include "win/window.h"
#include "window_builder.h"

namespace quorvue {

using namespace datatbl;

namespace {

constexpr win::WORD kColumnOption = 135;
constexpr win::DWORD kDefaultColumnStyle = 256;
// PM_GETTABLE answers empty when its estimate of the table's text reaches this size.
constexpr long kTableLimit = 65535;
// Converts between a column's character count and its pixel width when only one of them is given.
constexpr int kPixelsPerChar = 6;
constexpr std::size_t kDeletedColumnBlock = 1024;

win::LRESULT send(win::HWND grid, win::UINT message, win::WPARAM wParam = 0,
                  win::LPARAM lParam = 0) {
    return win::SendMessage(grid, message, wParam, lParam);
}

int columns_of(win::HWND grid) {
    return static_cast<int>(send(grid, DT_GETCOLCOUNT));
}
long rows_of(win::HWND grid) {
    return static_cast<long>(send(grid, DT_GETROWCOUNT));
}
void set_access(win::HWND grid, long column, long row) {
    send(grid, DT_SETACCESS, static_cast<win::WPARAM>(column), static_cast<win::LPARAM>(row));
}

// The low word holds the horizontal base unit. The fallback of 8 also keeps to_units from dividing
// by 0.
int base_unit() {
    const int unit = win::LOWORD(win::GetDialogBaseUnits());
    return unit > 0 ? unit : 8;
}
// The grid takes widths in dialog units, four to a base unit. With a base unit of 8, 101 pixels
// become 50 units, which to_pixels turns back into 100, so a round trip may lose a pixel.
int to_units(long pixels) {
    return static_cast<int>(pixels * 4 / base_unit());
}
long to_pixels(long units) {
    return units * base_unit() / 4;
}

// LEN is the sum of every column's character count plus one for its zero, plus one more at the
// end. Whatever adds, removes or resizes a column must adjust it, because write_cell cuts texts by
// it.
win::WORD row_size(win::HWND grid) {
    return win::GetProp(grid, "LEN");
}
void set_row_size(win::HWND grid, long size) {
    // The property holds a 16-bit word, so the size is clamped rather than allowed to wrap to a
    // small number.
    win::SetProp(grid, "LEN", static_cast<win::WORD>(std::clamp(size, 0L, 65535L)));
}

// A position from 1 (negative from the end) within count; 0 for none.
long clamp_position(long position, long count) {
    // With a count of 5, -1 becomes 5 and -5 becomes 1, while -6 becomes 0 and is refused below
    // like any other position outside the range.
    if (position < 0) position = count + position + 1;
    return position >= 1 && position <= count ? position : 0;
}

// A buffer for one cell: LEN bytes, and never less than the widest column
// needs, so that a stale LEN cannot let the grid write past it.
std::vector<char> cell_buffer(win::HWND grid) {
    long widest = 0;
    for (int c = 0, n = columns_of(grid); c < n; ++c)
        widest = std::max<long>(widest, send(grid, DT_GETCOLCHARS, static_cast<win::WPARAM>(c)));
    // The size is at least 1 even without columns and with LEN 0, so read_cell may always write
    // the first byte.
    return std::vector<char>(static_cast<std::size_t>(std::max<long>(row_size(grid), widest + 1)),
                             '\0');
}

// The mode selects the cell: the current one, the one at the access position, or the latter with a
// step onward along the row or column.
std::string read_cell(win::HWND grid, std::vector<char>& buffer, win::WPARAM mode) {
    // If the grid writes nothing, the answer is empty instead of the cell read before, as the
    // buffer is reused from cell to cell.
    buffer[0] = 0;
    send(grid, DT_GETCELL, mode, reinterpret_cast<win::LPARAM>(buffer.data()));
    return std::string(buffer.data());
}

// Writes a cell, cut to the row buffer size less one.
void write_cell(win::HWND grid, std::string_view text, win::WPARAM mode) {
    // The test for 0 avoids an underflow of the subtraction; with LEN 0 the cell is written empty.
    const std::size_t limit = row_size(grid) ? row_size(grid) - 1u : 0u;
    // The copy is needed because a view into a longer list has no zero at its end, which the
    // message relies on.
    const std::string cell(text.substr(0, std::min(text.size(), limit)));
    send(grid, DT_PUTCELL, mode, reinterpret_cast<win::LPARAM>(cell.c_str()));
}

// Appends an empty row; the access position is left on it.
void append_row(win::HWND grid) {
    // Row -2 stands for the place after the last row, here and in the insert and move functions.
    set_access(grid, 0, -2);
    // A row buffer of zeros, which gives an empty text for each column. Its size is at least 1, so
    // data() points at a real byte even when LEN is 0.
    const std::vector<char> empty(std::max<std::size_t>(row_size(grid), 1), '\0');
    send(grid, DT_INSERTROW, 0, reinterpret_cast<win::LPARAM>(empty.data()));
}

std::string joined(std::vector<std::string>& parts, char mark) {
    return qv::join(parts, mark);
}

std::string with_mark(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// The next item of a list, or the empty text once it is used up.
struct Items {
    // Views into the text passed to the constructor, which must outlive this object.
    std::vector<std::string_view> parts;
    std::size_t next = 0;
    Items(std::string_view text, char mark) {
        // An empty text holds no items at all, so more() is false at once and PM_PUTTABLE adds no
        // row for it.
        if (!text.empty()) parts = qv::split(text, mark);
    }
    bool more() const { return next < parts.size(); }
    std::string_view take() { return more() ? parts[next++] : std::string_view(); }
};

// Writes one cell of every column of the access row (mode 4) or one of every
// row of the access column (mode 20) from the list.
void write_line(win::HWND grid, const std::string& text, char mark, long cells, win::WPARAM mode) {
    // A short list blanks the remaining cells and a long one loses its surplus: with three
    // columns, "a" and "b" are written and the third cell becomes empty. The caller sets the
    // access position first; the mode moves it on after each cell.
    Items items(text, mark);
    for (long i = 0; i < cells; ++i) write_cell(grid, items.take(), mode);
}

std::string number(long n) {
    return std::to_string(n);
}

bool visible(win::HWND grid) {
    return win::IsWindowVisible(grid) != 0;
}

}  // namespace

// Prepares a new grid from its definition. The order matters: the column count must be set before
// the columns are described, and LEN must be set before PM_PUTTABLE fills in the rows, as that
// returns at once while LEN is 0.
void PM_SETUPEDITTABLE(win::HWND grid, const DefinitionRecord& d) {
    send(grid, DT_SETOPTIONS, d.gridOptions);
    send(grid, DT_SETNOTIFY, 1);
    // The images field carries the column count for a grid. At least one column is assumed, which
    // also keeps the default width below from dividing by 0.
    const int columns = d.images ? d.images : 1;
    send(grid, DT_SETCOLCOUNT, static_cast<win::WPARAM>(columns));

    win::RECT client{};
    win::GetClientRect(grid, &client);
    // The width list starts with the row header's width and goes on with the columns; the other
    // three lists start with the first column. An item left out reads as an empty text.
    Items widths(d.tabStops, qv::SUBVALUE_MARK), titles(d.columnTitles, qv::SUBVALUE_MARK),
        counts(d.textLimit, qv::SUBVALUE_MARK), styles(d.extraStyle, qv::SUBVALUE_MARK);
    long header = part_number(std::string(widths.take()).c_str());
    // A header that would fill the whole client area is cut to a quarter of it: 500 in a client
    // width of 400 becomes 100.
    if (header >= client.right) header = client.right / 4;
    // Shares the remaining width equally, rounded down to what the grid can hold in dialog units.
    // With a base unit of 8, 404 pixels over 4 columns give 101 each, which becomes 100.
    const long defaultWidth = to_pixels(to_units((client.right - header) / columns));

    long size = 0;
    for (int c = 0; c < columns; ++c) {
        // Read as a signed 16-bit number, so 65535 is -1 and counts as not given, like 0.
        long width = static_cast<win::SHORT>(part_number(std::string(widths.take()).c_str()));
        const std::string title(titles.take());
        long count = static_cast<win::SHORT>(part_number(std::string(counts.take()).c_str()));
        win::DWORD style = static_cast<win::DWORD>(part_number(std::string(styles.take()).c_str()));
        // Neither is given: a default width of 100 pixels yields 100 / 6 = 16 characters.
        if (width <= 0 && count <= 0) {
            width = defaultWidth;
            count = width / kPixelsPerChar;
        } else if (width <= 0) {
            // Only the count is given: 10 characters make 60 pixels.
            width = kPixelsPerChar * count;
        } else if (count <= 0) {
            // Only the width is given: 100 pixels yield 16 + 1 = 17 characters, so that a partly
            // visible character is counted.
            count = width / kPixelsPerChar + 1;
        }
        // The grid holds at least one character; the row buffer counts what it holds.
        count = std::max(count, 1L);
        if (!style) style = kDefaultColumnStyle;
        const auto at = static_cast<win::WPARAM>(c);
        send(grid, DT_SETCOLSTYLE, at, static_cast<win::LPARAM>(style));
        send(grid, DT_SETCOLOPTION, at, kColumnOption);
        send(grid, DT_SETCOLCHARS, at, count);
        send(grid, DT_SETCOLWIDTH, at, to_units(width));
        send(grid, DT_SETCOLTITLE, at, reinterpret_cast<win::LPARAM>(title.c_str()));
        // One byte more than the characters, for the zero that ends the cell's text in a row
        // buffer.
        size += count + 1;
    }
    // Column -2 addresses the row header. A width of 0 takes the header away through the style
    // instead.
    if (header)
        send(grid, DT_SETCOLWIDTH, static_cast<win::WPARAM>(-2), to_units(header));
    else
        send(grid, DT_SETSTYLE, 0,
             static_cast<win::LPARAM>(static_cast<win::DWORD>(send(grid, DT_GETSTYLE)) &
                                      ~DTS_ROWHEADER));
    // Two columns of 10 and 5 characters give 11 + 6 + 1 = 18.
    set_row_size(grid, size + 1);

    // Rows are separated by SUBVALUE_MARK here and cells by the character 0xFB, because VALUE_MARK
    // already separates the fields of the definition.
    if (!d.listItems.empty())
        PM_PUTTABLE(grid, d.listItems, qv::SUBVALUE_MARK, static_cast<char>(0xFB), false);
    if (win::LOWORD(d.flags) & 0x100) {
        set_pss_bit(grid, 0x100, false);
        send(grid, DT_SETHEADERS, 1);
    }
    // A colour of 0 counts as not given and is sent as kKeepColor, so setting one colour leaves
    // the other as it is. With neither given, no message is sent.
    if (d.background || d.foreground) {
        const win::COLORREF record[4] = {d.background ? d.background : kKeepColor,
                                         d.foreground ? d.foreground : kKeepColor, kKeepColor,
                                         kKeepColor};
        send(grid, DT_SETTABLECOLOR, 0, reinterpret_cast<win::LPARAM>(record));
    }
}

// Replaces the whole content and then restores the scroll and current positions as far as the new
// table allows. The item mark separates rows, or columns when byColumns is set, and the cell mark
// separates the cells within each.
void PM_PUTTABLE(win::HWND grid, const std::string& text, char item, char cell, bool byColumns) {
    // Must come before DT_CLEAR: with LEN 0 each cell would be cut to nothing, and the old content
    // would be lost for an empty table.
    if (!row_size(grid)) return;
    // The positions are read before the clearing, since they describe the old content.
    long currentCol = static_cast<long>(send(grid, DT_GETCURCOL));
    long currentRow = static_cast<long>(send(grid, DT_GETCURROW));
    const long leftCol = static_cast<long>(send(grid, DT_GETLEFTCOL));
    long topRow = static_cast<long>(send(grid, DT_GETTOPROW));
    send(grid, DT_CLEAR);
    const bool shown = visible(grid);
    // Redrawing is held back during the fill for a visible grid only, and it is switched on again
    // at the end only if this value says so.
    const bool was = shown && set_redraw(grid, false);

    const long columns = columns_of(grid);
    Items items(text, item);
    if (!byColumns) {
        while (items.more()) {
            const std::string row(items.take());
            append_row(grid);
            // append_row leaves the access position given as -2, so the new row is addressed by
            // its real index before its cells are written.
            set_access(grid, 0, rows_of(grid) - 1);
            write_line(grid, row, cell, columns, DT_NEXT_IN_ROW);
        }
    } else {
        // Items beyond the last column are ignored, as a table never gains columns here.
        for (long c = 0; c < columns && items.more(); ++c) {
            Items values(items.take(), cell);
            set_access(grid, c, 0);
            for (long r = 0; values.more(); ++r) {
                // Rows are added when a column needs them, so the longest column decides the row
                // count. Appending moves the access position to column 0, so it has to be put back
                // on this cell before the write.
                if (r >= rows_of(grid)) {
                    append_row(grid);
                    set_access(grid, c, r);
                }
                write_cell(grid, values.take(), DT_NEXT_IN_COLUMN);
            }
        }
    }

    const long rows = rows_of(grid);
    // An empty table, or a current row of -3, starts again at the first cell without restoring the
    // scroll position.
    if (rows && currentRow != -3) {
        if (currentRow >= rows) {
            // The top row moves up as far as the current row does, so the current row keeps its
            // distance from the top. With the current row 18, top row 10 and 15 rows left, they
            // become 14 and 6.
            topRow = std::max(0L, topRow - (currentRow - (rows - 1)));
            currentRow = rows - 1;
        }
        send(grid, DT_SETLEFTCOL, static_cast<win::WPARAM>(leftCol));
        send(grid, DT_SETTOPROW, 0, topRow);
    } else {
        currentCol = 0;
        currentRow = 0;
    }
    // The position is restored, not chosen by the user, so events are blocked meanwhile. The
    // earlier blocking state is put back afterwards, which keeps a caller's own block in force.
    const win::WORD blocked = PM_BLOCKEVENTS(win::TRUE);
    send(grid, DT_SETCURRENT, static_cast<win::WPARAM>(currentCol), currentRow);
    send(grid, DT_SETROWSEL, 0, currentRow);
    PM_BLOCKEVENTS(blocked);
    if (was) set_redraw(grid, true);
    // Comes after redrawing is switched on again, so that the new content is painted.
    if (shown) win::InvalidateRect(grid, nullptr, win::TRUE);
}

// Returns the table with FIELD_MARK between rows and VALUE_MARK between cells; with byColumns, the
// same marks separate columns and their cells. The access position is moved and not restored.
std::string PM_GETTABLE(win::HWND grid, bool byColumns) {
    const long columns = columns_of(grid), rows = rows_of(grid), size = row_size(grid);
    // Each row is estimated at LEN plus one mark per column. With 4 columns and LEN 60 that is 64
    // a row, so 1023 rows (65472) pass and 1024 (65536) are refused.
    if (!columns || !rows || !size || rows * (columns + size) >= kTableLimit) return {};
    std::vector<char> buffer = cell_buffer(grid);
    set_access(grid, 0, 0);
    const long lines = byColumns ? columns : rows, cells = byColumns ? rows : columns;
    std::string text;
    for (long i = 0; i < lines; ++i) {
        if (i) text += qv::FIELD_MARK;
        for (long k = 0; k < cells; ++k) {
            if (k) text += qv::VALUE_MARK;
            // Positioned only once, before the loops: the code relies on the grid going from the
            // end of one line to the start of the next.
            text += read_cell(grid, buffer, byColumns ? DT_NEXT_IN_COLUMN : DT_NEXT_IN_ROW);
        }
    }
    return text;
}

std::string PM_GETCELL(win::HWND grid, win::WPARAM mode) {
    if (!row_size(grid)) return {};
    std::vector<char> buffer = cell_buffer(grid);
    return read_cell(grid, buffer, mode);
}

// Writes one cell, at the current or the access position by mode. Text longer than LEN - 1 is cut
// by write_cell.
void PM_PUTCELL(win::HWND grid, const std::string& text, win::WPARAM mode) {
    if (!row_size(grid)) return;
    // An open edit of this same cell is ended before the write. For the current cell no comparison
    // is needed; otherwise both row and column must match.
    PM_ENDGRIDEDIT(grid, mode == DT_AT_CURRENT, 3);
    write_cell(grid, text, mode);
}

// Reads a row by its number from 1, or from the end when negative. No value means that there is no
// such row, which callers can tell apart from a row of empty cells.
std::optional<std::string> PM_GETROW(win::HWND grid, long row) {
    const long columns = columns_of(grid);
    row = clamp_position(row, rows_of(grid));
    if (!row || !columns || !row_size(grid)) return std::nullopt;
    std::vector<char> buffer = cell_buffer(grid);
    set_access(grid, 0, row - 1);
    std::string text;
    for (long c = 0; c < columns; ++c) {
        if (c) text += qv::VALUE_MARK;
        text += read_cell(grid, buffer, DT_NEXT_IN_ROW);
    }
    // Reading the last cell moves the access position off this row. PM_DELETEROW needs it back,
    // because its delete message names no row.
    set_access(grid, 0, row - 1);
    return text;
}

// The counterpart of PM_GETROW for columns, with FIELD_MARK between the cells. It leaves the
// access position wherever the last read took it, so callers have to set it again.
std::optional<std::string> PM_GETCOLUMN(win::HWND grid, long column) {
    const long rows = rows_of(grid);
    column = clamp_position(column, columns_of(grid));
    if (!column || !rows || !row_size(grid)) return std::nullopt;
    std::vector<char> buffer = cell_buffer(grid);
    set_access(grid, column - 1, 0);
    std::string text;
    for (long r = 0; r < rows; ++r) {
        if (r) text += qv::FIELD_MARK;
        text += read_cell(grid, buffer, DT_NEXT_IN_COLUMN);
    }
    return text;
}

// Overwrites an existing row and answers its number from 1, so -1 in a table of 5 rows answers
// "5". A position outside the table answers empty and changes nothing.
std::string PM_PUTROW(win::HWND grid, const std::string& text, long row) {
    row = clamp_position(row, rows_of(grid));
    if (!row || !row_size(grid)) return {};
    // Must precede PM_ENDGRIDEDIT, which compares the access row with the current row to decide
    // whether an open edit is in the way.
    set_access(grid, 0, row - 1);
    PM_ENDGRIDEDIT(grid, false, 2);
    write_line(grid, text, qv::VALUE_MARK, columns_of(grid), DT_NEXT_IN_ROW);
    return number(row);
}

// Overwrites the existing cells of a column and never adds rows: surplus values are dropped, and
// rows without a value become empty. The check value 1 compares the column alone, since every row
// is written.
std::string PM_PUTCOLUMN(win::HWND grid, const std::string& text, long column) {
    column = clamp_position(column, columns_of(grid));
    if (!column || !row_size(grid)) return {};
    set_access(grid, column - 1, 0);
    PM_ENDGRIDEDIT(grid, false, 1);
    write_line(grid, text, qv::FIELD_MARK, rows_of(grid), DT_NEXT_IN_COLUMN);
    return number(column);
}

std::string PM_INSERTROWS(win::HWND grid, const std::string& rows, long position) {
    const long count = rows_of(grid);
    // One place more than the rows exist, so with 5 rows both 6 and -1 mean after the last one.
    position = clamp_position(position, count + 1);
    if (!position || !row_size(grid)) return {};
    const long columns = columns_of(grid);
    const std::vector<char> empty(row_size(grid), '\0');
    long at = position - 1;
    for (std::string_view row : qv::split(rows, qv::FIELD_MARK)) {
        // Looked up anew for each row, as the table grows during the loop.
        set_access(grid, 0, at >= rows_of(grid) ? -2 : at);
        send(grid, DT_INSERTROW, 0, reinterpret_cast<win::LPARAM>(empty.data()));
        // The insertion used the access position as the place to insert at; it is set again so
        // that the texts go into the new row, which matters most after -2.
        set_access(grid, 0, at);
        PM_ENDGRIDEDIT(grid, false, 2);
        write_line(grid, std::string(row), qv::VALUE_MARK, columns, DT_NEXT_IN_ROW);
        ++at;
    }
    // The number of the last row inserted, from 1: two rows put in at position 3 leave this at 4.
    return number(at);
}

std::string PM_DELETEROW(win::HWND grid, long row) {
    // This call does three things: it checks the row, fetches the text for the answer and leaves
    // the access position on the row to be deleted.
    const std::optional<std::string> text = PM_GETROW(grid, row);
    if (!text) return {};
    PM_ENDGRIDEDIT(grid, false, 2);
    send(grid, DT_DELETEROW);
    return *text;
}

// Moves a row without passing its text through a row buffer, which is why LEN is not checked here.
std::string PM_MOVEROW(win::HWND grid, long row, long target) {
    const long rows = rows_of(grid);
    row = clamp_position(row, rows);
    target = clamp_position(target, rows + 1);
    if (!row || !target) return {};
    set_access(grid, 0, row - 1);
    // A target after the last row is passed as -2, so the answer is then "-1", which
    // clamp_position reads as the last row. Other targets are answered as their own number.
    const long to = target > rows ? -2 : target - 1;
    send(grid, DT_MOVEROW, 0, to);
    return number(to + 1);
}

// Inserts a column described by title, style, character count, width and values, separated by
// FIELD_MARK, with VALUE_MARK between the values. It answers the new position, or empty when the
// position is outside the range, the grid has fixed columns or the grid refuses.
std::string PM_INSERTCOLUMN(win::HWND grid, const std::string& description, long position) {
    const long columns = columns_of(grid);
    position = clamp_position(position, columns + 1);
    if (!position || (static_cast<win::DWORD>(send(grid, DT_GETSTYLE)) & DTS_FIXEDCOLS)) return {};
    const std::string title(qv::field(description, qv::FIELD_MARK, 1));
    win::DWORD style = static_cast<win::DWORD>(value_long(value_field(description, 2)));
    win::WORD count = static_cast<win::WORD>(value_short(value_field(description, 3)));
    win::WORD width = static_cast<win::WORD>(value_short(value_field(description, 4)));
    if (!style) style = kDefaultColumnStyle;
    // Without a count or width the column gets 2 characters and 2 * 6 = 12 for its width. The
    // count has to be settled first, since the width is derived from it.
    if (!count) count = 2;
    if (!width) width = static_cast<win::WORD>(kPixelsPerChar * count);
    // The record is built byte by byte: 16-bit words at fixed offsets with the low byte first,
    // then the title with its zero from kColumnRecordTitle on. The first two bytes stay 0.
    std::vector<win::BYTE> record(kColumnRecordTitle, 0);
    const auto put = [&](std::size_t at, win::WORD v) {
        record[at] = static_cast<win::BYTE>(v & 0xFF);
        record[at + 1] = static_cast<win::BYTE>(v >> 8);
    };
    put(2, static_cast<win::WORD>(style));
    put(4, kColumnOption);
    put(6, count);
    put(8, width);
    record.insert(record.end(), title.begin(), title.end());
    record.push_back(0);

    const bool shown = visible(grid);
    const bool was = shown && set_redraw(grid, false);
    // As with rows, -2 means after the last column.
    set_access(grid, position > columns ? -2 : position - 1, 0);
    std::string reply;
    // The answer 0 means success here; on any other LEN stays as it was.
    if (send(grid, DT_INSERTCOL, 0, reinterpret_cast<win::LPARAM>(record.data())) == 0) {
        reply = number(position);
        // Asks the grid for the count it really holds, which may differ from the one requested, so
        // that LEN fits the new layout.
        const long held =
            static_cast<long>(send(grid, DT_GETCOLCHARS, static_cast<win::WPARAM>(position - 1)));
        // Must come before PM_PUTCOLUMN, because the cell texts are cut by LEN.
        set_row_size(grid, row_size(grid) + held + 1);
        const std::string values(qv::field(description, qv::FIELD_MARK, 5));
        // The values arrive with VALUE_MARK between them, but PM_PUTCOLUMN splits at FIELD_MARK.
        PM_PUTCOLUMN(grid, with_mark(values, qv::VALUE_MARK, qv::FIELD_MARK), position);
    }
    if (was) set_redraw(grid, true);
    if (shown) win::InvalidateRect(grid, nullptr, win::TRUE);
    return reply;
}

// Deletes a column and answers its title, style, character count and width, in the order in which
// PM_INSERTCOLUMN takes them. The cell values are not part of the answer.
std::string PM_DELETECOLUMN(win::HWND grid, long column) {
    column = clamp_position(column, columns_of(grid));
    if (!column) return {};
    const auto at = static_cast<win::WPARAM>(column - 1);
    char title[kTitleMax + 1] = {};
    send(grid, DT_GETCOLTITLE, at, reinterpret_cast<win::LPARAM>(title));
    // Read before the deletion, after which this index no longer means the same column. The count
    // is needed again at the end to shrink LEN.
    const long count = static_cast<long>(send(grid, DT_GETCOLCHARS, at));
    std::string text = std::string(title) + qv::FIELD_MARK +
                       number(static_cast<win::LONG>(send(grid, DT_GETCOLSTYLE, at))) +
                       qv::FIELD_MARK + number(count) + qv::FIELD_MARK +
                       number(static_cast<long>(send(grid, DT_GETCOLWIDTH, at)));
    // The answer is cut to at most 1023 characters.
    if (text.size() >= kDeletedColumnBlock) text.resize(kDeletedColumnBlock - 1);
    // DT_DELETECOL names no column and acts on the access position.
    set_access(grid, column - 1, 0);
    PM_ENDGRIDEDIT(grid, false, 1);
    send(grid, DT_DELETECOL);
    if (visible(grid)) {
        win::UpdateWindow(grid);
        win::InvalidateRect(grid, nullptr, win::TRUE);
    }
    set_row_size(grid, row_size(grid) - (count + 1));
    return text;
}

// Reads one setting of a column, or of all columns when the column is 0, and sets it if values are
// given. It answers the old values separated by FIELD_MARK. Negative columns are refused here, not
// counted from the end.
std::string PM_COLUMNSETTING(win::HWND grid, long column, const std::string& values,
                             ColumnValue kind, win::UINT getMessage, win::UINT setMessage) {
    const long columns = columns_of(grid);
    if (!columns || column < 0 || column > columns) return {};
    // The range is half open and counts from 0: column 3 gives 2 to 3, and column 0 in a table of
    // 4 gives 0 to 4.
    const long first = column ? column - 1 : 0, last = column ? column : columns;
    Items items(values, qv::FIELD_MARK);
    // An empty text always means a read, so a single title cannot be emptied through this call.
    const bool setting = !values.empty();
    std::vector<std::string> old;
    for (long c = first; c < last; ++c) {
        const auto at = static_cast<win::WPARAM>(c);
        if (kind == ColumnValue::Text) {
            char title[kTitleMax + 1] = {};
            send(grid, getMessage, at, reinterpret_cast<win::LPARAM>(title));
            old.emplace_back(title);
            if (setting) {
                // Once the list is used up, the remaining titles are set to empty, whereas numeric
                // settings without an item are left alone.
                const std::string value(items.take());
                send(grid, setMessage, at, reinterpret_cast<win::LPARAM>(value.c_str()));
            }
            continue;
        }
        long value = static_cast<win::LONG>(send(grid, getMessage, at));
        // Callers see widths in pixels while the grid holds dialog units, so both directions are
        // converted, here and before the set message.
        if (getMessage == DT_GETCOLWIDTH) value = to_pixels(value);
        old.push_back(number(value));
        if (!setting) continue;
        const std::string item(items.take());
        long next = kind == ColumnValue::Short ? value_short(item) : value_long(item);
        if (!next) continue;
        if (setMessage == DT_SETCOLWIDTH) next = to_units(next);
        // LEN follows the change in the count that the grid reports before and after, not the
        // requested number: going from 10 to 15 characters adds 5.
        const long charsBefore =
            setMessage == DT_SETCOLCHARS ? static_cast<long>(send(grid, DT_GETCOLCHARS, at)) : 0;
        send(grid, setMessage, at, static_cast<win::LPARAM>(next));
        if (setMessage == DT_SETCOLCHARS)
            set_row_size(grid, row_size(grid) + static_cast<long>(send(grid, DT_GETCOLCHARS, at)) -
                                   charsBefore);
    }
    return joined(old, qv::FIELD_MARK);
}

// Answers column and row, separated by FIELD_MARK and counted from 1, with 0 for none. In a
// multiple selection one side becomes a list: column 2 with rows 3 and 5 selected gives 2,
// FIELD_MARK, 3, VALUE_MARK, 5. If both styles are set, the row form is used.
std::string PM_GETGRIDSELECTION(win::HWND grid) {
    const win::DWORD style = static_cast<win::DWORD>(send(grid, DT_GETSTYLE));
    const long column = static_cast<long>(send(grid, DT_GETCURCOL)) + 1;
    const long row = static_cast<long>(send(grid, DT_GETCURROW)) + 1;
    const auto from_one = [](long n) { return std::to_string(n > 0 ? n : 0); };
    if (style & DTS_MULTIROW) {
        // The grid fills the buffer itself, so it is sized by the count first. Row entries are
        // 32-bit, while the column entries further down are 16-bit; the element types must stay
        // so.
        std::vector<win::LONG> rows(static_cast<std::size_t>(send(grid, DT_GETSELROWCOUNT)));
        if (!rows.empty()) send(grid, DT_GETSELROWS, 0, reinterpret_cast<win::LPARAM>(rows.data()));
        std::vector<std::string> list;
        for (win::LONG r : rows) list.push_back(number(r + 1));
        if (list.empty()) list.emplace_back("0");
        return from_one(column) + qv::FIELD_MARK + joined(list, qv::VALUE_MARK);
    }
    if (style & DTS_MULTICOL) {
        std::vector<win::WORD> cols(static_cast<std::size_t>(send(grid, DT_GETSELCOLCOUNT)));
        if (!cols.empty()) send(grid, DT_GETSELCOLS, 0, reinterpret_cast<win::LPARAM>(cols.data()));
        std::vector<std::string> list;
        for (win::WORD c : cols) list.push_back(number(c + 1));
        if (list.empty()) list.emplace_back("0");
        return joined(list, qv::VALUE_MARK) + qv::FIELD_MARK + from_one(row);
    }
    return from_one(column) + qv::FIELD_MARK + from_one(row);
}

// Selects by a text in the form that PM_GETGRIDSELECTION gives. Grids with multiple selection take
// lists and toggle their entries; others take one cell, which is scrolled into view.
void PM_SETGRIDSELECTION(win::HWND grid, const std::string& value) {
    const win::DWORD style = static_cast<win::DWORD>(send(grid, DT_GETSTYLE));
    const long columns = columns_of(grid), rows = rows_of(grid);
    if (style & (DTS_MULTIROW | DTS_MULTICOL)) {
        // Begins with the current position, so a side without a valid entry keeps its value;
        // otherwise the last valid entry wins.
        long column = static_cast<long>(send(grid, DT_GETCURCOL));
        long row = static_cast<long>(send(grid, DT_GETCURROW));
        for (std::string_view part :
             qv::split(qv::field(value, qv::FIELD_MARK, 1), qv::VALUE_MARK)) {
            const long c = clamp_position(value_short(std::string(part)), columns);
            if (!c) continue;
            const auto at = static_cast<win::LPARAM>(c - 1);
            // Toggles only on the side that allows multiple selection: a column already selected
            // is switched off. In a grid with multiple rows only, the column is simply switched
            // on.
            const bool on = (style & DTS_MULTICOL) ? !send(grid, DT_GETCOLSEL, 0, at) : true;
            send(grid, DT_SETCOLSEL, on, at);
            column = c - 1;
        }
        for (std::string_view part :
             qv::split(qv::field(value, qv::FIELD_MARK, 2), qv::VALUE_MARK)) {
            const long r = clamp_position(value_long(std::string(part)), rows);
            if (!r) continue;
            const bool on = (style & DTS_MULTIROW) ? !send(grid, DT_GETROWSEL, 0, r - 1) : true;
            send(grid, DT_SETROWSEL, on, r - 1);
            row = r - 1;
        }
        if (column >= 0 && row >= 0)
            send(grid, DT_SETCURRENT, static_cast<win::WPARAM>(column), row);
        return;
    }
    const long column = clamp_position(value_short(value_field(value, 1)), columns);
    const long row = clamp_position(value_long(value_field(value, 2)), rows);
    if (!column || !row) return;
    send(grid, DT_SETCURRENT, static_cast<win::WPARAM>(column - 1), row - 1);
    const long left = static_cast<long>(send(grid, DT_GETLEFTCOL));
    // Scrolls only when the column is out of view, and then makes it the leftmost. With left
    // column 3 and 4 visible, indexes 3 to 6 stay put and 7 scrolls.
    if (column - 1 < left || column - 1 >= left + static_cast<long>(send(grid, DT_VISIBLECOLS)))
        send(grid, DT_SETLEFTCOL, static_cast<win::WPARAM>(column - 1));
    const long top = static_cast<long>(send(grid, DT_GETTOPROW));
    if (row - 1 < top || row - 1 >= top + static_cast<long>(send(grid, DT_VISIBLEROWS)))
        send(grid, DT_SETTOPROW, 0, row - 1);
}

// Ends an open cell edit if it concerns the cells about to be changed. Bit 2 of checks compares
// the access row with the current row and bit 1 the columns, so callers must set the access
// position beforehand. With currentCell set, the comparison is skipped.
void PM_ENDGRIDEDIT(win::HWND grid, bool currentCell, win::WORD checks) {
    bool same = true;
    if (!currentCell) {
        if ((checks & 2) && send(grid, DT_GETACCESSROW) != send(grid, DT_GETCURROW)) same = false;
        if ((checks & 1) && send(grid, DT_GETACCESSCOL) != send(grid, DT_GETCURCOL)) same = false;
    }
    const win::HWND focus = win::GetFocus();
    // Both the grid and a child window of it count as having the focus, since the cell editor may
    // be such a child.
    if (same && focus && (focus == grid || win::IsChild(grid, focus))) send(grid, DT_ENDEDIT, 3);
}

// Captures what an event needs at the moment it occurs; grid_event_parameters later turns it into
// the event's parameter text. The meaning of the datum depends on the event: a character, a column
// or a text block.
win::WPARAM grid_event_datum(win::HWND grid, win::WORD event) {
    if (event == EV_CHAR) return static_cast<win::WPARAM>(send(grid, DT_GETCHAR));
    if (event == EV_CHANGED) {
        // The row is that of the change, whatever the grid moves to meanwhile.
        // A row is 32-bit: its low and high words are kept apart.
        const win::DWORD row = static_cast<win::DWORD>(send(grid, DT_GETCURROW));
        // A window property holds only 16 bits, so the row is split. Row 70000 is kept as 4464 and
        // 1, since 65536 + 4464 = 70000.
        win::SetProp(grid, "CROW", win::LOWORD(row));
        win::SetProp(grid, "CRWH", win::HIWORD(row));
        return static_cast<win::WPARAM>(send(grid, DT_GETCURCOL));
    }
    // The row's text is fetched now because the row will be gone when the parameters are made.
    // Without a handler no block is allocated and the datum stays 0.
    if (event == EV_DELETEROW && PM_FINDHANDLER(grid, EV_DELETEROW)) {
        const long row = static_cast<long>(send(grid, DT_GETCURROW)) + 1;
        const std::string text =
            number(row) + qv::FIELD_MARK + PM_GETROW(grid, row).value_or(std::string());
        return win::new_text_block(text);
    }
    return 0;
}

// Makes the parameter text from the datum kept by grid_event_datum. No value means that the event
// is not one of the grid's own, which differs from an empty text.
std::optional<std::string> grid_event_parameters(win::HWND grid, win::WORD event,
                                                 win::WPARAM datum) {
    switch (event) {
        case EV_CHANGED: {
            // Narrowed to a signed 16-bit number so that a column of -1 is seen as negative and
            // refused below.
            const long column = static_cast<win::SHORT>(datum);
            const long row = static_cast<win::LONG>(
                win::MAKELONG(win::GetProp(grid, "CROW"), win::GetProp(grid, "CRWH")));
            // The table may have shrunk since the change, so the remembered cell is checked
            // against its present size.
            if (column < 0 || row < 0 || column >= columns_of(grid) || row >= rows_of(grid))
                return std::string();
            // The changed cell is read through the access position, so the user's current cell
            // stays where it is; the access position remains on the changed cell.
            set_access(grid, column, row);
            return PM_GETCELL(grid, DT_AT_ACCESS);
        }
        case EV_POSCHANGED:
            return number(static_cast<long>(send(grid, DT_GETCURCOL)) + 1) + qv::FIELD_MARK +
                   number(static_cast<long>(send(grid, DT_GETCURROW)) + 1);
        case EV_INSERTROW:
            return number(static_cast<long>(send(grid, DT_GETCURROW)) + 1);
        case EV_DELETEROW:
            return datum ? win::block_text(datum) : std::string();
        default:
            return std::nullopt;
    }
}

namespace {

// The colour record of a grid after BACKCOLOR or FORECOLOR: the colour set in
// its place, the other from the brush or pen found for the grid.
void send_grid_colours(const PropertyAccess& a, bool back) {
    // The record always carries both colours, so the one that is not being set has to be looked up
    // first.
    const std::string otherName = back ? "FORECOLOR" : "BACKCOLOR";
    const std::string none;
    const PropertyAccess other{a.hwnd, a.type, none, false};
    const std::optional<std::string> found = appearance_property(otherName, other);
    // A 0, also the result when nothing was found, becomes kKeepColor and leaves that colour of
    // the grid unchanged.
    const auto colour = [](win::DWORD c) { return c ? c : kKeepColor; };
    const win::COLORREF set =
        PM_MAPCOLOR(static_cast<win::DWORD>(value_long(value_field(a.value, 1))));
    const win::COLORREF kept = static_cast<win::COLORREF>(value_long(found.value_or("")));
    // Background first, then text colour. The last two places come from fields 3 and 4 of the
    // value, and field 2 is not used.
    const win::COLORREF record[4] = {
        colour(back ? set : kept), colour(back ? kept : set),
        colour(static_cast<win::DWORD>(value_long(value_field(a.value, 3)))),
        colour(static_cast<win::DWORD>(value_long(value_field(a.value, 4))))};
    send(a.hwnd, DT_SETTABLECOLOR, 0, reinterpret_cast<win::LPARAM>(record));
}

std::string pair(long a, long b) {
    return number(a) + qv::FIELD_MARK + number(b);
}

}  // namespace

// Answers a property by name with its old value, and sets it as well if the access asks for that.
// No value means that the name, or this kind of access to it, is not dealt with here.
std::optional<std::string> edit_table_property(const std::string& name, const PropertyAccess& a) {
    const win::HWND grid = a.hwnd;
    const std::string& v = a.value;
    if (name == "LIST" || name == "ARRAY") {
        const bool byColumns = name == "ARRAY";
        // The old value must be read before the write replaces it; the branches below keep the
        // same order.
        std::string old = PM_GETTABLE(grid, byColumns);
        if (a.set) PM_PUTTABLE(grid, v, qv::FIELD_MARK, qv::VALUE_MARK, byColumns);
        return old;
    }
    if (name == "TEXT") {
        std::string old = PM_GETCELL(grid, DT_AT_CURRENT);
        if (a.set) PM_PUTCELL(grid, v, DT_AT_CURRENT);
        return old;
    }
    if (name == "ACCESSDATA") {
        std::string old = PM_GETCELL(grid, DT_AT_ACCESS);
        if (a.set) PM_PUTCELL(grid, v, DT_AT_ACCESS);
        return old;
    }
    if (name == "ACCESSPOS") {
        const long columns = columns_of(grid), rows = rows_of(grid);
        const long column = static_cast<long>(send(grid, DT_GETACCESSCOL));
        const long row = static_cast<long>(send(grid, DT_GETACCESSROW));
        // A sequential read can leave the access position past the last column or row, which is
        // reported as 0.
        std::string old = pair(column < columns ? column + 1 : 0, row < rows ? row + 1 : 0);
        if (a.set) {
            const long c = clamp_position(value_short(value_field(v, 1)), columns);
            const long r = clamp_position(value_long(value_field(v, 2)), rows);
            set_access(grid, c - 1, r - 1);
        }
        return old;
    }
    if (name == "ROWDATA") {
        const long row = static_cast<long>(send(grid, DT_GETCURROW)) + 1;
        // Callers see the cells of one row separated by FIELD_MARK, while PM_GETROW and PM_PUTROW
        // use VALUE_MARK, so the marks are exchanged in both directions.
        std::string old =
            row > 0 ? with_mark(PM_GETROW(grid, row).value_or(""), qv::VALUE_MARK, qv::FIELD_MARK)
                    : std::string();
        if (a.set && row > 0) PM_PUTROW(grid, with_mark(v, qv::FIELD_MARK, qv::VALUE_MARK), row);
        return old;
    }
    if (name == "COLDATA") {
        const long column = static_cast<long>(send(grid, DT_GETCURCOL)) + 1;
        // The exchange runs the other way for a column: VALUE_MARK outside, FIELD_MARK for
        // PM_GETCOLUMN and PM_PUTCOLUMN.
        std::string old = column > 0 ? with_mark(PM_GETCOLUMN(grid, column).value_or(""),
                                                 qv::FIELD_MARK, qv::VALUE_MARK)
                                     : std::string();
        if (a.set && column > 0)
            PM_PUTCOLUMN(grid, with_mark(v, qv::VALUE_MARK, qv::FIELD_MARK), column);
        return old;
    }
    if (name == "SELPOS" || name == "SHOWPOS") {
        std::string old = PM_GETGRIDSELECTION(grid);
        if (a.set) PM_SETGRIDSELECTION(grid, v);
        return old;
    }
    if (name == "TOPPOS") {
        std::string old = pair(static_cast<long>(send(grid, DT_GETLEFTCOL)) + 1,
                               static_cast<long>(send(grid, DT_GETTOPROW)) + 1);
        if (a.set) {
            send(grid, DT_SETLEFTCOL, static_cast<win::WPARAM>(value_short(value_field(v, 1)) - 1));
            send(grid, DT_SETTOPROW, 0, value_long(value_field(v, 2)) - 1);
        }
        return old;
    }
    if (name == "LIMIT") return pair(columns_of(grid), rows_of(grid));
    if (name == "SELECTION") {
        const win::DWORD sel = static_cast<win::DWORD>(send(grid, DT_GETEDITSEL));
        char text[24];
        // The grid gives start and end from 0, and the answer is the start from 1 and the length:
        // 2 and 5 become 3 and 3. Setting reverses this, so 3 and 3 are sent as 2 and 5.
        std::snprintf(text, sizeof text, "%u%c%u", win::LOWORD(sel) + 1u, qv::FIELD_MARK,
                      static_cast<unsigned>(win::HIWORD(sel) - win::LOWORD(sel)));
        if (a.set) {
            const long start = value_short(value_field(v, 1)) - 1;
            const long length = value_short(value_field(v, 2));
            send(grid, DT_SETEDITSEL, 0,
                 static_cast<win::LPARAM>(win::MAKELONG(static_cast<win::WORD>(start),
                                                        static_cast<win::WORD>(start + length))));
        }
        return std::string(text);
    }
    if (name == "CLICKPOS") return number(static_cast<long>(send(grid, DT_CLICKPOS)));
    if (name == "NOTIFYPOS")
        return pair(static_cast<long>(send(grid, DT_NOTIFYCOL)) + 1,
                    static_cast<long>(send(grid, DT_NOTIFYROW)) + 1);
    if (name == "PREVSELPOS") {
        const win::DWORD previous = static_cast<win::DWORD>(send(grid, DT_GETPREVSEL));
        // Each half is taken as signed, so a previous position of -1 is reported as 0.
        return pair(static_cast<win::SHORT>(win::LOWORD(previous)) + 1,
                    static_cast<win::SHORT>(win::HIWORD(previous)) + 1);
    }
    if (name == "SORTEDCOL") {
        const long column = static_cast<long>(send(grid, DT_GETSORTCOL));
        // The direction is asked for only if some column is sorted; otherwise the answer is 0 for
        // both.
        const long direction =
            column >= 0
                ? static_cast<long>(send(grid, DT_GETSORTDIR, static_cast<win::WPARAM>(column)))
                : 0;
        std::string old = pair(column + 1, direction);
        if (a.set)
            send(grid, DT_SETSORT, static_cast<win::WPARAM>(value_short(value_field(v, 1)) - 1),
                 value_short(value_field(v, 2)));
        return old;
    }
    if (name == "LABEL")
        return PM_COLUMNSETTING(grid, 0, a.set ? v : std::string(), ColumnValue::Text,
                                DT_GETCOLTITLE, DT_SETCOLTITLE);
    // Only setting is special for a grid, since its colours also have to be sent by message; a
    // read falls through to the end and gives no value.
    if ((name == "BACKCOLOR" || name == "FORECOLOR") && a.set) {
        std::optional<std::string> old = appearance_property(name, a);
        send_grid_colours(a, name[0] == 'B');
        return old;
    }
    return std::nullopt;
}

namespace {

std::string part(const std::string& arguments, std::size_t n) {
    return std::string(qv::field(arguments, qv::PART_MARK, n));
}

// COLOR_BY_POS and FONT_BY_POS: table, row, column or cell by which of column
// and row are given.
int target_of(win::HWND grid, long column, long row) {
    // The result is an index into the message tables of COLOR_BY_POS and FONT_BY_POS: 0 table, 1
    // row, 2 column, 3 cell. Their order must match. For anything but the whole table the access
    // position is moved, because the messages take their target from it.
    if (!column && !row) return 0;
    set_access(grid, column - 1, row - 1);
    return !column ? 1 : !row ? 2 : 3;
}

}  // namespace

// Runs a method by name with arguments separated by PART_MARK, the position ahead of the text. No
// value means that the method is unknown here; a known one that fails answers empty.
std::optional<std::string> edit_table_method(win::HWND grid, const std::string& method,
                                             const std::string& arguments) {
    const std::size_t parts = qv::count_parts(arguments, qv::PART_MARK);
    if (method == "INSERT")
        return PM_INSERTROWS(grid, part(arguments, 2), value_long(part(arguments, 1)));
    if (method == "DELETE") return PM_DELETEROW(grid, value_long(part(arguments, 1)));
    if (method == "UPDATE")
        return PM_PUTROW(grid, part(arguments, 2), value_short(part(arguments, 1)));
    if (method == "MOVE_ROW")
        return PM_MOVEROW(grid, value_long(part(arguments, 1)), value_long(part(arguments, 2)));
    if (method == "INSERTCOL")
        return PM_INSERTCOLUMN(grid, part(arguments, 2), value_short(part(arguments, 1)));
    if (method == "DELETECOL") return PM_DELETECOLUMN(grid, value_short(part(arguments, 1)));
    if (method == "TEXT_BY_POS") {
        const long column = value_short(part(arguments, 1));
        const long row = value_long(part(arguments, 2));
        // Decided by the number of parts, not by the text, so an empty third part still writes and
        // clears the target.
        const bool replace = parts >= 3;
        const std::string text = part(arguments, 3);
        // Both positions mean a cell, one alone a whole row or column, and neither the whole
        // table.
        if (column && row) {
            const long c = clamp_position(column, columns_of(grid));
            const long r = clamp_position(row, rows_of(grid));
            if (!c || !r) return std::string();
            set_access(grid, c - 1, r - 1);
            std::string old = PM_GETCELL(grid, DT_AT_ACCESS);
            // Relies on DT_AT_ACCESS leaving the access position in place, so that the write meets
            // the cell just read.
            if (replace) PM_PUTCELL(grid, text, DT_AT_ACCESS);
            return old;
        }
        if (row) {
            std::optional<std::string> old = PM_GETROW(grid, row);
            // The write is skipped when the row does not exist, which the read has already found
            // out.
            if (old && replace) PM_PUTROW(grid, text, row);
            return old.value_or("");
        }
        if (column) {
            std::optional<std::string> old = PM_GETCOLUMN(grid, column);
            if (old && replace) PM_PUTCOLUMN(grid, text, column);
            return old.value_or("");
        }
        std::string old = PM_GETTABLE(grid, false);
        if (replace) PM_PUTTABLE(grid, text, qv::FIELD_MARK, qv::VALUE_MARK, false);
        return old;
    }
    struct Setting {
        const char* name;
        ColumnValue kind;
        win::UINT get, set;
    };
    // Each row pairs a get and a set message with the way their value is passed, so a further
    // column setting needs only a row here.
    static constexpr Setting kSettings[] = {
        {"COLSTYLE", ColumnValue::Long, DT_GETCOLSTYLE, DT_SETCOLSTYLE},
        {"COLWIDTH", ColumnValue::Short, DT_GETCOLWIDTH, DT_SETCOLWIDTH},
        {"COLCHARS", ColumnValue::Short, DT_GETCOLCHARS, DT_SETCOLCHARS},
        {"COLLABEL", ColumnValue::Text, DT_GETCOLTITLE, DT_SETCOLTITLE}};
    for (const Setting& s : kSettings)
        if (method == s.name)
            return PM_COLUMNSETTING(grid, value_short(part(arguments, 1)), part(arguments, 2),
                                    s.kind, s.get, s.set);
    if (method == "COLOR_BY_POS") {
        static constexpr win::UINT kGet[] = {DT_GETTABLECOLOR, DT_GETROWCOLOR, DT_GETCOLCOLOR,
                                             DT_GETCELLCOLOR};
        static constexpr win::UINT kSet[] = {DT_SETTABLECOLOR, DT_SETROWCOLOR, DT_SETCOLCOLOR,
                                             DT_SETCELLCOLOR};
        const int at =
            target_of(grid, value_short(part(arguments, 1)), value_long(part(arguments, 2)));
        const std::string colours = part(arguments, 3);
        // Without colours this is a read. Otherwise the answer is whatever the set message
        // returns.
        if (colours.empty()) return number(static_cast<win::LONG>(send(grid, kGet[at])));
        win::COLORREF record[4];
        for (std::size_t i = 0; i < 4; ++i) {
            const win::DWORD c = static_cast<win::DWORD>(value_long(value_field(colours, i + 1)));
            // As elsewhere, a colour of 0 or one left out keeps the present colour.
            record[i] = c ? c : kKeepColor;
        }
        return number(
            static_cast<win::LONG>(send(grid, kSet[at], 0, reinterpret_cast<win::LPARAM>(record))));
    }
    if (method == "FONT_BY_POS") {
        static constexpr win::UINT kGet[] = {DT_GETTABLEFONT, DT_GETROWFONT, DT_GETCOLFONT,
                                             DT_GETCELLFONT};
        static constexpr win::UINT kSet[] = {DT_SETTABLEFONT, DT_SETROWFONT, DT_SETCOLFONT,
                                             DT_SETCELLFONT};
        const int at =
            target_of(grid, value_short(part(arguments, 1)), value_long(part(arguments, 2)));
        const std::string font = part(arguments, 3);
        // The present font is asked for first, and this result stands only if no font is given;
        // otherwise the answer of the set message replaces it.
        win::LRESULT result = send(grid, kGet[at]);
        if (!font.empty()) {
            const win::LOGFONT record = logfont_of_text(font);
            result = send(grid, kSet[at], 0, reinterpret_cast<win::LPARAM>(&record));
        }
        return number(static_cast<win::LONG>(result));
    }
    return std::nullopt;
}

}  // namespace quorvue
