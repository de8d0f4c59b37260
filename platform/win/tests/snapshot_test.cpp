/*
 * Builds one window with a menu bar and a range of standard controls, has it written to a PNG file
 * and checks what was drawn. The check goes through the text record of drawing calls, so it does
 * not depend on exact pixels; of the image itself only the signature is read. The controls must be
 * filled and selected before the snapshot, because the record covers nothing but the writing of
 * the image.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "qvtest/desktop_test.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/menus.h"
#include "win/paint.h"
#include "win/user.h"

using namespace win;

namespace {

// Draws one line of its own, so the test can tell that the window's painting reaches the image as
// well as that of the controls.
LRESULT sample_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint must come as a pair: they mark the window as painted, and
        // without them WM_PAINT would stay pending.
        const HDC dc = BeginPaint(h, &ps);
        SetBkMode(dc, TRANSPARENT);
        // TextOut takes a length instead of looking for a closing 0; the text has 21 characters.
        TextOut(dc, 250, 180, "Painted by the window", 21);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// True if at least one recorded line contains the part, wherever in the line it stands.
bool has(const std::vector<std::string>& record, const std::string& part) {
    for (const auto& line : record)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

class Snapshot : public qvtest::DesktopTest {};

TEST_F(Snapshot, AWindowWithControlsIsWrittenAsAPng) {
    WNDCLASS wc{};
    wc.lpfnWndProc = sample_proc;
    wc.lpszClassName = "Sample";
    // A class brush may be given as a system colour index plus one, which keeps 0 free to mean no
    // brush.
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClass(&wc);
    const HMENU bar = CreateMenu();
    const HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 1, "&Open");
    AppendMenu(bar, MF_POPUP, file, "&File");
    AppendMenu(bar, MF_POPUP, CreatePopupMenu(), "&Edit");
    AppendMenu(bar, MF_STRING | MF_GRAYED, 3, "&Help");
    const HWND w = CreateWindow("Sample", "Customer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 460,
                                300, 0, bar, 0, nullptr);
    const HFONT font = CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
    // For a child window the menu argument carries the control's id. The font is sent without
    // asking for a redraw, since painting comes later.
    auto child = [&](const char* cls, const char* text, DWORD style, int x, int y, int cx, int cy,
                     int id) {
        const HWND c = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, w,
                                    static_cast<HMENU>(id), 0, nullptr);
        SendMessage(c, WM_SETFONT, font, FALSE);
        return c;
    };
    child("Static", "&Name:", SS_LEFT, 10, 12, 50, 16, 10);
    child("Edit", "Ada Lovelace", WS_BORDER, 70, 10, 160, 22, 11);
    const HWND list =
        child("ListBox", "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 10, 45, 120, 100, 12);
    for (const char* s : {"Analytical", "Difference", "Engine", "Notes"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // Index 1 is "Difference", one of the texts looked for in the record below.
    SendMessage(list, LB_SETCURSEL, 1, 0);
    const HWND combo = child("ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 150, 45, 120, 100, 13);
    for (const char* s : {"London", "Paris"})
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    child("Button", "Options", BS_GROUPBOX, 290, 40, 140, 90, 14);
    const HWND check = child("Button", "&Member", BS_AUTOCHECKBOX, 300, 60, 110, 18, 15);
    SendMessage(check, BM_SETCHECK, 1, 0);
    // WS_GROUP starts the radio group here, so Small and Large belong together and the check box
    // before them stays out.
    child("Button", "&Small", BS_AUTORADIOBUTTON | WS_GROUP, 300, 80, 110, 18, 16);
    const HWND large = child("Button", "&Large", BS_AUTORADIOBUTTON, 300, 100, 110, 18, 17);
    SendMessage(large, BM_SETCHECK, 1, 0);
    child("Button", "OK", BS_DEFPUSHBUTTON, 240, 210, 80, 26, IDOK);
    child("Button", "Cancel", BS_PUSHBUTTON, 330, 210, 80, 26, IDCANCEL);
    const HWND sb = child("ScrollBar", "", SBS_HORZ, 10, 160, 200, 16, 18);
    // The range comes before the position, because a control's initial empty range would hold the
    // position at 0.
    SetScrollRange(sb, SB_CTL, 0, 10, FALSE);
    SetScrollPos(sb, SB_CTL, 3, FALSE);

    // With the variable set, the picture goes to that directory and is kept; otherwise it goes to
    // the temporary directory and is removed at the end.
    const char* dir = std::getenv("QV_SNAPSHOT_DIR");
    const auto path =
        std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) /
        ("qv-snapshot-" + std::to_string(::getpid()) + ".png");
    diag::clear_drawing_record();
    diag::start_drawing_record();
    ASSERT_TRUE(gdi::write_window_png(w, path.string()));
    diag::stop_drawing_record();
    // A copy is taken, so the record can be cleared before the checks.
    const auto record = diag::drawing_record();
    diag::clear_drawing_record();
    // What was drawn, without comparing pixels: the caption, the menu bar, the
    // controls' texts and the window's own painting.
    for (const char* part :
         {"\"Customer\"", "\"&File\"", "\"&Help\"", "\"Ada Lovelace\"", "\"Difference\"",
          "\"London\"", "\"&Member\"", "\"OK\"", "\"Painted by the window\""})
        EXPECT_TRUE(has(record, part)) << part;
    EXPECT_TRUE(has(record, "window 0x"));
    std::ifstream png(path, std::ios::binary);
    char sig[8] = {};
    png.read(sig, 8);
    // Byte 0 of a PNG file is not a letter; the three letters follow at bytes 1 to 3.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    if (!dir) std::filesystem::remove(path);
    DestroyWindow(w);
    DeleteObject(font);
    // The handle now names a destroyed window, and the call must report failure.
    EXPECT_FALSE(gdi::write_window_png(w, path.string()));
}
