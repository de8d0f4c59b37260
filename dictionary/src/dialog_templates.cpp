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

}  // namespace

void register_dialog_templates(win::HINSTANCE instance) {
    win::resources::register_resource(instance, win::RT_DIALOG, "OPENTBL", open_table_template());
}

}  // namespace dictkit
