// Dialog templates of entity relations, documents and the relationship
// browser, as tables.
#include "relation_templates.h"

#include <vector>

#include "dialog_templates.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/resources.h"
#include "win/window_constants.h"

namespace entboxes {

namespace {

using win::dialogs::Item;
using win::dialogs::Template;

// Shared by the three templates below: a captioned pop-up with a system menu and a modal frame.
constexpr win::DWORD kFrame =
    win::DS_MODALFRAME | win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU;
// LBS_NOTIFY makes the list send selection changes and double-clicks to the dialog procedure.
// Without it the parent hears nothing.
constexpr win::DWORD kMulti =
    win::LBS_NOTIFY | win::LBS_MULTIPLESEL | win::WS_BORDER | win::WS_VSCROLL | win::WS_TABSTOP;
constexpr win::DWORD kSingle = win::LBS_NOTIFY | win::WS_BORDER | win::WS_VSCROLL | win::WS_TABSTOP;
// Id for static texts that are never addressed. Several items in one dialog can share it because
// nothing looks them up.
constexpr win::WORD kNoId = 0xFFFF;

// Positions and sizes are in dialog units, not pixels. The id is narrowed to a WORD, so it must
// fit in 16 bits.
Item key(int id, const char* cls, const char* text, win::DWORD style, short x, short y, short cx,
         short cy) {
    return {cls, text, static_cast<win::WORD>(id), style, x, y, cx, cy};
}
// Every push button is 50 by 14 units and a tab stop. Only one per template should pass
// default_button, since that is the button Enter presses.
Item push(int id, const char* text, short x, short y, bool default_button = false) {
    return key(id, "Button", text,
               (default_button ? win::BS_DEFPUSHBUTTON : win::BS_PUSHBUTTON) | win::WS_TABSTOP, x,
               y, 50, 14);
}

// Item order is also the tab order. The class "Trv" is not a system control, so it must be
// registered before the dialog is created. The group box spans x 4 to 184, and the list inside it
// ends at 92 + 88 = 180.
std::vector<win::BYTE> relate_entity() {
    Template t{kFrame, 20, 20, 300, 190, "Relate Entity", {}};
    t.items = {
        key(kNoId, "Static", "Entity:", 0, 6, 4, 30, 10),
        key(8805, "Static", "", 0, 40, 4, 254, 10),
        key(8834, "Button", "Select Entity", win::BS_GROUPBOX, 4, 16, 180, 150),
        key(8804, "Static", "", 0, 8, 26, 170, 10),
        key(8501, "Trv", "", win::WS_BORDER | win::WS_VSCROLL | win::WS_TABSTOP, 8, 38, 80, 124),
        key(8540, "ListBox", "", kMulti, 92, 38, 88, 124),
        push(8597, "Add", 188, 60),
        push(8598, "Remove", 188, 80),
        key(8550, "ListBox", "", kMulti, 188, 100, 106, 66),
        push(win::IDOK, "OK", 6, 172, true),
        push(win::IDCANCEL, "Cancel", 62, 172),
        push(kHelpButton, "&Help", 118, 172),
    };
    return win::dialogs::dialog_template_bytes(t);
}

// Ids such as 8597, 8598 and 8834 recur from the template above, which works because ids need to
// be unique only within one dialog. The combo box height of 60 includes its drop-down part.
// LBS_USETABSTOPS lets the right-hand list expand tab characters into columns.
std::vector<win::BYTE> setup_document() {
    Template t{kFrame, 30, 30, 270, 150, "Setup Document", {}};
    t.items = {
        key(8834, "Button", "Application Document", win::BS_GROUPBOX, 4, 4, 262, 120),
        key(8673, "ComboBox", "", win::CBS_DROPDOWNLIST | win::WS_VSCROLL | win::WS_TABSTOP, 8, 16,
            100, 60),
        key(8670, "ListBox", "", kMulti, 8, 32, 100, 88),
        push(8597, "Add >", 112, 40),
        push(8598, "< Remove", 112, 60),
        key(8547, "ListBox", "", kMulti | win::LBS_USETABSTOPS, 166, 16, 96, 104),
        push(win::IDOK, "OK", 6, 130, true),
        push(win::IDCANCEL, "Cancel", 62, 130),
        push(kHelpButton, "&Help", 118, 130),
    };
    return win::dialogs::dialog_template_bytes(t);
}

// Both lists are single-selection, and Switch is the default button. There is no IDOK item; Close
// carries IDCANCEL, so Escape does the same as pressing it.
std::vector<win::BYTE> browse_entity() {
    Template t{kFrame, 30, 30, 280, 160, "Entity Relationship Browser", {}};
    t.items = {
        key(8804, "Static", "", 0, 6, 4, 268, 10),
        key(kNoId, "Static", "Used By:", 0, 6, 18, 60, 10),
        key(8541, "ListBox", "", kSingle, 6, 30, 130, 104),
        key(kNoId, "Static", "Uses:", 0, 144, 18, 60, 10),
        key(8542, "ListBox", "", kSingle, 144, 30, 130, 104),
        push(8591, "Switch", 6, 140, true),
        push(8592, "Go back", 62, 140),
        push(win::IDCANCEL, "Close", 118, 140),
        push(kHelpButton, "&Help", 174, 140),
    };
    return win::dialogs::dialog_template_bytes(t);
}

}  // namespace

// The static table is built on the first call and lives until the program ends, so the template
// bytes stay valid after this returns. The names registered here are the ones a dialog must be
// opened with.
void register_relation_templates(win::HINSTANCE instance) {
    static const std::pair<const char*, std::vector<win::BYTE>> templates[] = {
        {"RELENTITY", relate_entity()},
        {"SETDOC", setup_document()},
        {"BROWSEENTITY", browse_entity()},
    };
    for (const auto& [name, bytes] : templates)
        win::resources::register_resource(instance, win::RT_DIALOG, name, bytes);
}

}  // namespace entboxes
