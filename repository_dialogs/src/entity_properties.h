// Entity Properties (ENTITYPROP): one entity's record shown and, for a user
// who may change it, written back; and the list of the pointer entities that
// point at it (POINTEDBY).
#pragma once

#include "win/types.h"

namespace entboxes {

struct PropertiesCall {
    const char* application;
    const char* database;
    const char* user;
    const char* key;
    win::WORD view_only;
    win::WORD source;
    const char* record;
    const char* borrowed_from;
    const char* inherited_from;
    const char* last_update;
};
int properties_dialog(win::HWND owner, const PropertiesCall& call);
win::BOOL properties_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
int pointed_by_dialog(win::HWND owner, const char* key, const char* applications,
                      const char* names);
win::BOOL pointed_by_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
void register_properties_templates(win::HINSTANCE instance);

}  // namespace entboxes
