// What start-up and the main window call in the application manager's
// housekeeping, bars, picture loading and the presentation server's set-up.
// Each routine here does the part the start and the end of the program need;
// the rest of it grows with the manager.
#pragma once

#include "app_login.h"
#include "manager_bars.h"
#include "manager_messages.h"
#include "win/gdi.h"
#include "win/messages.h"
#include "win/types.h"

namespace quorvue {

// The manager's set-up and tear-down.
void AM_INITMANAGER();
void AM_LOADSETTINGS();
// Writes the login record's application and user back to the settings file and
// frees what AM_INITMANAGER made.
void AM_EXITMANAGER();
// Frees what AM_INITMANAGER made, writing nothing (a start that failed).
void release_manager();
bool outline_setting_is_current_app();
win::HFONT manager_title_font();

// Device-independent pictures: a file loaded with its palette, and drawn.
win::HBITMAP load_dib_with_palette(win::LPCSTR file, win::HPALETTE* palette);
void draw_dib_with_palette(win::HDC dc, win::HBITMAP bitmap, win::HPALETTE palette,
                           const win::RECT& rect);

// The presentation server's set-up and end.
win::BOOL PM_INITSERVER();
void PM_SHUTDOWNSERVER();

// The last step of class registration: the instance becomes a client of the
// three-dimensional controls library; when it is accepted PSF_CONTROL3D is
// set and the program's dialogs get the look. PM_SHUTDOWNSERVER ends it.
void register_control3d(win::HINSTANCE instance);

}  // namespace quorvue
