// Quorvue's start: one instance, window classes, command line, engine boot,
// the message loop and the orderly end.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "win/hooks.h"
#include "win/types.h"

namespace quorvue {

inline constexpr char kMainClass[] = "HVT_Quorvue";
inline constexpr char kManagerCaption[] = "Application Manager";

// Messages of the main window.
constexpr win::UINT AM_HELPKEY = 0x0400 + 1;  // F1 in a dialog or menu; wParam the hook code
constexpr win::UINT AM_HANDOVER =
    0x0400 + 2;  // lParam: global atom of a second start's command line

// Main window commands posted at start.
constexpr win::WPARAM IDM_OPENAPP = 8203;
constexpr win::WPARAM IDM_RUNAPP = 8204;

extern win::HINSTANCE hInstQuorvue;
extern win::HWND hwndMain;
extern win::HACCEL hAccelMain;
extern win::HMENU hMenuLevel0;
extern win::HMENU hMenuMain;
extern win::HCURSOR hArrowCursor;
extern int mainWidth, mainHeight;    // 570 x 420
extern int smallWidth, smallHeight;  // 380 x 280

// Where command lines of Quorvue programs started outside this desktop come
// from; the message loop asks it between messages and hands each one over as a
// second start's.
void set_handover_source(std::function<std::optional<std::string>()> source);

// The program entry; answers the exit code.
int quorvue_main(win::HINSTANCE instance, win::HINSTANCE previous, win::LPSTR commandLine,
                 int show);

win::BOOL AM_REGISTERCLASSES(win::HINSTANCE instance);
win::BOOL AM_BOOTENGINE(win::HWND main);
win::BOOL AM_SWAPTOSYSPROG(win::BOOL noReopen);
win::HWND AM_CREATELOGONBANNER();
win::LRESULT LOGONBANNERWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                win::LPARAM lParam);
win::LRESULT AM_MSGFILTERHOOK(int code, win::WPARAM wParam, win::LPARAM lParam);
void AM_CREATETITLESTRIP(win::HWND main);
win::WORD AM_GETCONTROLID(win::HWND hwnd);

// The banner file for an application: its LogonBanner_ setting as given, then
// behind "BMPS\", then the default picture; empty when none opens.
std::string find_logon_banner(const char* application);

}  // namespace quorvue
