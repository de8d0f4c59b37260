/*
 * Builds and runs the bars around the outline: a ribbon, a side tool bar and two status bars
 * sharing one place at the foot of the window. Bar buttons are subclassed with BUTTONWNDPROC,
 * their old procedures kept in slots; a click passes from the bar to AM_BUTTONCOMMAND, which finds
 * it in kButtons and sends its command to the main window. AM_SETSTATUS fills the six-field bar,
 * which gives way to the one-field bar while a button is held or a menu is open. The status bars
 * must exist before the side bar, whose height allows for them.
 */
#include "manager_bars.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app_login.h"
#include "common_api.h"
#include "controls/bttncur.h"
#include "controls/hlvstat.h"
#include "controls/trv.h"
#include "controls/trv_expansion.h"
#include "controls/trv_functions.h"
#include "main_window.h"
#include "manager_messages.h"
#include "manager_outline.h"
#include "manager_state.h"
#include "qv/marks.h"
#include "startup.h"
#include "win/control_constants.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/menus.h"
#include "win/message_box.h"
#include "win/paint.h"
#include "win/resources.h"
#include "win/user.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace quorvue {

win::HWND hwndRibbon = 0, hwndSideBar = 0, hwndTypeCombo = 0;
win::HWND hwndTitleFrame = 0, hwndTitleText = 0;
win::HWND hwndStatus = 0, hwndStatusOne = 0;
// Height shared by both status bars, taken from the six-field bar; 0 when that bar could not be
// created.
int statusHeight = 0;
int sideWidth = kSideWide;
// Static because its address travels in the lParam of WM_COMMAND. The type combo and the three
// search buttons put a native type name here; BUTTONWNDPROC also loads status strings into it, so
// a name lasts only until the next button press.
char commandBuffer[256] = {};

namespace {

// Says what a button sends, draws and explains. The three search buttons share command 8231, so
// their status strings go by their own ids, 216 to 218. A null bitmap belongs to the button that
// AM_DRAWBUTTON draws by index.
struct Button {
    win::WORD id;
    win::WORD command;
    const char* bitmap;
    win::UINT status;  // string shown while the button is held down
};

// Ribbon buttons in creation order (slots 0 to 13), then the side tool buttons.
constexpr Button kButtons[] = {
    {207, 8215, "EntNew", 8215},        {208, 8221, "EntProp", 8221},
    {209, 8223, "EntShip", 8223},       {217, 8231, "SearchWin", 217},
    {218, 8231, "SearchTbl", 218},      {216, 8231, "SearchSSP", 216},
    {201, 8267, "ViewAll", 8267},       {200, 8268, "ViewAppType", 8268},
    {202, 8264, "ViewCheckIn", 8264},   {203, 8266, "ViewFlag", 8266},
    {204, 8237, "Refresh", 8237},       {205, 8275, "CheckIn", 8275},
    {206, 8280, "CheckOut", 8280},      {227, 8900, nullptr, 8900},
    {210, 8240, "ButDB", 8240},         {211, 8245, "ButXTU", 8245},
    {212, 8241, "ButQFR", 8241},        {213, 8243, "ButYXK", 8243},
    {214, 8286, "ButRD", 8286},         {215, 8246, "ButPOPUP", 8246},
    {221, 8248, "ButRptBldr", 8248},    {222, 8242, "ButPLNQ", 8242},
    {223, 8247, "ButMsg", 8247},        {224, 8249, "ButHelp", 8249},
    {225, 8287, "ButLotusNotes", 8287}, {229, 8288, "ButNotesGMX", 8288},
};
// bitmaps runs parallel to kButtons and not to slots: button 210 is at table position 14 but lives
// in slot 18. Go from a window to its button through the control id.
constexpr int kButtonCount = sizeof kButtons / sizeof kButtons[0];

// Ties a side tool to the slot of its button, the string of its label and the button's control id.
// Number 3, the third row, means slot 14, string 76 and button 212, which kButtons maps to command
// 8241.
struct SideTool {
    int slot;
    win::UINT label;
    win::WORD id;
};
// The side tools numbered 1 to 12 as SideBarToolList names them.
constexpr SideTool kSideTools[12] = {
    {18, 72, 210}, {19, 71, 211}, {14, 76, 212}, {16, 74, 213}, {15, 75, 215}, {17, 81, 214},
    {21, 82, 222}, {20, 73, 221}, {24, 83, 224}, {22, 84, 223}, {23, 86, 225}, {25, 98, 229},
};

// Holds a subclassed button and the window procedure it had before; a window of 0 marks a free
// slot. Slots 0 to 13 belong to the ribbon and 14 to 25 to the side bar.
struct Slot {
    win::HWND window = 0;
    win::LONG previous = 0;
};
Slot slots[28];
win::HBITMAP bitmaps[kButtonCount] = {};
win::WNDPROC buttonInstance = nullptr;

// Ribbon state.
int averageWidth = 0, lineHeight = 0, buttonTop = 0, viewLeft = 0;
bool selectionBusy = false;
int rememberedIndex = -1;

// Menu pop-up table.
win::HMENU popups[15] = {};
win::HMENU advancedPopup = 0;

const Button* button_of(win::WORD id) {
    for (const Button& b : kButtons)
        if (b.id == id) return &b;
    return nullptr;
}

int slot_of(win::HWND hwnd) {
    for (int i = 0; i < 28; ++i)
        if (slots[i].window && slots[i].window == hwnd) return i;
    return -1;
}

// The slot is filled before the procedure is swapped, because BUTTONWNDPROC finds the old
// procedure by looking the window up in slots. In the opposite order a message could find no slot
// and miss the button's own procedure.
void subclass_into(int slot, win::HWND button) {
    slots[slot].window = button;
    slots[slot].previous = win::GetWindowLong(button, win::GWL_WNDPROC);
    win::SetWindowLong(button, win::GWL_WNDPROC,
                       win::LongFromWndProc(buttonInstance ? buttonInstance : BUTTONWNDPROC));
}

// The bars call this from WM_DESTROY, when their child buttons still exist, so the old procedures
// can still be put back. The cleared slot then makes button_window return 0.
void restore_slots(int first, int last) {
    for (int i = first; i <= last; ++i) {
        if (slots[i].window && win::IsWindow(slots[i].window))
            win::SetWindowLong(slots[i].window, win::GWL_WNDPROC, slots[i].previous);
        slots[i] = Slot{};
    }
}

win::HWND make_button(win::HWND parent, win::WORD id, int x, int y, int width, int height) {
    return win::CreateWindow("Button", "", win::WS_CHILD | win::WS_VISIBLE | win::BS_OWNERDRAW, x,
                             y, width, height, parent, id, hInstQuorvue, nullptr);
}

bool visible(win::HWND hwnd) {
    return shown(hwnd);
}

// Acts only while the one-field bar is up, so a status bar that is switched off in the settings is
// not brought back by it.
void show_six_field_bar() {
    if (hwndStatusOne && visible(hwndStatusOne)) {
        win::ShowWindow(hwndStatusOne, win::SW_HIDE);
        if (hwndStatus) win::ShowWindow(hwndStatus, win::SW_SHOW);
    }
}

void set_field(win::WORD id, const char* text) {
    if (hwndStatus) HSTATSETTEXT(hwndStatus, id, text && *text ? text : " ");
}

// LineTo leaves out its end point, so a line to r.right ends at r.right - 1: pixel 99 in a bar 100
// wide, which is also where the right edge is drawn. The old pen goes back in before the caller
// ends the painting.
void lines(win::HDC dc, const win::RECT& r, bool left_white) {
    const win::HGDIOBJ white = win::GetStockObject(win::WHITE_PEN);
    const win::HGDIOBJ black = win::GetStockObject(win::BLACK_PEN);
    const win::HGDIOBJ old = win::SelectObject(dc, white);
    win::MoveTo(dc, 0, 0);
    win::LineTo(dc, r.right, 0);
    if (left_white) {
        win::MoveTo(dc, 0, 0);
        win::LineTo(dc, 0, r.bottom);
        win::SelectObject(dc, black);
        win::MoveTo(dc, r.right - 1, 0);
        win::LineTo(dc, r.right - 1, r.bottom);
    } else {
        win::SelectObject(dc, black);
    }
    win::MoveTo(dc, 0, r.bottom - 1);
    win::LineTo(dc, r.right, r.bottom - 1);
    win::SelectObject(dc, old);
}

// Paints the bar: a white line along the top (and the left edge) and a black
// one along the bottom (and the right edge).
void paint_edges(win::HWND hwnd, bool sides) {
    win::PAINTSTRUCT ps{};
    const win::HDC dc = win::BeginPaint(hwnd, &ps);
    win::RECT r{};
    win::GetClientRect(hwnd, &r);
    lines(dc, r, sides);
    win::EndPaint(hwnd, &ps);
}

void ribbon_create(win::HWND hwnd) {
    const win::HDC dc = win::GetDC(hwnd);
    win::TEXTMETRIC tm{};
    win::GetTextMetrics(dc, &tm);
    win::ReleaseDC(hwnd, dc);
    averageWidth = tm.tmAveCharWidth;
    lineHeight = tm.tmHeight + tm.tmExternalLeading;
    win::RECT client{};
    win::GetClientRect(hwnd, &client);
    // 11 is half the button height of 22, which centres the row: a client height of 30 gives 15 -
    // 11 = 4, leaving 4 pixels above and below.
    buttonTop = client.bottom / 2 - 11;
    const struct {
        win::WORD id;
        int x;
    } left[] = {{207, 6}, {208, 29}, {209, 52}, {217, 86}, {218, 109}, {216, 132}};
    int slot = 0;
    for (const auto& b : left)
        subclass_into(slot++, make_button(hwnd, b.id, b.x, buttonTop, 24, 22));
    // The combo is 25 average characters wide, and the buttons to its right move by the same w.
    // With an average of 6, w is 150 and the first view button, 201, starts at 170 + 150 = 320,
    // the value of viewLeft. The second w is the height, which for this combo style includes the
    // dropped list.
    const int w = 25 * averageWidth;
    hwndTypeCombo = win::CreateWindow(
        "combobox", "", win::WS_CHILD | win::WS_BORDER | win::WS_VSCROLL | win::CBS_DROPDOWNLIST,
        160, buttonTop + 1, w, w, hwnd, kComboId, hInstQuorvue, nullptr);
    if (hwndTypeCombo && managerFont)
        win::SendMessage(hwndTypeCombo, win::WM_SETFONT, managerFont, 0);
    if (hwndTypeCombo) win::ShowWindow(hwndTypeCombo, win::SW_SHOW);
    viewLeft = 170 + w;
    const struct {
        win::WORD id;
        int x;
    } right[] = {{201, 170}, {200, 193}, {202, 216}, {203, 239},
                 {204, 267}, {205, 301}, {206, 324}, {227, 358}};
    for (const auto& b : right)
        subclass_into(slot++, make_button(hwnd, b.id, b.x + w, buttonTop, 24, 22));
}

void combo_selection_changed(win::HWND main) {
    // The command below is sent, not posted, so another selection change can arrive while it is
    // still being handled. That one is undone by putting rememberedIndex back.
    if (selectionBusy) {
        win::SendMessage(hwndTypeCombo, win::CB_SETCURSEL,
                         static_cast<win::WPARAM>(rememberedIndex), 0);
        return;
    }
    selectionBusy = true;
    rememberedIndex = static_cast<int>(win::SendMessage(hwndTypeCombo, win::CB_GETCURSEL, 0, 0));
    if (rememberedIndex >= 0) {
        char* text = nullptr;
        if (QVCGETCOMBOSELTEXT(win::GetParent(hwndTypeCombo), kComboId, rememberedIndex, &text) &&
            text) {
            win::WORD position = 0;
            const std::string& display = display_type_names();
            // Both name lists must be in the same order: the position found among the display
            // names picks the native name, so the third display name yields the third native one.
            if (QVCLOCATEFIELD(display.c_str(), text, qv::FIELD_MARK, 0, &position) && position) {
                const std::string native(qv::field(native_type_names(), qv::FIELD_MARK, position));
                std::snprintf(commandBuffer, sizeof commandBuffer, "%s", native.c_str());
                win::SendMessage(main, win::WM_COMMAND, 8231,
                                 reinterpret_cast<win::LPARAM>(commandBuffer));
            } else {
                AM_MESSAGEBOX(main, 12, kManagerCaption, win::MB_OK);
            }
        }
        if (text) QVCFREE(text);
    }
    selectionBusy = false;
}

void side_create(win::HWND hwnd) {
    std::string list = appSettings.side_bar_tools ? appSettings.side_bar_tools : "";
    std::string compact;
    // Blanks go first, so "1, 3" becomes "1,3" and makes button 210 at y 4 and button 212 at y 42.
    // Empty parts and numbers outside 1 to 12 are skipped and take no room, since y moves on only
    // after a button is made.
    for (char c : list)
        if (c != ' ') compact += c;
    int x = 4, y = 4;
    for (std::string_view part : qv::split(compact, ',')) {
        win::WORD position = 0;
        const std::string number(part);
        if (number.empty() ||
            !QVCLOCATEFIELD("1,2,3,4,5,6,7,8,9,10,11,12", number.c_str(), ',', 0, &position) ||
            !position)
            continue;
        const SideTool& tool = kSideTools[position - 1];
        subclass_into(tool.slot, make_button(hwnd, tool.id, x, y, 40, 39));
        char label[64] = {};
        win::LoadString(hInstQuorvue, tool.label, label, sizeof label);
        // Labels are laid out for kSideWide whatever the setting; a narrow bar clips what lies
        // past its edge.
        const win::HWND text =
            win::CreateWindow("Static", label, win::WS_CHILD | win::WS_VISIBLE, x + 48, y + 13,
                              kSideWide - x - 52, 20, hwnd, 0xFFFF, hInstQuorvue, nullptr);
        if (text && managerFont) win::SendMessage(text, win::WM_SETFONT, managerFont, 1);
        y += 38;
    }
}

}  // namespace

// Tests the window's own WS_VISIBLE bit and not its parents, so a bar counts as shown even while
// the main window is hidden. A null or destroyed handle gives false.
bool shown(win::HWND hwnd) {
    return hwnd && win::IsWindow(hwnd) &&
           (static_cast<win::DWORD>(win::GetWindowLong(hwnd, win::GWL_STYLE)) & win::WS_VISIBLE);
}

win::HWND button_window(int slot) {
    return slot >= 0 && slot < 28 ? slots[slot].window : 0;
}

bool side_bar_shown() {
    return visible(hwndSideBar);
}
bool side_bar_wide() {
    return sideWidth == kSideWide;
}
bool ribbon_shown() {
    return visible(hwndRibbon);
}
int ribbon_height() {
    return kRibbonHeight;
}

// For a developer this only shows windows: a bar whose setting is off stays as it was. The status
// bars are left alone in both cases.
void show_bars_for_level(bool developer) {
    if (!developer) {
        for (win::HWND w : {hwndRibbon, hwndSideBar, hwndTitleFrame, hwndTitleText})
            if (w) win::ShowWindow(w, win::SW_HIDE);
        return;
    }
    if (hwndSideBar && !(appSettings.side_bar & SBF_HIDDEN))
        win::ShowWindow(hwndSideBar, win::SW_SHOW);
    if (hwndRibbon && appSettings.ribbon) win::ShowWindow(hwndRibbon, win::SW_SHOW);
    for (win::HWND w : {hwndTitleFrame, hwndTitleText})
        if (w) win::ShowWindow(w, win::SW_SHOW);
}

// WM_CREATE arrives inside CreateWindow, so the buttons and the combo are made before hwndRibbon
// has its value; ribbon_create therefore works with the handle it is passed. With the setting off
// the ribbon is still made, but hidden, so it can be shown later.
win::BOOL AM_CREATERIBBON(win::HWND main) {
    win::RECT client{};
    win::GetClientRect(main, &client);
    hwndRibbon = win::CreateWindow("appRbn", "", win::WS_CHILD | win::WS_VISIBLE, client.left,
                                   client.top, client.right - client.left, kRibbonHeight, main,
                                   kRibbonId, hInstQuorvue, nullptr);
    if (!hwndRibbon) return win::FALSE;
    win::ShowWindow(hwndRibbon, appSettings.ribbon ? win::SW_SHOW : win::SW_HIDE);
    return win::TRUE;
}

win::BOOL AM_CREATESIDEBAR(win::HWND main) {
    // Must come before CreateWindow: side_create fills these slots during that call, and clearing
    // them later would lose the old window procedures.
    for (int i = 14; i <= 25; ++i) slots[i] = Slot{};
    win::RECT client{};
    win::GetClientRect(main, &client);
    const int status = visible(hwndStatus) || visible(hwndStatusOne) ? statusHeight : 0;
    const int y = appSettings.ribbon ? kRibbonHeight : 0;
    sideWidth = kSideWide;
    hwndSideBar = win::CreateWindow("appToolBar", "", win::WS_CHILD | win::WS_VISIBLE, client.left,
                                    y, kSideWide, client.bottom - y - status, main, kSideBarId,
                                    hInstQuorvue, nullptr);
    if (!hwndSideBar) return win::FALSE;
    if (appSettings.side_bar & SBF_NARROW) {
        sideWidth = kSideWide - 120;
        win::MoveWindow(hwndSideBar, client.left, y, sideWidth, client.bottom - y - status,
                        win::TRUE);
    }
    win::ShowWindow(hwndSideBar, (appSettings.side_bar & SBF_HIDDEN) ? win::SW_HIDE : win::SW_SHOW);
    return win::TRUE;
}

// Puts both bars in the same place, with at most one of them visible. It returns TRUE even when a
// bar could not be created, so other code has to test the handles. height may be null.
win::BOOL AM_CREATESTATUSBAR(win::HWND main, int* height) {
    const win::BYTE bar6[5] = {6, 0, 0, 0, 0};
    const win::BYTE bar1[5] = {1, 0, 0, 0, 0};
    win::BYTE font[22] = {};
    std::memcpy(font, "Helv", 4);
    font[20] = 8;
    // Packs an 18-byte field record: seven words, low byte first, in bytes 0 to 13, then the
    // colour in bytes 14 to 17. Field 206 with width 8 starts CE 00 04 00 00 00 08 00.
    auto record = [](win::BYTE* out, win::WORD id, win::WORD w2, win::WORD width) {
        const win::WORD words[7] = {id, w2, 0, width, 6, 0, 0};
        for (int i = 0; i < 7; ++i) {
            out[i * 2] = static_cast<win::BYTE>(words[i] & 0xFF);
            out[i * 2 + 1] = static_cast<win::BYTE>(words[i] >> 8);
        }
        const win::DWORD colour = 0xC0C0C0;
        std::memcpy(out + 14, &colour, 4);
    };
    win::BYTE fields6[6 * 18] = {};
    const win::WORD ids[6] = {206, 205, 204, 202, 201, 200};
    const win::WORD widths[6] = {8, 15, 20, 18, 12, 0};
    for (int i = 0; i < 6; ++i) record(fields6 + i * 18, ids[i], 4, widths[i]);
    win::BYTE fields1[18] = {};
    record(fields1, 200, 0, 80);
    hwndStatus = HSTATCREATE(main, bar6, font, fields6);
    hwndStatusOne = HSTATCREATE(main, bar1, font, fields1);
    statusHeight = hwndStatus ? HSTATGETHEIGHT(hwndStatus) : 0;
    win::RECT client{};
    win::GetClientRect(main, &client);
    for (win::HWND bar : {hwndStatus, hwndStatusOne})
        if (bar)
            win::MoveWindow(bar, 0, client.bottom - statusHeight, client.right, statusHeight,
                            win::TRUE);
    if (hwndStatusOne) win::ShowWindow(hwndStatusOne, win::SW_HIDE);
    if (hwndStatus)
        win::ShowWindow(hwndStatus, appSettings.status_bar ? win::SW_SHOW : win::SW_HIDE);
    if (height) *height = statusHeight;
    return win::TRUE;
}

win::LRESULT APPRBNWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
        case win::WM_CREATE:
            ribbon_create(hwnd);
            return 0;
        case win::WM_DESTROY:
            restore_slots(0, 13);
            hwndTypeCombo = 0;
            return 0;
        // Focus that lands on the ribbon itself is passed to the outline, so the keyboard goes on
        // working there.
        case win::WM_SETFOCUS:
            if (hwndOutliner) win::SetFocus(hwndOutliner);
            return 0;
        case win::WM_PAINT:
            if (hwndTypeCombo) win::SendMessage(hwndTypeCombo, win::CB_SHOWDROPDOWN, win::FALSE, 0);
            paint_edges(hwnd, false);
            return 0;
        case win::WM_DRAWITEM:
            AM_DRAWBUTTON(hwnd, reinterpret_cast<const void*>(lParam));
            return win::TRUE;
        case win::WM_COMMAND:
            // wParam holds the control id and the high word of lParam the notification code. Combo
            // notifications go on to DefWindowProc; anything else is taken for a button.
            if (wParam == kComboId) {
                if (win::HIWORD(lParam) == win::CBN_SELCHANGE)
                    combo_selection_changed(win::GetParent(hwnd));
            } else {
                AM_BUTTONCOMMAND(wParam);
                return 0;
            }
            break;
        default:
            break;
    }
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

win::LRESULT APPTOOLBARWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                               win::LPARAM lParam) {
    switch (msg) {
        case win::WM_CREATE:
            side_create(hwnd);
            return 0;
        case win::WM_DESTROY:
            restore_slots(14, 25);
            return 0;
        case win::WM_SETFOCUS:
            if (hwndOutliner) win::SetFocus(hwndOutliner);
            return 0;
        case win::WM_PAINT:
            paint_edges(hwnd, true);
            return 0;
        case win::WM_CTLCOLOR:
            // The labels' text background is all but the same grey as the returned brush, so
            // hardly any box shows around the words.
            if (win::HIWORD(lParam) == win::CTLCOLOR_STATIC) {
                win::SetBkColor(static_cast<win::HDC>(wParam), win::RGB(193, 193, 193));
                return static_cast<win::LRESULT>(win::GetStockObject(win::LTGRAY_BRUSH));
            }
            break;
        case win::WM_DRAWITEM:
            AM_DRAWBUTTON(hwnd, reinterpret_cast<const void*>(lParam));
            return win::TRUE;
        case win::WM_COMMAND:
            AM_BUTTONCOMMAND(wParam);
            break;
        default:
            break;
    }
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

// Runs ahead of a button's own procedure. Pressing swaps the six-field bar, if it is showing, for
// the one-field bar with the button's status string. Releasing swaps them back before the old
// procedure sees the release and sends WM_COMMAND, so the command starts with the normal bar. A
// window without a slot has no old procedure to call and gets default handling.
win::LRESULT BUTTONWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    const int slot = slot_of(hwnd);
    const Button* button = slot >= 0 ? &kButtons[0] : nullptr;
    if (slot >= 0) button = button_of(static_cast<win::WORD>(win::GetDlgCtrlID(hwnd)));
    if (msg == win::WM_LBUTTONDOWN && button && hwndStatus && hwndStatusOne &&
        visible(hwndStatus)) {
        win::LoadString(hInstQuorvue, button->status, commandBuffer, sizeof commandBuffer);
        HSTATSETTEXT(hwndStatusOne, 200, commandBuffer);
        win::ShowWindow(hwndStatus, win::SW_HIDE);
        win::ShowWindow(hwndStatusOne, win::SW_SHOW);
    } else if (msg == win::WM_LBUTTONUP && hwndStatus && visible(hwndStatusOne)) {
        win::ShowWindow(hwndStatusOne, win::SW_HIDE);
        win::ShowWindow(hwndStatus, win::SW_SHOW);
    }
    if (slot < 0) return win::DefWindowProc(hwnd, msg, wParam, lParam);
    return win::CallWindowProc(win::WndProcFromLong(slots[slot].previous), hwnd, msg, wParam,
                               lParam);
}

// Buttons 225, 227 and 229 work without an open application; the others then beep and return 0. An
// id that is not in kButtons returns 0 without a sound.
win::WORD AM_BUTTONCOMMAND(win::WORD id) {
    const Button* button = button_of(id);
    if (!button) return 0;
    const bool always = id == 225 || id == 227 || id == 229;
    bool send = always || applicationOpen;
    // A search button acts like a choice in the type combo: 218 looks up DBTABLE among the native
    // names, selects the display name at the same position and puts DBTABLE in commandBuffer. If
    // the list or the combo lacks the type, nothing is sent.
    if (send && (id == 216 || id == 217 || id == 218)) {
        const char* native = id == 217 ? "QVWIN" : id == 218 ? "DBTABLE" : "STPROC";
        win::WORD position = 0;
        send = false;
        if (QVCLOCATEFIELD(native_type_names().c_str(), native, qv::FIELD_MARK, 0, &position) &&
            position) {
            const std::string display(qv::field(display_type_names(), qv::FIELD_MARK, position));
            int index = 0;
            if (hwndRibbon &&
                QVCSELECTCOMBOITEM(hwndRibbon, kComboId, display.c_str(), 0, &index)) {
                std::snprintf(commandBuffer, sizeof commandBuffer, "%s", native);
                send = true;
            }
        }
    }
    if (!send) {
        win::MessageBeep(0);
        return 0;
    }
    win::SendMessage(hwndMain, win::WM_COMMAND, button->command,
                     reinterpret_cast<win::LPARAM>(commandBuffer));
    return 1;
}

// The control id decides the sizes: side tools are 40 by 39 with 32 by 32 images, ribbon buttons
// 24 by 22 with 16 by 15. Button 227 passes no bitmap but index 227 - 220 = 7. Other ids are
// ignored.
void AM_DRAWBUTTON(win::HWND, const void* item) {
    const auto* dis = static_cast<const win::DRAWITEMSTRUCT*>(item);
    if (!dis) return;
    const win::WORD id = static_cast<win::WORD>(dis->CtlID);
    int width = 24, height = 22, imageWidth = 16, imageHeight = 15, index = 0;
    win::HBITMAP bitmap = AM_BUTTONBITMAP(id);
    if ((id >= 210 && id <= 215) || (id >= 221 && id <= 225) || id == 229) {
        width = 40;
        height = 39;
        imageWidth = imageHeight = 32;
    } else if (id == 227) {
        bitmap = 0;
        index = id - 220;
    } else if (!((id >= 200 && id <= 209) || (id >= 216 && id <= 218))) {
        return;
    }
    win::UINT state = bttncur::kUp;
    // Without an open application, buttons other than 227 are drawn up. The four view buttons
    // follow currentView and not the mouse: 201 looks pressed as long as the view is 8267. The
    // rest look pressed only when the item state is exactly selected plus focus, and a disabled
    // window comes first.
    if (id == 227 || applicationOpen) {
        const win::WORD views[4][2] = {{200, 8268}, {201, 8267}, {202, 8264}, {203, 8266}};
        bool view = false;
        for (const auto& v : views)
            if (v[0] == id) {
                view = true;
                state = currentView == v[1] ? bttncur::kPressed : bttncur::kUp;
            }
        if (!view) {
            if (!win::IsWindowEnabled(dis->hwndItem))
                state = bttncur::kDisabled;
            else if (dis->itemState == (win::ODS_SELECTED | win::ODS_FOCUS))
                state = bttncur::kPressed;
        }
    }
    BTTNCURDRAWBUTTON(dis->hDC, dis->rcItem.left, dis->rcItem.top, width, height, bitmap,
                      imageWidth, imageHeight, index, state);
}

// Gives 0 for button 227, for an unknown id and while no bitmaps are loaded.
win::HBITMAP AM_BUTTONBITMAP(win::WORD id) {
    for (int i = 0; i < kButtonCount; ++i)
        if (kButtons[i].id == id) return bitmaps[i];
    return 0;
}

void AM_LOADBUTTONBITMAPS() {
    for (int i = 0; i < kButtonCount; ++i)
        bitmaps[i] = kButtons[i].bitmap ? win::LoadBitmap(hInstQuorvue, kButtons[i].bitmap) : 0;
    buttonInstance = BUTTONWNDPROC;
}

// The handles are zeroed once deleted, so AM_BUTTONBITMAP cannot return a dead one and a second
// call deletes nothing.
void AM_FREEBUTTONBITMAPS() {
    for (win::HBITMAP& b : bitmaps) {
        if (b) win::DeleteObject(b);
        b = 0;
    }
    buttonInstance = nullptr;
}

// Reaches the buttons of both bars through slots. The type combo is not among them; opening the
// outline enables it and closing the application disables it.
void AM_ENABLEBUTTONS(win::BOOL enable) {
    for (const Slot& s : slots)
        if (s.window && win::IsWindow(s.window)) win::EnableWindow(s.window, enable);
}

// Makes the view buttons show a changed currentView. The four of them span 93 pixels from
// viewLeft, and button 204 starts 97 from it, so a width of 96 covers them without touching 204.
void AM_REPAINTVIEWBUTTON() {
    if (!hwndRibbon) return;
    const win::RECT r{viewLeft, buttonTop, viewLeft + 96, buttonTop + 22};
    win::InvalidateRect(hwndRibbon, &r, win::FALSE);
}

// Must run again when the menu bar is replaced, because AM_MENUHELP recognises pop-ups by these
// handles. Positions past the end of the bar hold 0. Advanced is found by place: the last item of
// the pop-up at index 4.
void AM_MENUPOPUPS(win::HWND main) {
    const win::HMENU menu = win::GetMenu(main);
    const int count = menu ? win::GetMenuItemCount(menu) : 0;
    for (int i = 0; i < 15; ++i) popups[i] = i < count ? win::GetSubMenu(menu, i) : 0;
    const win::HMENU tools = popups[4];
    const int items = tools ? win::GetMenuItemCount(tools) : 0;
    advancedPopup = items > 0 ? win::GetSubMenu(tools, items - 1) : 0;
}

// The text left at the end decides which bar is seen. If filled, it goes to the one-field bar,
// which takes over when the six-field bar is visible; if empty, the six-field bar comes back.
// helpContext is set along with it for the help on the current item.
void AM_MENUHELP(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (!hwndStatus || !hwndStatusOne) return;
    std::string text;
    auto load = [&](win::UINT id) {
        char buffer[256] = {};
        win::LoadString(hInstQuorvue, id, buffer, sizeof buffer);
        text = buffer;
    };
    // A recorded pop-up: its help context and text (8300 + its position, 8307
    // for Advanced).
    auto popup_help = [&](win::HMENU popup) {
        // Advanced is compared on its own because it is nested in another pop-up and so not in
        // popups. The pop-up at index 2 gives 8302; an unrecorded one leaves text empty.
        int id = popup && popup == advancedPopup ? 8307 : 0;
        for (int i = 0; i < 15 && !id; ++i)
            if (popups[i] && popups[i] == popup) id = 8300 + i;
        if (!id) return;
        helpContext = static_cast<win::DWORD>(id);
        load(static_cast<win::UINT>(id));
    };
    if (msg == win::WM_INITMENUPOPUP) {
        if (win::HIWORD(lParam)) return;  // the system menu
        popup_help(static_cast<win::HMENU>(wParam));
    } else if (msg == win::WM_MENUSELECT) {
        const win::WORD flags = win::LOWORD(lParam);
        const win::HMENU menu = win::HIWORD(lParam);
        if (wParam == 0) {
            // Flags of 0xFFFF with no menu mean that the menu has closed, so text stays empty and
            // the six-field bar returns. Any other item with id 0, such as a separator, gets a
            // blank, which keeps the one-field bar up.
            if (flags != 0xFFFF || menu) text = " ";
            helpContext = 0;
        } else if (flags & win::MF_POPUP) {
            popup_help(static_cast<win::HMENU>(wParam));
        } else if (flags & win::MF_SYSMENU) {
            return;
        } else {
            helpContext = wParam;
            load(wParam);
        }
    }
    if (!text.empty()) HSTATSETTEXT(hwndStatusOne, 200, text.c_str());
    if (visible(hwndStatus) && !text.empty()) {
        win::ShowWindow(hwndStatus, win::SW_HIDE);
        win::ShowWindow(hwndStatusOne, win::SW_SHOW);
    } else if (visible(hwndStatusOne) && text.empty()) {
        win::ShowWindow(hwndStatusOne, win::SW_HIDE);
        win::ShowWindow(hwndStatus, win::SW_SHOW);
    }
}

// kind picks what is refreshed: 0 the selected item, 1 the view, 2 the user, 3 a clearing of all
// six fields, 4 the inheritance setting, 5 the flags setting. item matters only for kind 0.
// Whatever the kind, the six-field bar is brought back if the one-field bar had replaced it.
void AM_SETSTATUS(int kind, win::WORD item, win::WORD view) {
    switch (kind) {
        case 0: {
            const int level = TRVGETITEMLEVEL(hOutline, item);
            if (level == kLevelType) {
                set_field(200, TRVGETITEMTEXT(hOutline, item));
                set_field(201, nullptr);
            } else if (is_type_view(view) && (level == kLevelClass || level == kLevelEntity)) {
                // In a type view the tree runs type, class, entity, so the type is the parent of
                // the class. A class named kNullClass is shown as a blank.
                const win::WORD klass = level == kLevelClass ? item : TRVGETPARENT(hOutline, item);
                const win::WORD type = TRVGETPARENT(hOutline, klass);
                set_field(200, TRVGETITEMTEXT(hOutline, type));
                const char* name = TRVGETITEMTEXT(hOutline, klass);
                set_field(201, name && std::strcmp(name, kNullClass) != 0 ? name : nullptr);
            } else if (!is_type_view(view) && level >= 0) {
                // In the other views the type is the text two levels up, and the class is read
                // from the item's own key: "PAY*QVWIN*MAIN*W1" has MAIN as its third field.
                const win::WORD grand = TRVGETPARENT(hOutline, TRVGETPARENT(hOutline, item));
                set_field(200, TRVGETITEMTEXT(hOutline, grand));
                const char* key = TRVGETITEMTEXT(hOutline, item);
                const std::string klass(qv::field(key ? key : "", '*', 3));
                set_field(201, klass.c_str());
            }
            break;
        }
        case 1: {
            const win::UINT id = view == kViewCheckedOut    ? 41
                                 : view == kViewDocument    ? 42
                                 : view == kViewEvaluation  ? 43
                                 : view == kViewPreferences ? 44
                                                            : 45;
            set_field(204, status_text(id));
            break;
        }
        case 2: {
            std::string text = status_text(62);
            const std::size_t at = text.find("%s");
            if (at != std::string::npos) text.replace(at, 2, appLogin.user ? appLogin.user : "");
            set_field(202, text.c_str());
            break;
        }
        case 3:
            for (win::WORD id : {200, 201, 202, 204, 205, 206}) set_field(id, nullptr);
            break;
        case 4:
            set_field(205, status_text(appSettings.inherit_entities ? 48 : 49));
            break;
        case 5:
            set_field(206,
                      is_type_view(view) ? status_text(appSettings.show_flags ? 46 : 47) : nullptr);
            break;
        default:
            break;
    }
    show_six_field_bar();
}

}  // namespace quorvue
