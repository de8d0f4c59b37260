// USER: message boxes and beeps. A message box asks the user agent (the scripted
// user in tests) for the button pressed; it never waits for a person.
#pragma once

#include "win/types.h"

namespace win {

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_TYPEMASK = 0x000F;

constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x00F0;

constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_DEFMASK = 0x0F00;

constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_MODEMASK = 0x3000;
constexpr UINT MB_NOFOCUS = 0x8000;
constexpr UINT MB_MISCMASK = 0xC000;

// Dialog and message box results (also the command ids of their buttons).
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows the box (owner may be 0; a null caption gives "Error") and answers the
// button the user agent chose; an answer that is not one of the box's buttons
// is taken as closing the box (message_box_escape_answer).
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
// Answers the buttons a style offers, in order (IDOK ... IDNO), and the default one.
int message_box_buttons(UINT style, int* buttons /* room for 3 */);
int message_box_default_button(UINT style);
// The answer when the box is closed without a button (Escape, or no one to ask):
// Cancel when there is one, No for Yes/No, otherwise the default button.
int message_box_escape_answer(UINT style);

// type 0, -1 (0xFFFF) or an MB_ICON value.
void MessageBeep(UINT type);

}  // namespace win
