// USER: window classes, windows, window properties, focus and activation,
// painting state, enumeration and the system's fixed metrics and colours.
#pragma once

#include <functional>

#include "win/atoms.h"
#include "win/messages.h"
#include "win/types.h"
#include "win/window_constants.h"

namespace win {

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;  // a brush, or a system colour index + 1
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// lParam of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCT {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

// lParam of WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED.
struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};

// lParam of WM_GETMINMAXINFO.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// A window procedure as the 32-bit value that GetWindowLong(GWL_WNDPROC) answers
// and SetWindowLong(GWL_WNDPROC) takes, and back (null for a value that stands
// for no procedure). The same function always gives the same value.
LONG LongFromWndProc(WNDPROC proc);
WNDPROC WndProcFromLong(LONG value);

// Classes. Names compare without regard to case; a task's own class is found
// before a global one (CS_GLOBALCLASS, and the desktop's built-in classes).
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR class_name, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR class_name, WNDCLASS* wc);
int GetClassName(HWND hwnd, LPSTR buffer, int size);
WORD GetClassWord(HWND hwnd, int index);
WORD SetClassWord(HWND hwnd, int index, WORD value);
LONG GetClassLong(HWND hwnd, int index);
LONG SetClassLong(HWND hwnd, int index, LONG value);

// Windows. For a child (WS_CHILD) the menu argument is the control id.
// Sends WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, then WM_SIZE and
// WM_MOVE, and WM_PARENTNOTIFY for a child; a window created WS_VISIBLE is shown.
// A procedure answering -1 to WM_CREATE (0 to WM_NCCREATE) makes it fail: the
// window is destroyed and 0 answered.
HWND CreateWindow(LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    void* param);
// Hides the window, sends WM_DESTROY to it and then to its children (so a
// parent's WM_DESTROY comes before its children's), destroys owned windows,
// and sends WM_NCDESTROY last, children before their parent.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetParent(HWND hwnd);  // the parent of a child, the owner of a top-level window
HWND SetParent(HWND child, HWND new_parent);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND hwnd);
HWND GetNextWindow(HWND hwnd, UINT relation);
HWND GetDesktopWindow();
HWND GetLastActivePopup(HWND hwnd);
// Arranging a window's children (for the desktop window: the visible
// top-level windows with a caption). TileChildWindows' action 1 lays them one
// above the other, 0 side by side.
void TileChildWindows(HWND parent, UINT action);
void CascadeChildWindows(HWND parent, UINT action);
UINT ArrangeIconicWindows(HWND parent);
HTASK GetWindowTask(HWND hwnd);
int GetDlgCtrlID(HWND hwnd);

BOOL ShowWindow(HWND hwnd, int command);  // answers whether it was visible before
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);  // answers whether it was disabled before
BOOL IsWindowEnabled(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
BOOL BringWindowToTop(HWND hwnd);
// Rectangles: the window's in screen coordinates, the client area's from (0, 0).
void GetWindowRect(HWND hwnd, RECT* rect);
void GetClientRect(HWND hwnd, RECT* rect);
void ClientToScreen(HWND hwnd, POINT* point);
void ScreenToClient(HWND hwnd, POINT* point);
HWND ChildWindowFromPoint(HWND parent, POINT point);  // point in the parent's client coordinates
HWND WindowFromPoint(POINT point);                    // screen coordinates
// Frame size a style adds around a client rectangle.
void AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
void AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style);

// Text: SetWindowText sends WM_SETTEXT; DefWindowProc keeps the text.
void SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLength(HWND hwnd);

// Window words: positive offsets address the class's extra window bytes;
// negative ones the GWW_/GWL_ values.
WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, WORD value);
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The value kept from GetWindowLong(GWL_WNDPROC) may be called directly.
LRESULT CallWindowProc(LONG proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Properties: names compare without regard to case, as atoms do; a name may also
// be an integer atom (MAKEINTATOM). The value 0 cannot be stored.
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE GetProp(HWND hwnd, LPCSTR name);
HANDLE RemoveProp(HWND hwnd, LPCSTR name);
// Calls proc for each property, newest first, until it answers 0. The callback
// may remove the property it is given (or any other); answers the last result,
// -1 when there were none.
using PROPENUMPROC = std::function<BOOL(HWND, LPCSTR, HANDLE)>;
int EnumProps(HWND hwnd, const PROPENUMPROC& proc);

// Enumeration: top-level windows in z-order, top first; children depth first.
// Each stops when the callback answers 0.
using WNDENUMPROC = std::function<BOOL(HWND, LPARAM)>;
BOOL EnumWindows(const WNDENUMPROC& proc, LPARAM lParam);
BOOL EnumChildWindows(HWND parent, const WNDENUMPROC& proc, LPARAM lParam);
BOOL EnumTaskWindows(HTASK task, const WNDENUMPROC& proc, LPARAM lParam);
// A top-level window by class and/or title (either may be null); both compare
// without regard to case.
HWND FindWindow(LPCSTR class_name, LPCSTR window_name);

// Focus and activation. SetFocus sends WM_KILLFOCUS to the window losing the
// focus before WM_SETFOCUS to the one getting it; SetFocus(0) takes it away.
// Activating a window sends WM_NCACTIVATE and WM_ACTIVATE(WA_INACTIVE) to the
// old active window, WM_ACTIVATEAPP when the task changes, then WM_NCACTIVATE and
// WM_ACTIVATE to the new one, whose DefWindowProc sets the focus to it.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();

// Painting state. Every window keeps an update rectangle; WM_PAINT is generated
// for a window with a non-empty one when its task's queue has nothing posted.
// BeginPaint (GDI) takes and clears it; DefWindowProc(WM_PAINT) clears it too.
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);  // null: the whole client area
void ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// Sends WM_PAINT at once when the window needs painting.
void UpdateWindow(HWND hwnd);
void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);

// Rectangle helpers.
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL CopyRect(RECT* dst, const RECT* src);
BOOL IsRectEmpty(const RECT* rect);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL InflateRect(RECT* rect, int dx, int dy);
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);

// The fixed screen: 640 x 480, standard frame sizes and the default colours.
int GetSystemMetrics(int index);
COLORREF GetSysColor(int index);
// Horizontal base unit in the low word, vertical in the high word.
LONG GetDialogBaseUnits();
// 3.10: major version 3 in the low byte, minor 10 in the next.
DWORD GetVersion();
// Procedure instances are the procedures themselves here.
template <typename F>
F MakeProcInstance(F proc, HINSTANCE) {
    return proc;
}
template <typename F>
void FreeProcInstance(F) {}

}  // namespace win
