// USER: numeric values of the standard controls (Edit, Button, Static, ListBox,
// ComboBox, ScrollBar), of dialogs, owner drawing and WM_CTLCOLOR.
#pragma once

#include "win/messages.h"
#include "win/types.h"

namespace win {

// Edit styles.
constexpr DWORD ES_LEFT = 0x0000;
// Left, centre and right are the values 0, 1 and 2 of one two-bit field. ES_LEFT is zero, so no
// bit test finds it: mask the style with 0x0003 and compare.
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_OEMCONVERT = 0x0400;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
// Edit messages.
constexpr UINT EM_GETSEL = WM_USER + 0;
// These numbers have a meaning only within one control class. WM_USER + 1 is EM_SETSEL to an edit
// control, but BM_SETCHECK to a button, LB_ADDSTRING to a list box and CB_LIMITTEXT to a combo
// box, so look at the class before the number.
constexpr UINT EM_SETSEL = WM_USER + 1;
constexpr UINT EM_GETRECT = WM_USER + 2;
constexpr UINT EM_SETRECT = WM_USER + 3;
constexpr UINT EM_SETRECTNP = WM_USER + 4;
constexpr UINT EM_SCROLL = WM_USER + 5;
constexpr UINT EM_LINESCROLL = WM_USER + 6;
// The offsets have gaps (7 here, 15 and 16 further down). Callers send the plain numbers, so keep
// each value as it is rather than closing the gaps.
constexpr UINT EM_GETMODIFY = WM_USER + 8;
constexpr UINT EM_SETMODIFY = WM_USER + 9;
constexpr UINT EM_GETLINECOUNT = WM_USER + 10;
constexpr UINT EM_LINEINDEX = WM_USER + 11;
constexpr UINT EM_SETHANDLE = WM_USER + 12;
constexpr UINT EM_GETHANDLE = WM_USER + 13;
constexpr UINT EM_GETTHUMB = WM_USER + 14;
constexpr UINT EM_LINELENGTH = WM_USER + 17;
constexpr UINT EM_REPLACESEL = WM_USER + 18;
constexpr UINT EM_SETFONT = WM_USER + 19;
constexpr UINT EM_GETLINE = WM_USER + 20;
constexpr UINT EM_LIMITTEXT = WM_USER + 21;
constexpr UINT EM_CANUNDO = WM_USER + 22;
constexpr UINT EM_UNDO = WM_USER + 23;
constexpr UINT EM_FMTLINES = WM_USER + 24;
constexpr UINT EM_LINEFROMCHAR = WM_USER + 25;
constexpr UINT EM_SETWORDBREAK = WM_USER + 26;
constexpr UINT EM_SETTABSTOPS = WM_USER + 27;
constexpr UINT EM_SETPASSWORDCHAR = WM_USER + 28;
constexpr UINT EM_EMPTYUNDOBUFFER = WM_USER + 29;
constexpr UINT EM_GETFIRSTVISIBLELINE = WM_USER + 30;
constexpr UINT EM_SETREADONLY = WM_USER + 31;
constexpr UINT EM_SETWORDBREAKPROC = WM_USER + 32;
constexpr UINT EM_GETWORDBREAKPROC = WM_USER + 33;
constexpr UINT EM_GETPASSWORDCHAR = WM_USER + 34;
// Edit notifications (high word of WM_COMMAND's lParam).
constexpr WORD EN_SETFOCUS = 0x0100;
// Compare the whole word: EN_ERRSPACE and EN_MAXTEXT differ only in the low byte. An lParam of
// 0x03000000 shifted right by 16 gives 0x0300, which is EN_CHANGE.
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;
constexpr WORD EN_ERRSPACE = 0x0500;
constexpr WORD EN_MAXTEXT = 0x0501;
constexpr WORD EN_HSCROLL = 0x0601;
constexpr WORD EN_VSCROLL = 0x0602;
// Button styles.
constexpr DWORD BS_PUSHBUTTON = 0x00;
// The kinds up to BS_OWNERDRAW are numbers, not bits: BS_AUTOCHECKBOX (3) has the bits of
// BS_DEFPUSHBUTTON and BS_CHECKBOX both. Mask with 0x0F and compare.
constexpr DWORD BS_DEFPUSHBUTTON = 0x01;
constexpr DWORD BS_CHECKBOX = 0x02;
constexpr DWORD BS_AUTOCHECKBOX = 0x03;
constexpr DWORD BS_RADIOBUTTON = 0x04;
constexpr DWORD BS_3STATE = 0x05;
constexpr DWORD BS_AUTO3STATE = 0x06;
constexpr DWORD BS_GROUPBOX = 0x07;
constexpr DWORD BS_USERBUTTON = 0x08;
constexpr DWORD BS_AUTORADIOBUTTON = 0x09;
constexpr DWORD BS_OWNERDRAW = 0x0B;
// A true flag, added to one of the kinds above: style 0x23 is BS_AUTOCHECKBOX (0x23 & 0x0F = 3)
// with BS_LEFTTEXT.
constexpr DWORD BS_LEFTTEXT = 0x20;
// Button messages.
constexpr UINT BM_GETCHECK = WM_USER + 0;
constexpr UINT BM_SETCHECK = WM_USER + 1;
constexpr UINT BM_GETSTATE = WM_USER + 2;
constexpr UINT BM_SETSTATE = WM_USER + 3;
constexpr UINT BM_SETSTYLE = WM_USER + 4;
// Button check states.
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
// Also nonzero, so a three-state button must be compared with BST_CHECKED; a plain truth test
// would take the indeterminate state for checked.
constexpr WPARAM BST_INDETERMINATE = 2;
// Button notifications.
constexpr WORD BN_CLICKED = 0;
// BN_CLICKED is 0, the same high word a menu choice has in WM_COMMAND; the low word of lParam, the
// control's window or 0 for a menu, tells the two apart.
constexpr WORD BN_PAINT = 1;
constexpr WORD BN_HILITE = 2;
constexpr WORD BN_UNHILITE = 3;
constexpr WORD BN_DISABLE = 4;
constexpr WORD BN_DOUBLECLICKED = 5;
// Static styles.
constexpr DWORD SS_LEFT = 0x00;
// Static kinds are numbers in the low bits as well: SS_ICON (3) equals SS_CENTER | SS_RIGHT, so
// compare the masked value.
constexpr DWORD SS_CENTER = 0x01;
constexpr DWORD SS_RIGHT = 0x02;
constexpr DWORD SS_ICON = 0x03;
constexpr DWORD SS_BLACKRECT = 0x04;
constexpr DWORD SS_GRAYRECT = 0x05;
constexpr DWORD SS_WHITERECT = 0x06;
constexpr DWORD SS_BLACKFRAME = 0x07;
constexpr DWORD SS_GRAYFRAME = 0x08;
constexpr DWORD SS_WHITEFRAME = 0x09;
constexpr DWORD SS_USERITEM = 0x0A;
constexpr DWORD SS_SIMPLE = 0x0B;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x0C;
// A flag outside the kind number; with it '&' in the text is drawn as it stands instead of
// underlining the next character.
constexpr DWORD SS_NOPREFIX = 0x80;
// Static messages.
constexpr UINT STM_SETICON = WM_USER + 0;
constexpr UINT STM_GETICON = WM_USER + 1;
// List box styles.
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOREDRAW = 0x0004;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
// An owner-drawn list without this flag keeps just the 32-bit item value given in place of a text,
// so LB_GETTEXT then gives that value and not characters.
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_USETABSTOPS = 0x0080;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD LBS_MULTICOLUMN = 0x0200;
constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
// LBS_NOTIFY | LBS_SORT (0x3) together with the window styles WS_BORDER (0x00800000) and
// WS_VSCROLL (0x00200000), so it sets bits beyond the list box's own.
constexpr DWORD LBS_STANDARD = 0x00A00003;
// List box messages.
constexpr UINT LB_ADDSTRING = WM_USER + 1;
constexpr UINT LB_INSERTSTRING = WM_USER + 2;
constexpr UINT LB_DELETESTRING = WM_USER + 3;
constexpr UINT LB_RESETCONTENT = WM_USER + 5;
constexpr UINT LB_SETSEL = WM_USER + 6;
constexpr UINT LB_SETCURSEL = WM_USER + 7;
constexpr UINT LB_GETSEL = WM_USER + 8;
constexpr UINT LB_GETCURSEL = WM_USER + 9;
constexpr UINT LB_GETTEXT = WM_USER + 10;
constexpr UINT LB_GETTEXTLEN = WM_USER + 11;
constexpr UINT LB_GETCOUNT = WM_USER + 12;
constexpr UINT LB_SELECTSTRING = WM_USER + 13;
constexpr UINT LB_DIR = WM_USER + 14;
// What LB_DIR and CB_DIR list besides the files matching the pattern.
constexpr UINT DDL_DIRECTORY = 0x0010;
// The DDL_ values are flags for the wParam of LB_DIR and CB_DIR, not messages; the LB_ messages go
// on after them.
constexpr UINT DDL_DRIVES = 0x4000;
// Leaves out the ordinary files: 0xC010 (exclusive, drives, directories) lists only drives and
// directories, while 0x4010 lists the files too.
constexpr UINT DDL_EXCLUSIVE = 0x8000;
constexpr UINT LB_GETTOPINDEX = WM_USER + 15;
constexpr UINT LB_FINDSTRING = WM_USER + 16;
constexpr UINT LB_GETSELCOUNT = WM_USER + 17;
constexpr UINT LB_GETSELITEMS = WM_USER + 18;
constexpr UINT LB_SETTABSTOPS = WM_USER + 19;
constexpr UINT LB_GETHORIZONTALEXTENT = WM_USER + 20;
constexpr UINT LB_SETHORIZONTALEXTENT = WM_USER + 21;
constexpr UINT LB_SETCOLUMNWIDTH = WM_USER + 22;
constexpr UINT LB_SETTOPINDEX = WM_USER + 24;
constexpr UINT LB_GETITEMRECT = WM_USER + 25;
constexpr UINT LB_GETITEMDATA = WM_USER + 26;
constexpr UINT LB_SETITEMDATA = WM_USER + 27;
constexpr UINT LB_SELITEMRANGE = WM_USER + 28;
constexpr UINT LB_SETCARETINDEX = WM_USER + 31;
constexpr UINT LB_GETCARETINDEX = WM_USER + 32;
constexpr UINT LB_SETITEMHEIGHT = WM_USER + 33;
constexpr UINT LB_GETITEMHEIGHT = WM_USER + 34;
constexpr UINT LB_FINDSTRINGEXACT = WM_USER + 35;
// List box results.
constexpr LRESULT LB_OKAY = 0;
// Compare results with LB_ERR and not with zero, since 0 is also the index of the first item. An
// item whose data is -1 makes LB_GETITEMDATA's answer look like this error.
constexpr LRESULT LB_ERR = -1;
constexpr LRESULT LB_ERRSPACE = -2;
// List box notifications.
constexpr WORD LBN_ERRSPACE = static_cast<WORD>(-2);
// LBN_ERRSPACE is cast to WORD, giving 0xFFFE, to equal the unsigned high word it is compared
// with; a plain int -2 would not match.
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
constexpr WORD LBN_SELCANCEL = 3;
constexpr WORD LBN_SETFOCUS = 4;
constexpr WORD LBN_KILLFOCUS = 5;
// Combo box styles.
constexpr DWORD CBS_SIMPLE = 0x0001;
// The three kinds share the low two bits, and CBS_DROPDOWNLIST (3) contains both others. Use
// (style & 3) == CBS_DROPDOWN, as a bit test would accept the drop-down list too.
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_OEMCONVERT = 0x0080;
// Only the owner-draw bits agree with the LBS_ values. 0x0100 is LBS_NOINTEGRALHEIGHT to a list
// box, so combo styles must be translated one by one before they are given to a list.
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_HASSTRINGS = 0x0200;
constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;
constexpr DWORD CBS_DISABLENOSCROLL = 0x0800;
// Combo box messages.
constexpr UINT CB_GETEDITSEL = WM_USER + 0;
constexpr UINT CB_LIMITTEXT = WM_USER + 1;
constexpr UINT CB_SETEDITSEL = WM_USER + 2;
// The order differs from the LB_ messages: this number, WM_USER + 3, is LB_DELETESTRING to a list
// box, so a CB_ message cannot be passed on to a list unchanged.
constexpr UINT CB_ADDSTRING = WM_USER + 3;
constexpr UINT CB_DELETESTRING = WM_USER + 4;
constexpr UINT CB_DIR = WM_USER + 5;
constexpr UINT CB_GETCOUNT = WM_USER + 6;
constexpr UINT CB_GETCURSEL = WM_USER + 7;
constexpr UINT CB_GETLBTEXT = WM_USER + 8;
constexpr UINT CB_GETLBTEXTLEN = WM_USER + 9;
constexpr UINT CB_INSERTSTRING = WM_USER + 10;
constexpr UINT CB_RESETCONTENT = WM_USER + 11;
constexpr UINT CB_FINDSTRING = WM_USER + 12;
constexpr UINT CB_SELECTSTRING = WM_USER + 13;
constexpr UINT CB_SETCURSEL = WM_USER + 14;
constexpr UINT CB_SHOWDROPDOWN = WM_USER + 15;
constexpr UINT CB_GETITEMDATA = WM_USER + 16;
constexpr UINT CB_SETITEMDATA = WM_USER + 17;
constexpr UINT CB_GETDROPPEDCONTROLRECT = WM_USER + 18;
constexpr UINT CB_SETITEMHEIGHT = WM_USER + 19;
constexpr UINT CB_GETITEMHEIGHT = WM_USER + 20;
constexpr UINT CB_SETEXTENDEDUI = WM_USER + 21;
constexpr UINT CB_GETEXTENDEDUI = WM_USER + 22;
constexpr UINT CB_GETDROPPEDSTATE = WM_USER + 23;
constexpr UINT CB_FINDSTRINGEXACT = WM_USER + 24;
// Combo box results.
constexpr LRESULT CB_OKAY = 0;
constexpr LRESULT CB_ERR = -1;
constexpr LRESULT CB_ERRSPACE = -2;
// Combo box notifications.
constexpr WORD CBN_ERRSPACE = static_cast<WORD>(-1);
// CBN_ERRSPACE is 0xFFFF, unlike LBN_ERRSPACE (0xFFFE) and unlike the result CB_ERRSPACE (-2).
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DBLCLK = 2;
// From here the numbers part from the list box's: 3 is LBN_SELCANCEL there, and 4 is LBN_SETFOCUS
// but CBN_KILLFOCUS.
constexpr WORD CBN_SETFOCUS = 3;
constexpr WORD CBN_KILLFOCUS = 4;
constexpr WORD CBN_EDITCHANGE = 5;
constexpr WORD CBN_EDITUPDATE = 6;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
constexpr WORD CBN_SELENDOK = 9;
constexpr WORD CBN_SELENDCANCEL = 10;
// Scroll bar styles.
constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;
constexpr DWORD SBS_TOPALIGN = 0x0002;
// Same bit as SBS_TOPALIGN; SBS_VERT decides the reading. Style 0x0003 is a vertical bar aligned
// left, 0x0002 a horizontal one aligned to the top.
constexpr DWORD SBS_LEFTALIGN = 0x0002;
constexpr DWORD SBS_BOTTOMALIGN = 0x0004;
constexpr DWORD SBS_RIGHTALIGN = 0x0004;
constexpr DWORD SBS_SIZEBOXTOPLEFTALIGN = 0x0002;
constexpr DWORD SBS_SIZEBOXBOTTOMRIGHTALIGN = 0x0004;
constexpr DWORD SBS_SIZEBOX = 0x0008;
// Scroll bars (SetScrollPos ...).
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
// Means the window handle passed is itself a scroll bar control, not a window with bars on its
// edges.
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
// Scroll codes (low word of WM_HSCROLL/WM_VSCROLL's wParam).
constexpr WPARAM SB_LINEUP = 0;
// Horizontal and vertical names share each number, so one switch cannot have both as cases; the
// message tells the direction.
constexpr WPARAM SB_LINELEFT = 0;
constexpr WPARAM SB_LINEDOWN = 1;
constexpr WPARAM SB_LINERIGHT = 1;
constexpr WPARAM SB_PAGEUP = 2;
constexpr WPARAM SB_PAGELEFT = 2;
constexpr WPARAM SB_PAGEDOWN = 3;
constexpr WPARAM SB_PAGERIGHT = 3;
constexpr WPARAM SB_THUMBPOSITION = 4;
// Comes repeatedly while the thumb is dragged; SB_THUMBPOSITION comes when it is let go.
constexpr WPARAM SB_THUMBTRACK = 5;
constexpr WPARAM SB_TOP = 6;
constexpr WPARAM SB_LEFT = 6;
constexpr WPARAM SB_BOTTOM = 7;
constexpr WPARAM SB_RIGHT = 7;
constexpr WPARAM SB_ENDSCROLL = 8;
// Dialog styles.
constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_LOCALEDIT = 0x20;
// The dialog template then carries a point size and a font name after its caption; a reader that
// ignores the flag would take them for the first control.
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
// Keeps the dialog from sending its owner WM_ENTERIDLE while it waits.
constexpr DWORD DS_NOIDLEMSG = 0x100;
// Dialog messages.
constexpr UINT DM_GETDEFID = WM_USER + 0;
// Shares its number with what a program may define from WM_USER up, so a dialog's private messages
// should keep clear of both. With button 1 as default, DM_GETDEFID answers 0x534B0001.
constexpr UINT DM_SETDEFID = WM_USER + 1;
// The default button id answered by DM_GETDEFID in the high word.
constexpr WORD DC_HASDEFID = 0x534B;
// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// The same bit as DLGC_WANTALLKEYS, so the two cannot be told apart in an answer. The DLGC_ values
// are flags and may be combined.
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;
// WM_CTLCOLOR kinds (high word of lParam).
constexpr WORD CTLCOLOR_MSGBOX = 0;
constexpr WORD CTLCOLOR_EDIT = 1;
constexpr WORD CTLCOLOR_LISTBOX = 2;
constexpr WORD CTLCOLOR_BTN = 3;
constexpr WORD CTLCOLOR_DLG = 4;
constexpr WORD CTLCOLOR_SCROLLBAR = 5;
constexpr WORD CTLCOLOR_STATIC = 6;
// Owner drawing.
constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
// ODS_ bits describe itemState and ODA_ bits itemAction, with overlapping values: 0x0004 is
// ODS_DISABLED in one and ODA_FOCUS in the other.
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;
// MDI.
constexpr UINT MDIS_ALLCHILDSTYLES = 0x0001;
constexpr UINT MDITILE_VERTICAL = 0x0000;
// MDITILE_VERTICAL is 0, so vertical tiling is the absence of this bit.
constexpr UINT MDITILE_HORIZONTAL = 0x0001;
constexpr UINT MDITILE_SKIPDISABLED = 0x0002;

// lParam of WM_DRAWITEM.
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    // The command id for a menu item, the index for a list or combo box; an empty list box that
    // draws its focus gives -1, seen here as the largest UINT.
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    // For ODT_MENU this holds the menu's handle, not a window.
    HWND hwndItem;
    // Whoever handles the message must select the former objects back into it before returning.
    HDC hDC;
    RECT rcItem;
    DWORD itemData;
};

// lParam of WM_MEASUREITEM.
struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    // Filled in by the owner, as is itemHeight; the width matters for menu items. The record has
    // no window, so the owner tells controls apart by CtlID.
    UINT itemWidth;
    UINT itemHeight;
    DWORD itemData;
};

// lParam of WM_DELETEITEM.
struct DELETEITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    HWND hwndItem;
    DWORD itemData;
};

// lParam of WM_COMPAREITEM.
struct COMPAREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    HWND hwndItem;
    // The owner answers -1, 0 or 1 as the first item sorts before, equal to or after the second.
    UINT itemID1;
    DWORD itemData1;
    UINT itemID2;
    DWORD itemData2;
};

// The client-create record of an "MDICLIENT" window (CREATESTRUCT lpCreateParams).
struct CLIENTCREATESTRUCT {
    HMENU hWindowMenu;
    // Children are numbered upward from here in order of creation: with 100 the third gets 102.
    // Menu command ids must stay out of that range, as choosing a child from the window menu sends
    // its id.
    UINT idFirstChild;
};

// lParam of WM_MDICREATE.
struct MDICREATESTRUCT {
    LPCSTR szClass;
    LPCSTR szTitle;
    HINSTANCE hOwner;
    int x;
    int y;
    int cx;
    int cy;
    // Without MDIS_ALLCHILDSTYLES on the client window, only the minimized, maximized and scroll
    // bar styles are taken from here.
    LONG style;
    LPARAM lParam;
};

}  // namespace win
