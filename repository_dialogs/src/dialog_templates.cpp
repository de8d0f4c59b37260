// The library's dialog templates.
#include "dialog_templates.h"

#include <vector>

#include "template_items.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/resources.h"
#include "win/window_constants.h"

namespace entboxes {

namespace {

using namespace templates;

// The application chooser: open, run, select or delete an application.
const std::vector<win::BYTE>& open_app_template() {
    // The table is encoded on the first call only and kept in a function-local static, so the
    // returned reference stays valid until the program ends. Positions and sizes are dialog units,
    // and the order of the items is also the tab order, so a moved line changes how the keyboard
    // walks the box.
    static const std::vector<win::BYTE> bytes = win::dialogs::dialog_template_bytes({
        kDialogStyle,
        30,
        30,
        230,
        150,
        "Open Application",
        {
            label("Application:", 6, 8),
            Item{"ComboBox", "", static_cast<win::WORD>(kApplicationCombo),
                 win::CBS_DROPDOWN | win::CBS_AUTOHSCROLL | win::WS_VSCROLL | win::WS_TABSTOP, 70,
                 6, 90, 80},
            label("Title:", 6, 26),
            Item{"Edit", "", static_cast<win::WORD>(kApplicationTitle),
                 win::ES_READONLY | win::ES_AUTOHSCROLL | win::WS_BORDER, 70, 24, 150, 12},
            label("User Name:", 6, 48),
            edit(kUserNameEdit, 70, 46, 90),
            label("User Password:", 6, 66),
            edit(kPasswordEdit, 70, 64, 90, win::ES_PASSWORD),
            button(win::IDOK, "OK", 6, 126, true),
            button(win::IDCANCEL, "Cancel", 62, 126),
            button(kHelpButton, "&Help", 118, 126),
            button(kAbstractButton, "&Abstract...", 174, 126),
        },
    });
    return bytes;
}

// The login box of a named application.
const std::vector<win::BYTE>& run_app_template() {
    // The user name and password edits carry the same ids as in the application chooser, so code
    // that reads them by id works on either box. The ES_PASSWORD style is what hides the typed
    // text.
    static const std::vector<win::BYTE> bytes = win::dialogs::dialog_template_bytes({
        kDialogStyle,
        40,
        40,
        180,
        80,
        "Login",
        {
            label("User Name:", 6, 10),
            edit(kUserNameEdit, 60, 8, 110),
            label("Password:", 6, 28),
            edit(kPasswordEdit, 60, 26, 110, win::ES_PASSWORD),
            button(win::IDOK, "OK", 6, 58, true),
            button(win::IDCANCEL, "Cancel", 62, 58),
            button(kHelpButton, "&Help", 118, 58),
        },
    });
    return bytes;
}

// The entity chooser: types and classes in an outline, the entities of the
// chosen one in a sorted simple combo box.
const std::vector<win::BYTE>& open_entity_template() {
    // "Trv" is no standard window class: it must be registered before this dialog is created, or
    // Windows fails the creation of the whole box. The class label has the same number, 8804, as
    // the title edit of the application chooser, which is no clash because ids need to differ only
    // within one dialog.
    static const std::vector<win::BYTE> bytes = win::dialogs::dialog_template_bytes({
        kDialogStyle,
        30,
        30,
        260,
        170,
        "Select Entity",
        {
            label("Application:", 6, 6),
            shown(kApplicationLabel, 70, 6, 180),
            label("Type/Class:", 6, 18),
            shown(kTypeClassLabel, 70, 18, 180),
            Item{"Trv", "", static_cast<win::WORD>(kTypeOutline),
                 win::WS_BORDER | win::WS_VSCROLL | win::WS_TABSTOP, 6, 32, 110, 110},
            label("Entity:", 124, 32),
            Item{"ComboBox", "", static_cast<win::WORD>(kEntityCombo),
                 win::CBS_SIMPLE | win::CBS_SORT | win::CBS_AUTOHSCROLL | win::WS_VSCROLL |
                     win::WS_TABSTOP,
                 124, 44, 130, 98},
            button(win::IDOK, "OK", 6, 150, true),
            button(win::IDCANCEL, "Cancel", 62, 150),
            button(kHelpButton, "&Help", 118, 150),
            check(kTreeCompile, "Tree Compile", 180, 152),
            check(kTreeDelete, "Tree Delete", 180, 152),
        },
    });
    return bytes;
}

}  // namespace

// Must run before a dialog is opened by one of these names from this module.
void register_dialog_templates(win::HINSTANCE instance) {
    // The strings here are the lookup keys: a renamed template has to be renamed where it is
    // opened too.
    win::resources::register_resource(instance, win::RT_DIALOG, "OPENAPP", open_app_template());
    win::resources::register_resource(instance, win::RT_DIALOG, "RUNTIME_RUNAPP",
                                      run_app_template());
    // The first registration also builds the bytes, since the template functions do their work
    // when first called.
    win::resources::register_resource(instance, win::RT_DIALOG, "OPENENTITY",
                                      open_entity_template());
}

}  // namespace entboxes
