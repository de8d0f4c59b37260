// Copy Entity and New Pointer Entity (DUPENTITY): an entity picked by type,
// class and name copied under a new name into the current application, or a
// pointer entity made there that points at a shareable entity of another
// application.
#pragma once

#include "win/types.h"

namespace entboxes {

int copy_entity_dialog(win::HWND owner, win::WORD mode, const char* application,
                       const char* source_application, const char* further, const char* type,
                       char** key);
win::BOOL copy_entity_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
void register_copy_entity_template(win::HINSTANCE instance);

}  // namespace entboxes
