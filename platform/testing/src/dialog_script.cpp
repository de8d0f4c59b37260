// The scripted user in dialogs.
#include "qvtest/dialog_script.h"

#include <gtest/gtest.h>

#include <vector>

#include "qvtest/scripted_user.h"
#include "win/commdlg.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/hooks.h"
#include "win/user.h"

namespace qvtest {
namespace {

// Acts as the user of an open dialog, working its controls by messages, simulated clicks and
// direct text changes. A test queues a step through when_dialog, or through the file and print
// variants built on it. When a dialog's loop goes idle, the scripted user runs the step with a
// DialogUser bound to that window. DialogUser methods that take a control find it first by id or
// visible text; a missing one records a test failure and the action is skipped.
std::string text_of(win::HWND h) {
    const int n = win::GetWindowTextLength(h);
    std::vector<char> buf(static_cast<std::size_t>(n) + 1);
    win::GetWindowText(h, buf.data(), n + 1);
    std::string out;
    for (int i = 0; buf[static_cast<std::size_t>(i)]; ++i) {
        const char c = buf[static_cast<std::size_t>(i)];
        // A doubled ampersand is a literal one and a single one only marks the mnemonic, so "&Save
        // && Exit" compares as "Save & Exit".
        if (c == '&' && buf[static_cast<std::size_t>(i) + 1] == '&') {
            out += '&';
            ++i;
        } else if (c != '&') {
            out += c;
        }
    }
    return out;
}

// Stands in for the dialog's message loop for one key: IsDialogMessage goes first, so Tab, Enter
// and mnemonics reach the dialog manager, and only what it declines is translated and dispatched.
void dialog_key(win::HWND dlg, win::UINT msg, win::WPARAM w) {
    win::MSG m{};
    const win::HWND focus = win::GetFocus();
    m.hwnd = focus && win::IsChild(dlg, focus) ? focus : dlg;
    m.message = msg;
    m.wParam = w;
    if (!win::IsDialogMessage(dlg, &m)) {
        win::TranslateMessage(&m);
        win::DispatchMessage(&m);
    }
    // The character TranslateMessage queued for a key is read at once.
    win::MSG c{};
    while (win::PeekMessage(&c, 0, win::WM_CHAR, win::WM_CHAR, win::PM_REMOVE))
        if (!win::IsDialogMessage(dlg, &c)) win::DispatchMessage(&c);
}

}  // namespace

win::HWND DialogUser::item(int id) const {
    const win::HWND h = win::GetDlgItem(dialog_, id);
    if (!h) ADD_FAILURE() << "The dialog has no control " << id;
    return h;
}

// Walks the direct children and returns the first whose text, without mnemonic marks, matches
// exactly; of two equal captions the earlier in z-order wins.
win::HWND DialogUser::item(std::string_view text) const {
    for (win::HWND c = win::GetWindow(dialog_, win::GW_CHILD); c;
         c = win::GetWindow(c, win::GW_HWNDNEXT))
        if (text_of(c) == text) return c;
    ADD_FAILURE() << "The dialog has no control \"" << text << "\"";
    return 0;
}

void DialogUser::type(int id, std::string_view text) {
    const win::HWND h = item(id);
    if (!h) return;
    // A nonzero lParam makes wParam the control to focus, and the dialog manager keeps its default
    // button in step.
    win::SendMessage(dialog_, win::WM_NEXTDLGCTL, h, 1);
    // Selecting the old text makes the first typed character replace it; an empty text sends
    // nothing and leaves the old text standing.
    win::SendMessage(h, win::EM_SETSEL, 0, win::MAKELPARAM(0, 0xFFFF));
    for (char c : text) {
        win::MSG m{h, win::WM_CHAR, static_cast<win::WPARAM>(static_cast<unsigned char>(c)), 0,
                   0, {0, 0}};
        if (!win::IsDialogMessage(dialog_, &m)) win::DispatchMessage(&m);
    }
}

void DialogUser::set_text(int id, std::string_view text) {
    if (const win::HWND h = item(id)) win::SetWindowText(h, std::string(text).c_str());
}

void DialogUser::check(int id, win::UINT state) {
    const win::HWND h = item(id);
    if (!h) return;
    // A click only moves a box to its next state, so it is clicked until the wanted one shows. A
    // three-state box going from 0 to 2 takes two clicks, and a box already right takes none.
    for (int i = 0;
         i < 3 && win::SendMessage(h, win::BM_GETCHECK, 0, 0) != static_cast<win::LRESULT>(state);
         ++i)
        win::controls::click_button(h);
    if (win::SendMessage(h, win::BM_GETCHECK, 0, 0) != static_cast<win::LRESULT>(state))
        ADD_FAILURE() << "Control " << id << " does not take the check " << state;
}

void DialogUser::choose(int id, std::string_view item_text) {
    const win::HWND h = item(id);
    if (!h) return;
    const std::string t(item_text);
    char cls[32] = {};
    win::GetClassName(h, cls, sizeof cls);
    // The two classes answer different messages; anything but a combo box is handled as a list
    // box.
    const bool combo = std::string_view(cls) == "ComboBox";
    const win::LRESULT i =
        win::SendMessage(h, combo ? win::CB_FINDSTRINGEXACT : win::LB_FINDSTRINGEXACT,
                         static_cast<win::WPARAM>(-1), reinterpret_cast<win::LPARAM>(t.c_str()));
    if (i < 0) {
        ADD_FAILURE() << "Control " << id << " has no item \"" << t << "\"";
        return;
    }
    win::SendMessage(dialog_, win::WM_NEXTDLGCTL, h, 1);
    if (combo) {
        win::SendMessage(h, win::CB_SETCURSEL, static_cast<win::WPARAM>(i), 0);
        // CB_SETCURSEL sends no notice itself, so the one a user's choice would cause is sent by
        // hand.
        win::SendMessage(dialog_, win::WM_COMMAND, static_cast<win::WPARAM>(id),
                         win::MAKELPARAM(h, win::CBN_SELCHANGE));
        return;
    }
    // A click on the item, brought into view first.
    win::SendMessage(h, win::LB_SETTOPINDEX, static_cast<win::WPARAM>(i), 0);
    win::RECT r{};
    win::SendMessage(h, win::LB_GETITEMRECT, static_cast<win::WPARAM>(i),
                     reinterpret_cast<win::LPARAM>(&r));
    const win::LPARAM at =
        win::MAKELPARAM(static_cast<win::WORD>(r.left + 1), static_cast<win::WORD>(r.top + 1));
    win::SendMessage(h, win::WM_LBUTTONDOWN, 0, at);
    win::SendMessage(h, win::WM_LBUTTONUP, 0, at);
}

void DialogUser::press(int id) {
    if (const win::HWND h = item(id)) win::controls::click_button(h);
}

void DialogUser::press(std::string_view text) {
    if (const win::HWND h = item(text)) win::controls::click_button(h);
}

void DialogUser::key(int vkey, bool shift) {
    if (shift) win::keyboard::set_key_down(win::VK_SHIFT, true);
    dialog_key(dialog_, win::WM_KEYDOWN, static_cast<win::WPARAM>(vkey));
    // The key-down may have closed the dialog, as Enter or Escape can.
    if (win::IsWindow(dialog_)) dialog_key(dialog_, win::WM_KEYUP, static_cast<win::WPARAM>(vkey));
    if (shift) win::keyboard::set_key_down(win::VK_SHIFT, false);
}

void DialogUser::mnemonic(char letter) {
    win::keyboard::set_key_down(win::VK_MENU, true);
    dialog_key(dialog_, win::WM_SYSCHAR,
               static_cast<win::WPARAM>(static_cast<unsigned char>(letter)));
    win::keyboard::set_key_down(win::VK_MENU, false);
}

// The caption need only occur in the title: "Open" also matches "Open File", and an empty caption
// matches any dialog window. Until a match comes, the step stays at its place in the queue.
void when_dialog(std::string caption, std::function<void(DialogUser&)> action) {
    Step step;
    step.kind = "idle";
    step.description = "in the dialog \"" + caption + "\"";
    step.matches = [caption](const Request& r) {
        if (r.loop != win::MSGF_DIALOGBOX || !r.window) return false;
        const int n = win::GetWindowTextLength(r.window);
        std::vector<char> buf(static_cast<std::size_t>(n) + 1);
        win::GetWindowText(r.window, buf.data(), n + 1);
        return std::string(buf.data()).find(caption) != std::string::npos;
    };
    step.act = [action = std::move(action)](const Request& r) {
        DialogUser d(r.window);
        action(d);
        return 1;
    };
    scripted_user().add(std::move(step));
}

// An empty path cancels the dialog instead of answering it.
void when_file_dialog(std::string caption, std::string dos_path) {
    when_dialog(std::move(caption), [dos_path](DialogUser&) {
        const bool done =
            dos_path.empty() ? win::commdlg::cancel() : win::commdlg::answer_file(dos_path);
        if (!done) ADD_FAILURE() << "No file dialog waits for \"" << dos_path << "\"";
    });
}

void when_print_dialog(std::string caption, int copies) {
    when_dialog(std::move(caption), [copies](DialogUser&) {
        // Zero or a negative count cancels.
        const bool done = copies <= 0
                              ? win::commdlg::cancel()
                              : win::commdlg::answer_print({static_cast<win::UINT>(copies), 0, 0});
        if (!done) ADD_FAILURE() << "No print dialog waits";
    });
}

}  // namespace qvtest
