// SELECT_ENTITY and SELECT_SUB_ENTITY: the entity keys gathered for a
// check-out, each collected entity a 256-byte slot with its check-out text.
#pragma once

#include "win/types.h"

namespace entboxes {

int select_entity_dialog(win::HWND owner, const char* application, const char* database,
                         const char* user, const char* heading, char** slots, win::WORD* count,
                         win::WORD mode);
win::BOOL select_entity_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                             win::LPARAM lParam);
win::LRESULT select_grid_trap(win::HWND grid, win::UINT msg, win::WPARAM wParam,
                              win::LPARAM lParam);

int select_uses_dialog(win::HWND owner, const char* application, const char* database,
                       const char* user, const char* key, char** result, win::WORD mode);
win::BOOL select_uses_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace entboxes
