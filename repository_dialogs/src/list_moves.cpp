// Moving names and keys between list boxes, and rows of an EditTbl grid.
#include "list_moves.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/divirude.h"
#include "qv/marks.h"
#include "repository_layer.h"
#include "win/control_constants.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/window.h"

namespace entboxes {

namespace {

// The messages of the EditTbl grid.
constexpr win::UINT kRemoveRows = win::WM_USER + 1, kColumnCount = win::WM_USER + 7,
                    kColumnWidth = win::WM_USER + 13, kRowCount = win::WM_USER + 30,
                    kSetCurrentRow = win::WM_USER + 41, kGetRow = win::WM_USER + 42,
                    kSetRow = win::WM_USER + 44, kDeleteRow = win::WM_USER + 45,
                    kSelectedCount = win::WM_USER + 62, kSelectedRows = win::WM_USER + 63;
constexpr int kMostColumns = 5;
// CMFILLGRIDROWS sends this in place of a row number before each kSetRow, so that rows are added
// to the emptied grid.
constexpr win::LPARAM kNewRow = -2;

// An index the list box does not hold makes the length negative and gives an empty text. The limit
// cuts the result after reading: 255 characters for plain names, 511 for the last part of a key.
std::string list_text(win::HWND list, int index, std::size_t limit) {
    const auto n = win::SendMessage(list, win::LB_GETTEXTLEN, static_cast<win::WPARAM>(index), 0);
    if (n < 0) return {};
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    win::SendMessage(list, win::LB_GETTEXT, static_cast<win::WPARAM>(index),
                     reinterpret_cast<win::LPARAM>(text.data()));
    // The length a list box reports may exceed the real text, so the string is cut at its
    // terminator; otherwise stray zero bytes would end up inside keys.
    text.resize(std::strlen(text.c_str()));
    if (text.size() > limit) text.resize(limit);
    return text;
}

// Works for multiple-selection list boxes; a single-selection one answers the count with an error,
// which is negative and comes out as an empty selection.
std::vector<int> selected(win::HWND list) {
    const auto n = win::SendMessage(list, win::LB_GETSELCOUNT, 0, 0);
    if (n <= 0) return {};
    std::vector<int> items(static_cast<std::size_t>(n));
    const auto got = win::SendMessage(list, win::LB_GETSELITEMS, static_cast<win::WPARAM>(n),
                                      reinterpret_cast<win::LPARAM>(items.data()));
    items.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return items;
}

// A null exclusion list excludes nothing.
bool excluded(const char* exclusion, const std::string& item) {
    if (!exclusion) return false;
    win::WORD position = 0;
    return QVCLOCATEFIELD(exclusion, item.c_str(), static_cast<char>(qv::FIELD_MARK), 0,
                          &position) != 0;
}

// Adds the item unless the target holds it already.
void add_once(win::HWND target, const std::string& item) {
    int index = -1;
    if (!QVCFINDLISTITEM(target, 0, item.c_str(), 0, &index))
        win::SendMessage(target, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(item.c_str()));
}

}  // namespace

// Despite the name the source keeps its items; they are only copied. An item the target already
// holds is skipped silently and does not make the result false, and an empty selection gives true.
bool CMMOVESELECTEDITEMS(win::HWND source, win::HWND target, int, const char* exclusion) {
    bool moved_all = true;
    for (int index : selected(source)) {
        const std::string item = list_text(source, index, 255);
        if (excluded(exclusion, item)) {
            win::MessageBeep(0);
            moved_all = false;
            continue;
        }
        add_once(target, item);
    }
    // Index -1 addresses every item, so the refused ones lose their selection too.
    win::SendMessage(source, win::LB_SETSEL, win::FALSE, -1);
    return moved_all;
}

// The count matters only with the all flag, where it stands for the indices 0 to count - 1; it
// must not exceed the number of items in the source.
bool CMMOVESELECTEDENTITIES(const std::string& application, const std::string& type,
                            const char* klass, win::HWND source, win::HWND target, int count,
                            const char* exclusion, bool all) {
    std::vector<int> items;
    if (all)
        for (int i = 0; i < count; ++i) items.push_back(i);
    else
        items = selected(source);
    bool moved_all = true;
    for (int index : items) {
        // The built key, not the visible item, is compared with the exclusion list and stored in
        // the target.
        const std::string key =
            CMBUILDENTITYID(application, type, klass, list_text(source, index, 511));
        if (excluded(exclusion, key)) {
            win::MessageBeep(0);
            moved_all = false;
            continue;
        }
        add_once(target, key);
    }
    win::SendMessage(source, win::LB_SETSEL, win::FALSE, -1);
    return moved_all;
}

// For application "APP", label "DOC/HTML" and item "PAGE" the key is "APP*DOC*HTML*PAGE". An empty
// list with the all flag beeps, while a missing selection returns nullopt without a sound.
std::optional<std::string> CMLISTTOENTITYIDS(const std::string& application, win::HWND label,
                                             win::HWND list, bool all) {
    char buffer[256] = {};
    win::GetWindowText(label, buffer, sizeof buffer);
    std::string type_class = buffer;
    // Only the last slash becomes a star: "A/B/C" gives "A/B*C". A label without a slash is used
    // whole, as the type alone.
    if (const std::size_t slash = type_class.rfind('/'); slash != std::string::npos)
        type_class[slash] = '*';
    const std::string prefix = application + "*" + type_class + "*";
    std::vector<int> items;
    if (all) {
        const auto n = win::SendMessage(list, win::LB_GETCOUNT, 0, 0);
        if (n <= 0) {
            win::MessageBeep(0);
            return std::nullopt;
        }
        for (int i = 0; i < n; ++i) items.push_back(i);
    } else {
        items = selected(list);
        if (items.empty()) return std::nullopt;
    }
    std::string keys;
    for (int index : items) {
        if (!keys.empty()) keys += static_cast<char>(qv::FIELD_MARK);
        keys += prefix + list_text(list, index, 511);
    }
    return keys;
}

// Rows lie back to back without separators. Column widths of 10, 20 and 5 make a row of 35 bytes,
// so row 2 starts at byte 70. Reading moves the grid's current row to the last one.
GridRows CMREADGRIDROWS(win::HWND grid) {
    GridRows rows;
    const int columns =
        std::min(kMostColumns, static_cast<int>(win::SendMessage(grid, kColumnCount, 0, 0)));
    for (int c = 0; c < columns; ++c)
        rows.width += std::max(0, static_cast<int>(win::SendMessage(
                                      grid, kColumnWidth, static_cast<win::WPARAM>(c), 0)));
    rows.count = std::max(0, static_cast<int>(win::SendMessage(grid, kRowCount, 0, 0)));
    // Leaving here keeps the test of the last row below from indexing an empty buffer.
    if (rows.width <= 0 || rows.count <= 0) {
        rows.count = 0;
        return rows;
    }
    rows.bytes.assign(static_cast<std::size_t>(rows.count) * static_cast<std::size_t>(rows.width),
                      0);
    for (int r = 0; r < rows.count; ++r) {
        win::SendMessage(grid, kSetCurrentRow, 0, r);
        win::SendMessage(grid, kGetRow, 0,
                         reinterpret_cast<win::LPARAM>(rows.bytes.data() +
                                                       static_cast<std::size_t>(r) * rows.width));
    }
    // A trailing empty row the user opened is no row.
    if (rows.bytes[static_cast<std::size_t>(rows.count - 1) * rows.width] == 0) --rows.count;
    // Cuts the bytes of a dropped trailing row, so that the buffer stays exactly count times width
    // long.
    rows.bytes.resize(static_cast<std::size_t>(rows.count) * rows.width);
    return rows;
}

// Replaces the whole content of the grid. The width must match the grid's own row layout, as
// CMREADGRIDROWS measured it.
void CMFILLGRIDROWS(win::HWND grid, const GridRows& rows) {
    win::SendMessage(grid, kRemoveRows, 0, 0);
    for (int r = 0; r < rows.count; ++r) {
        win::SendMessage(grid, kSetCurrentRow, 0, kNewRow);
        win::SendMessage(grid, kSetRow, 0,
                         reinterpret_cast<win::LPARAM>(rows.bytes.data() +
                                                       static_cast<std::size_t>(r) * rows.width));
    }
}

bool CMDELETEGRIDSELROWS(win::HWND grid) {
    const auto n = win::SendMessage(grid, kSelectedCount, 0, 0);
    if (n <= 0) {
        win::MessageBeep(0);
        return false;
    }
    std::vector<std::uint32_t> numbers(static_cast<std::size_t>(n));
    win::SendMessage(grid, kSelectedRows, 0, reinterpret_cast<win::LPARAM>(numbers.data()));
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // Each deletion moves the later rows up by one, so the i-th number is lowered by i.
        // Selected rows 2, 5 and 7 are deleted as 2, 4 and 5. This relies on the numbers coming in
        // ascending order.
        win::SendMessage(grid, kSetCurrentRow, 0,
                         static_cast<win::LPARAM>(numbers[i]) - static_cast<win::LPARAM>(i));
        win::SendMessage(grid, kDeleteRow, 0, 0);
    }
    return true;
}

}  // namespace entboxes
