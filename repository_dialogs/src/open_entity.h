// Open, execute, compile and delete entity (OPENENTITY).
#pragma once

#include "win/types.h"

namespace entboxes {

int open_entity_dialog(win::HWND owner, win::WORD mode, const char* application, const char* type,
                       char** key, win::WORD impact_analysis);
win::BOOL open_entity_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace entboxes
