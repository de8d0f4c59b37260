/*
 * Answers and changes the properties of the presentation server and of the clipboard, and keeps
 * the modal state that disables other windows. PM_SYSTEMPROPERTY picks a branch by name; a branch
 * that can set takes the old value first, so one call both reads and replaces. The state is spread
 * out: bits of PSFLAGS, the server window's title and first window word, a global atom on the
 * monitor, and hwndReceiver. The monitor must exist before IDLEPROC can be set, since set_idle
 * gives up without it. PM_SETMODAL passes its mode and the spared window to PM_SETMODALENUM for
 * each top-level window.
 */
#include "system_properties.h"

#include <cstdio>

#include "control_properties.h"
#include "definition.h"
#include "object_registry.h"
#include "property_request.h"
#include "ps_flags.h"
#include "qv/marks.h"
#include "request_layer.h"
#include "startup.h"
#include "system_monitor.h"
#include "win/atoms.h"
#include "win/clipboard.h"
#include "win/global_lock.h"
#include "win/mdi.h"
#include "win/timers.h"
#include "win/window.h"

namespace quorvue {

win::WORD systemCounter = 0;

namespace {

constexpr char kModalMark[] = "$P$!S!";
// Room for 59 characters and the terminator; a longer title is answered cut off.
constexpr int kCommandLineRoom = 60;

// A flag of PSFLAGS as the engine reads it (the bit itself) and sets it.
std::string flag_property(win::WORD bit, const std::string& value, bool set) {
    // The answer is the masked bit, not 0 or 1: a flag of 0x0010 that is set reads "16".
    std::string old = std::to_string(PSFLAGS & bit);
    if (set) {
        if (value_short(value))
            PSFLAGS |= bit;
        else
            PSFLAGS &= static_cast<win::WORD>(~bit);
    }
    return old;
}

// Climbs from the focus window to the first named ancestor, so an unnamed inner part, such as the
// edit of a combo box, answers with the name of its owner.
std::string named_focus() {
    for (win::HWND at = win::GetFocus(); at; at = win::GetParent(at))
        if (const std::string name = object_name(at); !name.empty())
            return name.substr(0, kObjectNameMax);
    return {};
}

void set_focus(const std::string& name) {
    const win::DWORD found = PM_FINDOBJECT(name);
    // The low word of the result is the handle and the high word the type; types from 0xFE00 up
    // are not taken as windows. An unknown name therefore leads to a focus of 0, which takes the
    // focus away.
    const win::HWND hwnd = win::HIWORD(found) < 0xFE00 ? win::LOWORD(found) : 0;
    if (!hwnd) {
        win::SetFocus(0);
        return;
    }
    if (win::HIWORD(found) != OT_WINDOW) {
        win::SetFocus(hwnd);
        return;
    }
    // An MDI child has to be activated through its client window.
    const win::HWND parent = win::GetParent(hwnd);
    if (parent && object_type_of(parent) == OT_MDICLIENT)
        win::SendMessage(parent, win::WM_MDIACTIVATE, hwnd, 0);
    win::BringWindowToTop(hwnd);
    const win::HWND focus = win::GetFocus();
    // A minimised window is left without focus, and a control inside the window that already has
    // it keeps it.
    if (win::IsIconic(hwnd) || (focus && win::IsChild(hwnd, focus))) return;
    // SetFocus sends nothing to a window that already has the focus, so the message is sent by
    // hand. With the window itself as wParam, PM_TRACEPROC skips the return to the IFOC control
    // and raises EV_GOTFOCUS.
    if (focus == hwnd)
        win::SendMessage(hwnd, win::WM_SETFOCUS, hwnd, 0);
    else
        win::SetFocus(hwnd);
}

std::string idle_text() {
    const win::ATOM atom = win::GetProp(monitor_window(), "IDLP");
    if (!atom) return {};
    char text[256] = {};
    win::GlobalGetAtomName(atom, text, sizeof text);
    return text;
}

void set_idle(const std::string& value) {
    const win::HWND monitor = monitor_window();
    if (!monitor) return;
    // The old atom is released and the timer stopped before the new text is looked at, so an empty
    // value simply ends the schedule.
    if (const win::ATOM old = win::RemoveProp(monitor, "IDLP")) win::GlobalDeleteAtom(old);
    win::KillTimer(monitor, kScheduleTimer);
    if (value.empty()) return;
    // An atom's text holds at most 255 characters.
    const win::ATOM atom = win::GlobalAddAtom(value.substr(0, 255).c_str());
    if (!atom) return;
    win::SetProp(monitor, "IDLP", atom);
    PM_STARTSCHEDULE();
}

std::string shown_state(win::HWND hwnd) {
    if (!hwnd || !win::IsWindowVisible(hwnd)) return "0";
    return win::IsIconic(hwnd) ? "2" : "1";
}

void set_shown(win::SHORT value) {
    win::HWND target = hwndMain;
    int command = value;
    // Negative values address the monitor through their complement: -1 becomes 0 (hide), -6
    // becomes 5 (SW_SHOW).
    if (value < 0) {
        target = monitor_window();
        command = ~value;
    }
    if (!target) return;
    if (command == win::SW_SHOW) win::BringWindowToTop(target);
    win::ShowWindow(target, command);
}

}  // namespace

// Answers TRUE on every path, because FALSE would end the enumeration in PM_SETMODAL.
win::BOOL PM_SETMODALENUM(win::HWND hwnd, win::DWORD parameter) {
    const win::WORD mode = win::LOWORD(parameter);
    const win::HWND keep = win::HIWORD(parameter);
    if (mode == 0) {
        // RemoveProp answers 0 for an unmarked window, which is then left as it is.
        if (win::RemoveProp(hwnd, kModalMark)) win::EnableWindow(hwnd, win::TRUE);
        return win::TRUE;
    }
    if (hwnd == keep) return win::TRUE;
    if (mode == 1 && win::GetWindowWord(hwnd, win::GWW_HINSTANCE) != hInstQuorvue) return win::TRUE;
    // Only a window that was enabled gets the mark; one disabled for another reason must not be
    // enabled by mode 0.
    if (win::IsWindowEnabled(hwnd)) {
        win::EnableWindow(hwnd, win::FALSE);
        win::SetProp(hwnd, kModalMark, 1);
    }
    return win::TRUE;
}

win::BOOL PM_SETMODAL(win::HWND keep, win::WORD mode) {
    if (mode == 2) {
        PSFLAGS |= PSF_MODAL2;
    } else if (mode == 1) {
        PSFLAGS |= PSF_MODAL1;
    } else {
        // Any mode other than 1 or 2 counts as 0 and clears both flags.
        PSFLAGS &= static_cast<win::WORD>(~(PSF_MODAL1 | PSF_MODAL2));
        mode = 0;
    }
    if (mode) PM_FLUSHINPUT(win::TRUE, win::FALSE);
    return win::EnumWindows(
        [](win::HWND hwnd, win::LPARAM parameter) {
            return PM_SETMODALENUM(hwnd, static_cast<win::DWORD>(parameter));
        },
        static_cast<win::LPARAM>(win::MAKELONG(mode, keep)));
}

std::string PM_SYSTEMPROPERTY(const std::string& property, const std::string& value,
                              win::WORD mode) {
    const bool set = (mode & PR_SET) != 0;
    if (property == "BLOCK_EVENTS") return flag_property(PSF_BLOCKEVENTS, value, set);
    if (property == "CONTROL3D") return flag_property(PSF_CONTROL3D, value, set);
    if (property == "QUERYEND") return flag_property(PSF_QUERYEND, value, set);
    if (property == "HOLD_EVENTS") {
        // The flag is stored inverted: PSF_NOHOLD set means that HOLD_EVENTS reads "0".
        std::string old = (PSFLAGS & PSF_NOHOLD) ? "0" : "1";
        if (set) {
            if (value_short(value))
                PSFLAGS &= static_cast<win::WORD>(~PSF_NOHOLD);
            else
                PSFLAGS |= PSF_NOHOLD;
        }
        return old;
    }
    if (property == "MODAL") {
        // Mode 2 is tested first because both flags can be set after mode 1 and then mode 2. The
        // new value has two fields: the mode, then the name of the window to spare.
        std::string old = (PSFLAGS & PSF_MODAL2) ? "2" : (PSFLAGS & PSF_MODAL1) ? "1" : "0";
        if (set)
            PM_SETMODAL(find_object(value_field(value, 2)),
                        static_cast<win::WORD>(value_short(value_field(value, 1))));
        return old;
    }
    // Each read counts up before answering; after 65535 the word wraps to 0.
    if (property == "COUNTER") return set ? std::string() : std::to_string(++systemCounter);
    if (property == "CMDLINE") {
        char text[kCommandLineRoom] = {};
        win::GetWindowText(server_window(), text, sizeof text);
        if (set) win::SetWindowText(server_window(), value.c_str());
        return text;
    }
    if (property == "EXITCODE") {
        // The word is read as signed, so a stored 0xFFFF answers "-1".
        std::string old =
            std::to_string(static_cast<win::SHORT>(win::GetWindowWord(server_window(), 0)));
        if (set) win::SetWindowWord(server_window(), 0, static_cast<win::WORD>(value_short(value)));
        return old;
    }
    if (property == "FOCUS") {
        std::string old = named_focus();
        if (set) set_focus(value);
        return old;
    }
    if (property == "IDLEPROC") {
        std::string old = idle_text();
        if (set) set_idle(value);
        return old;
    }
    if (property == "RECEIVER") {
        // The receiver may have been destroyed since it was set, hence the IsWindow test.
        std::string old = hwndReceiver && win::IsWindow(hwndReceiver)
                              ? object_name(hwndReceiver).substr(0, kObjectNameMax)
                              : std::string();
        if (set) {
            const win::HWND named = find_object(value);
            // Anything but an edit box clears the receiver.
            hwndReceiver = named && object_type_of(named) == OT_EDITBOX ? named : 0;
        }
        return old;
    }
    if (property == "SIZE")
        return std::to_string(win::GetSystemMetrics(win::SM_CXSCREEN)) + qv::FIELD_MARK +
               std::to_string(win::GetSystemMetrics(win::SM_CYSCREEN)) + qv::FIELD_MARK +
               std::to_string(win::GetSystemMetrics(win::SM_CXFULLSCREEN)) + qv::FIELD_MARK +
               std::to_string(win::GetSystemMetrics(win::SM_CYFULLSCREEN));
    if (property == "VERSION") {
        const win::DWORD version = win::GetVersion();
        char text[32];
        std::snprintf(text, sizeof text, "%d.%d%c2.5ZRQ", win::LOBYTE(version),
                      win::HIBYTE(win::LOWORD(version)), qv::FIELD_MARK);
        return text;
    }
    if (property == "VISIBLE") {
        std::string old = shown_state(hwndMain);
        if (set) set_shown(value_short(value));
        return old;
    }
    return {};
}

std::string PM_CLIPBOARDPROPERTY(const std::string& property, const std::string& value,
                                 win::WORD mode) {
    if (property != "TEXT") return {};
    if (!win::OpenClipboard(monitor_window())) return {};
    std::string old;
    if (win::IsClipboardFormatAvailable(win::CF_TEXT))
        if (const win::HANDLE data = win::GetClipboardData(win::CF_TEXT))
            old = win::block_text(data);
    // The old text is copied by now; EmptyClipboard frees the data it came from.
    if (mode & PR_SET) {
        // The new block is made before the clipboard is emptied, so a failed allocation leaves the
        // old contents in place.
        if (const win::HGLOBAL block = win::new_text_block(value, 1, win::GMEM_MOVEABLE)) {
            win::EmptyClipboard();
            // Once SetClipboardData succeeds the block belongs to the system; it is freed here
            // only when refused.
            if (!win::SetClipboardData(win::CF_TEXT, block)) win::GlobalFree(block);
        }
    }
    win::CloseClipboard();
    return old;
}

}  // namespace quorvue
