// The main window's raw DDE conversation: application "PS", topic "PS" (or
// any), one client at a time, EXECUTE only. Window word 0 of the main window
// holds the client of the open conversation (0 for none); a window that an
// execute started takes the client over in its own word 0, and its
// destruction ends the conversation.
#pragma once

#include "win/types.h"

namespace quorvue {

// Answers WM_DDE_INITIATE for "PS" and "PS" or any topic; TRUE when answered.
win::BOOL PM_DDEINITIATE(win::HWND main, win::HWND client, win::DWORD atoms);
// Runs the command text through the interpreter; TRUE when it started a
// window, which then holds the client.
win::BOOL PM_DDEEXECUTE(win::HWND main, win::HWND client, const char* command);

// The main window's handling of WM_DDE_INITIATE to WM_DDE_EXECUTE.
win::LRESULT ps_dde_message(win::HWND main, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

// Ends the open conversation, as the main window does when it is destroyed.
void end_ps_conversation(win::HWND main);

}  // namespace quorvue
