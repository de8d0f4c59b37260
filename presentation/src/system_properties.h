// The properties of the two objects without a window: SYSTEM, the
// presentation server itself, and CLIPBOARD; and the modal state that
// disables the other top-level windows while the engine works with one.
#pragma once

#include <string>

#include "win/types.h"

namespace quorvue {

// The answer of a SYSTEM property (empty for an unknown one).
std::string PM_SYSTEMPROPERTY(const std::string& property, const std::string& value,
                              win::WORD mode);

// The answer of a CLIPBOARD property: only TEXT; empty when the clipboard
// cannot be opened.
std::string PM_CLIPBOARDPROPERTY(const std::string& property, const std::string& value,
                                 win::WORD mode);

// Mode 1 disables every other top-level window of this program, mode 2 every
// other top-level window of every program, each marked with "$P$!S!"; mode 0
// enables exactly the marked ones again.
win::BOOL PM_SETMODAL(win::HWND keep, win::WORD mode);
win::BOOL PM_SETMODALENUM(win::HWND hwnd, win::DWORD parameter);

// The count COUNTER answers.
extern win::WORD systemCounter;

}  // namespace quorvue
