// The DataTable grid kit (window classes "DataTbl" and "EditTbl"): a table of
// text cells in rows and columns, driven by window messages.
//
//     DATATBLLOAD();                            // once, as the kit loads
//     HWND g = CreateWindow("DataTbl", "", WS_CHILD, ..., parent, id, ...);
//     SendMessage(g, datatbl::DT_SETCOLCOUNT, 2, 0);
//     SendMessage(g, datatbl::DT_SETCOLCHARS, 0, 10);
//     SendMessage(g, datatbl::DT_SETACCESS, 0, -2);    // after the last row
//     SendMessage(g, datatbl::DT_INSERTROW, 0, 0);     // an empty row
//     SendMessage(g, datatbl::DT_PUTCELL, datatbl::DT_AT_ACCESS, (LPARAM)"text");
//
// Columns are 16-bit and rows 32-bit, both from 0. Every cell holds at most
// its column's character count of bytes; longer texts are cut. A row image
// (DT_INSERTROW) is each column's cell in a slot of character count + 1 bytes,
// zero-terminated, one after the other, so a row of the grid needs at most
// the sum of (count + 1) bytes. An "EditTbl" grid's slots are exactly the
// character count (ET_GETROW and DT_INSERTROW), so its rows are the sum of the
// counts, and a cell that fills its slot has no terminator.
//
// The parent hears of the grid as WM_COMMAND with the control id and, in
// lParam's high word, a notification code; DT_NOTIFYROW and DT_NOTIFYCOL
// tell the cell the notification is about.
//
// A person edits the current cell in the cell editor, an edit child of the
// grid over the cell: a character typed on the grid opens it (replacing the
// cell's text), as do a double click and F2 (keeping it). While it is open,
// DT_GETSTYLE reports DTS_EDITORSTATE, and each character typed into it is
// first sent to the parent as DTN_CHAR (DT_GETCHAR answers the character); a
// nonzero answer refuses the character. Enter, leaving the editor or moving
// to another cell writes its text into the cell (DTN_CHANGED when the text
// differs), Esc drops it.
#pragma once

#include "win/types.h"

namespace datatbl {

// Messages (wParam, lParam; result).
constexpr win::UINT DT_CLEAR = 1025,               // remove all rows
    DT_GETSTYLE = 1026, DT_SETSTYLE = 1027,        // -, style (lParam); the old style
    DT_GETCOLCOUNT = 1031, DT_SETCOLCOUNT = 1032,  // count (wParam)
    DT_GETCOLSTYLE = 1033, DT_SETCOLSTYLE = 1034,  // column, style (32-bit)
    DT_SETCOLOPTION = 1036,                        // column, option
    DT_GETCOLCHARS = 1037, DT_SETCOLCHARS = 1038,  // column, count (at least 1)
    DT_GETCOLWIDTH = 1039, DT_SETCOLWIDTH = 1040,  // column (-2 row header), dialog units
    DT_GETCOLTITLE = 1043,                     // column, buffer of kTitleMax + 1 bytes; its length
    DT_SETCOLTITLE = 1044,                     // column, text (cut to kTitleMax)
    DT_GETROWCOUNT = 1054,                     // number of rows
    DT_GETTOPROW = 1056, DT_SETTOPROW = 1057,  // -, row (lParam)
    DT_GETLEFTCOL = 1058, DT_SETLEFTCOL = 1059,  // column (wParam)
    DT_GETCURROW = 1060, DT_GETCURCOL = 1061,    // kNoCurrent: none
    DT_SETCURRENT = 1062,                        // column, row
    DT_GETACCESSROW = 1063, DT_GETACCESSCOL = 1064,
                    DT_SETACCESS = 1065,  // column (-2 after the last), row (-2 after the last)
    DT_INSERTROW = 1068,  // -, row image or 0 (empty); inserted before the access row
    DT_DELETEROW = 1069,  // the access row
    DT_MOVEROW = 1070,    // -, target row (-2 the end): the access row moves before it
    DT_DELETECOL = 1074,  // the access column
    DT_GETCELL = 1077,    // mode, buffer of at least count + 1 bytes; the length
    DT_PUTCELL = 1078,    // mode, zero-terminated text
    DT_GETROWSEL = 1082, DT_SETROWSEL = 1083,        // -, row / state, row
    DT_GETSELROWCOUNT = 1086, DT_GETSELROWS = 1087,  // -, LONG array
    DT_GETCOLSEL = 1090, DT_SETCOLSEL = 1091,        // column / state, column
    DT_GETSELCOLCOUNT = 1094, DT_GETSELCOLS = 1095,  // -, WORD array
    DT_GETEDITSEL = 1098, DT_SETEDITSEL = 1099,      // start low word, end high word (editor)
    DT_VISIBLEROWS = 1105, DT_VISIBLECOLS = 1106, DT_NOTIFYROW = 1107, DT_NOTIFYCOL = 1108,
                    DT_CLICKPOS = 1109,
                    DT_INSERTCOL = 1114,  // -, column record; 0 when done
    DT_ENDEDIT = 1119,                    // 3
    DT_SETTABLECOLOR = 1121, DT_SETROWCOLOR = 1122, DT_SETCOLCOLOR = 1123,
                    DT_SETCELLCOLOR = 1124,  // -, four COLORREFs (kKeepColor keeps one)
    DT_GETTABLECOLOR = 1125, DT_GETROWCOLOR = 1127, DT_GETCOLCOLOR = 1128,
                    DT_GETCELLCOLOR = 1129,  // the background colour, -1 when none was set
    DT_SETSORT = 1137,                       // column (-1 none), direction
    DT_SETROWFONT = 1138, DT_SETCOLFONT = 1139, DT_SETCELLFONT = 1140,
                    DT_SETTABLEFONT = 1145,  // -, LOGFONT; the font made
    DT_GETROWFONT = 1142, DT_GETCOLFONT = 1143, DT_GETCELLFONT = 1144,
                    DT_GETTABLEFONT = 1146,      // the font, 0 when none
    DT_GETSORTCOL = 1147, DT_GETSORTDIR = 1148,  // -1 none / column
    DT_SETNOTIFY = 1149,
                    DT_GETCHAR = 1154,  // the character of the last DTN_CHAR
    DT_GETPREVSEL = 3026, DT_SETOPTIONS = 3027, DT_SETHEADERS = 3031;

// Messages of the "EditTbl" grid beyond the kit's (wParam, lParam; result).
constexpr win::UINT ET_GETROW = 1066,  // -, buffer of the row image's size; copies the access row
    ET_CURRENTROW = 1088,              // the row the user is on (else the access row); -1 none
    ET_CURRENTROWINDEX = 1115;         // the same

// Modes of DT_GETCELL and DT_PUTCELL.
constexpr win::WPARAM DT_AT_ACCESS = 0, DT_AT_CURRENT = 1, DT_NEXT_IN_ROW = 4,
                      DT_NEXT_IN_COLUMN = 20;
// Grid styles.
constexpr win::DWORD DTS_MULTIROW = 0x200, DTS_MULTICOL = 0x800, DTS_FIXEDCOLS = 0x1000,
                     DTS_ROWHEADER = 0x2000 | 0x4000,
                     DTS_EDITORSTATE = 0x0004;  // in DT_GETSTYLE: the cell editor is open
// Notification codes.
constexpr win::WORD DTN_SETFOCUS = 4, DTN_KILLFOCUS = 5, DTN_DBLCLK = 11, DTN_CHANGED = 12,
                    DTN_POSCHANGED = 15, DTN_CLICK = 18, DTN_COLSIZE = 20, DTN_CHAR = 25,
                    DTN_INSERTROW = 77, DTN_DELETEROW = 78;
// The current row and column of a grid that has no current cell.
constexpr long kNoCurrent = -3;
// A colour that leaves the one in its place unchanged.
constexpr win::COLORREF kKeepColor = 6777217;
// The longest column title.
constexpr int kTitleMax = 127;
// The height of a row (and of the title bar) in pixels.
constexpr int kRowHeight = 16;
// The column record of DT_INSERTCOL: words at 2, 4, 6 and 8 hold the style,
// the option, the character count and the width in pixels; the title follows
// at 19, zero-terminated.
constexpr int kColumnRecordTitle = 19;

}  // namespace datatbl

extern "C" {

// Registers the classes "DataTbl" and "EditTbl" (as loading the kit did);
// calling it again does nothing.
void DATATBLLOAD();
}
