// The DataTable grid kit: the table lives in the grid window, which draws its
// title bar, row header and cells and lets the user move between cells, type
// into the current one and insert or delete rows.
#include "controls/datatbl.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "win/control_constants.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/text.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace {

using namespace win;
using namespace datatbl;

constexpr char kDataClass[] = "DataTbl";
// Both class names run the same grid_proc. WM_CREATE compares the window's class with this one to
// choose the row image layout.
constexpr char kEditClass[] = "EditTbl";
// Marks a colour that was never set. A real COLORREF has a zero high byte, so no RGB value can
// equal it. Cast to LONG it is -1, which is what the DT_GET...COLOR messages return for an unset
// colour.
constexpr COLORREF kNoColour = 0xFFFFFFFFu;
constexpr int kDefaultWidth = 40;  // dialog units

using Colours = std::array<COLORREF, 4>;
constexpr Colours kNoColours{kNoColour, kNoColour, kNoColour, kNoColour};

// One column's settings. The code that writes chars keeps it at 1 or more, and cell texts are cut
// to it. width is in dialog units and goes through pixels() before it is used on screen.
struct Column {
    std::string title;
    DWORD style = 256;
    WORD option = 0;
    int chars = 1;
    int width = kDefaultWidth;
    bool selected = false;
    Colours colours = kNoColours;
    HFONT font = 0;
};

// One row. cells holds exactly one string per column, so code may index it with a valid column
// number without a check; insert_column, delete_column and row_from_image keep that true. The row
// owns its font handles but has no destructor: erasing it without free_row leaks them, while
// moving it to another place must not call free_row.
struct Row {
    std::vector<std::string> cells;
    bool selected = false;
    Colours colours = kNoColours;
    HFONT font = 0;
    // Keyed by column index, with entries just for cells that were given their own colours or
    // font. The keys have to be renumbered when a column in front of them is deleted.
    std::map<int, Colours> cellColours;
    std::map<int, HFONT> cellFonts;
};

// The whole state of one grid window. grid_proc finds it by window handle and handles window
// messages itself, passing the control's own messages to grid_message. User input changes the
// current cell through set_current, and program calls read and write through the access position.
// Changes end in redraw, which also moves an open editor along with its cell.
struct Grid {
    DWORD style = 0;
    std::vector<Column> columns;
    std::vector<Row> rows;
    int headerWidth = 0;  // dialog units
    // The current cell is where the user is, with -1 for none. The access cell is where the
    // program's reads, writes and inserts go, and it moves independently. accessRow may equal the
    // row count, meaning one past the end: an insert there appends, while a read there fails.
    long currentRow = -1, accessRow = 0, topRow = 0, notifyRow = -1;
    // accessCol may likewise equal the column count. The notify pair holds the cell of the latest
    // notification, so the parent can ask for it with DT_NOTIFYCOL and DT_NOTIFYROW.
    int currentCol = -1, accessCol = 0, leftCol = 0, notifyCol = -1, clickPos = 0;
    // The cell that was current before the last set_current, column in the low word and row in the
    // high word.
    DWORD previous = 0;
    int sortCol = -1, sortDir = 0;
    Colours colours = kNoColours;
    HFONT font = 0;
    HWND editor = 0;       // the cell editor, made when first needed
    bool editing = false;  // the editor is shown over the current cell
    BYTE typed = 0;        // the character the editor reports (DT_GETCHAR)
    WORD options = 0, notify = 0, headers = 0;
    // An "EditTbl" grid keeps each column of a row image in a slot of exactly
    // its character count (a full cell has no terminator); a "DataTbl" grid in
    // a slot of count + 1.
    bool edit_layout = false;
};

// References to a map's elements stay valid while other entries come and go. Code here holds a
// Grid& across SendMessage calls during which other grids may be created, so a container that
// relocates its elements would not do.
std::map<HWND, Grid> g_grids;
// The procedure of the edit class, under the cell editors' own.
WNDPROC g_editProc = nullptr;
constexpr int kEditorId = 1;

long row_count(const Grid& g) {
    return static_cast<long>(g.rows.size());
}
int col_count(const Grid& g) {
    return static_cast<int>(g.columns.size());
}
bool has_cell(const Grid& g, int col, long row) {
    return col >= 0 && col < col_count(g) && row >= 0 && row < row_count(g);
}

int base_unit() {
    const int unit = LOWORD(GetDialogBaseUnits());
    return unit > 0 ? unit : 8;
}
// Horizontal dialog units are quarters of the base unit: with a base unit of 8, the default width
// of 40 becomes 40 * 8 / 4 = 80 pixels.
int pixels(int units) {
    return units * base_unit() / 4;
}

// A text cut to a column's character count, read no further than that.
std::string cut(const char* text, int chars) {
    if (!text) return {};
    // strnlen stops at the character count, so a full slot without a terminator is not read past
    // its end. With chars 3, "ABCDEF" gives "ABC" and "A" gives "A".
    return std::string(text, strnlen(text, static_cast<std::size_t>(chars)));
}

// The parent's answer is the grid's: for DTN_CHAR, nonzero refuses the character.
LRESULT notify(HWND hwnd, Grid& g, WORD code, int col, long row) {
    // Stored before the message is sent, because the parent may query the position while it
    // handles the notification.
    g.notifyCol = col;
    g.notifyRow = row;
    const HWND parent = GetParent(hwnd);
    // The grid's id travels in wParam, its handle in the low word of lParam and the code in the
    // high word. Without a parent the answer is 0, so a typed character is accepted.
    return parent
               ? SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetWindowWord(hwnd, GWW_ID)),
                             MAKELPARAM(hwnd, code))
               : 0;
}

void place_editor(HWND hwnd, const Grid& g);

void redraw(HWND hwnd) {
    // Scrolling, resizing a column or changing the current cell can shift the cell under an open
    // editor, so the editor is placed again with each redraw.
    if (const auto it = g_grids.find(hwnd); it != g_grids.end()) place_editor(hwnd, it->second);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void insert_column(Grid& g, int at, Column column) {
    // A position equal to the column count is allowed and appends, which is how an access column
    // set to the end adds a new last column.
    at = std::clamp(at, 0, col_count(g));
    g.columns.insert(g.columns.begin() + at, std::move(column));
    // Each row gets an empty cell at the same index, keeping cells and columns the same length.
    for (Row& r : g.rows) r.cells.insert(r.cells.begin() + at, std::string());
}

void delete_column(Grid& g, int at) {
    if (at < 0 || at >= col_count(g)) return;
    if (g.columns[static_cast<std::size_t>(at)].font)
        DeleteObject(g.columns[static_cast<std::size_t>(at)].font);
    g.columns.erase(g.columns.begin() + at);
    for (Row& r : g.rows) {
        r.cells.erase(r.cells.begin() + at);
        // Keys are renumbered by building a new map. After deleting column 2, an entry for column
        // 3 moves to 2, one for column 1 stays, and the one for column 2 is dropped.
        std::map<int, Colours> colours;
        for (auto& [c, v] : r.cellColours)
            if (c != at) colours[c > at ? c - 1 : c] = v;
        r.cellColours = std::move(colours);
        std::map<int, HFONT> fonts;
        for (auto& [c, f] : r.cellFonts)
            if (c != at)
                fonts[c > at ? c - 1 : c] = f;
            else
                DeleteObject(f);
        r.cellFonts = std::move(fonts);
    }
    // If the current column was the last one, the new last column becomes current. When no column
    // is left this gives -1, meaning none.
    if (g.currentCol >= col_count(g)) g.currentCol = col_count(g) - 1;
}

// Columns are dropped from the right or appended with default settings, so the columns that remain
// keep their index and their cell texts.
void set_column_count(Grid& g, int count) {
    count = std::max(count, 0);
    while (col_count(g) > count) delete_column(g, col_count(g) - 1);
    while (col_count(g) < count) insert_column(g, col_count(g), Column{});
}

// Must run before a row is erased for good, while its handles can still be reached. It does not
// reset them, so the row must not be used or freed again afterwards.
void free_row(Row& r) {
    if (r.font) DeleteObject(r.font);
    for (auto& [c, f] : r.cellFonts) DeleteObject(f);
}

// For columns of 3 and 5 characters, an "EditTbl" image has slots at offsets 0 and 3 and is 8
// bytes long; a "DataTbl" image has them at 0 and 4 and is 10 bytes long.
std::size_t slot_size(const Grid& g, const Column& c) {
    return static_cast<std::size_t>(c.chars) + (g.edit_layout ? 0 : 1);
}

// A new row from a row image: each column's cell in its slot.
Row row_from_image(const Grid& g, const BYTE* image) {
    Row r;
    // Sized before the null check, so a row made without an image still has an empty cell for each
    // column.
    r.cells.resize(g.columns.size());
    if (!image) return r;
    std::size_t at = 0;
    for (std::size_t c = 0; c < g.columns.size(); ++c) {
        r.cells[c] = cut(reinterpret_cast<const char*>(image + at), g.columns[c].chars);
        at += slot_size(g, g.columns[c]);
    }
    return r;
}

// The row's image in the same layout, the slots zero-padded.
void image_of_row(const Grid& g, const Row& r, BYTE* image) {
    std::size_t at = 0;
    for (std::size_t c = 0; c < g.columns.size(); ++c) {
        const std::size_t slot = slot_size(g, g.columns[c]);
        std::memset(image + at, 0, slot);
        // A cell is never longer than its column's count. In a slot of count + 1 at least one zero
        // from the memset therefore remains as terminator; in a slot of exactly count, a full cell
        // fills it completely.
        std::memcpy(image + at, r.cells[c].data(), std::min(r.cells[c].size(), slot));
        at += slot;
    }
}

void keep_current_visible(HWND hwnd, Grid& g);

// The cell a read or write addresses, and the walk after it.
bool address(Grid& g, WPARAM mode, int& col, long& row) {
    if (mode == DT_AT_CURRENT) {
        col = g.currentCol;
        row = g.currentRow;
    } else {
        col = g.accessCol;
        row = g.accessRow;
    }
    return has_cell(g, col, row);
}

// Moves the access position on after a successful read or write; other modes leave it alone. With
// 2 columns and 3 rows, DT_NEXT_IN_ROW goes from column 1, row 0 to column 0, row 1. After the
// last cell the row becomes 3, so the next call fails with -1 and a caller's loop can end there.
void walk(Grid& g, WPARAM mode) {
    if (mode == DT_NEXT_IN_ROW) {
        if (++g.accessCol >= col_count(g)) {
            g.accessCol = 0;
            ++g.accessRow;
        }
    } else if (mode == DT_NEXT_IN_COLUMN) {
        if (++g.accessRow >= row_count(g)) {
            g.accessRow = 0;
            ++g.accessCol;
        }
    }
}

// Returns the text length, or -1 with an empty string in the buffer if there is no such cell. The
// buffer needs the column's character count plus one byte.
LRESULT get_cell(Grid& g, WPARAM mode, char* buffer) {
    int col = 0;
    long row = 0;
    if (!address(g, mode, col, row)) {
        if (buffer) buffer[0] = 0;
        return -1;
    }
    const std::string& text =
        g.rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(col)];
    if (buffer) {
        std::memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = 0;
    }
    // The walk also happens when the buffer is null, so asking for just the length in a walking
    // mode still moves on to the next cell.
    walk(g, mode);
    return static_cast<LRESULT>(text.size());
}

// Stores the text cut to the column's character count; a null text empties the cell. The parent
// gets no DTN_CHANGED, which is sent for edits made by the user in the cell editor.
LRESULT put_cell(HWND hwnd, Grid& g, WPARAM mode, const char* text) {
    int col = 0;
    long row = 0;
    if (!address(g, mode, col, row)) return -1;
    g.rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(col)] =
        cut(text, g.columns[static_cast<std::size_t>(col)].chars);
    walk(g, mode);
    redraw(hwnd);
    return 0;
}

void set_colours(Colours& into, const COLORREF* record) {
    if (!record) return;
    // Entries equal to kKeepColor leave the stored colour as it is, so a caller can change one
    // colour without knowing the others.
    for (std::size_t i = 0; i < into.size(); ++i)
        if (record[i] != kKeepColor) into[i] = record[i];
}

// The grid makes its own font from the description and deletes the one it replaces, so a handle
// returned earlier for the same place is no longer valid. A null description removes the font.
void set_font(HFONT& into, const LOGFONT* font) {
    if (into) DeleteObject(into);
    into = font ? CreateFontIndirect(font) : 0;
}

// Moves the access row in front of the row that target names before the move; -2 or anything past
// the end means the end. Returns the row's new index, or -1 if the access row or the target is not
// valid.
LRESULT move_row(Grid& g, long target) {
    const long from = g.accessRow;
    if (from < 0 || from >= row_count(g)) return -1;
    if (target == -2 || target > row_count(g)) target = row_count(g);
    if (target < 0) return -1;
    // The row's font handles go with it to the new place, so the emptied row is erased without
    // free_row.
    Row moving = std::move(g.rows[static_cast<std::size_t>(from)]);
    g.rows.erase(g.rows.begin() + from);
    // Taking the row out shifts the rows below it up by one. Moving row 1 in front of row 4
    // therefore inserts at 3, while moving row 3 in front of row 1 inserts at 1.
    const long to = target > from ? target - 1 : target;
    g.rows.insert(g.rows.begin() + to, std::move(moving));
    return to;
}

int visible_rows(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    // Counts whole rows below the title bar: a client area six row heights tall shows 5. At least
    // 1 is returned, so paging still moves in a tiny window.
    return std::max(1, (r.bottom - kRowHeight) / kRowHeight);
}

int header_pixels(const Grid& g) {
    return (g.style & DTS_ROWHEADER) ? pixels(g.headerWidth) : 0;
}

// Counts from the left column, including a last one cut off by the window edge. With no row
// header, a client width of 200 and columns of 80 pixels, columns start at 0, 80 and 160, so the
// result is 3.
int visible_cols(HWND hwnd, const Grid& g) {
    RECT r{};
    GetClientRect(hwnd, &r);
    int x = header_pixels(g), n = 0;
    for (int c = g.leftCol; c < col_count(g) && x < r.right; ++c, ++n)
        x += pixels(g.columns[static_cast<std::size_t>(c)].width);
    return std::max(1, n);
}

void keep_current_visible(HWND hwnd, Grid& g) {
    if (g.currentRow < 0) return;
    const int page = visible_rows(hwnd);
    if (g.currentRow < g.topRow) g.topRow = g.currentRow;
    // Scrolls just far enough to make the current row the last whole one: with 10 visible rows, a
    // current row of 12 and a top row of 0, the top row becomes 12 - 10 + 1 = 3.
    if (g.currentRow >= g.topRow + page) g.topRow = g.currentRow - page + 1;
    if (g.currentCol >= 0) {
        if (g.currentCol < g.leftCol) g.leftCol = g.currentCol;
        // Columns differ in width, so the count is taken again after each step. The second
        // condition stops the loop at the current column itself, even when it is wider than the
        // window.
        while (g.currentCol >= g.leftCol + visible_cols(hwnd, g) && g.leftCol < g.currentCol)
            ++g.leftCol;
    }
}

void close_editor(HWND hwnd, Grid& g, bool keep, bool refocus);

// Makes a cell current without telling the parent and without checking it; -1 is accepted for
// none. Callers that want the parent informed use move_to or send their own notification.
void set_current(HWND hwnd, Grid& g, int col, long row) {
    // The editor belongs to the old current cell, so it has to close before the position changes.
    // Its text is dropped here: callers that want to keep it call commit_edit first.
    close_editor(hwnd, g, false, true);
    // Column 2, row 5 is packed as 0x00050002; a missing position of -1 appears as 0xFFFF in its
    // word.
    g.previous = MAKELONG(static_cast<WORD>(g.currentCol), static_cast<WORD>(g.currentRow));
    g.currentCol = col;
    g.currentRow = row;
    keep_current_visible(hwnd, g);
    redraw(hwnd);
}

// The user moves the current cell: the parent hears of it.
void move_to(HWND hwnd, Grid& g, int col, long row) {
    // Positions outside the table are ignored, so the key handlers can pass row - 1 or col + 1
    // without checking the edges. Staying on the same cell sends no notification.
    if (!has_cell(g, col, row) || (col == g.currentCol && row == g.currentRow)) return;
    set_current(hwnd, g, col, row);
    notify(hwnd, g, DTN_POSCHANGED, col, row);
}

// The rectangle of a visible cell in the grid's client area.
bool cell_rect(HWND hwnd, const Grid& g, int col, long row, RECT& out) {
    // The extra row admits the one cut off at the bottom, which paint draws too.
    if (!has_cell(g, col, row) || col < g.leftCol || row < g.topRow ||
        row >= g.topRow + visible_rows(hwnd) + 1)
        return false;
    int x = header_pixels(g);
    for (int c = g.leftCol; c < col; ++c) x += pixels(g.columns[static_cast<std::size_t>(c)].width);
    // The title bar takes the first row height. With top row 5, row 7 starts at kRowHeight + 2 *
    // kRowHeight.
    const int y = kRowHeight + static_cast<int>(row - g.topRow) * kRowHeight;
    out =
        RECT{x, y, x + pixels(g.columns[static_cast<std::size_t>(col)].width) - 1, y + kRowHeight};
    // The right edge stops one pixel short of the column's width, so an editor placed here leaves
    // the vertical line drawn by paint uncovered.
    return true;
}

// The editor covers the current cell, or nothing when the cell is out of view.
void place_editor(HWND hwnd, const Grid& g) {
    if (!g.editing) return;
    RECT r{};
    // An empty rectangle shrinks the editor to nothing rather than closing it, so it keeps its
    // text and the focus and reappears when the cell scrolls back into view.
    if (!cell_rect(hwnd, g, g.currentCol, g.currentRow, r)) r = RECT{};
    MoveWindow(g.editor, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
}

LRESULT editor_proc(HWND editor, UINT msg, WPARAM wParam, LPARAM lParam);

// Shows the cell editor over the current cell with the cell's text, all of it
// selected (so that what is typed replaces it) or the caret at its end.
bool open_editor(HWND hwnd, Grid& g, bool selectAll) {
    // An editor that is already open is left alone, with whatever the user has typed so far.
    if (g.editing) return true;
    if (!has_cell(g, g.currentCol, g.currentRow)) return false;
    if (!g.editor) {
        g.editor = CreateWindow(
            "Edit", "", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 0, 0, hwnd, static_cast<HMENU>(kEditorId),
            static_cast<HINSTANCE>(GetWindowWord(hwnd, GWW_HINSTANCE)), nullptr);
        if (!g.editor) return false;
        // The edit class's own procedure has to be saved before editor_proc takes its place,
        // because editor_proc passes on to it whatever it does not handle itself.
        g_editProc = WndProcFromLong(GetWindowLong(g.editor, GWL_WNDPROC));
        SetWindowLong(g.editor, GWL_WNDPROC, LongFromWndProc(editor_proc));
    }
    const int chars = g.columns[static_cast<std::size_t>(g.currentCol)].chars;
    const std::string& text = g.rows[static_cast<std::size_t>(g.currentRow)]
                                  .cells[static_cast<std::size_t>(g.currentCol)];
    // Set before place_editor, which does nothing while no edit is in progress.
    g.editing = true;
    SendMessage(g.editor, WM_SETFONT, g.font, 0);
    SendMessage(g.editor, EM_LIMITTEXT, static_cast<WPARAM>(chars), 0);
    SetWindowText(g.editor, text.c_str());
    const WORD end = static_cast<WORD>(text.size());
    // Start and end of the selection share lParam. For a text of 5 characters, 0 to 5 selects it
    // all, and 5 to 5 just puts the caret at the end.
    SendMessage(g.editor, EM_SETSEL, 0, MAKELPARAM(selectAll ? 0 : end, end));
    place_editor(hwnd, g);
    ShowWindow(g.editor, SW_SHOW);
    // The grid gets WM_KILLFOCUS from this, but recognises the editor as its child and neither
    // commits nor notifies.
    SetFocus(g.editor);
    return true;
}

// Hides the cell editor; with keep its text becomes the cell's, and the parent
// hears of a change. With refocus the grid takes the focus back from it.
void close_editor(HWND hwnd, Grid& g, bool keep, bool refocus) {
    if (!g.editing) return;
    // Cleared first because the steps below can come back here: SetFocus sends the editor
    // WM_KILLFOCUS, whose handler calls close_editor again. That inner call must return at once,
    // or the text would be handled twice.
    g.editing = false;
    // One byte more than the length makes room for the terminator, which the resize to the copied
    // count then removes.
    std::string text(static_cast<std::size_t>(GetWindowTextLength(g.editor)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        GetWindowText(g.editor, text.data(), static_cast<int>(text.size()))));
    if (refocus && GetFocus() == g.editor) SetFocus(hwnd);
    ShowWindow(g.editor, SW_HIDE);
    InvalidateRect(hwnd, nullptr, TRUE);
    // The row or column may have been removed while the editor was open; the text then has no cell
    // to go to.
    if (!keep || !has_cell(g, g.currentCol, g.currentRow)) return;
    std::string& cell = g.rows[static_cast<std::size_t>(g.currentRow)]
                            .cells[static_cast<std::size_t>(g.currentCol)];
    text = cut(text.c_str(), g.columns[static_cast<std::size_t>(g.currentCol)].chars);
    // Opening and closing the editor without a change must not report DTN_CHANGED.
    if (text == cell) return;
    cell = std::move(text);
    // Sent last, when the cell holds the new text and the editor is hidden, so the parent can read
    // the new value with DT_GETCELL or move the current cell.
    notify(hwnd, g, DTN_CHANGED, g.currentCol, g.currentRow);
}

void commit_edit(HWND hwnd, Grid& g) {
    close_editor(hwnd, g, true, true);
}

void cancel_edit(HWND hwnd, Grid& g) {
    close_editor(hwnd, g, false, true);
}

// The cell under a point: column -1 for the row header, row -1 for the title bar.
bool cell_at(HWND hwnd, const Grid& g, int x, int y, int& col, long& row) {
    RECT r{};
    GetClientRect(hwnd, &r);
    if (x < 0 || y < 0 || x >= r.right || y >= r.bottom) return false;
    // The row is not checked against the row count, so a point in the blank area below the last
    // row yields an index past the end. Callers have to test it before using it as an index.
    row = y < kRowHeight ? -1 : g.topRow + (y - kRowHeight) / kRowHeight;
    col = -1;
    int left = header_pixels(g);
    if (x < left) return true;
    for (int c = g.leftCol; c < col_count(g); ++c) {
        left += pixels(g.columns[static_cast<std::size_t>(c)].width);
        if (x < left) {
            col = c;
            return true;
        }
    }
    return false;
}

// The most specific setting wins as a whole: cell, then row, then column, then table. Colours are
// not mixed between levels, so a row with just a text colour also hides its column's background.
// Entry 0 is the background and entry 1 the text. col and row must name an existing cell.
const Colours& colours_for(const Grid& g, int col, long row) {
    const Row& r = g.rows[static_cast<std::size_t>(row)];
    if (auto it = r.cellColours.find(col); it != r.cellColours.end()) return it->second;
    if (r.colours[0] != kNoColour || r.colours[1] != kNoColour) return r.colours;
    const Colours& c = g.columns[static_cast<std::size_t>(col)].colours;
    if (c[0] != kNoColour || c[1] != kNoColour) return c;
    return g.colours;
}

// Draws the title bar and column lines first, then the rows from topRow down. Nothing here changes
// the grid's state.
void paint(HWND hwnd, const Grid& g) {
    PAINTSTRUCT ps{};
    const HDC dc = BeginPaint(hwnd, &ps);
    RECT client{};
    GetClientRect(hwnd, &client);
    if (g.font) SelectObject(dc, g.font);
    const int header = header_pixels(g);
    // Title bar.
    int x = header;
    for (int c = g.leftCol; c < col_count(g) && x < client.right; ++c) {
        const Column& col = g.columns[static_cast<std::size_t>(c)];
        const int w = pixels(col.width);
        RECT cell{x, 0, x + w, kRowHeight};
        ExtTextOut(dc, x + 2, 1, ETO_CLIPPED, &cell, col.title.c_str(),
                   static_cast<UINT>(col.title.size()), nullptr);
        MoveToEx(dc, x + w - 1, 0, nullptr);
        LineTo(dc, x + w - 1, client.bottom);
        x += w;
    }
    MoveToEx(dc, 0, kRowHeight - 1, nullptr);
    LineTo(dc, client.right, kRowHeight - 1);
    // Rows.
    const int page = visible_rows(hwnd) + 1;
    for (long r = g.topRow; r < row_count(g) && r < g.topRow + page; ++r) {
        const int y = kRowHeight + static_cast<int>(r - g.topRow) * kRowHeight;
        if (header) {
            // Rows are numbered from 1 on screen, while messages and notifications count them from
            // 0.
            const std::string number = std::to_string(r + 1);
            RECT cell{0, y, header, y + kRowHeight};
            ExtTextOut(dc, 2, y + 1, ETO_CLIPPED, &cell, number.c_str(),
                       static_cast<UINT>(number.size()), nullptr);
        }
        x = header;
        for (int c = g.leftCol; c < col_count(g) && x < client.right; ++c) {
            const int w = pixels(g.columns[static_cast<std::size_t>(c)].width);
            RECT cell{x, y, x + w - 1, y + kRowHeight};
            const Colours& colours = colours_for(g, c, r);
            if (colours[0] != kNoColour) SetBkColor(dc, colours[0]);
            if (colours[1] != kNoColour) SetTextColor(dc, colours[1]);
            const std::string& text =
                g.rows[static_cast<std::size_t>(r)].cells[static_cast<std::size_t>(c)];
            // ETO_OPAQUE fills the whole cell with the background colour, so the focus rectangle
            // has to be drawn after the text.
            ExtTextOut(dc, x + 2, y + 1, ETO_CLIPPED | ETO_OPAQUE, &cell, text.c_str(),
                       static_cast<UINT>(text.size()), nullptr);
            if (c == g.currentCol && r == g.currentRow) DrawFocusRect(dc, &cell);
            x += w;
        }
        if (g.rows[static_cast<std::size_t>(r)].selected) {
            // Inverted after all the row's cells are drawn, since their filled backgrounds would
            // paint over it. At this point x is the right edge of the last column drawn, and the
            // row header is left out.
            RECT line{header, y, x, y + kRowHeight};
            InvertRect(dc, &line);
        }
    }
    EndPaint(hwnd, &ps);
}

// Runs the grid's keys, including those editor_proc hands over after closing the editor. Most
// moves commit an open edit first, because set_current would drop its text.
void key_down(HWND hwnd, Grid& g, WPARAM key) {
    // With no current cell, -1 is raised to 0 so that there is something to move from; Down and
    // Right then go to row or column 0 itself rather than to 1.
    const int col = std::max(g.currentCol, 0);
    const long row = std::max(g.currentRow, 0L);
    switch (key) {
        case VK_UP:
            commit_edit(hwnd, g);
            move_to(hwnd, g, col, row - 1);
            return;
        case VK_DOWN:
            commit_edit(hwnd, g);
            move_to(hwnd, g, col, g.currentRow < 0 ? 0 : row + 1);
            return;
        case VK_LEFT:
            commit_edit(hwnd, g);
            move_to(hwnd, g, col - 1, row);
            return;
        case VK_RIGHT:
            commit_edit(hwnd, g);
            move_to(hwnd, g, g.currentCol < 0 ? 0 : col + 1, row);
            return;
        case VK_PRIOR:
        case VK_NEXT: {
            commit_edit(hwnd, g);
            const long page = visible_rows(hwnd);
            // Paging stops at the first or last row: with 5 rows, a page of 10 and row 3, Page
            // Down aims at 13 and lands on 4. In an empty table the result is 0, which move_to
            // ignores.
            const long to = std::clamp(key == VK_NEXT ? row + page : row - page, 0L,
                                       std::max(row_count(g) - 1, 0L));
            move_to(hwnd, g, col, to);
            return;
        }
        case VK_RETURN:
            commit_edit(hwnd, g);
            return;
        case VK_ESCAPE:
            cancel_edit(hwnd, g);
            return;
        case VK_F2:
            open_editor(hwnd, g, false);
            return;
        case VK_INSERT: {
            // A new empty row before the current one.
            commit_edit(hwnd, g);
            // With no current row the new one goes to the end.
            const long at = g.currentRow < 0 ? row_count(g) : g.currentRow;
            g.rows.insert(g.rows.begin() + at, row_from_image(g, nullptr));
            // The new row becomes current before the parent is told, so a handler of DTN_INSERTROW
            // can fill it through DT_AT_CURRENT.
            set_current(hwnd, g, col_count(g) ? col : -1, at);
            notify(hwnd, g, DTN_INSERTROW, g.currentCol, at);
            return;
        }
        case VK_DELETE: {
            // Deleting needs Ctrl held down: GetKeyState returns a negative value while a key is
            // pressed. Without a current row nothing happens.
            if (!has_cell(g, col, g.currentRow) || GetKeyState(VK_CONTROL) >= 0) return;
            cancel_edit(hwnd, g);
            // The parent hears of the deletion while the row is still there.
            const long at = g.currentRow;
            notify(hwnd, g, DTN_DELETEROW, col, at);
            // The parent may itself have removed rows while handling the notification, so the
            // index is tested again before it is used.
            if (at >= row_count(g)) return;
            free_row(g.rows[static_cast<std::size_t>(at)]);
            g.rows.erase(g.rows.begin() + at);
            // The row that moved up into the gap becomes current, or the new last row if the
            // deleted one was last. With 3 rows, deleting row 2 leaves row 1 current. When the
            // table is empty, both parts become -1.
            set_current(hwnd, g, row_count(g) ? col : -1, std::min(at, row_count(g) - 1));
            return;
        }
        default:
            return;
    }
}

// A character typed on the grid itself opens the cell editor and goes into it.
// The parent saw it as the grid's own WM_CHAR, so it is not reported again;
// while the editor is open, characters go through it and are reported there.
void type_char(HWND hwnd, Grid& g, WPARAM ch, LPARAM lParam) {
    if (g.editing) {
        SendMessage(g.editor, WM_CHAR, ch, lParam);
        return;
    }
    if (ch < 0x20 && ch != static_cast<WPARAM>(VK_BACK)) return;
    // Calls the edit class's procedure directly. SendMessage would go through editor_proc and
    // report the character with DTN_CHAR.
    if (open_editor(hwnd, g, true)) CallWindowProc(g_editProc, g.editor, WM_CHAR, ch, lParam);
}

// The cell editor: Enter keeps its text, Esc drops it, Up, Down and the page
// keys keep it and move on, Tab keeps it and goes to the grid. Every other
// character is reported to the parent first (DTN_CHAR, the character answered
// by DT_GETCHAR), which may refuse it.
LRESULT editor_proc(HWND editor, UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND hwnd = GetParent(editor);
    const auto it = g_grids.find(hwnd);
    if (!g_editProc) return DefWindowProc(editor, msg, wParam, lParam);
    // A child window is destroyed after its parent has handled WM_DESTROY, and by then the grid's
    // entry is gone. The editor's last messages still have to reach the edit class.
    if (it == g_grids.end()) return CallWindowProc(g_editProc, editor, msg, wParam, lParam);
    Grid& g = it->second;
    switch (msg) {
        case WM_KEYDOWN:
            switch (wParam) {
                case VK_RETURN:
                    commit_edit(hwnd, g);
                    return 0;
                case VK_ESCAPE:
                    cancel_edit(hwnd, g);
                    return 0;
                case VK_UP:
                case VK_DOWN:
                case VK_PRIOR:
                case VK_NEXT:
                    commit_edit(hwnd, g);
                    // The text was committed on the line before, while the current cell is still
                    // the edited one, and the move itself follows the same rules as on the grid.
                    key_down(hwnd, g, wParam);
                    return 0;
                default:
                    break;
            }
            break;
        case WM_CHAR:
            // Their WM_KEYDOWN has already ended the edit, so the character that follows must not
            // reach the edit control or the parent.
            if (wParam == '\r' || wParam == 0x1B) return 0;  // taken as keys
            if (wParam == '\t') {
                commit_edit(hwnd, g);
                // The edit must be closed before this is sent: while it is open, type_char returns
                // characters to the editor, and the Tab would go round in a circle.
                return SendMessage(hwnd, WM_CHAR, wParam, lParam);
            }
            // Stored before the notification, since the parent reads it with DT_GETCHAR while
            // deciding.
            g.typed = static_cast<BYTE>(wParam);
            // The parent may also destroy the window while it handles the notification, and then
            // the character has nowhere to go.
            if (notify(hwnd, g, DTN_CHAR, g.currentCol, g.currentRow) || !IsWindow(editor))
                return 0;
            break;
        case WM_KILLFOCUS: {
            const LRESULT answer = CallWindowProc(g_editProc, editor, msg, wParam, lParam);
            const HWND to = static_cast<HWND>(wParam);
            // The focus is already on its way to another window, so the grid must not take it back
            // here. The typed text is kept.
            close_editor(hwnd, g, true, false);
            // wParam is the window that receives the focus. The parent hears of the loss when that
            // is neither the grid nor one of its children.
            if (to != hwnd && !(to && IsChild(hwnd, to)))
                notify(hwnd, g, DTN_KILLFOCUS, g.currentCol, g.currentRow);
            return answer;
        }
        default:
            break;
    }
    return CallWindowProc(g_editProc, editor, msg, wParam, lParam);
}

// Handles the control's own messages. Many setters return -1 for a column or row that does not
// exist; the colour setters return 1 or 0, and the font setters the new handle or 0. Unknown
// messages go to DefWindowProc.
LRESULT grid_message(HWND hwnd, Grid& g, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The low 16 bits are read as signed, so a caller's 0xFFFE arrives as -2, which stands for the
    // row header in the width messages and for the end in DT_SETACCESS.
    const int col = static_cast<std::int16_t>(wParam);
    const long row = static_cast<long>(lParam);
    auto column = [&](int c) -> Column* {
        return c >= 0 && c < col_count(g) ? &g.columns[static_cast<std::size_t>(c)] : nullptr;
    };
    auto access_row = [&]() -> Row* {
        return g.accessRow >= 0 && g.accessRow < row_count(g)
                   ? &g.rows[static_cast<std::size_t>(g.accessRow)]
                   : nullptr;
    };
    switch (msg) {
        case DT_CLEAR:
            // The fonts have to be deleted while the rows still exist. Columns and their settings
            // stay.
            for (Row& r : g.rows) free_row(r);
            g.rows.clear();
            g.currentRow = -1;
            g.accessRow = g.topRow = 0;
            // The edited row is gone, so the editor is closed without writing back.
            cancel_edit(hwnd, g);
            redraw(hwnd);
            return 0;
        case DT_GETSTYLE:
            return static_cast<LRESULT>(g.style | (g.editing ? DTS_EDITORSTATE : 0));
        case DT_SETSTYLE: {
            const DWORD old = g.style;
            g.style = static_cast<DWORD>(lParam) & ~DTS_EDITORSTATE;
            redraw(hwnd);
            return static_cast<LRESULT>(old);
        }
        case DT_GETCOLCOUNT:
            return col_count(g);
        case DT_SETCOLCOUNT:
            set_column_count(g, col);
            redraw(hwnd);
            return 0;
        case DT_GETCOLSTYLE:
            return column(col) ? static_cast<LRESULT>(column(col)->style) : 0;
        case DT_SETCOLSTYLE:
            if (!column(col)) return -1;
            column(col)->style = static_cast<DWORD>(lParam);
            return 0;
        case DT_SETCOLOPTION:
            if (!column(col)) return -1;
            column(col)->option = static_cast<WORD>(lParam);
            return 0;
        case DT_GETCOLCHARS:
            return column(col) ? column(col)->chars : 0;
        case DT_SETCOLCHARS: {
            Column* c = column(col);
            if (!c) return -1;
            c->chars = std::max(1, static_cast<int>(static_cast<std::int16_t>(lParam)));
            // Texts already stored are shortened as well, because get_cell callers and the row
            // images rely on no cell being longer than its column's count. Going from 5 to 3 turns
            // "Hello" into "Hel" for good.
            for (Row& r : g.rows) {
                std::string& cell = r.cells[static_cast<std::size_t>(col)];
                if (static_cast<int>(cell.size()) > c->chars)
                    cell.resize(static_cast<std::size_t>(c->chars));
            }
            redraw(hwnd);
            return 0;
        }
        case DT_GETCOLWIDTH:
            if (col == -2) return g.headerWidth;
            return column(col) ? column(col)->width : 0;
        case DT_SETCOLWIDTH:
            if (col == -2)
                g.headerWidth = std::max(0, static_cast<int>(lParam));
            else if (Column* c = column(col))
                c->width = std::max(0, static_cast<int>(lParam));
            else
                return -1;
            redraw(hwnd);
            return 0;
        case DT_GETCOLTITLE: {
            const Column* c = column(col);
            auto* buffer = reinterpret_cast<char*>(lParam);
            // The buffer must have room for the title and its terminator. For an unknown column it
            // receives an empty string and the result is -1.
            if (!buffer) return -1;
            const std::string title = c ? c->title : std::string();
            std::memcpy(buffer, title.data(), title.size());
            buffer[title.size()] = 0;
            return c ? static_cast<LRESULT>(title.size()) : -1;
        }
        case DT_SETCOLTITLE:
            if (!column(col)) return -1;
            column(col)->title = cut(reinterpret_cast<const char*>(lParam), kTitleMax);
            redraw(hwnd);
            return 0;
        case DT_GETROWCOUNT:
            return row_count(g);
        case DT_GETTOPROW:
            return g.topRow;
        case DT_SETTOPROW:
            g.topRow = std::clamp(row, 0L, std::max(row_count(g) - 1, 0L));
            redraw(hwnd);
            return 0;
        case DT_GETLEFTCOL:
            return g.leftCol;
        case DT_SETLEFTCOL:
            g.leftCol = std::clamp(col, 0, std::max(col_count(g) - 1, 0));
            redraw(hwnd);
            return 0;
        case DT_GETCURROW:
            return g.currentRow < 0 ? kNoCurrent : g.currentRow;
        case DT_GETCURCOL:
            return g.currentCol < 0 ? kNoCurrent : g.currentCol;
        case DT_SETCURRENT:
            // The parent gets no DTN_POSCHANGED for this, as the program made the move itself. An
            // open edit is closed and its text dropped.
            if (!has_cell(g, col, row)) return -1;
            set_current(hwnd, g, col, row);
            return 0;
        case DT_GETACCESSROW:
            return g.accessRow;
        case DT_GETACCESSCOL:
            return g.accessCol;
        case DT_SETACCESS:
            // The end itself is a valid position. In a table of 5 rows, row -2 gives 5, and a
            // DT_INSERTROW that follows appends a row.
            g.accessCol = col == -2 ? col_count(g) : std::clamp(col, 0, col_count(g));
            g.accessRow = row == -2 ? row_count(g) : std::clamp(row, 0L, row_count(g));
            return 0;
        case DT_INSERTROW: {
            const long at = std::clamp(g.accessRow, 0L, row_count(g));
            g.rows.insert(g.rows.begin() + at,
                          row_from_image(g, reinterpret_cast<const BYTE*>(lParam)));
            g.accessRow = at;
            // The row the user is on moves down by one when something is inserted at or above it,
            // so its index follows and the same row stays current.
            if (g.currentRow >= at) ++g.currentRow;
            redraw(hwnd);
            return 0;
        }
        case DT_DELETEROW: {
            Row* r = access_row();
            if (!r) return -1;
            free_row(*r);
            g.rows.erase(g.rows.begin() + g.accessRow);
            // If the deleted row lies above the current one, the index follows its row up. If the
            // current row itself was deleted, the next one takes its place, or the new last one at
            // the end: with 3 rows and row 2 deleted, current becomes 1. Deleting the sole row
            // gives -1.
            if (g.currentRow > g.accessRow || g.currentRow >= row_count(g)) --g.currentRow;
            if (g.topRow >= row_count(g)) g.topRow = std::max(row_count(g) - 1, 0L);
            cancel_edit(hwnd, g);
            redraw(hwnd);
            return 0;
        }
        case DT_MOVEROW: {
            const LRESULT to = move_row(g, row);
            redraw(hwnd);
            return to;
        }
        case DT_DELETECOL:
            if (!column(g.accessCol)) return -1;
            // Done before the column goes, while the current column still names the edited cell.
            cancel_edit(hwnd, g);
            delete_column(g, g.accessCol);
            redraw(hwnd);
            return 0;
        case DT_GETCELL:
            return get_cell(g, wParam, reinterpret_cast<char*>(lParam));
        case DT_PUTCELL:
            return put_cell(hwnd, g, wParam, reinterpret_cast<const char*>(lParam));
        case DT_GETROWSEL:
            return row >= 0 && row < row_count(g) ? g.rows[static_cast<std::size_t>(row)].selected
                                                  : 0;
        case DT_SETROWSEL:
            if (row < 0 || row >= row_count(g)) return -1;
            g.rows[static_cast<std::size_t>(row)].selected = wParam != 0;
            redraw(hwnd);
            return 0;
        case DT_GETSELROWCOUNT:
            return std::count_if(g.rows.begin(), g.rows.end(),
                                 [](const Row& r) { return r.selected; });
        case DT_GETSELROWS: {
            auto* out = reinterpret_cast<LONG*>(lParam);
            LRESULT n = 0;
            for (long r = 0; r < row_count(g); ++r)
                if (g.rows[static_cast<std::size_t>(r)].selected) {
                    // A null buffer just counts. Otherwise the caller must provide room for as
                    // many entries as DT_GETSELROWCOUNT reports; the indexes come in ascending
                    // order.
                    if (out) out[n] = r;
                    ++n;
                }
            return n;
        }
        case DT_GETCOLSEL:
            // Here the column comes in lParam, matching DT_SETCOLSEL, where wParam carries the on
            // or off flag.
            return column(static_cast<std::int16_t>(lParam))
                       ? column(static_cast<std::int16_t>(lParam))->selected
                       : 0;
        case DT_SETCOLSEL:
            if (Column* c = column(static_cast<std::int16_t>(lParam))) {
                c->selected = wParam != 0;
                redraw(hwnd);
                return 0;
            }
            return -1;
        case DT_GETSELCOLCOUNT:
            return std::count_if(g.columns.begin(), g.columns.end(),
                                 [](const Column& c) { return c.selected; });
        case DT_GETSELCOLS: {
            auto* out = reinterpret_cast<WORD*>(lParam);
            LRESULT n = 0;
            for (int c = 0; c < col_count(g); ++c)
                if (g.columns[static_cast<std::size_t>(c)].selected) {
                    if (out) out[n] = static_cast<WORD>(c);
                    ++n;
                }
            return n;
        }
        case DT_GETEDITSEL:
            return g.editing ? SendMessage(g.editor, EM_GETSEL, 0, 0) : 0;
        case DT_SETEDITSEL:
            if (g.editing) SendMessage(g.editor, EM_SETSEL, 0, lParam);
            return 0;
        case DT_GETCHAR:
            return g.typed;
        case DT_VISIBLEROWS:
            return visible_rows(hwnd);
        case DT_VISIBLECOLS:
            return visible_cols(hwnd, g);
        case DT_NOTIFYROW:
            return g.notifyRow;
        case DT_NOTIFYCOL:
            return g.notifyCol;
        case DT_CLICKPOS:
            return g.clickPos;
        case DT_INSERTCOL: {
            const auto* record = reinterpret_cast<const BYTE*>(lParam);
            if (!record || (g.style & DTS_FIXEDCOLS)) return -1;
            const auto word = [&](int at) {
                // The record is read byte by byte with the low byte first, so bytes 34 12 (hex)
                // give 0x1234 and the record needs no particular alignment.
                return static_cast<WORD>(record[at] | (record[at + 1] << 8));
            };
            Column c;
            c.style = word(2);
            c.option = word(4);
            c.chars = std::max<int>(1, static_cast<std::int16_t>(word(6)));
            // Turns pixels into the dialog units the grid stores, the reverse of pixels(): with a
            // base unit of 8, a width of 80 gives 80 * 4 / 8 = 40. Fractions are dropped.
            c.width = std::max<int>(0, static_cast<std::int16_t>(word(8))) * 4 / base_unit();
            c.title = cut(reinterpret_cast<const char*>(record + kColumnRecordTitle), kTitleMax);
            // Goes in front of the access column, or to the end if the access position is there.
            insert_column(g, g.accessCol, std::move(c));
            redraw(hwnd);
            return 0;
        }
        case DT_ENDEDIT:
            // 3: the editor's text is dropped; otherwise it is written back.
            if (wParam == 3)
                cancel_edit(hwnd, g);
            else
                commit_edit(hwnd, g);
            redraw(hwnd);
            return 0;
        case DT_SETTABLECOLOR:
            set_colours(g.colours, reinterpret_cast<const COLORREF*>(lParam));
            redraw(hwnd);
            return 1;
        case DT_SETROWCOLOR:
            if (Row* r = access_row()) {
                set_colours(r->colours, reinterpret_cast<const COLORREF*>(lParam));
                redraw(hwnd);
                return 1;
            }
            return 0;
        case DT_SETCOLCOLOR:
            if (Column* c = column(g.accessCol)) {
                set_colours(c->colours, reinterpret_cast<const COLORREF*>(lParam));
                redraw(hwnd);
                return 1;
            }
            return 0;
        case DT_SETCELLCOLOR:
            if (Row* r = access_row(); r && column(g.accessCol)) {
                // try_emplace keeps colours the cell already has; a new entry starts unset, so
                // that kKeepColor values in the record stay unset.
                auto [it, added] = r->cellColours.try_emplace(g.accessCol, kNoColours);
                set_colours(it->second, reinterpret_cast<const COLORREF*>(lParam));
                redraw(hwnd);
                return 1;
            }
            return 0;
        case DT_GETTABLECOLOR:
            return static_cast<LONG>(g.colours[0]);
        case DT_GETROWCOLOR:
            return access_row() ? static_cast<LONG>(access_row()->colours[0]) : -1;
        case DT_GETCOLCOLOR:
            return column(g.accessCol) ? static_cast<LONG>(column(g.accessCol)->colours[0]) : -1;
        case DT_GETCELLCOLOR: {
            const Row* r = access_row();
            if (!r) return -1;
            const auto it = r->cellColours.find(g.accessCol);
            // A cell that just inherits its colour from the row, column or table also gives -1;
            // the inherited colour is not looked up.
            return it == r->cellColours.end() ? -1 : static_cast<LONG>(it->second[0]);
        }
        case DT_SETSORT:
            // The sort column and direction are merely remembered for the program to query; the
            // rows are not reordered. An unknown column clears both.
            g.sortCol = column(col) ? col : -1;
            g.sortDir = g.sortCol < 0 ? 0 : static_cast<int>(lParam);
            return 0;
        case DT_GETSORTCOL:
            return g.sortCol;
        case DT_GETSORTDIR:
            return col == g.sortCol ? g.sortDir : 0;
        case DT_SETTABLEFONT:
            set_font(g.font, reinterpret_cast<const LOGFONT*>(lParam));
            redraw(hwnd);
            return static_cast<LRESULT>(g.font);
        case DT_SETROWFONT:
            if (Row* r = access_row()) {
                set_font(r->font, reinterpret_cast<const LOGFONT*>(lParam));
                return static_cast<LRESULT>(r->font);
            }
            return 0;
        case DT_SETCOLFONT:
            if (Column* c = column(g.accessCol)) {
                set_font(c->font, reinterpret_cast<const LOGFONT*>(lParam));
                return static_cast<LRESULT>(c->font);
            }
            return 0;
        case DT_SETCELLFONT:
            if (Row* r = access_row(); r && column(g.accessCol)) {
                HFONT& f = r->cellFonts[g.accessCol];
                set_font(f, reinterpret_cast<const LOGFONT*>(lParam));
                return static_cast<LRESULT>(f);
            }
            return 0;
        case DT_GETTABLEFONT:
            return static_cast<LRESULT>(g.font);
        case DT_GETROWFONT:
            return access_row() ? static_cast<LRESULT>(access_row()->font) : 0;
        case DT_GETCOLFONT:
            return column(g.accessCol) ? static_cast<LRESULT>(column(g.accessCol)->font) : 0;
        case DT_GETCELLFONT: {
            const Row* r = access_row();
            if (!r) return 0;
            const auto it = r->cellFonts.find(g.accessCol);
            return it == r->cellFonts.end() ? 0 : static_cast<LRESULT>(it->second);
        }
        case ET_GETROW:
            // The buffer must hold a full row image in the layout of this grid's class, as
            // slot_size describes it.
            if (const Row* r = access_row(); r && lParam) {
                image_of_row(g, *r, reinterpret_cast<BYTE*>(lParam));
                return 0;
            }
            return -1;
        case ET_CURRENTROW:
        case ET_CURRENTROWINDEX:
            // The row the user is on, else the row last made current.
            if (g.currentRow >= 0) return g.currentRow;
            // The access row can stand one past the end, so it is pulled back to a real row: with
            // 5 rows and an access row of 5, the answer is 4. An empty table gives -1.
            return row_count(g) ? std::clamp(g.accessRow, 0L, row_count(g) - 1) : -1;
        case DT_SETNOTIFY:
            g.notify = static_cast<WORD>(wParam);
            return 0;
        case DT_GETPREVSEL:
            return static_cast<LRESULT>(g.previous);
        case DT_SETOPTIONS:
            g.options = static_cast<WORD>(wParam);
            return 0;
        case DT_SETHEADERS:
            g.headers = static_cast<WORD>(wParam);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// The window procedure of both classes. A grid's entry exists from WM_CREATE to WM_DESTROY;
// messages outside that span, such as WM_NCCREATE, go to DefWindowProc.
LRESULT grid_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        Grid g;
        // The low word of the window style is the grid style; DTS_EDITORSTATE
        // is the kit's own, reported while the cell editor is open.
        g.style = static_cast<WORD>(GetWindowLong(hwnd, GWL_STYLE)) & ~DTS_EDITORSTATE;
        char name[16] = {};
        GetClassName(hwnd, name, sizeof name);
        g.edit_layout = text::equal_nocase(name, kEditClass);
        g_grids[hwnd] = std::move(g);
        return 0;
    }
    auto it = g_grids.find(hwnd);
    if (it == g_grids.end()) return DefWindowProc(hwnd, msg, wParam, lParam);
    Grid& g = it->second;
    switch (msg) {
        case WM_DESTROY:
            // The fonts belong to the grid and have to be deleted before the entry is erased.
            // After the erase, g refers to nothing and must not be used.
            for (Row& r : g.rows) free_row(r);
            for (Column& c : g.columns)
                if (c.font) DeleteObject(c.font);
            if (g.font) DeleteObject(g.font);
            g_grids.erase(it);
            return 0;
        case WM_PAINT:
            paint(hwnd, g);
            return 0;
        // The focus moving between the grid and its cell editor stays inside.
        case WM_SETFOCUS:
            if (wParam && IsChild(hwnd, static_cast<HWND>(wParam))) return 0;
            notify(hwnd, g, DTN_SETFOCUS, g.currentCol, g.currentRow);
            return 0;
        case WM_KILLFOCUS:
            // wParam is the window that receives the focus. When it is the cell editor, the edit
            // is just starting and must not be committed.
            if (wParam && IsChild(hwnd, static_cast<HWND>(wParam))) return 0;
            commit_edit(hwnd, g);
            notify(hwnd, g, DTN_KILLFOCUS, g.currentCol, g.currentRow);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // If the cell editor has the focus, this makes it lose it, and its WM_KILLFOCUS
            // handler writes the text back before the click is processed.
            if (GetFocus() != hwnd) SetFocus(hwnd);
            int c = -1;
            long r = -1;
            // Client coordinates are signed 16-bit values, so they are widened with their sign.
            const int x = static_cast<std::int16_t>(LOWORD(lParam));
            const int y = static_cast<std::int16_t>(HIWORD(lParam));
            if (!cell_at(hwnd, g, x, y, c, r)) {
                g.clickPos = 3;
                return 0;
            }
            // 0 a cell, 1 the title bar, 2 the row header.
            g.clickPos = r < 0 ? 1 : c < 0 ? 2 : 0;
            // The row may be an index past the end, from a click in the blank area below the rows,
            // so it is checked before it is used. Ctrl toggles the row and leaves other selected
            // rows as they are.
            if (r >= 0 && (g.style & DTS_MULTIROW) && (wParam & MK_CONTROL) && r < row_count(g)) {
                g.rows[static_cast<std::size_t>(r)].selected =
                    !g.rows[static_cast<std::size_t>(r)].selected;
                redraw(hwnd);
            }
            if (r >= 0 && c >= 0) {
                // The text is written back before move_to, which would drop it, and also when the
                // click lands on the current cell, where move_to does nothing.
                commit_edit(hwnd, g);
                move_to(hwnd, g, c, r);
            }
            notify(hwnd, g, msg == WM_LBUTTONDOWN ? DTN_CLICK : DTN_DBLCLK, c, r);
            // A double click on a cell opens it for editing.
            if (msg == WM_LBUTTONDBLCLK && r >= 0 && c >= 0 && IsWindow(hwnd))
                open_editor(hwnd, g, false);
            return 0;
        }
        case WM_KEYDOWN:
            key_down(hwnd, g, wParam);
            return 0;
        case WM_CHAR:
            type_char(hwnd, g, wParam, lParam);
            return 0;
        case WM_GETDLGCODE:
            // Inside a dialog this keeps the arrow keys and typed characters for the grid. Without
            // it the dialog manager would use the arrows to move between controls.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        default:
            return grid_message(hwnd, g, msg, wParam, lParam);
    }
}

}  // namespace

extern "C" {

// Registers both window classes and has to run before a grid window is created.
void DATATBLLOAD() {
    for (const char* name : {kDataClass, kEditClass}) {
        WNDCLASS wc{};
        // A class that already exists is skipped, so calling this more than once does no harm.
        if (GetClassInfo(0, name, &wc)) continue;
        // A kit's control classes serve every program, as a library's do.
        wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
        wc.lpfnWndProc = grid_proc;
        wc.lpszClassName = name;
        // Windows expects a system colour used as a class brush to be given as its index plus one,
        // so that index 0 is not taken for no brush.
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClass(&wc);
    }
}
}
