// The mouse on a form: button presses, releases and double clicks raise
// BUTTONDOWN, BUTTONUP and DBLCLK, or in selection mode SELINIT and SELECT
// (rectangle mode) or DRAGINIT, DRAGOVER and DETAIL (moving mode).
#pragma once

#include "win/types.h"

namespace quorvue {

// WM_USER+103: the selection-mode window and its mode (wParam; 1 rectangle,
// else moving) are set (1 in the high word of lParam) or asked (2).
win::LRESULT selection_mode(win::WPARAM wParam, win::LPARAM lParam);

// A button message of the form (WM_LBUTTONDOWN ... WM_RBUTTONDBLCLK).
void mouse_button(win::HWND form, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

// A move of the pointer over the form: a rubber band follows it.
void mouse_move(win::HWND form, win::LPARAM lParam);
// A destroyed window leaves selection mode and is no longer dragged.
void forget_mouse_window(win::HWND destroyed);

// The innermost visible window at a point of the window's client area.
win::HWND PM_CHILDFROMPOINT(win::HWND hwnd, win::POINT point);

}  // namespace quorvue
