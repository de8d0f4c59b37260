/*
 * Splits the text of one object definition into a typed DefinitionRecord, and looks up a type name
 * in a fixed table that gives its object type, window class and default style. The two jobs share
 * no state: read_definition copies each field it keeps, so the record does not depend on the text
 * afterwards, and object_type is a plain search. A definition that is too short is refused, while
 * one that merely stops early is filled up with empty fields.
 */
#include "definition.h"

#include <string_view>
#include <vector>

#include "form_class.h"
#include "next_part.h"
#include "qv/marks.h"
#include "win/control_constants.h"
#include "win/window_constants.h"

namespace quorvue {

namespace {

using namespace win;

struct TypeEntry {
    const char* name;
    PSOBJTYPE type;
    const char* windowClass;
    DWORD style;
};

// EDITTABLE's grid style bits in the low word of its default style.
constexpr DWORD kGridStyle = 0x41CC;

// Two names may lead to one type: FIELD repeats EDITFIELD and EDIT repeats EDITBOX, so a change to
// one row of such a pair belongs in the other too. OT_COMBOEDIT and OT_VBCONTROL have no row, so
// no type name yields them.
const TypeEntry kTypes[] = {
    {"WINDOW", OT_WINDOW, kFormClass, WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW},
    {"EDITFIELD", OT_EDITFIELD, "Edit", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL},
    {"FIELD", OT_EDITFIELD, "Edit", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL},
    {"EDITBOX", OT_EDITBOX, "Edit",
     WS_CHILD | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
         ES_AUTOHSCROLL},
    {"EDIT", OT_EDITBOX, "Edit",
     WS_CHILD | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
         ES_AUTOHSCROLL},
    {"PUSHBUTTON", OT_PUSHBUTTON, "Button", WS_CHILD | BS_PUSHBUTTON},
    {"CHECKBOX", OT_CHECKBOX, "Button", WS_CHILD | BS_AUTOCHECKBOX},
    {"RADIOBUTTON", OT_RADIOBUTTON, "Button", WS_CHILD | BS_AUTORADIOBUTTON},
    {"GROUPBOX", OT_GROUPBOX, "Button", WS_CHILD | BS_GROUPBOX},
    {"RADIOGROUP", OT_RADIOGROUP, "Static", WS_CHILD | WS_CLIPCHILDREN},
    {"STATIC", OT_STATIC, "STATIC", WS_CHILD},
    {"LISTBOX", OT_LISTBOX, "LISTBOX",
     WS_CHILD | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS | LBS_USETABSTOPS},
    {"COMBOBOX", OT_COMBOBOX, "COMBOBOX",
     WS_CHILD | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_SORT},
    {"BITMAP", OT_BITMAP, "Static", WS_CHILD | SS_USERITEM},
    {"ICON", OT_ICON, kFormClass, WS_CHILD | WS_MINIMIZE | WS_CLIPSIBLINGS},
    {"PUSHBMP", OT_PUSHBMP, "Button", WS_CHILD | BS_OWNERDRAW},
    {"RADIOBMP", OT_RADIOBMP, "Button", WS_CHILD | BS_OWNERDRAW},
    {"CHECKBMP", OT_CHECKBMP, "Button", WS_CHILD | BS_OWNERDRAW},
    {"EDITTABLE", OT_EDITTABLE, "EditTbl", WS_CHILD | WS_BORDER | kGridStyle},
    {"HSCROLLBAR", OT_HSCROLLBAR, "SCROLLBAR", WS_CHILD | SBS_HORZ},
    {"VSCROLLBAR", OT_VSCROLLBAR, "SCROLLBAR", WS_CHILD | SBS_VERT},
    {"MENU", OT_MENU, nullptr, 0},
    {"STATUS", OT_STATUS, "Static", WS_CHILD | WS_BORDER},
    {"MDICLIENT", OT_MDICLIENT, "MDICLIENT",
     WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL},
    {"RTFBOX", OT_RTFBOX, "RtfControl", WS_CHILD},
};

}  // namespace

ObjectType object_type(const std::string& typeName, const std::string& classText) {
    for (const TypeEntry& entry : kTypes) {
        if (typeName != entry.name) continue;
        ObjectType t{entry.type, entry.windowClass, entry.style};
        // The class text matters for this type alone. The change is made in the returned copy, and
        // the table keeps "EditTbl".
        if (entry.type == OT_EDITTABLE && classText == "DataTbl") t.windowClass = "DataTbl";
        return t;
    }
    return {};
}

bool read_definition(const std::string& definition, DefinitionRecord& record) {
    // Reset first, so that a refused definition does not leave the values of an earlier one in the
    // record.
    record = DefinitionRecord{};
    // The pieces are views into the definition, which stays alive during the call; text() makes
    // the copies that the record keeps.
    std::vector<std::string_view> fields = qv::split(definition, qv::VALUE_MARK);
    // The first four fields must be followed by more text.
    if (fields.size() < 5 || (fields.size() == 5 && fields[4].empty())) return false;
    // Missing fields become empty and those after the 45th are dropped, so each index used below
    // exists. A definition of six fields reads as empty from index 6 on.
    fields.resize(45);
    auto text = [&](std::size_t n) { return std::string(fields[n]); };
    auto number = [&](std::size_t n) { return part_number(std::string(fields[n]).c_str()); };
    // The cast keeps the low 16 bits, so 65537 would be stored as 1.
    auto word = [&](std::size_t n) { return static_cast<WORD>(number(n)); };
    auto dword = [&](std::size_t n) { return static_cast<DWORD>(number(n)); };

    record.name = text(0);
    record.classText = text(1);
    record.typeName = text(2);
    record.parent = text(3);
    record.x = text(4);
    record.y = text(5);
    record.width = word(6);
    record.height = word(7);
    record.text = text(8);
    record.enabled = word(9);
    record.visible = word(10);
    record.style = dword(11);
    record.flags = dword(12);
    record.tabAnchor = text(13);
    record.picture = text(14);
    record.icon = text(15);
    record.background = dword(16);
    record.foreground = dword(17);
    record.font = text(18);
    record.misc = text(19);
    record.handlers = text(20);
    record.rpst = text(21);
    record.listItems = text(22);
    record.checkState = text(23);
    record.scrollRanges = text(24);
    record.scrollSteps = text(25);
    record.textLimit = text(26);
    record.images = word(27);
    record.gridOptions = word(28);
    record.extraStyle = text(29);
    record.tabStops = text(30);
    record.columnTitles = text(31);
    // Fields 32 to 39 and field 44 have no place in the record and are passed over.
    record.ddeLink = text(40);
    record.ddeItem = text(41);
    record.ddeTopic = text(42);
    record.ddeService = text(43);
    return true;
}

}  // namespace quorvue
