// New Image Entity and New Document Entity (DOCENT): a picture or document
// file registered as an entity whose sub-key is the file's path.
#pragma once

#include "win/types.h"

namespace entboxes {

int document_entity_dialog(win::HWND owner, win::WORD mode, const char* application, char** key);
win::BOOL document_entity_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                               win::LPARAM lParam);
void register_document_entity_template(win::HINSTANCE instance);

}  // namespace entboxes
