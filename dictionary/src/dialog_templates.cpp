// The library's dialog templates.
#include "dialog_templates.h"

#include <vector>

#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/resources.h"
#include "win/window_constants.h"

namespace dictkit {

namespace {

const std::vector<win::BYTE>& open_table_template() {
    using win::dialogs::Item;
    static const std::vector<win::BYTE> bytes = win::dialogs::dialog_template_bytes({
        win::DS_MODALFRAME | win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU,
        20,
        20,
        200,
        120,
        "File Open",
        {
            Item{"Static", "&Tables:", 100, 0, 8, 6, 120, 10},
            Item{"ListBox", "", static_cast<win::WORD>(kOpenTableList),
                 win::LBS_NOTIFY | win::WS_VSCROLL | win::WS_BORDER | win::WS_TABSTOP, 8, 18, 130,
                 94},
            Item{"Button", "OK", win::IDOK, win::BS_DEFPUSHBUTTON | win::WS_TABSTOP, 146, 18, 46,
                 14},
            Item{"Button", "Cancel", win::IDCANCEL, win::BS_PUSHBUTTON | win::WS_TABSTOP, 146, 36,
                 46, 14},
            Item{"Button", "&Help", static_cast<win::WORD>(kOpenTableHelp),
                 win::BS_PUSHBUTTON | win::WS_TABSTOP, 146, 54, 46, 14},
        },
    });
    return bytes;
}

const std::vector<win::BYTE>& heading_template() {
    using win::dialogs::Item;
    static const std::vector<win::BYTE> bytes = win::dialogs::dialog_template_bytes({
        win::DS_MODALFRAME | win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU,
        20,
        20,
        200,
        90,
        "Column Heading",
        {
            Item{"Edit", "", static_cast<win::WORD>(kHeadingText),
                 win::ES_MULTILINE | win::ES_AUTOVSCROLL | win::WS_VSCROLL | win::WS_BORDER |
                     win::WS_TABSTOP,
                 8, 8, 130, 74},
            Item{"Button", "OK", win::IDOK, win::BS_DEFPUSHBUTTON | win::WS_TABSTOP, 146, 8, 46,
                 14},
            Item{"Button", "Cancel", win::IDCANCEL, win::BS_PUSHBUTTON | win::WS_TABSTOP, 146, 26,
                 46, 14},
        },
    });
    return bytes;
}

const std::vector<win::BYTE>& remove_indexes_template() {
    using win::dialogs::Item;
    static const std::vector<win::BYTE> bytes = win::dialogs::dialog_template_bytes({
        win::DS_MODALFRAME | win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU,
        20,
        20,
        220,
        120,
        "Remove Relational Indexes",
        {
            Item{"Static", "Indexed to:", 100, 0, 8, 6, 80, 10},
            Item{"ListBox", "", static_cast<win::WORD>(kIndexedTo),
                 win::WS_VSCROLL | win::WS_BORDER | win::WS_TABSTOP, 8, 18, 80, 94},
            Item{"Static", "Indexed from:", 103, 0, 96, 6, 80, 10},
            Item{"ListBox", "", static_cast<win::WORD>(kIndexedFrom),
                 win::WS_VSCROLL | win::WS_BORDER | win::WS_TABSTOP, 96, 18, 80, 94},
            Item{"Button", "Remove", win::IDOK, win::BS_DEFPUSHBUTTON | win::WS_TABSTOP, 184, 18,
                 30, 14},
            Item{"Button", "Cancel", win::IDCANCEL, win::BS_PUSHBUTTON | win::WS_TABSTOP, 184, 36,
                 30, 14},
        },
    });
    return bytes;
}

}  // namespace

void register_dialog_templates(win::HINSTANCE instance) {
    win::resources::register_resource(instance, win::RT_DIALOG, "OPENTBL", open_table_template());
    win::resources::register_resource(instance, win::RT_DIALOG, "SetHeading", heading_template());
    win::resources::register_resource(instance, win::RT_DIALOG, "REMRELINDX",
                                      remove_indexes_template());
}

}  // namespace dictkit
