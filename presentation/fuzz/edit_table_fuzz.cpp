// Edit tables fed rows, columns and cells as the engine and the kit's callers
// might send them: rows longer than the grid's row buffer, cells longer than
// their columns and column records of any bytes are cut to what the grid
// holds, never read or written past a buffer. Byte 1 stands for FIELD_MARK,
// byte 2 for VALUE_MARK and byte 3 for PART_MARK; the first bytes pick the
// grid's columns.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "control_methods.h"
#include "controls/datatbl.h"
#include "object_registry.h"
#include "property_request.h"
#include "qv/marks.h"
#include "server_setup.h"
#include "win/user.h"
#include "win/window.h"
#include "window_builder.h"

namespace {

using namespace datatbl;

// The table is built once and kept for later inputs; it is built again only if its window has
// gone. A failed build gives 0, which the entry point takes as a reason to stop, and the next
// input tries again.
win::HWND edit_table() {
    static win::HWND grid = 0;
    if (grid && win::IsWindow(grid)) return grid;
    // The form G comes first and the FE byte opens the record of G.T, which names G as its parent.
    // The pieces are split so that no hex escape swallows a following digit or the E of EDITTABLE.
    const std::string definition = quorvue::fuzzing::form_definition("G") +
                                   "\xFEG.T\xFD\xFD"
                                   "EDITTABLE\xFDG\xFD"
                                   "0\xFD"
                                   "0\xFD"
                                   "250\xFD"
                                   "150\xFD\xFD"
                                   "1\xFD"
                                   "1\xFD"
                                   "0\xFD"
                                   "0\xFD\xFD\xFD\xFD\xFD\xFD\xFD\xFD\xFD\xFD\xFD\xFD\xFD\xFD"
                                   "4\xFC"
                                   "1\xFC"
                                   "8\xFD"
                                   "3";
    quorvue::PM_CREATEFROMDEFINITIONS(definition, 1);
    // The table is fetched by name, as the handle needed here is that of the control and not of
    // the form around it.
    grid = quorvue::find_object("G.T");
    return grid;
}

// Zero bytes are kept, so the result can hold more than its C string shows: the property calls get
// the whole of it, while DT_PUTCELL gets c_str(), which ends at the first zero.
std::string marks(const std::uint8_t* data, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i)
        text += data[i] == 1   ? qv::FIELD_MARK
                : data[i] == 2 ? qv::VALUE_MARK
                : data[i] == 3 ? qv::PART_MARK
                               : static_cast<char>(data[i]);
    return text;
}

// The kit itself: row images of exactly the row size, cells read into buffers
// of exactly the column's count + 1.
void drive_kit(const std::uint8_t* data, std::size_t size) {
    // This grid is separate from G.T and is destroyed at the end, so each input starts with a
    // fresh one.
    const win::HWND grid = win::CreateWindow("DataTbl", "", win::WS_CHILD, 0, 0, 200, 100,
                                             win::GetDesktopWindow(), 0, 0, nullptr);
    if (!grid) return;
    // Gives 1 to 4 columns: a first byte of 6 makes 1 + 6 % 4 = 3.
    const int columns = size ? 1 + data[0] % 4 : 1;
    win::SendMessage(grid, DT_SETCOLCOUNT, static_cast<win::WPARAM>(columns), 0);
    std::size_t rowSize = 0;
    for (int c = 0; c < columns; ++c) {
        // The byte is read as signed, so 0xFF asks for -1 characters; a column without a byte asks
        // for 1. The row size is then summed from what the grid reports back, not from what was
        // asked, because the images below must match the grid's own layout.
        const int chars = size > 1u + c ? static_cast<std::int8_t>(data[1 + c]) : 1;
        win::SendMessage(grid, DT_SETCOLCHARS, static_cast<win::WPARAM>(c), chars);
        rowSize += static_cast<std::size_t>(
                       win::SendMessage(grid, DT_GETCOLCHARS, static_cast<win::WPARAM>(c), 0)) +
                   1;
    }
    // Counts of 5, 1 and 8 make a row of 6 + 2 + 9 = 17 bytes, so 40 bytes of input give rows at
    // 0, 17 and 34. The last one copies the 6 bytes left and keeps zeros in the other 11.
    for (std::size_t at = 0; at < size; at += rowSize) {
        std::vector<win::BYTE> image(rowSize, 0);
        std::memcpy(image.data(), data + at, std::min(rowSize, size - at));
        win::SendMessage(grid, DT_SETACCESS, 0, -2);
        win::SendMessage(grid, DT_INSERTROW, 0, reinterpret_cast<win::LPARAM>(image.data()));
    }
    // A column record of the input's bytes, zero-terminated at its end.
    std::vector<win::BYTE> record(kColumnRecordTitle + 1 + size, 0);
    std::memcpy(record.data(), data, size);
    record.back() = 0;
    win::SendMessage(grid, DT_SETACCESS, static_cast<win::WPARAM>(size % 3), 0);
    win::SendMessage(grid, DT_INSERTCOL, 0, reinterpret_cast<win::LPARAM>(record.data()));
    const std::string cell = marks(data, size);
    win::SendMessage(grid, DT_SETACCESS, 0, 0);
    const long rows = static_cast<long>(win::SendMessage(grid, DT_GETROWCOUNT, 0, 0));
    // Asked again rather than taken from columns, as DT_INSERTCOL may have changed the number. The
    // cap of 64 in both loops bounds the work for long inputs.
    const int count = static_cast<int>(win::SendMessage(grid, DT_GETCOLCOUNT, 0, 0));
    for (long i = 0; i < rows * count && i < 64; ++i)
        win::SendMessage(grid, DT_PUTCELL, DT_NEXT_IN_ROW,
                         reinterpret_cast<win::LPARAM>(cell.c_str()));
    win::SendMessage(grid, DT_SETACCESS, 0, 0);
    for (long i = 0; i < rows * count && i < 64; ++i) {
        // The grid is asked for its column before every read, so that the buffer fits the column
        // the grid is at. One sized from a count kept here could be too short for a wider column.
        const int column = static_cast<int>(win::SendMessage(grid, DT_GETACCESSCOL, 0, 0));
        std::vector<char> buffer(static_cast<std::size_t>(win::SendMessage(
                                     grid, DT_GETCOLCHARS, static_cast<win::WPARAM>(column), 0)) +
                                 1);
        win::SendMessage(grid, DT_GETCELL, DT_NEXT_IN_COLUMN,
                         reinterpret_cast<win::LPARAM>(buffer.data()));
    }
    win::DestroyWindow(grid);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvue::fuzzing::start_presentation_server();
    drive_kit(data, size);
    const win::HWND grid = edit_table();
    if (!grid) return 0;
    const std::string value = marks(data, size);
    static const char* const kProperties[] = {"LIST",    "ARRAY",   "TEXT",      "ACCESSDATA",
                                              "ROWDATA", "COLDATA", "ACCESSPOS", "SELPOS",
                                              "TOPPOS",  "LABEL",   "SELECTION", "SORTEDCOL"};
    static const char* const kMethods[] = {"INSERT",     "DELETE",    "UPDATE",   "TEXT_BY_POS",
                                           "COLSTYLE",   "COLWIDTH",  "COLCHARS", "COLLABEL",
                                           "INSERTCOL",  "DELETECOL", "MOVE_ROW", "COLOR_BY_POS",
                                           "FONT_BY_POS"};
    // The last byte turns the order of the 12 properties: 14 starts at index 2, TEXT. Each set is
    // followed by a get, so the read runs on the state that the set has just left.
    const std::size_t pick = size ? data[size - 1] : 0;
    for (std::size_t i = 0; i < std::size(kProperties); ++i) {
        const char* property = kProperties[(i + pick) % std::size(kProperties)];
        quorvue::PM_OBJECTPROPERTY("G.T", property, value, quorvue::PR_SET);
        quorvue::PM_OBJECTPROPERTY("G.T", property, "", quorvue::PR_GET);
    }
    // LIST is read back after each method, so that a table left in a bad state shows up next to
    // the method that caused it and not several calls later.
    for (const char* method : kMethods) {
        quorvue::control_method(grid, quorvue::OT_EDITTABLE, method, value);
        quorvue::PM_OBJECTPROPERTY("G.T", "LIST", "", quorvue::PR_GET);
    }
    // Back to a small table for the next input.
    quorvue::PM_OBJECTPROPERTY("G.T", "LIST", "", quorvue::PR_SET);
    return 0;
}
