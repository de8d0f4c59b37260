// The compiler's own BUILTINS table: the entry point "main", the run time's
// routines 0 to 289 (less 163 and 164, which PRINT calls directly) and the
// constants TRUE and FALSE.
#include "builtins_table.h"

#include "basic/builtins_table.h"
#include "tokens.h"
#include "value_types.h"

namespace vekcom {
namespace {

// A built-in's name: a text, or the keyword token that names it.
struct Name {
    // Empty, not null, when a token names the built-in, so proc_of can hand it on without a test.
    const char* text;
    // Zero when the name is a text; one of the two members is thus always at its neutral value.
    int token;
    // Left implicit on purpose of use: a row of kDecls can put a string literal straight into the
    // name column.
    constexpr Name(const char* t) : text(t), token(0) {}
    // The counterpart for keyword tokens, so that T_MSGBOX and "AskBox$" can stand in the same
    // column. Words that are keywords of the language have to be declared this way to be found
    // under their token.
    constexpr Name(int keyword) : text(""), token(keyword) {}
};

// One declaration: class (C command, F function, E entry), routine number,
// name, result type and arguments.
// Type letters: i integer, l long, s string, f single, d double, a any,
// g dialog; "@" before a letter passes by reference, "*" after it makes an
// array; arguments after "|" may be left out.
struct Decl {
    // proc_of tests for F and C and takes any other letter as an entry point.
    char cls;
    // The number by which the run time's routine is known, independent of the row's position; the
    // rows are grouped by subject and not sorted by number.
    int routine;
    // May be repeated. Rows with the same name and class are overloads, told apart by their
    // arguments.
    Name name;
    // Used for functions alone; commands and entry points write 0 here.
    char result;
    // Read from left to right without separators; a space would be taken for an argument. Example:
    // "ss*|s" is a string, an array of strings and an optional string.
    const char* args;
};

// Rows are written in this order, and the table writer marks the second and later rows of one name
// and class as overloads: SelectListBoxItem 37 is the plain declaration, 38 to 40 are its
// overloads. MSGBOX 0 and 145 differ in class, so neither overloads the other. Names are matched
// without regard to case. Changing a number or an argument string here also needs the matching
// change in the catalogue: its tests expect, for instance, that 38 takes a string, an integer and
// one optional argument.
constexpr Decl kDecls[] = {
    {'E', 0, "main", 0, ""},
    // Message boxes and standard dialogs.
    {'C', 0, T_MSGBOX, 0, "s|is"},
    {'F', 145, T_MSGBOX, 'i', "s|is"},
    {'F', 50, "AskBox$", 's', "s|s"},
    {'F', 51, "AnswerBox", 'i', "s|sss"},
    {'F', 53, "SelectBox", 'i', "sss*"},
    {'F', 100, "InputBox$", 's', "s|ssii"},
    {'F', 101, "AskPassword$", 's', "s"},
    {'F', 52, "OpenFileName$", 's', "s|s"},
    {'F', 131, "SaveFileName$", 's', "s|s"},
    // User dialogs.
    {'C', 44, T_DIALOG, 0, "g"},
    {'F', 45, T_DIALOG, 'i', "g"},
    // Message window and progress bar.
    {'C', 81, "MsgOpen", 0, "siii|ii"},
    {'C', 82, "MsgClose", 0, ""},
    {'C', 253, "MsgSetText", 0, "s"},
    {'C', 254, "MsgSetThermometer", 0, "i"},
    // Text viewport.
    {'C', 103, "ViewportOpen", 0, "|siiii"},
    {'C', 257, "ViewportClose", 0, ""},
    {'C', 258, "ViewportClear", 0, ""},
    // Keyboard and mouse event queue.
    {'C', 9, "QueMouseDn", 0, "iii"},
    {'C', 10, "QueMouseUp", 0, "iii"},
    {'C', 11, "QueMouseMove", 0, "ii"},
    {'C', 12, "QueMouseClick", 0, "iii"},
    {'C', 13, "QueMouseDblClk", 0, "iii"},
    {'C', 14, "QueMouseDblDn", 0, "iii"},
    {'C', 15, "QueSetRelativeWindow", 0, "i"},
    {'C', 16, "QueFlush", 0, "i"},
    {'C', 17, "QueKeys", 0, "s"},
    {'C', 18, "DoKeys", 0, "s"},
    {'C', 134, "SendKeys", 0, "s|i"},
    {'C', 146, "QueEmpty", 0, ""},
    {'C', 195, "QueKeyDn", 0, "s"},
    {'C', 196, "QueKeyUp", 0, "s"},
    // Window and application automation.
    {'C', 2, "WinActivate", 0, "s"},
    {'C', 22, "WinActivate", 0, "i"},
    {'C', 3, "HLine", 0, "|i"},
    {'C', 4, "VLine", 0, "|i"},
    {'C', 5, "HPage", 0, "|i"},
    {'C', 6, "VPage", 0, "|i"},
    {'C', 7, "VScroll", 0, "i"},
    {'C', 8, "HScroll", 0, "i"},
    {'C', 19, "AppMinimize", 0, "|s"},
    {'C', 20, "AppMaximize", 0, "|s"},
    {'C', 21, "AppRestore", 0, "|s"},
    {'C', 23, "AppMove", 0, "ii|s"},
    {'C', 24, "AppSize", 0, "ii|s"},
    {'C', 47, "AppList", 0, "s*"},
    {'C', 62, "WinList", 0, "i*"},
    {'C', 109, "AppGetPosition", 0, "@i@i@i@i|s"},
    {'C', 135, "AppShow", 0, "|s"},
    {'C', 136, "AppHide", 0, "|s"},
    {'C', 137, "AppClose", 0, "|s"},
    {'C', 259, "AppSetState", 0, "i|s"},
    {'C', 260, "AppActivate", 0, "s"},
    {'C', 283, "WinMinimize", 0, "|s"},
    {'C', 284, "WinMaximize", 0, "|s"},
    {'C', 285, "WinRestore", 0, "|s"},
    {'C', 286, "WinMove", 0, "ii|s"},
    {'C', 287, "WinSize", 0, "ii|s"},
    {'C', 288, "WinClose", 0, "|s"},
    {'F', 46, "WinFind", 'i', "s"},
    {'F', 57, "AppFind$", 's', "s"},
    {'F', 75, "AppGetActive$", 's', ""},
    {'F', 108, "AppGetState", 'i', "|s"},
    {'F', 178, "AppFileName$", 's', "|s"},
    {'F', 179, "AppType", 'i', "|s"},
    // Menu automation and popup menus.
    {'C', 25, "Menu", 0, "s"},
    {'F', 165, "PopupMenu", 'i', "s*"},
    {'F', 167, "MenuItemExists", 'i', "s"},
    {'F', 192, "MenuItemEnabled", 'i', "s"},
    {'F', 193, "MenuItemChecked", 'i', "s"},
    // Control automation.
    {'C', 27, "SelectButton", 0, "s"},
    {'C', 28, "SelectButton", 0, "i"},
    {'C', 29, "ActivateControl", 0, "s"},
    {'C', 30, "ActivateControl", 0, "i"},
    {'C', 31, "SetCheckbox", 0, "si"},
    {'C', 32, "SetCheckbox", 0, "ii"},
    {'C', 33, "SetOption", 0, "s"},
    {'C', 34, "SetOption", 0, "i"},
    {'C', 35, "SetEditText", 0, "ss"},
    {'C', 36, "SetEditText", 0, "is"},
    {'C', 37, "SelectListBoxItem", 0, "ii|i"},
    {'C', 38, "SelectListBoxItem", 0, "si|i"},
    {'C', 39, "SelectListBoxItem", 0, "is|i"},
    {'C', 40, "SelectListBoxItem", 0, "ss|i"},
    {'C', 41, "SelectComboBoxItem", 0, "ii|i"},
    {'C', 42, "SelectComboBoxItem", 0, "si|i"},
    {'C', 43, "SelectComboBoxItem", 0, "is|i"},
    {'C', 215, "SelectComboBoxItem", 0, "ss|i"},
    {'F', 76, "GetCheckbox", 'i', "s"},
    {'F', 187, "GetCheckbox", 'i', "i"},
    {'F', 168, "GetEditText$", 's', "s"},
    {'F', 169, "GetEditText$", 's', "i"},
    {'F', 183, "EditExists", 'i', "s"},
    {'F', 184, "EditExists", 'i', "i"},
    {'F', 185, "ListboxExists", 'i', "s"},
    {'F', 186, "ListboxExists", 'i', "i"},
    {'F', 188, "GetListboxItem$", 's', "si"},
    {'F', 189, "GetListboxItem$", 's', "ii"},
    {'F', 190, "GetListboxItemCount", 'i', "s"},
    {'F', 191, "GetListboxItemCount", 'i', "i"},
    {'F', 197, "ButtonEnabled", 'i', "i"},
    {'F', 198, "ButtonEnabled", 'i', "s"},
    {'F', 199, "ButtonExists", 'i', "i"},
    {'F', 200, "ButtonExists", 'i', "s"},
    {'F', 201, "CheckBoxEnabled", 'i', "i"},
    {'F', 202, "CheckBoxEnabled", 'i', "s"},
    {'F', 203, "CheckBoxExists", 'i', "i"},
    {'F', 204, "CheckBoxExists", 'i', "s"},
    {'F', 205, "OptionEnabled", 'i', "i"},
    {'F', 206, "OptionEnabled", 'i', "s"},
    {'F', 207, "OptionExists", 'i', "i"},
    {'F', 208, "OptionExists", 'i', "s"},
    {'F', 209, "GetOption", 'i', "i"},
    {'F', 210, "GetOption", 'i', "s"},
    {'F', 211, "EditEnabled", 'i', "i"},
    {'F', 212, "EditEnabled", 'i', "s"},
    {'F', 213, "ListboxEnabled", 'i', "i"},
    {'F', 214, "ListboxEnabled", 'i', "s"},
    {'F', 216, "GetComboBoxItemCount", 'i', "i"},
    {'F', 217, "GetComboBoxItemCount", 'i', "s"},
    {'F', 218, "ComboBoxEnabled", 'i', "i"},
    {'F', 219, "ComboBoxEnabled", 'i', "s"},
    {'F', 220, "ComboBoxExists", 'i', "i"},
    {'F', 221, "ComboBoxExists", 'i', "s"},
    {'F', 222, "GetComboBoxItem$", 's', "ii"},
    {'F', 223, "GetComboBoxItem$", 's', "si"},
    // DDE client.
    {'C', 60, "ddeexecute", 0, "is"},
    {'C', 126, "ddepoke", 0, "iss"},
    {'C', 128, "ddeterminate", 0, "i"},
    {'C', 129, "ddeterminateall", 0, ""},
    {'C', 176, "DDETimeOut", 0, "l"},
    {'F', 125, "ddeinitiate", 'i', "ss"},
    {'F', 127, "dderequest$", 's', "is"},
    // Clipboard.
    {'C', 64, T_CLIPBOARD, 0, "s"},
    {'C', 65, "ClipboardClear", 0, ""},
    {'F', 63, T_CLIPBOARD, 's', ""},
    // Strings and number text.
    {'C', 194, T_MID, 0, "@sis|i"},
    {'F', 80, "len", 'i', "s"},
    {'F', 87, "asc", 'i', "s"},
    {'F', 88, T_CHR, 's', "i"},
    {'F', 79, T_MID, 's', "si|i"},
    {'F', 92, "left$", 's', "si"},
    {'F', 93, "right$", 's', "si"},
    {'F', 85, "rtrim$", 's', "s"},
    {'F', 94, "ltrim$", 's', "s"},
    {'F', 277, "trim$", 's', "s"},
    {'F', 90, "lcase$", 's', "s"},
    {'F', 91, "ucase$", 's', "s"},
    {'F', 86, "space$", 's', "i"},
    {'F', 96, "string$", 's', "ii"},
    {'F', 144, "string$", 's', "is"},
    {'F', 97, "instr", 'i', "iss"},
    {'F', 142, "instr", 'i', "ss"},
    {'F', 95, "val", 'd', "s"},
    {'F', 89, "hex$", 's', "i"},
    {'F', 263, "hex$", 's', "l"},
    {'F', 148, "oct$", 's', "i"},
    {'F', 262, "oct$", 's', "l"},
    {'F', 227, "str$", 's', "d"},
    {'F', 228, "str$", 's', "f"},
    {'F', 229, "str$", 's', "l"},
    {'F', 252, "str$", 's', "i"},
    {'F', 289, "CStr", 's', "d"},
    {'F', 170, "null", 's', ""},
    {'F', 278, "strcomp", 'i', "ss|i"},
    {'F', 115, "WordCount", 'i', "s"},
    {'F', 116, "ItemCount", 'i', "s|s"},
    {'F', 117, "LineCount", 'i', "s"},
    {'F', 118, "word$", 's', "si|i"},
    {'F', 119, "item$", 's', "si|is"},
    {'F', 120, "line$", 's', "si|i"},
    // Numbers and conversions.
    {'C', 122, "randomize", 0, "|l"},
    {'F', 231, "abs", 'd', "d"},
    {'F', 230, "abs", 'f', "f"},
    {'F', 232, "abs", 'l', "l"},
    {'F', 233, "cdbl", 'd', "d"},
    {'F', 234, "csng", 'f', "d"},
    {'F', 235, "cint", 'i', "d"},
    {'F', 236, "clng", 'l', "d"},
    {'F', 237, "int", 'd', "d"},
    {'F', 238, "fix", 'd', "d"},
    {'F', 239, "sgn", 'i', "d"},
    {'F', 240, "sgn", 'i', "f"},
    {'F', 241, "sgn", 'i', "l"},
    {'F', 242, "atn", 'd', "d"},
    {'F', 243, "cos", 'd', "d"},
    {'F', 244, "tan", 'd', "d"},
    {'F', 245, "sin", 'd', "d"},
    {'F', 246, "sqr", 'd', "d"},
    {'F', 247, "exp", 'd', "d"},
    {'F', 248, "log", 'd', "d"},
    {'F', 249, "rnd", 'f', "|d"},
    {'F', 121, "random", 'l', "ll"},
    // Date and time.
    {'C', 140, T_DATE, 0, "s"},
    {'C', 141, T_TIME, 0, "s"},
    {'F', 123, T_DATE, 's', ""},
    {'F', 124, T_TIME, 's', ""},
    {'F', 147, "Timer", 'l', ""},
    {'F', 265, "now", 'd', ""},
    {'F', 266, "DateSerial", 'd', "iii"},
    {'F', 267, "TimeSerial", 'd', "iii"},
    {'F', 268, "Hour", 'i', "d"},
    {'F', 269, "Minute", 'i', "d"},
    {'F', 270, "Second", 'i', "d"},
    {'F', 271, "Day", 'i', "d"},
    {'F', 272, "Month", 'i', "d"},
    {'F', 273, "Year", 'i', "d"},
    {'F', 274, "Weekday", 'i', "d"},
    {'F', 275, "DateValue", 'd', "s"},
    {'F', 276, "TimeValue", 'd', "s"},
    // Files, directories and disks.
    {'C', 55, "chdir", 0, "s"},
    {'C', 56, "chdrive", 0, "s"},
    {'C', 71, "mkdir", 0, "s"},
    {'C', 99, "rmdir", 0, "s"},
    {'C', 98, "kill", 0, "s"},
    {'C', 114, T_NAME, 0, "ss"},
    {'C', 282, "SetAttr", 0, "si"},
    {'C', 83, "FileList", 0, "s*|si"},
    {'C', 84, "FileDirs", 0, "s*|s"},
    {'C', 74, "DiskDrives", 0, "s*"},
    {'F', 48, "curdir$", 's', "|s"},
    {'F', 58, "FileExists", 'i', "s"},
    {'F', 59, "FileType", 'i', "s"},
    {'F', 279, "FileDateTime", 'd', "s"},
    {'F', 280, "FileLen", 'l', "s"},
    {'F', 281, "GetAttr", 'i', "s"},
    {'F', 66, "dir$", 's', "|s"},
    {'F', 78, "FileParse$", 's', "s|i"},
    {'F', 130, "DiskFree", 'l', "|s"},
    // File channels. OPEN's arguments are tested in the order they are
    // written (path, then channel); the statement pushes the channel's address
    // last, so the routine still finds the channel in slot 0.
    {'C', 149, T_OPEN, 0, "si"},
    {'C', 150, T_WRITE, 0, "i|aaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
    {'C', 161, T_INPUT, 0, "i|@a@a@a@a@a@a@a@a@a@a@a@a@a@a@a@a@a@a@a@a@a@a@a@a@a@a@a@a@a"},
    {'C', 162, T_LINE, 0, "i@s"},
    {'C', 151, T_CLOSE, 0, "|iiiiiiiiiiiiiiiiiiiiiiiiiiiiii"},
    {'C', 156, "reset", 0, ""},
    {'C', 155, T_SEEK, 0, "il"},
    {'F', 159, T_INPUTS, 's', "ii"},
    {'F', 157, "freefile", 'i', ""},
    {'F', 158, "fileattr", 'i', "ii"},
    {'F', 160, "eof", 'i', "i"},
    {'F', 152, "lof", 'l', "i"},
    {'F', 153, "loc", 'l', "i"},
    {'F', 154, T_SEEK, 'l', "i"},
    // Settings files.
    {'C', 106, "ReadINISection", 0, "ss*|s"},
    {'C', 112, "WriteINI", 0, "sss|s"},
    {'F', 77, "ReadINI$", 's', "ss|s"},
    // System, environment and desktop.
    {'C', 69, "SystemMouseTrails", 0, "i"},
    {'C', 72, "PrinterSetOrientation", 0, "i"},
    {'C', 102, "SnapShot", 0, "|i"},
    {'C', 105, "DesktopSetColors", 0, "s"},
    {'C', 107, "DesktopSetWallPaper", 0, "si"},
    {'C', 132, "DesktopTile", 0, ""},
    {'C', 133, "DesktopCascade", 0, ""},
    {'C', 113, "SystemRestart", 0, ""},
    {'C', 143, "beep", 0, ""},
    {'C', 180, "sleep", 0, "l"},
    {'C', 181, "exclusive", 0, "i"},
    {'F', 1, "NetGetUser$", 's', ""},
    {'F', 49, "environ$", 's', "s"},
    {'F', 166, "environ$", 's', "i"},
    {'F', 54, "shell", 'i', "s|i"},
    {'F', 264, "command$", 's', ""},
    {'F', 61, "NBHomeDir$", 's', ""},
    {'F', 255, "NBVersion$", 's', ""},
    {'F', 261, "NBOS", 'i', ""},
    {'F', 70, "SystemWindowsVersion$", 's', ""},
    {'F', 110, "SystemWindowsDirectory$", 's', ""},
    {'F', 104, "SystemTotalMemory", 'l', ""},
    {'F', 138, "SystemFreeMemory", 'l', ""},
    {'F', 139, "SystemFreeResources", 'i', ""},
    {'F', 73, "PrinterGetOrientation", 'i', ""},
    {'F', 111, "PrintFile", 'i', "s"},
    {'F', 177, "mci", 'i', "s@s|@s"},
    // Errors, events and program control.
    {'C', 172, T_ERR, 0, "i"},
    {'C', 174, T_ERROR, 0, "i"},
    {'C', 182, T_DOEVENTS, 0, ""},
    {'F', 171, T_ERR, 'i', ""},
    {'F', 173, "erl", 'i', ""},
    {'F', 175, "Error$", 's', "|i"},
    {'F', 256, T_DOEVENTS, 'i', ""},
    // Arrays.
    {'C', 224, "ArraySort", 0, "s*"},
    {'C', 225, "ArraySort", 0, "i*"},
    {'C', 226, "ArraySort", 0, "l*"},
    {'C', 250, "ArraySort", 0, "d*"},
    {'C', 251, "ArraySort", 0, "f*"},
    {'F', 26, "ArrayDims", 'i', "a*"},
    {'F', 67, "ubound", 'i', "a*|i"},
    {'F', 68, "lbound", 'i', "a*|i"},
};

// Gives the base type without flags; proc_of adds the by-reference and array bits to the result.
// The two markers "@" and "*" must be consumed before and after the call, because they are not
// type letters.
uint16_t type_letter(char c) {
    switch (c) {
        case 'i':
            return BT_INTEGER;
        case 'l':
            return BT_LONG;
        case 's':
            return BT_STRING;
        case 'f':
            return BT_SINGLE;
        case 'd':
            return BT_DOUBLE;
        case 'g':
            return BT_DIALOG;
        // Covers 'a' and also any letter not listed above, so a mistyped letter in kDecls becomes
        // an argument of any type without an error.
        default:
            return BT_ANY;
    }
}

// The declaration in the writer's terms.
basic::BuiltinProc proc_of(const Decl& d) {
    // Starts from the defaults of BuiltinProc; members not set below, such as the result of a
    // command, keep them.
    basic::BuiltinProc p;
    // Function and command are tested by letter, and the remaining case is the entry point, in
    // practice the single row for main.
    p.kind = d.cls == 'F'   ? basic::BPROC_FUNCTION
             : d.cls == 'C' ? basic::BPROC_COMMAND
                            : basic::BPROC_ENTRY;
    // Name and token are both copied, though just one of them carries a value. The writer stores a
    // token in place of the text when it is given one.
    p.name = d.name.text;
    // The token takes one 16-bit word in the table, hence the narrowing.
    p.token = uint16_t(d.name.token);
    // Likewise a 16-bit word; the numbers used here, up to 289, need more than one byte.
    p.routine = uint16_t(d.routine);
    // The test matters: a command's result is 0, which type_letter would turn into BT_ANY.
    if (d.cls == 'F') p.result = type_letter(d.result);
    // Each round handles one argument or one bar. The loop's own step moves past the last
    // character used, so the body advances only over the extra markers.
    for (const char* a = d.args; *a; ++a) {
        if (*a == '|') {
            // The arguments collected so far are the required ones. "s|is" gives a minimum of 1
            // out of 3, and "|siiii" a minimum of 0 out of 5. Without a bar the minimum keeps its
            // default.
            p.minimum = int(p.args.size());
            // The bar is no argument itself; going on here keeps it from reaching type_letter,
            // which would add an argument of any type.
            continue;
        }
        // Begins at zero for each argument, so flags do not carry over from the one before.
        uint16_t w = 0;
        if (*a == '@') {
            w |= BT_BYREF;
            // Moves on to the type letter, which has to follow the "@" directly.
            ++a;
        }
        // Adds the base type below the flags: "@s" gives 0x0400 | 3 = 0x0403, the word the
        // writer's test expects for a string by reference.
        w |= type_letter(*a);
        // Looks one character ahead. After the last letter this reads the terminating zero, so the
        // access stays inside the string.
        if (a[1] == '*') {
            w |= BT_ARRAY;
            // Consumes the star, so that the next round starts at the next argument and not at the
            // marker.
            ++a;
        }
        // Position is meaning: the n-th word describes the n-th argument. "@i@i@i@i|s" yields four
        // by-reference integers, then a string, with a minimum of 4.
        p.args.push_back(w);
    }
    return p;
}

}  // namespace

// Builds the table afresh on each call and returns it by value, so the caller owns the bytes and
// may keep or change them.
std::vector<uint8_t> own_builtins_table() {
    basic::BuiltinsTableWriter table;
    // All procedures go in before the constants, which gives one section of each kind; mixing them
    // would open a new section at every change.
    for (const Decl& d : kDecls) table.procedure(proc_of(d));
    // -1 is 0xFFFF as a 16-bit integer, the bitwise complement of FALSE, so a bitwise NOT turns
    // one into the other as usual in BASIC.
    table.integer_constant("TRUE", -1);
    table.integer_constant("FALSE", 0);
    // Must come last: it closes the open constants section and adds the table's end word, 0xFFFF
    // each, and leaves the writer ready for a new table.
    return table.finish();
}

}  // namespace vekcom
