// The type outlines of the library's dialogs: the two level pictures, the
// outline made and loaded with its failure messages, display names of types,
// and the type and class of the selected item.
#pragma once

#include <optional>
#include <string>

#include "win/types.h"

namespace entboxes {

// Item flags the dialogs keep on type items.
constexpr win::WORD kChildrenLoaded = 0x8000, kNoChildren = 0x4000, kHasChildren = 0x2000;

// The pictures "parent" and "self", in that order.
void CMLOADLEVELBITMAPS(win::HBITMAP* pair);
void CMFREELEVELBITMAPS(win::HBITMAP* pair);
void register_level_bitmaps(win::HINSTANCE instance);

// Makes the outline on the control and loads the list at level 0; on failure
// shows message 72 or 73, frees what it made and answers 0.
win::HWND make_type_outline(win::HWND dialog, win::HWND control, const char* name,
                            const std::string& types, win::HBITMAP* pair);

// The type items of the list show their display names (the type cache is
// loaded first when empty; three beeps and false when it stays empty).
bool CMSHOWTYPEDISPLAYNAMES(win::HWND outline, const std::string& application,
                            const std::string& types, char separator);

// Type and class of the selected item; no class when a type is selected.
bool CMGETOUTLINETYPECLASS(win::HWND outline, std::string& type, std::optional<std::string>& klass);

}  // namespace entboxes
