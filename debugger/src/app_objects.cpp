// The application's objects through the engine's debug procedure, and the
// property vocabulary of the controls.
#include "app_objects.h"

#include <algorithm>
#include <vector>

#include "frame.h"
#include "hlvapi.h"
#include "mark_characters.h"
#include "qv/marks.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/messages.h"
#include "win/text.h"
#include "win/window.h"

namespace hlv {

namespace {

// Every property name, in the order the lists show them.
constexpr std::string_view kVocabulary[] = {
    "ACCELERATOR", "ACCESSDATA",      "ACCESSPOS",      "ARRANGEICONS",   "ARRAY",
    "BACKCOLOR",   "BITMAP",          "CANCEL",         "CHECK",          "CLICKPOS",
    "CLIENTSIZE",  "COLDATA",         "COLUMN",         "CONV",           "CTRLMAP",
    "DDEDATA",     "DDEERROR",        "DDEITEM",        "DDELINK",        "DDESERVICE",
    "DDETOPIC",    "DEFAULT",         "DEFPROP",        "DESTROY_FLAG",   "DROPDOWN",
    "ENABLED",     "FOCUS",           "FONT",           "FORECOLOR",      "HANDLE",
    "HELPTEXT",    "HPOSITION",       "ICON",           "IDLEPROC",       "IMAGECLIP",
    "IMAGECOUNT",  "ITEMSTYLE",       "LABEL",          "LIMIT",          "LIST",
    "MDIACTIVE",   "MDIFRAME",        "MISC",           "MODIFIED",       "MV",
    "NEXT",        "NOTEDB",          "NOTEDBLIST",     "NOTEFIELD",      "NOTELIST",
    "NOTEPOS",     "NOTEPOSTFORMULA", "NOTEPREFORMULA", "ORIG_BACKCOLOR", "ORIG_ENABLED",
    "ORIG_FONT",   "ORIG_FORECOLOR",  "ORIG_HIGH",      "ORIG_LABEL",     "ORIG_LIST",
    "ORIG_TEXT",   "ORIG_VALUE",      "ORIG_VISIBLE",   "ORIG_WIDE",      "ORIG_X",
    "ORIG_Y",      "PARENT",          "PART",           "POPUP_LIMIT",    "POS",
    "PREVIOUS",    "PREVSELPOS",      "QBFLIST",        "QBFPOS",         "QBFSTATUS",
    "REDRAW",      "REPOS_TYPE",      "ROWDATA",        "SELECTION",      "SELPOS",
    "SIZE",        "STATUSLINE",      "TABLE",          "TEXT",           "TYPE",
    "VALID",       "VALUE",           "VISIBLE",        "VPOSITION",
};

// The names that apply to each group of control types (blank separated).
struct TypeNames {
    // Both texts are compared word by word in has_word(). Words need exactly one blank between
    // them: a doubled, leading or trailing blank would add an empty word, and the empty type used
    // when the engine gives no answer would then match that row.
    std::string_view types, names;
};
// Each type stands in one row only. PropertyListOfType() does not stop at the first match, so a
// type entered twice would take the names of the later row. A name must also be spelled as in
// kVocabulary, because the output is driven by that table and a name found only here would not
// appear.
constexpr TypeNames kTypeNames[] = {
    {"EDITFIELD EDITBOX",
     "BACKCOLOR CLIENTSIZE COLUMN CONV DDEDATA DDEERROR DDEITEM DDELINK DDESERVICE DDETOPIC "
     "DEFPROP ENABLED FOCUS FONT FORECOLOR HANDLE MISC MODIFIED MV NEXT NOTEDB NOTEFIELD "
     "ORIG_BACKCOLOR ORIG_ENABLED ORIG_FONT ORIG_FORECOLOR ORIG_HIGH ORIG_LABEL ORIG_LIST "
     "ORIG_TEXT ORIG_VALUE ORIG_VISIBLE ORIG_WIDE ORIG_X ORIG_Y PARENT PART POS PREVIOUS REDRAW "
     "SELECTION SELPOS SIZE TABLE TEXT TYPE VALID VISIBLE"},
    {"EDITTABLE",
     "ACCESSDATA ACCESSPOS ARRAY BACKCOLOR CLICKPOS CLIENTSIZE COLDATA COLUMN CONV DEFPROP "
     "ENABLED FOCUS FONT FORECOLOR HANDLE LABEL LIMIT LIST MISC MODIFIED MV NEXT NOTEDB NOTEFIELD "
     "ORIG_BACKCOLOR ORIG_ENABLED ORIG_FONT ORIG_FORECOLOR ORIG_HIGH ORIG_LABEL ORIG_LIST "
     "ORIG_TEXT ORIG_VALUE ORIG_VISIBLE ORIG_WIDE ORIG_X ORIG_Y PARENT PART POS PREVIOUS "
     "PREVSELPOS REDRAW ROWDATA SELECTION SELPOS SIZE TABLE TEXT TYPE VALID VALUE VISIBLE"},
    {"STATIC GROUPBOX",
     "BACKCOLOR DEFPROP ENABLED FONT FORECOLOR HANDLE MISC NOTEDB NOTEFIELD ORIG_BACKCOLOR "
     "ORIG_ENABLED ORIG_FONT ORIG_FORECOLOR ORIG_HIGH ORIG_TEXT ORIG_VISIBLE ORIG_WIDE ORIG_X "
     "ORIG_Y PARENT REDRAW SIZE TEXT TYPE VISIBLE"},
    {"HSCROLLBAR VSCROLLBAR",
     "BACKCOLOR COLUMN CONV DEFPROP ENABLED HANDLE HPOSITION MISC MV NEXT ORIG_BACKCOLOR "
     "ORIG_ENABLED ORIG_HIGH ORIG_VISIBLE ORIG_WIDE ORIG_X ORIG_Y PARENT PART POS PREVIOUS REDRAW "
     "SIZE TABLE TYPE VALID VISIBLE VPOSITION"},
    {"LISTBOX COMBOBOX",
     "BACKCOLOR BITMAP CLIENTSIZE COLUMN CONV DEFPROP DROPDOWN ENABLED FOCUS FONT FORECOLOR "
     "HANDLE LIMIT LIST MISC MODIFIED MV NEXT NOTEDB NOTEFIELD ORIG_BACKCOLOR ORIG_ENABLED "
     "ORIG_FONT ORIG_FORECOLOR ORIG_HIGH ORIG_LABEL ORIG_LIST ORIG_TEXT ORIG_VALUE ORIG_VISIBLE "
     "ORIG_WIDE ORIG_X ORIG_Y PARENT PART POS PREVIOUS REDRAW SELECTION SELPOS SIZE TABLE TEXT "
     "TYPE VALID VISIBLE"},
    {"CHECKBOX CHECKBMP PUSHBUTTON PUSHBMP RADIOBUTTON RADIOBMP RADIOGROUP",
     "BACKCOLOR BITMAP CANCEL CHECK COLUMN CONV DEFAULT DEFPROP ENABLED FONT FORECOLOR HANDLE "
     "IMAGECLIP IMAGECOUNT LABEL MISC MV NEXT NOTEDB NOTEFIELD ORIG_BACKCOLOR ORIG_ENABLED "
     "ORIG_FONT ORIG_FORECOLOR ORIG_HIGH ORIG_LABEL ORIG_TEXT ORIG_VALUE ORIG_VISIBLE ORIG_WIDE "
     "ORIG_X ORIG_Y PARENT PART POS PREVIOUS REDRAW SIZE TABLE TEXT TYPE VALID VALUE VISIBLE"},
    {"ICON BITMAP",
     "BACKCOLOR BITMAP DEFPROP ENABLED FOCUS HANDLE ICON IMAGECLIP MISC NEXT ORIG_BACKCOLOR "
     "ORIG_ENABLED ORIG_HIGH ORIG_TEXT ORIG_VISIBLE ORIG_WIDE ORIG_X ORIG_Y PARENT PREVIOUS "
     "REDRAW SIZE TEXT TYPE VISIBLE"},
    {"WINDOW",
     "ARRANGEICONS BACKCOLOR CANCEL CLIENTSIZE CTRLMAP DEFAULT DEFPROP DESTROY_FLAG ENABLED FOCUS "
     "HANDLE ICON MDIACTIVE MDIFRAME MISC NEXT NOTEDBLIST NOTELIST NOTEPOS NOTEPOSTFORMULA "
     "NOTEPREFORMULA ORIG_BACKCOLOR ORIG_ENABLED ORIG_HIGH ORIG_TEXT ORIG_VISIBLE ORIG_WIDE "
     "ORIG_X ORIG_Y PARENT PREVIOUS QBFLIST QBFPOS QBFSTATUS REDRAW REPOS_TYPE SIZE STATUSLINE "
     "TEXT TYPE VISIBLE"},
};

// The blanks at both ends and at each line break matter: IsPropertyChangeable() searches for the
// name with a blank on either side, so without the last one VPOSITION would not be found.
constexpr std::string_view kChangeable =
    " ACCELERATOR ACCESSDATA ACCESSPOS ARRANGEICONS ARRAY BACKCOLOR BITMAP CANCEL CHECK COLDATA "
    "DDEDATA DDEITEM DDELINK DDESERVICE DDETOPIC DEFAULT DEFPROP DESTROY_FLAG DROPDOWN ENABLED "
    "FOCUS FONT FORECOLOR HELPTEXT HPOSITION ICON IDLEPROC IMAGECLIP IMAGECOUNT ITEMSTYLE LABEL "
    "LIST MDIACTIVE MISC MODIFIED NEXT NOTELIST NOTEPOS NOTEPREFORMULA PREVIOUS QBFLIST QBFPOS "
    "REDRAW ROWDATA SELECTION SELPOS STATUSLINE TEXT VALUE VISIBLE VPOSITION ";

// A value longer than this is shown cut to one less and marked.
constexpr std::size_t kLongestValue = 80;

// A word of a blank-separated list.
bool has_word(std::string_view list, std::string_view word) {
    // With "ICON BITMAP" the first word runs from 0 to 4 and the second from 5 to 11, where min()
    // replaces the failed search by the list's size; at then becomes 12 and ends the loop. Whole
    // words are compared, so "BIT" does not match BITMAP.
    for (std::size_t at = 0; at <= list.size();) {
        const std::size_t end = std::min(list.find(' ', at), list.size());
        if (list.substr(at, end - at) == word) return true;
        at = end + 1;
    }
    return false;
}

// The engine's answer to a debug procedure request about the windows: only
// inside an event handler.
std::optional<std::string> ask(std::vector<std::string> args) {
    if (!IsEventContext()) return std::nullopt;
    // These pointers refer to the strings in args, which must stay unchanged until the call has
    // returned.
    std::vector<const char*> texts;
    for (const std::string& a : args) texts.push_back(a.c_str());
    const char* command = texts.front();
    // The command is passed by itself and left out of the count: the four strings of ListWindows()
    // become the command UTILITY and three arguments.
    char* answer =
        CallDebugProc(command, 1, static_cast<std::int16_t>(texts.size() - 1), texts.data() + 1);
    if (!answer) return std::nullopt;
    // The answer is copied before its block is released. An empty answer gives an empty string,
    // which callers can tell from no answer at all.
    std::string out(answer);
    FreeLocked(answer);
    return out;
}

// Compares upper-cased characters as unsigned values, so that codes above 127 sort after the ASCII
// letters even where char is signed. When one name is the beginning of the other, the shorter
// comes first.
bool less_nocase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(win::text::upper(x)) <
               static_cast<unsigned char>(win::text::upper(y));
    });
}

}  // namespace

std::string ListWindows() {
    // An empty object with the type WINDOW asks for the windows; ListControls() does the reverse,
    // naming the window and leaving the type empty. In both, no answer and an empty list look the
    // same to the caller.
    return ask({"UTILITY", "OBJECTLIST", "", "WINDOW"}).value_or("");
}

std::string ListControls(std::string_view window) {
    return ask({"UTILITY", "OBJECTLIST", std::string(window), ""}).value_or("");
}

std::string ListControlNames(std::string_view window) {
    return ControlNamesOf(ListControls(window));
}

std::string ControlNamesOf(std::string_view list) {
    if (list.empty()) return {};
    std::vector<std::string_view> names;
    for (std::string_view name : qv::split(list, qv::FIELD_MARK)) {
        // Only the first point counts: "MAIN.OK" becomes "OK", "MAIN.A.B" becomes "A.B", and a
        // name without a point stays whole.
        const std::size_t point = name.find('.');
        names.push_back(point == std::string_view::npos ? name : name.substr(point + 1));
    }
    return qv::join(names, qv::FIELD_MARK);
}

std::string PropertyLines(std::string_view names, std::string_view values, bool answered,
                          const std::uint8_t marks[5]) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    // Stays true while a value is left to take. With the names A, B, C and two values, A and B
    // take one each; no mark follows the second, so C gets the offer to double-click. An answer
    // that is empty still counts as one empty value, shown as '' for the first name.
    bool more = answered;
    for (std::string_view name : qv::split(names, qv::RECORD_MARK)) {
        if (!more) {
            lines.push_back(std::string(name) + "    <Double-click to see value>");
            continue;
        }
        const std::size_t end = values.find(qv::RECORD_MARK, at);
        const std::string_view value =
            values.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        // The length is measured before the marks are replaced: 80 characters are shown whole,
        // while 81 are cut to 79 and marked.
        const bool cut = value.size() > kLongestValue;
        std::string shown(cut ? value.substr(0, kLongestValue - 1) : value);
        ShowMarks(shown, marks);
        lines.push_back(std::string(name) + "    '" + shown + (cut ? "...more'" : "'"));
        more = end != std::string_view::npos;
        // After the last value end is npos and this wraps to 0, which does no harm because more is
        // now false and at is not read again.
        at = end + 1;
    }
    return qv::join(lines, qv::RECORD_MARK);
}

std::optional<std::string> GetProperty(std::string_view objects, std::string_view properties) {
    return ask({"GET_PROPERTY", std::string(objects), std::string(properties)});
}

bool IsPropertyChangeable(std::string_view name) {
    // A name containing a blank is refused first, since "TEXT VALUE" would otherwise match two
    // neighbouring words of the list.
    return !name.empty() && name.find(' ') == std::string_view::npos &&
           kChangeable.find(" " + std::string(name) + " ") != std::string_view::npos;
}

std::string PropertyListOfType(std::string_view type) {
    std::string_view applies;
    // Separates an unknown type from one whose names do not apply: for an unknown or empty type
    // every name is listed as applying.
    bool known = false;
    for (const TypeNames& t : kTypeNames)
        if (has_word(t.types, type)) {
            applies = t.names;
            known = true;
        }
    std::vector<std::string> names;
    for (std::string_view name : kVocabulary) {
        if (!known || has_word(applies, name)) {
            names.emplace_back(name);
        } else {
            // For the type ICON, "ACCELERATOR" becomes "accelerator." here. The point at the end
            // is what JoinVisibleNames() goes by when it drops such names.
            std::string lower(name);
            for (char& c : lower)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            names.push_back(lower + ".");
        }
    }
    return qv::join(names, qv::RECORD_MARK);
}

std::string GetPropertyNames(std::string_view object, int* count) {
    // Without an answer the type is empty, so the whole vocabulary comes back unmarked.
    const std::string type = GetProperty(object, "TYPE").value_or("");
    const std::string list = PropertyListOfType(type);
    // The pieces are views into list, which therefore has to live until the join; sorting moves
    // only the views.
    std::vector<std::string_view> names = qv::split(list, qv::RECORD_MARK);
    // Names that do not apply are in lower case by now, so a sort that heeded case would put them
    // all after the others.
    std::stable_sort(names.begin(), names.end(), less_nocase);
    // Counts the names marked as not applying too, not just those JoinVisibleNames() would keep.
    // The pointer may be null.
    if (count) *count = static_cast<int>(names.size());
    return qv::join(names, qv::RECORD_MARK);
}

std::string JoinVisibleNames(std::string_view list) {
    std::vector<std::string_view> shown;
    // The test for an empty name must come first, because back() on an empty view is undefined.
    for (std::string_view name : qv::split(list, qv::RECORD_MARK))
        if (!name.empty() && name.back() != '.') shown.push_back(name);
    return qv::join(shown, qv::RECORD_MARK);
}

void FillListFromText(win::HWND dialog, int item, std::string_view text, char separator, bool reset,
                      bool combo) {
    const win::HWND list = item ? win::GetDlgItem(dialog, item) : dialog;
    const win::UINT add = combo ? win::CB_ADDSTRING : win::LB_ADDSTRING;
    // Done before the check for empty text, so that an empty text with reset set leaves an empty
    // list.
    if (reset) win::SendMessage(list, combo ? win::CB_RESETCONTENT : win::LB_RESETCONTENT, 0, 0);
    if (text.empty()) return;
    // Empty pieces are skipped below, so a leading separator needs its own entry: with ',' as
    // separator, ",A,,B" gives "<null>", "A" and "B".
    if (text.front() == separator)
        win::SendMessage(list, add, 0, reinterpret_cast<win::LPARAM>("<null>"));
    for (std::string_view piece : qv::split(text, separator)) {
        if (piece.empty()) continue;
        // A piece is a view without a terminating zero, while the message takes a C string, so it
        // needs its own copy.
        const std::string entry(piece);
        win::SendMessage(list, add, 0, reinterpret_cast<win::LPARAM>(entry.c_str()));
    }
}

}  // namespace hlv
