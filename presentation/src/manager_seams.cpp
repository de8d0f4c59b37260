/*
 * Sets up and takes down what the presentation windows rely on, and passes picture loading and
 * drawing on to the picture routines. PM_INITSERVER and PM_SHUTDOWNSERVER form a pair that shares
 * the memory block controlSegment, while register_control3d leaves a flag that tells the shutdown
 * whether there is a registration to end.
 */
#include "manager_seams.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/divirude.h"
#include "controls/ctl3d.h"
#include "form_class.h"
#include "main_window.h"
#include "picture_drawing.h"
#include "picture_files.h"
#include "platform_seams.h"
#include "ps_flags.h"
#include "qv/marks.h"
#include "settings_file.h"
#include "startup.h"
#include "system_methods.h"
#include "system_monitor.h"
#include "win/atoms.h"
#include "win/kernel.h"
#include "win/menus.h"
#include "win/user.h"
#include "window_builder.h"

namespace quorvue {

namespace {

win::HGLOBAL controlSegment = 0;
bool control3d = false;

}  // namespace

win::HBITMAP load_dib_with_palette(win::LPCSTR file, win::HPALETTE* palette) {
    return read_dib_file(file, palette);
}

void draw_dib_with_palette(win::HDC dc, win::HBITMAP bitmap, win::HPALETTE palette,
                           const win::RECT& rect) {
    PM_DRAWPICTURES(dc, rect, bitmap, palette, win::SRCCOPY, 1, kOnePicture, kStretch);
}

win::BOOL PM_INITSERVER() {
    win::SetMessageQueue(30);
    win::InitAtomTable(601);
    // If the monitor class fails, the form class is not tried, and nothing below has been
    // allocated yet.
    if (!register_monitor_class(hInstQuorvue) || !register_form_class(hInstQuorvue))
        return win::FALSE;
    install_callback_answerers();
    load_default_pictures();
    controlSegment = win::GlobalAlloc(win::GHND, 32768);
    return controlSegment != 0;
}

void PM_SHUTDOWNSERVER() {
    destroy_monitor();
    free_default_pictures();
    if (control3d) Ctl3dUnregister(hInstQuorvue);
    control3d = false;
    if (controlSegment) win::GlobalFree(controlSegment);
    // Cleared, like control3d, so that a second shutdown does not release the same thing twice.
    controlSegment = 0;
    win::GlobalCompact(0);
}

void register_control3d(win::HINSTANCE instance) {
    if (!Ctl3dRegister(instance)) return;
    control3d = true;
    PSFLAGS |= PSF_CONTROL3D;
    Ctl3dAutoSubclass(instance);
}

}  // namespace quorvue
