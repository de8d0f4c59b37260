// The definition record of one engine-built object: the fields of a definition
// of START_QVWIN's definition list, and the map from object type names to
// window classes and default styles.
#pragma once

#include <string>

#include "win/types.h"

namespace quorvue {

// PSOBJTYPE: the object types of engine-built windows.
enum PSOBJTYPE : win::WORD {
    OT_NONE = 0,
    OT_WINDOW = 1,
    OT_EDITFIELD = 2,
    OT_EDITBOX = 3,
    OT_PUSHBUTTON = 4,
    OT_CHECKBOX = 5,
    OT_RADIOBUTTON = 6,
    OT_GROUPBOX = 7,
    OT_RADIOGROUP = 8,
    OT_STATIC = 9,
    OT_LISTBOX = 10,
    OT_COMBOBOX = 11,
    OT_COMBOEDIT = 12,
    OT_BITMAP = 13,
    OT_ICON = 14,
    OT_PUSHBMP = 15,
    OT_RADIOBMP = 16,
    OT_CHECKBMP = 17,
    OT_EDITTABLE = 18,
    OT_HSCROLLBAR = 19,
    OT_VSCROLLBAR = 20,
    OT_MENU = 21,
    OT_STATUS = 22,
    OT_MDICLIENT = 23,
    OT_RTFBOX = 24,
    OT_VBCONTROL = 25,
};

// The fields of one definition, as read (45 fields separated by VALUE_MARK).
struct DefinitionRecord {
    std::string name;           // 0
    std::string classText;      // 1
    std::string typeName;       // 2
    std::string parent;         // 3
    std::string x, y;           // 4, 5: a number, optionally ":" and a screen page
    win::WORD width = 0;        // 6
    win::WORD height = 0;       // 7
    std::string text;           // 8
    win::WORD enabled = 0;      // 9
    win::WORD visible = 0;      // 10
    win::DWORD style = 0;       // 11
    win::DWORD flags = 0;       // 12: PSS in the low word, PSX in the high word
    std::string tabAnchor;      // 13
    std::string picture;        // 14
    std::string icon;           // 15
    win::DWORD background = 0;  // 16
    win::DWORD foreground = 0;  // 17
    std::string font;           // 18
    std::string misc;           // 19
    std::string handlers;       // 20
    std::string rpst;           // 21
    std::string listItems;      // 22
    std::string checkState;     // 23
    std::string scrollRanges;   // 24
    std::string scrollSteps;    // 25
    std::string textLimit;      // 26
    win::WORD images = 0;       // 27
    win::WORD gridOptions = 0;  // 28
    std::string extraStyle;     // 29
    std::string tabStops;       // 30
    std::string columnTitles;   // 31
    std::string ddeLink, ddeItem, ddeTopic, ddeService;  // 40 to 43
};

// Reads a definition into the record; false when it ends within its first four
// fields (such a definition is skipped).
bool read_definition(const std::string& definition, DefinitionRecord& record);

// The type map entry of a type name (compared exactly).
struct ObjectType {
    PSOBJTYPE type = OT_NONE;
    const char* windowClass = nullptr;  // null: a MENU, built as a menu
    win::DWORD defaultStyle = 0;
};
// OT_NONE for a type outside the map.
ObjectType object_type(const std::string& typeName, const std::string& classText);

}  // namespace quorvue
