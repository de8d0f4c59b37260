// USER: dialog boxes. Dialogs are made from the platform's 16-bit dialog
// template bytes: given directly (a global block or a pointer), or found as an
// RT_DIALOG resource of the module. Our own C++ tables become such bytes with
// dialog_template_bytes, so resources can be written as tables.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "win/control_constants.h"
#include "win/types.h"

namespace win {

using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);

// Window extra bytes of a dialog class of one's own (its procedure calls
// DefDlgProc), and the offset of the message result in them.
constexpr int DLGWINDOWEXTRA = 30;
constexpr int DWL_MSGRESULT = 0;
constexpr int DWL_DLGPROC = 4;
constexpr int DWL_USER = 8;

// Modal dialogs: the owner is disabled, the dialog's own loop runs (the
// scripted user acts when it waits) until EndDialog; answers EndDialog's value,
// or -1 when the dialog could not be made.
int DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc);
int DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
int DialogBoxIndirect(HINSTANCE instance, HGLOBAL dialog_template, HWND owner, DLGPROC proc);
int DialogBoxIndirectParam(HINSTANCE instance, HGLOBAL dialog_template, HWND owner, DLGPROC proc,
                           LPARAM param);
// Modeless dialogs.
HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc);
HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirect(HINSTANCE instance, const void* dialog_template, HWND owner,
                          DLGPROC proc);
HWND CreateDialogIndirectParam(HINSTANCE instance, const void* dialog_template, HWND owner,
                               DLGPROC proc, LPARAM param);
void EndDialog(HWND dialog, int result);
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// The dialog keyboard: Tab, arrows, mnemonics, Enter and Esc. Answers TRUE
// when the message was for the dialog (and has been handled or dispatched).
BOOL IsDialogMessage(HWND dialog, MSG* msg);

HWND GetDlgItem(HWND dialog, int id);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
void SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
// The number in the item's text; *translated says whether it was one (16 bits).
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
void CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
void CheckRadioButton(HWND dialog, int first, int last, int check);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Dialog units to pixels with the dialog's font.
void MapDialogRect(HWND dialog, RECT* rect);

namespace dialogs {

// A dialog as a table. Class names of items may be the standard ones ("Button",
// "Edit", ...) or any registered class; texts "#123" stand for numbers.
struct Item {
    const char* cls;
    const char* text;
    WORD id;
    DWORD style;  // WS_CHILD and WS_VISIBLE are added, as resource scripts do
    short x, y, cx, cy;
};

struct Template {
    DWORD style;
    short x, y, cx, cy;
    const char* caption;
    std::vector<Item> items;
    const char* font_face = nullptr;  // with DS_SETFONT
    WORD point_size = 0;
    const char* menu = nullptr;
    const char* cls = nullptr;
};

// The template in the platform's 16-bit layout.
std::vector<BYTE> dialog_template_bytes(const Template& t);

// Template bytes read back (for checks): false when they are not a template.
struct ParsedItem {
    std::string cls;
    std::string text;
    WORD id = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::vector<BYTE> extra;
};
struct Parsed {
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::string menu, cls, caption, font_face;
    WORD point_size = 0;
    std::vector<ParsedItem> items;
};
bool parse_template(std::span<const BYTE> bytes, Parsed* out, std::string* error);

// The modal dialogs open now, innermost last.
std::vector<HWND> open_dialogs();

}  // namespace dialogs
}  // namespace win
