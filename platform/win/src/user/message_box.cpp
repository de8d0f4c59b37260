// Message boxes and beeps, answered by the user agent.
#include "win/message_box.h"

#include <algorithm>
#include <vector>

#include "loop_context.h"
#include "state.h"
#include "win/tasks.h"
#include "win/user_agent.h"

namespace win {

// Answers a message box through the user agent, with the style deciding which buttons exist, which
// is the default and what Escape means. MessageBox disables the owner or the task's windows,
// enters its loop on the loop stack, asks the agent, then undoes both and restores activation and
// focus. The button helpers share one table, so an answer that is not on the box can be replaced
// by one that is.
int message_box_buttons(UINT style, int* buttons) {
    static const int kButtons[6][3] = {{IDOK, 0, 0},
                                       {IDOK, IDCANCEL, 0},
                                       {IDABORT, IDRETRY, IDIGNORE},
                                       {IDYES, IDNO, IDCANCEL},
                                       {IDYES, IDNO, 0},
                                       {IDRETRY, IDCANCEL, 0}};
    const UINT type = style & MB_TYPEMASK;
    const int* row = type < 6 ? kButtons[type] : kButtons[0];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        // A zero ends a row, so the count is the number of buttons before it. A null array gives
        // just the count; otherwise the array needs room for three.
        if (!row[i]) break;
        if (buttons) buttons[n] = row[i];
        ++n;
    }
    return n;
}

int message_box_default_button(UINT style) {
    int buttons[3];
    const int n = message_box_buttons(style, buttons);
    // The default-button bits, shifted down, are a zero-based index. With Yes and No, 0x100 gives
    // index 1, No; 0x200 gives index 2, past the end, and falls back to Yes.
    const int index = static_cast<int>((style & MB_DEFMASK) >> 8);
    return buttons[index < n ? index : 0];
}

int message_box_escape_answer(UINT style) {
    int buttons[3];
    const int n = message_box_buttons(style, buttons);
    if (std::find(buttons, buttons + n, IDCANCEL) != buttons + n) return IDCANCEL;
    if (std::find(buttons, buttons + n, IDNO) != buttons + n) return IDNO;
    // A box with neither Cancel nor No, such as Abort/Retry/Ignore, answers with its default
    // button.
    return message_box_default_button(style);
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    if (owner && !IsWindow(owner)) owner = 0;
    // The focus window cancels its modes (the mouse capture ...) first.
    if (const HWND f = GetFocus()) SendMessage(f, WM_CANCELMODE, 0, 0);
    // While the box is up its owner (for a task-modal box, every top-level
    // window of the task) takes no input.
    const HWND active = GetActiveWindow();
    // Both windows are noted before anything is disabled, as disabling can move the activation and
    // the focus.
    const HWND focus = GetFocus();
    std::vector<HWND> disabled;
    auto disable = [&](HWND h) {
        // A window that is already disabled is not recorded, so it stays disabled when the box
        // closes.
        if (IsWindow(h) && IsWindowEnabled(h)) {
            EnableWindow(h, FALSE);
            disabled.push_back(h);
        }
    };
    if (owner) disable(owner);
    if ((style & MB_TASKMODAL) && !owner)
        EnumTaskWindows(
            GetCurrentTask(),
            [&](HWND h, LPARAM) {
                disable(h);
                return TRUE;
            },
            0);
    // While the agent runs, current_loop() reports this entry; the pop must follow the answer so
    // that the enclosing loop is current again.
    user::loop_stack().push_back({owner, MSGF_MESSAGEBOX});
    int answer =
        user_agent().message_box(owner, text ? text : "", caption ? caption : "Error", style);
    user::loop_stack().pop_back();
    for (auto it = disabled.rbegin(); it != disabled.rend(); ++it)
        if (IsWindow(*it)) EnableWindow(*it, TRUE);
    // The window that was active gets the activation back, and the focus the
    // disabling took from it returns to where it was.
    if (std::find(disabled.begin(), disabled.end(), active) != disabled.end() && IsWindow(active) &&
        IsWindowVisible(active) && IsWindowEnabled(active)) {
        if (GetActiveWindow() != active) SetActiveWindow(active);
        const HWND now = GetFocus();
        // The old focus returns only if it lies in the active window and no other window has taken
        // the focus meanwhile.
        if (IsWindow(focus) && IsWindowEnabled(focus) && IsWindowVisible(focus) &&
            (focus == active || IsChild(active, focus)) && (!now || now == active))
            SetFocus(focus);
    }
    int buttons[3];
    const int n = message_box_buttons(style, buttons);
    if (std::find(buttons, buttons + n, answer) == buttons + n)
        answer = message_box_escape_answer(style);
    return answer;
}

void MessageBeep(UINT type) {
    user_agent().beep(type);
}

}  // namespace win
