// The engine request layer: the one outstanding request of the process, its
// submit, the filtered poll loop, results, output and callbacks of the engine.
#pragma once

#include "ps_flags.h"
#include "win/types.h"

namespace quorvue {

// Submits a command with an optional FIELD_MARK argument list (changed in place)
// and polls it to its end. Answers the first result value as a zero-terminated
// text in a movable global block that the caller frees, or 0.
win::HGLOBAL PM_SUBMITREQUEST(win::WORD session, win::LPCSTR command, win::LPSTR argumentList,
                              win::WORD mode, win::BOOL monitorMode);

// Submits a request handed over by another process: a zero-terminated list of
// global handles, the first the command text, the others a 16-bit byte count
// and that many argument bytes.
win::HGLOBAL PM_SUBMITIPCREQUEST(win::HGLOBAL handleList);

win::HGLOBAL PM_POLLREQUEST(win::WORD request, win::BOOL monitorMode);

// 0 when a request may be submitted now, 1 when it is refused.
int PM_CHECKENGINE(win::WORD session, win::BOOL boxWhenBusy);

// The request error line; a request handle as code is released.
int PM_REQUESTERROR(int code);

void PM_REQUESTTEXT(win::WORD request, win::BOOL callback);

void PM_MESSAGEBOXREQUEST(win::LPSTR text, win::WORD request);

// Empties the queue: event messages and keys are dropped, everything else is
// dispatched. Answers the number of event messages dropped.
win::WORD PM_FLUSHINPUT(win::BOOL dropFocus, win::BOOL keepEvents);

// Answers the previous PSF_BLOCKEVENTS bit.
win::WORD PM_BLOCKEVENTS(win::BOOL on);

// Formats a line and appends it to the System Monitor's output.
void PM_MONITORPRINTF(win::LPCSTR format, ...) __attribute__((format(printf, 1, 2)));

// The routine that answers one kind of callback request ("$G", "$S", "$U",
// "$M"): it gets the text behind the letter and the request, and sends exactly
// one reply on it.
using CallbackAnswerer = void (*)(win::LPSTR text, win::WORD request);

// Installs the answerer of a callback letter; null restores the empty reply.
void set_callback_answerer(char letter, CallbackAnswerer answerer);

// Answers the callback the request waits on. A request that was halted or
// answered meanwhile gets nothing, so each callback has exactly one reply.
void reply_request(win::WORD request, win::LPCSTR data, win::DWORD length);
void reply_empty(win::WORD request);

// True while the outstanding request waits for the answer to a callback.
bool callback_pending();

}  // namespace quorvue
