// The Entity History Log. The grid is made when the dialog starts: four
// columns (time and date, operation, user, description) of 25, 15, 20 and 500
// characters, filled from the repository's history of the entity.
#include "history_dialog.h"

#include <vector>

#include "common/divirude.h"
#include "controls/datatbl.h"
#include "dialog_support.h"
#include "dialog_templates.h"
#include "entboxes/entboxes.h"
#include "messages.h"
#include "module_state.h"
#include "record_values.h"
#include "repository_layer.h"
#include "template_items.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/resources.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace entboxes {

namespace {

// Shows an entity's history in a modal dialog. history_dialog puts the key in g_key and runs the
// dialog; on WM_INITDIALOG, init builds the grid, asks the repository for the history, cuts each
// entry into four cells and inserts it as a fixed-size row image. The column counts below shape
// the cells, the row image and the grid alike, so they have to change together.
constexpr int kKeyLabel = 8804, kGrid = 8630;
constexpr win::DWORD kGridOwnStyle = 0xF8;
constexpr int kColumns = 4;
// The counts add up to 560, the size in bytes of each row image.
constexpr int kColumnChars[kColumns] = {25, 15, 20, 500};
constexpr int kColumnWidths[kColumns] = {60, 40, 50, 500};
// String table numbers in column order, loaded by make_grid; their own order has no bearing on the
// layout.
constexpr win::UINT kColumnTitles[kColumns] = {147, 165, 163, 162};
// An entry is read into a row of 1024 bytes: at most 1023 characters count.
constexpr std::size_t kLongestEntry = 1023;

// Set only while history_dialog runs. There is one key for the module, so two history logs cannot
// be open with different keys.
std::string g_key;

const std::vector<win::BYTE>& history_template() {
    using namespace templates;
    // Built on the first call and kept, so the returned reference stays valid. The grid is not in
    // the template: the gap between the top line and the buttons at 102 is left for it, which it
    // fills from 30 to 97.
    static const std::vector<win::BYTE> bytes =
        modal_dialog("Entity History Log", 30, 30, 244, 120,
                     {
                         label("Entity ID:", 4, 8, 40),
                         shown(kKeyLabel, 46, 8, 190),
                         button(win::IDOK, "OK", 4, 102, true),
                         button(win::IDCANCEL, "Cancel", 60, 102),
                         button(kHelpButton, "&Help", 116, 102),
                     });
    return bytes;
}

// A row image of the grid: each column's cell in a slot of its character
// count (the EditTbl layout, columns at 0, 25, 40 and 60).
std::vector<char> row_image(const std::array<std::string, 4>& cells) {
    std::vector<char> image;
    for (int c = 0; c < kColumns; ++c) {
        std::string cell = cells[static_cast<std::size_t>(c)];
        // Pads a short cell with NULs to its slot so the next column starts at its fixed offset: a
        // 7-character operation gets 8 NULs. A cell that fills its slot has no closing NUL.
        cell.resize(static_cast<std::size_t>(kColumnChars[c]), '\0');
        image.insert(image.end(), cell.begin(), cell.end());
    }
    return image;
}

win::HWND make_grid(win::HWND dialog) {
    const win::DWORD units = module().base_units;
    // Dialog units become pixels as x * h / 4 and y * v / 8. With units of 8 and 16, the left edge
    // 4 becomes 8 and the top 30 becomes 60.
    const int h = win::LOWORD(units), v = win::HIWORD(units);
    const win::HWND grid =
        win::CreateWindow("EditTbl", "EditHist",
                          win::WS_CHILD | win::WS_VISIBLE | win::WS_BORDER | win::WS_VSCROLL |
                              win::WS_GROUP | win::WS_TABSTOP | kGridOwnStyle,
                          4 * h / 4, 30 * v / 8, 236 * h / 4, 67 * v / 8, dialog,
                          static_cast<win::HMENU>(kGrid), instance(), nullptr);
    if (!grid) return 0;
    // A control created by hand does not get the dialog's font from the dialog manager, so it is
    // passed on here.
    win::SendMessage(grid, win::WM_SETFONT, win::SendMessage(dialog, win::WM_GETFONT, 0, 0), 0);
    // The number of columns is set before the loop addresses each column by its index.
    win::SendMessage(grid, datatbl::DT_SETCOLCOUNT, kColumns, 0);
    for (int c = 0; c < kColumns; ++c) {
        const std::string title = load_text(kColumnTitles[c]);
        const auto col = static_cast<win::WPARAM>(c);
        win::SendMessage(grid, datatbl::DT_SETCOLTITLE, col,
                         reinterpret_cast<win::LPARAM>(title.c_str()));
        win::SendMessage(grid, datatbl::DT_SETCOLSTYLE, col, 1);
        win::SendMessage(grid, datatbl::DT_SETCOLOPTION, col, 135);
        win::SendMessage(grid, datatbl::DT_SETCOLCHARS, col, kColumnChars[c]);
        win::SendMessage(grid, datatbl::DT_SETCOLWIDTH, col, kColumnWidths[c]);
    }
    win::SendMessage(grid, datatbl::DT_SETACCESS, 0, -2);
    return grid;
}

bool init(win::HWND dialog) {
    // A false result makes history_proc end the dialog with 0 before the user can work with it.
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    CMSETLABELTEXT(win::GetDlgItem(dialog, kKeyLabel), g_key.c_str());
    const win::HWND grid = make_grid(dialog);
    if (!grid) return false;
    const Text history(QVCREPOSREQUEST(20, g_key.c_str(), nullptr));
    // A null or empty answer is no failure: the dialog opens with an empty grid.
    if (history && *history.get()) {
        for (const auto& entry : split_at(history.get(), kFieldMark)) {
            const auto image = row_image(history_cells(entry));
            win::SendMessage(grid, datatbl::DT_SETACCESS, 0, -2);
            // SendMessage returns only after the grid has handled the row, so the image lives long
            // enough for the call.
            win::SendMessage(grid, datatbl::DT_INSERTROW, 0,
                             reinterpret_cast<win::LPARAM>(image.data()));
        }
    }
    busy.end();
    QVCCENTERDIALOG(dialog, 0);
    return true;
}

}  // namespace

// Cuts one entry at its first three tabs and trims each cell to its column. Missing tabs leave the
// later cells empty, and an empty entry gives four empty cells.
std::array<std::string, 4> history_cells(std::string_view entry) {
    if (entry.size() > kLongestEntry) entry = entry.substr(0, kLongestEntry);
    std::array<std::string, 4> cells;
    std::size_t c = 0;
    for (char ch : entry) {
        // Once the fourth cell is reached, tabs are kept as text: "a", "b", "c", "d", "e" joined
        // by tabs gives a, b, c and a last cell holding d, tab, e.
        if (ch == '\t' && c < 3) {
            ++c;
            continue;
        }
        cells[c] += ch;
    }
    // An operation of 18 characters keeps its first 15, so row_image only ever has to pad.
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i].size() > static_cast<std::size_t>(kColumnChars[i]))
            cells[i].resize(static_cast<std::size_t>(kColumnChars[i]));
    return cells;
}

int history_dialog(win::HWND owner, const char* key) {
    ModuleState& m = module();
    // The grid's module is loaded once and before the dialog runs, since init creates an EditTbl
    // window.
    if (!m.grid_prepared) {
        DATATBLLOAD();
        m.grid_prepared = true;
    }
    g_key = text_of(key);
    // The exported procedure is passed, not history_proc, so that messages go through the
    // exception barrier. init takes the key from g_key and does not use the lParam.
    run_dialog(owner, "ENTITYHIST", HISTENTITYPROC, reinterpret_cast<win::LPARAM>(key));
    g_key.clear();
    return 1;
}

win::BOOL history_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        if (!init(dialog)) win::EndDialog(dialog, 0);
        // FALSE tells the dialog manager not to set the default focus itself.
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    // The notification code sits in the high word of lParam and wParam is the bare control id, as
    // in 16-bit Windows.
    const int code = win::HIWORD(lParam);
    switch (wParam) {
        case win::IDOK:
        case win::IDCANCEL:
            // Code 0 is a button click. Other notifications from the two buttons count as handled
            // but do not close the dialog.
            if (code == 0) win::EndDialog(dialog, 1);
            return win::TRUE;
        case kHelpButton:
            show_help(8007);
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

void register_history_template(win::HINSTANCE instance) {
    // The name has to match the one history_dialog gives to run_dialog, and registration must come
    // before the dialog is opened.
    win::resources::register_resource(instance, win::RT_DIALOG, "ENTITYHIST", history_template());
}

}  // namespace entboxes
