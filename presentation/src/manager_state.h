// The application manager's module-wide state: the preferences record, the
// window state of its main window, the outline and the bars' windows.
#pragma once

#include "entboxes/entboxes.h"
#include "win/types.h"

namespace quorvue {

// The preferences (the record ENTBOXES' Preferences dialog edits in place),
// filled from the settings file at start (AM_LOADSETTINGS).
extern ::tagAPPSETTINGREC appSettings;

// Side tool bar flags.
constexpr win::WORD SBF_HIDDEN = 1, SBF_SHOWN = 2, SBF_WIDE = 0x100, SBF_NARROW = 0x200;

// Window state of the main window.
extern win::WORD previousView;
extern win::WORD userLevel;  // the login user's level in the open application
extern win::BOOL mayCreate;
extern win::BOOL expansionBusy;
extern win::BOOL recentre;
extern win::BOOL smallSize;
extern win::HGLOBAL printDevMode, printDevNames;

// The outline: the TRV window (child 8910 of the main window) and its handle.
extern win::HWND hwndOutliner;
extern win::HWND hOutline;
// The level bitmaps handed to the outline, in level order.
extern win::HBITMAP levelBitmaps[5];
// The manager's font ("MS Sans Serif", height 13).
extern win::HFONT managerFont;
// The status text block (512 bytes): strings 41 to 49 at 0, 40, ..., string
// 62 at 360 and 63 at 400.
extern char* statusTexts;

// Child ids of the main window.
constexpr int kOutlinerId = 8910, kRibbonId = 8911, kSideBarId = 8912;
// The outline levels.
constexpr int kLevelType = 2, kLevelClass = 3, kLevelEntity = 4;
inline constexpr char kNullClass[] = "<null class>";

// Views.
constexpr win::WORD kViewCheckedOut = 8264, kViewDocument = 8265, kViewEvaluation = 8266,
                    kViewPreferences = 8267, kViewApplication = 8268;
inline bool is_type_view(win::WORD view) {
    return view == kViewPreferences || view == kViewApplication;
}
// The view that the outline setting asks for ("@": the application's).
win::WORD preferred_view();

}  // namespace quorvue
