// Event delivery: user actions on engine-built windows become events of the
// engine, posted to the form as the event message and delivered from there as
// the RUN_EVENT command, or as the reply of an engine waiting in GET_EVENT.
#pragma once

#include "name_tables.h"
#include "win/types.h"

namespace quorvue {

// The handler atom of the event on the object or its parents up to its form;
// 0x8000 for a handler without a name, 0 for none.
win::ATOM PM_FINDHANDLER(win::HWND object, win::WORD event);
// Posts the event message to the form unless events are blocked or the object
// has no handler.
win::BOOL PM_RAISEEVENT(win::HWND form, win::DWORD lParam, win::WPARAM wParam);
// Makes the next delivery of the event to the object be swallowed (one more
// each call); the form defaults to the object's, the object to the form.
// Answers the new skip count, 0 when the object has no handler.
win::WORD PM_SKIPEVENT(win::HWND form, win::HWND object, win::WORD event);
// The event of a control's WM_COMMAND notification, 0 for none.
win::WORD PM_EVENTFORNOTIFY(win::WORD type, win::WORD code);
// The form of an object: the object itself or its nearest WINDOW parent.
win::HWND form_of(win::HWND object);

// Delivers one event message of the form (WM_USER+101).
void deliver_event(win::HWND form, win::WPARAM wParam, win::LPARAM lParam);
// The lParam of the event whose RUN_EVENT request runs now, 0 for none.
extern win::DWORD eventInDelivery;
// Where the last mouse button went down and came up, in the form's client
// coordinates.
extern win::POINT pressPoint, releasePoint;

// Waits for the next event for the engine's GET_EVENT: messages are handled
// until an event or a command is sent as the reply, or the window (when one
// is given) is gone; with mode 1 also when the queue is empty.
void PM_WAITFOREVENT(win::HWND window, win::WORD mode);

}  // namespace quorvue
