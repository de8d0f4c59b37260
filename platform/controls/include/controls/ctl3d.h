// CTL3D, the three-dimensional look of dialogs and controls. An application
// registers its instance as a client; the library then keeps a button-face
// brush for the grey backgrounds and gives the standard controls it is asked
// to subclass a window procedure of its own that draws the look and passes
// everything else on to the procedure it replaced:
//   - edit fields, list boxes and combo boxes: a sunken two-pixel border on
//     the window's edge;
//   - group boxes: an etched frame (a shadow line with a highlight line below
//     and right of it) and their text on the face colour;
//   - static frames (SS_BLACKFRAME, SS_GRAYFRAME, SS_WHITEFRAME): raised, a
//     highlight line top and left and a shadow line bottom and right;
//   - buttons and other statics: only the grey face, through the colours
//     their parent answers with Ctl3dCtlColorEx.
// With automatic subclassing a client's dialogs (class "#32770") get it too:
// each control created in one, and the dialog's own background.
#pragma once

#include "win/types.h"

extern "C" {

// Makes the application a client (up to 32 at a time; registering again
// changes nothing). The first client makes the brushes. FALSE when full.
win::BOOL Ctl3dRegister(win::HINSTANCE instance);
// Gives the client's dialogs the look from now on, through a creation hook of
// its task. FALSE for an instance that is not registered.
win::BOOL Ctl3dAutoSubclass(win::HINSTANCE instance);
// Subclasses one standard control ("Edit", "ListBox", "ComboBox", "Button",
// "Static"). TRUE also when it is subclassed already; FALSE for another class,
// a window that is gone, or while no client is registered.
win::BOOL Ctl3dSubclassCtl(win::HWND hwnd);
// The answer to WM_CTLCOLOR (wParam the device context, lParam the control
// and the kind): for dialogs, statics and buttons the button-face brush, with
// the background colour set to the face colour and the text colour to the
// button text; 0 for every other kind, another message or no client, so the
// caller falls back on its own colours.
win::HBRUSH Ctl3dCtlColorEx(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
// The system colours changed: the brushes are made again from them. FALSE
// while no client is registered.
win::BOOL Ctl3dColorChange();
// Ends the client (and its automatic subclassing); the last one frees the
// brushes. FALSE for an instance that is not registered.
win::BOOL Ctl3dUnregister(win::HINSTANCE instance);
}
