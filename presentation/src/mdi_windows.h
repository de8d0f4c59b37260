// MDI frames and their children among the engine-built windows: children made
// through the frame's MDI client, the frame's menu bar following the active
// child, the items a child shares with its frame, and icon arrangement.
#pragma once

#include <string>

#include "menu_builder.h"
#include "win/messages.h"
#include "win/types.h"

namespace quorvue {

// The MDI client a frame or an MDI child keeps in its window word 2.
constexpr int kWordMdiClient = 2;
// The command id of the first MDI child in the Window menu's list.
constexpr win::UINT kFirstMdiChildId = 256;

// The MDI client of a frame or of an MDI child; 0 for other windows.
win::HWND mdi_client_of(win::HWND window);
// The MDI client of a frame; 0 for an MDI child and other windows.
win::HWND frame_client_of(win::HWND window);
// True for an engine-built window that is a child of an MDI client.
bool is_mdi_child(win::HWND window);

// Makes an MDI child of the frame through its MDI client (WM_MDICREATE), with
// the frame's redrawing switched off until the start is over; the child is
// hidden until then. 0 when it could not be made.
win::HWND create_mdi_child(win::HWND frame, const char* windowClass, const std::string& text, int x,
                           int y, int width, int height, win::DWORD style);
// The end of a start whose window is an MDI child: the frame redraws again
// and the child is drawn and placed.
void finish_mdi_start(win::HWND child);
// Destroys an engine window: an MDI child through its MDI client.
void destroy_engine_window(win::HWND window);

// Another MDI child of the same MDI client, with the same name (without its
// instance part), that has a menu table; 0 for none.
win::HWND mdi_twin_with_menu(win::HWND child);
// True when another child of the MDI client uses the child's menu table.
bool menu_shared_with_twin(win::HWND child);

// 1 when the menu is the menu bar of an MDI frame (the owner's, or an MDI
// child owner's frame) that shows a maximised child: the child's system menu
// then stands at position 0, and the positions a menu table keeps are one
// lower than those of the menu. Otherwise 0.
int maximised_shift(win::HWND owner, win::HMENU menu);
// Where an entry of the table stands in its menu, counted as the menu does.
win::UINT menu_position(win::HGLOBAL table, const MenuEntry& entry);

// Whose item a command of the form's menu bar is: the active MDI child's when
// the frame shows its table (twin children share one), else the table's owner.
win::HWND menu_command_owner(win::HWND form, win::HGLOBAL table);

// The main loop's filter: the MDI keys (Ctrl+F4, Ctrl+F6) of the message's
// form when that form is or holds MDI children.
win::BOOL PM_FILTERMESSAGE(win::MSG* msg);

// An MDI child's activation (wParam, lParam of WM_MDIACTIVATE): the frame's
// menu bar becomes the activated child's, or the frame's own.
void mdi_activated(win::HWND child, win::WPARAM wParam, win::LPARAM lParam);
// Puts a new menu bar of a frame or an MDI child in place; answers false when
// the window has no MDI client (the caller sets the menu itself).
bool set_mdi_menu(win::HWND owner, win::HMENU menu, win::HMENU windowPopup, win::HMENU replaced);
// When the frame shows the child's menu bar, the frame's own comes back.
void release_mdi_menu(win::HWND child);

// The items of the frame's menu table marked as shared (0x0080) pass their
// state and caption to the items of the same name in the child's table,
// which are shown or hidden as the frame's are. Without a frame, the parent
// of the child's MDI client.
void PM_SHAREMENUSTATE(win::HWND child, win::HWND frame);

// Arranges the minimised children of the MDI client (of the child given, or
// of the frame) when the top-level window asks for it (PSS 0x0200).
void PM_ARRANGEICONS(win::HWND clientOrFrame, win::HWND child);

}  // namespace quorvue
