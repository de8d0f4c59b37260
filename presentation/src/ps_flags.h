// The presentation server's state word and the globals of the request layer.
#pragma once

#include "win/types.h"

namespace quorvue {

constexpr win::WORD PSF_GETEVENT = 0x01;     // the engine waits in GET_EVENT
constexpr win::WORD PSF_NOHOLD = 0x02;       // events are not held while a request runs
constexpr win::WORD PSF_CONTROL3D = 0x04;    // three-dimensional controls are wanted
constexpr win::WORD PSF_QUERYEND = 0x08;     // a close of windows is under way
constexpr win::WORD PSF_MODAL1 = 0x10;       // modal state 1
constexpr win::WORD PSF_MODAL2 = 0x20;       // modal state 2
constexpr win::WORD PSF_BLOCKEVENTS = 0x40;  // no event is raised
// Any of these lets the poll loop dispatch every message below the event message.
constexpr win::WORD PSF_POLLMASK = PSF_NOHOLD | PSF_MODAL1 | PSF_MODAL2 | PSF_BLOCKEVENTS;

// A request or session handle that names none.
constexpr win::WORD NO_HANDLE = 0xFFFF;

// The event message that carries user events to the engine; it waits in the
// queue while a request runs.
constexpr win::UINT PM_EVENTMESSAGE = 0x0400 + 101;

extern win::WORD HSESSION;      // the engine session
extern win::WORD HRQST;         // the one outstanding request, NO_HANDLE for none
extern win::WORD PSFLAGS;       // the state word above
extern win::HWND hwndReceiver;  // control that receives result values, 0 for none

}  // namespace quorvue
