// USER: menus and accelerators. Flags and TPM_ values are in win/menu_constants.h.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "win/menu_constants.h"
#include "win/messages.h"
#include "win/types.h"

namespace win {

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and the pop-up menus in it.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

// Items. `id` is the command id, or the pop-up menu's handle with MF_POPUP.
// Positions count from 0; MF_BYCOMMAND finds the command in pop-ups too.
BOOL AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT id, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT id, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);  // destroys a pop-up
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);  // keeps it
// Answer the previous state, or -1 (as UINT / DWORD) when there is no such item.
UINT EnableMenuItem(HMENU menu, UINT id, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT id, UINT flags);
// The item's flags; for a pop-up the number of its items in the high byte.
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
int GetMenuString(HMENU menu, UINT id, LPSTR buffer, int size, UINT flags);
UINT GetMenuItemID(HMENU menu, int position);  // -1 for a pop-up
int GetMenuItemCount(HMENU menu);
HMENU GetSubMenu(HMENU menu, int position);
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT id, UINT flags);

BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
void DrawMenuBar(HWND hwnd);
// The window's own copy of the system menu; revert throws the copy away.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

// Menu templates: a header of two words (version 0, offset of the items), then
// items of a flags word, an id word (not for pop-ups) and a text; MF_END marks
// the last item of each level.
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
HMENU LoadMenuIndirect(const void* menu_template);

// The person picks from the menu: WM_INITMENUPOPUP is sent, the desktop's
// menu loop waits (the scripted user picks with menus::pick) and the command
// is sent to the owner. Answers TRUE when the menu was shown.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* rect);

// Accelerators.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
// Sends WM_COMMAND(cmd, MAKELONG(0, 1)) for a key of the table; answers TRUE
// when the message was an accelerator.
int TranslateAccelerator(HWND hwnd, HACCEL accel, MSG* msg);

namespace menus {

// Our own helpers, not the platform's.
// A menu template in the platform's bytes, from a text tree for tests and
// resource tables: {"&File", 0, MF_POPUP} opens a level, {nullptr} closes it.
struct TemplateItem {
    const char* text;
    WORD id;
    UINT flags = 0;
};
std::vector<BYTE> menu_template_bytes(std::span<const TemplateItem> items);
// The accelerator resource bytes of a table (5 bytes an entry, 0x80 on the last).
std::vector<BYTE> accelerator_bytes(std::span<const ACCEL> table);
HACCEL create_accelerators(std::span<const ACCEL> table);
BOOL destroy_accelerators(HACCEL accel);

// The person's choice while TrackPopupMenu waits: the item with this text
// (without '&', in any open level) or command id; 0 closes the menu.
bool pick(std::string_view text);
bool pick_id(UINT id);
void cancel();
// What the tracked menu offers now ("Open...", "-" for separators), top level.
std::vector<std::string> tracked_items();

// The person chooses from a window's menu bar by the texts of the path
// (without '&'): WM_INITMENU, WM_INITMENUPOPUP for each pop-up opened,
// WM_MENUSELECT for each item passed, then WM_COMMAND. False (and nothing
// sent but the menu messages) when the path names no enabled command.
bool choose(HWND hwnd, std::span<const std::string> path);

// The menu loop of WM_SYSCOMMAND SC_KEYMENU (lParam: the mnemonic typed with
// Alt, ' ' for the system menu, 0 for Alt or F10 alone) and SC_MOUSEMENU
// (lParam: the press on the screen), as DefWindowProc runs it: WM_INITMENU,
// WM_INITMENUPOPUP and WM_MENUSELECT as the person moves, arrows, Enter, Esc
// and mnemonics (WM_MENUCHAR when none matches), then WM_COMMAND, or
// WM_SYSCOMMAND for an item of the system menu. Open pop-ups are windows of
// the class "#32768" on the screen.
void track_menu_bar(HWND hwnd, WPARAM command, LPARAM lParam);

}  // namespace menus
}  // namespace win
