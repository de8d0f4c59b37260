// The general multi-line text dialog (ABSTRACTAPP): an entity's description or
// notes, an application's abstract or a check-out text, shown or edited; and
// the notes viewer over it.
#pragma once

#include "win/types.h"

namespace entboxes {

int text_dialog(win::HWND owner, win::WORD mode, win::WORD read_only, const char* id,
                const char* title, char** text);
win::BOOL text_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
void show_notes(win::HWND owner, const char* key);
void register_text_template(win::HINSTANCE instance);

}  // namespace entboxes
