// The keyboard of engine-built forms, which behave like dialog boxes without
// being ones: the tab ring, pressing controls, menu accelerators and
// mnemonics, and the line and column of a multi-line edit.
#pragma once

#include "win/types.h"

namespace quorvue {

// Focuses the control (when it is enabled, visible, in an enabled parent and
// not protected) and raises the event, if any, on its form. Group boxes and
// statics take no focus; an ICON control is posted WM_SYSCOMMAND 0.
win::BOOL PM_PRESSCONTROL(win::HWND control, win::WORD event);

// Walks the tab ring from the control, forwards along TBN or backwards along
// TBP, to the first control that can take the focus, and focuses it. Answers
// that control, or 0 when the walk came back or ran out.
win::HWND PM_NEXTINRING(win::HWND control, win::HWND form, win::BOOL forward);

// A key typed in or for the object: first the top-level window's menu
// accelerators (the key with the Shift, Ctrl and Alt state), then, unless
// Ctrl is down or the form refuses mnemonics (PSS 0x0800), the mnemonics of
// the form's controls. True when one was found.
win::BOOL PM_ACCELERATOR(win::HWND object, win::WORD key);

// What a control's mnemonic does: buttons are pressed, check boxes flipped,
// radio buttons set, group boxes and labels lead to the next control.
win::BOOL PM_ACTIVATEMNEMONIC(win::HWND control);

// Shows the caret's line and column of a multi-line edit in the status
// control: "Line %d  Col %d".
void PM_SHOWLINECOL(win::HWND edit, win::HWND status);

// Before a group box paints: the siblings inside it that meet its update
// rectangle are invalidated there, so that they show over it.
void PM_REPAINTINGROUP(win::HWND form, win::HWND group);

// The engine window at the top of the object's parents (an MDI child's frame).
win::HWND top_level_form(win::HWND object);

}  // namespace quorvue
