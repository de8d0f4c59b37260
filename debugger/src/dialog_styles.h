// What the debugger's dialog templates share: the styles of the dialog and its
// controls, the Help button's id, and the help file every Help opens.
#pragma once

#include "win/control_constants.h"
#include "win/types.h"
#include "win/window_constants.h"

namespace hlv {

constexpr win::DWORD kDialogStyle =
    win::DS_MODALFRAME | win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU;
constexpr win::DWORD kEditStyle = win::ES_AUTOHSCROLL | win::WS_BORDER | win::WS_TABSTOP;
constexpr win::DWORD kRadioStyle = win::BS_AUTORADIOBUTTON | win::WS_TABSTOP;
constexpr win::DWORD kButtonStyle = win::BS_PUSHBUTTON | win::WS_TABSTOP;
constexpr win::DWORD kDefaultButtonStyle = win::BS_DEFPUSHBUTTON | win::WS_TABSTOP;
constexpr int ID_HELP = 1157;
constexpr char kHelpFile[] = "QUORVUE.HLP";

}  // namespace hlv
