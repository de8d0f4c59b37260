// USER: the clipboard, and the caret of the window with the focus.
#pragma once

#include <string>

#include "win/types.h"

namespace win {

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_METAFILEPICT = 3;
constexpr UINT CF_SYLK = 4;
constexpr UINT CF_DIF = 5;
constexpr UINT CF_TIFF = 6;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_PALETTE = 9;
constexpr UINT CF_OWNERDISPLAY = 0x0080;
constexpr UINT CF_DSPTEXT = 0x0081;
constexpr UINT CF_DSPBITMAP = 0x0082;
constexpr UINT CF_PRIVATEFIRST = 0x0200;
constexpr UINT CF_GDIOBJFIRST = 0x0300;

// One window at a time has the clipboard open; OpenClipboard fails while
// another has it (or while a test makes it busy).
BOOL OpenClipboard(HWND hwnd);
BOOL CloseClipboard();
// Frees what the clipboard holds and makes the opener its owner.
BOOL EmptyClipboard();
// The clipboard takes the data: a global block (a bitmap for CF_BITMAP,
// a palette for CF_PALETTE) that it frees when emptied. Answers the data.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The clipboard's own data (the caller must not free it), or 0.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
UINT EnumClipboardFormats(UINT format);
// Registered formats count from 0xC000; the same name gives the same number.
UINT RegisterClipboardFormat(LPCSTR name);
int GetClipboardFormatName(UINT format, LPSTR buffer, int size);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();

// The caret.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
void ShowCaret(HWND hwnd);
void HideCaret(HWND hwnd);
void SetCaretPos(int x, int y);
void GetCaretPos(POINT* point);
void SetCaretBlinkTime(UINT ms);
UINT GetCaretBlinkTime();

namespace clipboard {
// For tests: OpenClipboard fails while busy, as when another program has it.
void set_busy(bool busy);
// The text on the clipboard (CF_TEXT), for checks; empty when none.
std::string text();
}  // namespace clipboard

namespace caret {
struct State {
    HWND owner = 0;
    int width = 0, height = 0;
    POINT pos{0, 0};
    int hide_count = 1;  // shown when 0
};
State state();
}  // namespace caret

}  // namespace win
