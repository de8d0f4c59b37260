// The library's module-wide state.
#include "module_state.h"

#include "application_properties.h"
#include "checkout_templates.h"
#include "controls/impactui.h"
#include "controls/trv.h"
#include "copy_entity_dialog.h"
#include "dialog_templates.h"
#include "document_entity_dialog.h"
#include "entity_properties.h"
#include "history_dialog.h"
#include "new_application_dialog.h"
#include "new_entity_dialogs.h"
#include "outline_support.h"
#include "permit_dialogs.h"
#include "preferences_dialog.h"
#include "relation_templates.h"
#include "string_table.h"
#include "text_dialog.h"
#include "win/tasks.h"
#include "win/window.h"

namespace entboxes {

// Holds the library's one ModuleState, created on first use, and sets it up on demand. The first
// call of instance() registers the module, attaches its strings, templates and bitmaps to the new
// handle and loads two outside modules; later calls just return the handle. Code that needs a
// resource must take the handle from instance(), because module() by itself registers nothing.
ModuleState& module() {
    static ModuleState state;
    return state;
}

win::HINSTANCE instance() {
    ModuleState& m = module();
    if (!m.instance) {
        // The handle is stored before the registrations, so a call of instance() made during them
        // returns it and does not start the setup again.
        m.instance = win::tasks::register_module("ENTBOXES.DLL");
        m.base_units = static_cast<win::DWORD>(win::GetDialogBaseUnits());
        register_string_table(m.instance);
        register_dialog_templates(m.instance);
        register_checkout_templates(m.instance);
        register_relation_templates(m.instance);
        register_level_bitmaps(m.instance);
        register_preferences_template(m.instance);
        register_new_entity_templates(m.instance);
        register_text_template(m.instance);
        register_history_template(m.instance);
        register_properties_templates(m.instance);
        register_copy_entity_template(m.instance);
        register_document_entity_template(m.instance);
        register_permit_templates(m.instance);
        register_application_properties_template(m.instance);
        register_new_application_template(m.instance);
        // The outside modules the library links are loaded with it.
        IMPACTUILOAD();
        TRVLOAD();
    }
    return m.instance;
}

}  // namespace entboxes
