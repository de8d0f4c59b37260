// The display of the desktop: headless (the default, and in every test), or a
// live X11 window standing for the whole screen, painted from the same window
// images the headless desktop draws, with the person's mouse and keyboard.
//
//     win::display::open_from_environment();  // once, at the start of a run
//     ... the program's message loop ...
//
// QV_DISPLAY=headless or QV_DISPLAY=x11 forces either; without it the live
// window opens when DISPLAY is set. QV_SCREEN=WIDTHxHEIGHT makes the window
// larger than 640 x 480.
//
// Input from the window enters the desktop through the device-level functions
// below (mouse_event, key_event): they find the window that gets it (capture,
// hit testing, activation, double clicks), keep the key-state table and post
// the platform's messages, as the hardware did. Journal playback and tests
// that want a person's input at screen coordinates use the same functions.
#pragma once

#include <string>

#include "win/types.h"

namespace win::display {

enum class Choice { Headless, X11 };

// QV_DISPLAY ("headless" or "x11", any case) decides; otherwise X11 when a
// DISPLAY is named. Unknown QV_DISPLAY values count as headless.
Choice choose(const char* qv_display, const char* display);

// QV_SCREEN "WIDTHxHEIGHT": 640 x 480 when absent, unreadable or smaller;
// at most 4096 x 4096.
SIZE screen_size(const char* qv_screen);

// Opens the display the environment chooses. Answers true when a live window
// is open; false when the run stays headless (a message on stderr says why
// when X11 was asked for and could not be opened).
bool open_from_environment();

// Opens the live window on the named X display (null: DISPLAY) and installs its
// user agent: message boxes are shown on the screen for the person to answer;
// the agent in place before keeps answering help and program starts. False
// when the display cannot be opened (or has no 24-bit true-colour visual).
bool open_x11(const char* display_name, SIZE size);
// Closes the window and puts the previous user agent back.
void close();
bool is_live();
// The X window's id (0 when headless), for tools that act on it.
unsigned long x_window();
// Sends the window what changed on the screen since the last time, and reads
// the X events already there into the desktop; answers whether any came.
// The agent does this whenever a loop waits.
bool pump();
// Waits for the X server to answer (so every event it made so far has come)
// and then pumps. For tests that drive the server from outside.
bool sync();

// Device-level input, in screen coordinates. `message` is WM_MOUSEMOVE,
// WM_LBUTTONDOWN/UP, WM_RBUTTONDOWN/UP or WM_MBUTTONDOWN/UP; the window that
// gets it is chosen and the message posted (a down within the double-click
// time and distance of the last one on a CS_DBLCLKS window becomes the
// WM_xBUTTONDBLCLK). `time` is the event's time on the desktop clock.
void mouse_event(UINT message, POINT screen, DWORD time);
// A key went down (repeat: it was down already) or up. The key-state table
// follows; WM_KEYDOWN/WM_KEYUP go to the focus window, or WM_SYSKEYDOWN/
// WM_SYSKEYUP while Alt is held without Ctrl, for F10 and Alt itself, or when
// no window has the focus (then to the active window). TranslateMessage makes
// the WM_CHAR: `character` (in the ANSI set) when the person's layout gives the
// press one, else the US layout's character of the key.
void key_event(int vk, bool down, bool repeat, bool extended, BYTE character = 0);
// Releases every key and button the table holds down (the window lost the
// X keyboard focus), with their key-up messages.
void release_all_keys();
// The US keyboard's scan code of a virtual key (0 when it has none).
BYTE scan_code(int vk);
// The virtual key of an X keysym on the US layout (0 when none); `extended`
// is set for the keys of the grey block and the right-hand modifiers.
int vk_from_keysym(unsigned long keysym, bool* extended);
// The ANSI (Windows-1252) character of an X keysym, 0 when it has none or is a
// control character. Latin-1 keysyms are their own code points, Unicode keysyms
// 0x01000000 plus the code point; a few older keysyms stand for characters of
// the set's 0x80 to 0x9F row (EuroSign, the quotation marks, the dashes ...).
BYTE ansi_from_keysym(unsigned long keysym);
// A key as the X window reports it, for key_event.
struct XKey {
    int vk = 0;  // 0: no key of the desktop
    bool extended = false;
    bool alt_gr = false;  // AltGr, which goes down as Ctrl and Alt
    BYTE character = 0;   // what the press makes on the person's layout, 0: none
};
// `base_keysym`: the keysym of the key's unshifted position; `typed_keysym`:
// the one it makes with Shift, Caps Lock and AltGr as held (0 when AltGr is
// held and the key has nothing for it); `control`: Ctrl is held; `keycode`: the
// X key code, whose position gives the virtual key of a key the US layout
// lacks (é, ü, ß ...).
XKey key_from_x(unsigned long base_keysym, unsigned long typed_keysym, bool control,
                unsigned keycode);
// The key going down or up, through key_event (AltGr as Ctrl and Alt).
void x_key_event(const XKey& key, bool down);
// Forgets the last click (double-click detection) and the pointer's window.
void reset_input();

// Moving and sizing with the mouse, as the platform's DefWindowProc does:
// a press on the caption or a sizing border (WM_NCLBUTTONDOWN) becomes
// WM_SYSCOMMAND SC_MOVE + HTCAPTION or SC_SIZE + the border (1 left ... 8
// bottom right); nc_left_button_down sends it and answers 0.
LRESULT nc_left_button_down(HWND hwnd, WPARAM hit, LPARAM lParam);
// WM_SYSCOMMAND SC_MOVE or SC_SIZE started by the mouse (lParam: the pointer on
// the screen): runs track_move_size; false for other commands and for the
// keyboard's SC_MOVE and SC_SIZE (not handled here).
bool move_size_command(HWND hwnd, WPARAM command, LPARAM lParam);
// The window (`hit`: HTCAPTION moves, HTLEFT ... HTBOTTOMRIGHT size a window
// with a thick frame) follows the pointer from `start` in a modal loop
// (MSGF_MOVE or MSGF_SIZE) until the left button is released or Enter is
// pressed; Escape puts it back. Sizes stop at the minimum tracking size.
// Answers whether the window ended at another place or size.
bool track_move_size(HWND hwnd, int hit, POINT start);

}  // namespace win::display
