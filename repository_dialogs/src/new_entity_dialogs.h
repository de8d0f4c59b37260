// The dialogs that add to the repository: a new entity type (NEWTYPE), the
// chooser of the kind of entity to create (NEWSHELL) and the general new
// entity (NEWENTITY).
#pragma once

#include "win/types.h"

namespace entboxes {

int new_type_dialog(win::HWND owner);
win::BOOL new_type_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
int create_entity_dialog(win::HWND owner, const char* application, const char* database,
                         const char* user, const char* password, char** key, win::WORD* choice);
win::BOOL create_entity_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                             win::LPARAM lParam);
int new_entity_dialog(win::HWND owner, const char* application, const char* database,
                      const char* user, char** key);
win::BOOL new_entity_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
void register_new_entity_templates(win::HINSTANCE instance);

}  // namespace entboxes
