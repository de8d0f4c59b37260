// The library's dialog templates.
#include "dialog_templates.h"

namespace entboxes {

void register_dialog_templates(win::HINSTANCE) {}

}  // namespace entboxes
