// The connections of entities: Relate Entity (uses or used-by list), Setup
// Document (documents of an entity or an application) and the Entity
// Relationship Browser.
#pragma once

#include "win/types.h"

namespace entboxes {

int relate_entity_dialog(win::HWND owner, win::WORD mode, win::WORD direction, const char* key,
                         char** preset, win::WORD impact_analysis, const char* user);
win::BOOL relate_entity_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                             win::LPARAM lParam);
int relate_documents(win::HWND owner, const char* key, const char* application, const char* user);
int setup_document_dialog(win::HWND owner, win::WORD mode, char** documents,
                          const char* application);
win::BOOL setup_document_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                              win::LPARAM lParam);
int browse_entity_dialog(win::HWND owner, const char* key);
win::BOOL browse_entity_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                             win::LPARAM lParam);

}  // namespace entboxes
