// "Jotter": a small application of its own task for the automation tests.
#include "qvtest/jotter_app.h"

#include <cstring>
#include <string_view>

#include "win/atoms.h"
#include "win/clipboard.h"
#include "win/control_constants.h"
#include "win/dde.h"
#include "win/dialogs.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/menus.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/tasks.h"
#include "win/text.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace qvtest::jotter {
namespace {

using namespace win;

// Runs a little text editor as its own task, with a menu, an Open dialog and a DDE server, for
// tests to drive from outside. start() clears the record, registers the program and launches it;
// program_main then creates the windows and stores their handles in windows(). The window
// procedures act on those handles and note in record() what reached them, which is where a test
// reads the outcome. Destroying the main window clears the handles and posts the quit message.
constexpr const char* kFrameClass = "JotterFrame";
constexpr const char* kDialogClass = "JotterDialog";
constexpr const char* kDdeClass = "JotterDde";
constexpr const char* kService = "JOTTER";
constexpr const char* kTopic = "Document";

// Handles of the one running instance. Zero means not created or already gone, and the procedures
// test for it because messages can arrive in either state.
struct Windows {
    HWND main = 0;
    HWND edit = 0;
    HWND dialog = 0;
    HWND dde = 0;
    HINSTANCE instance = 0;
};

Windows& windows() {
    static Windows w;
    return w;
}

std::string atom_text(ATOM atom) {
    char name[256] = {};
    // Atom 0 yields an empty string without a lookup.
    if (atom != 0) GlobalGetAtomName(atom, name, sizeof name);
    return name;
}

// Places a control in the dialog's single column; only y varies. For a child window the menu
// argument of CreateWindow carries the control id.
HWND child(HWND parent, const char* cls, const char* text, DWORD style, int y, WORD id) {
    return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, 10, y, 160, 20, parent,
                        static_cast<HMENU>(id), windows().instance, nullptr);
}

void close_dialog(bool ok) {
    Windows& w = windows();
    if (w.dialog == 0) return;
    if (ok) {
        // The controls must be read while the dialog still exists.
        record().opened = text_of(GetDlgItem(w.dialog, kNameId));
        record().read_only = SendDlgItemMessage(w.dialog, kReadOnlyId, BM_GETCHECK, 0, 0) != 0;
    } else {
        record().dialog_cancelled = true;
    }
    const HWND dialog = w.dialog;
    // Cleared before the window is destroyed, so a nested call finds nothing to close and no
    // second result is recorded.
    w.dialog = 0;
    // The main window is enabled before the dialog goes, since a disabled window could not take
    // the activation.
    EnableWindow(w.main, TRUE);
    DestroyWindow(dialog);
    SetActiveWindow(w.main);
}

LRESULT dialog_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && HIWORD(lParam) == BN_CLICKED &&
        (wParam == IDOK || wParam == IDCANCEL)) {
        close_dialog(wParam == IDOK);
        return 0;
    }
    // Handled here so that closing by the system menu counts as a cancel and also enables the main
    // window again.
    if (msg == WM_CLOSE) {
        close_dialog(false);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The Open dialog, modeless so the program that drives it keeps running.
void open_dialog_now() {
    Windows& w = windows();
    // At most one dialog exists; a second request is ignored.
    if (w.dialog != 0) return;
    w.dialog = CreateWindow(kDialogClass, "Open", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                            60, 60, 200, 280, w.main, 0, w.instance, nullptr);
    child(w.dialog, "STATIC", "File &name:", 0, 10, 0xFFFF);
    const HWND name = child(w.dialog, "EDIT", "", WS_BORDER | ES_AUTOHSCROLL, 30, kNameId);
    child(w.dialog, "STATIC", "&Files:", 0, 55, 0xFFFF);
    const HWND files = child(w.dialog, "LISTBOX", "", WS_BORDER | LBS_NOTIFY, 75, kFilesId);
    for (const char* f : {"a.txt", "b.txt", "notes.txt"})
        SendMessage(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f));
    child(w.dialog, "BUTTON", "&Read only", BS_AUTOCHECKBOX, 100, kReadOnlyId);
    // WS_GROUP here and on OK bounds the radio group, so Text and Binary clear only each other.
    child(w.dialog, "BUTTON", "&Text", BS_AUTORADIOBUTTON | WS_GROUP, 125, kTextId);
    child(w.dialog, "BUTTON", "&Binary", BS_AUTORADIOBUTTON, 150, kBinaryId);
    child(w.dialog, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_GROUP, 190, IDOK);
    child(w.dialog, "BUTTON", "Cancel", BS_PUSHBUTTON, 220, IDCANCEL);
    // Disabling the main window makes the dialog modal for the user although no nested loop runs.
    EnableWindow(w.main, FALSE);
    SetActiveWindow(w.dialog);
    SetFocus(name);
}

LRESULT frame_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Windows& w = windows();
    switch (msg) {
        case WM_SIZE:
            // The first WM_SIZE can come while the main window is being created, before there is
            // an edit control.
            if (w.edit != 0) MoveWindow(w.edit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        case WM_SETFOCUS:
            if (w.edit != 0) SetFocus(w.edit);
            return 0;
        case WM_COMMAND:
            if (lParam != 0) return 0;  // a control's notice
            // Menu commands are recorded before they act, including those with no action here,
            // such as kSaveAs.
            record().commands.push_back(static_cast<WORD>(wParam));
            if (wParam == kNew) SetWindowText(w.edit, "");
            if (wParam == kOpen) open_dialog_now();
            if (wParam == kExit) DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            // Windows uses the low four bits internally, so they are masked off: 0xF012 is
            // recorded as 0xF010.
            record().syscommands.push_back(wParam & 0xFFF0);
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_DESTROY:
            // The DDE window has no parent or owner, so it would outlive the main window if not
            // destroyed here.
            if (w.dde != 0) DestroyWindow(w.dde);
            w = Windows{};
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// ---- the DDE server, speaking raw DDE messages ----

WORD execute(std::string_view command) {
    Windows& w = windows();
    record().executes.emplace_back(command);
    if (command == "[new]") {
        SetWindowText(w.edit, "");
        return DDE_FACK;
    }
    if (command == "[busy]") return DDE_FBUSY;
    if (command.starts_with("[append ") && command.ends_with("]")) {
        // The prefix is 8 characters and the closing bracket 1: "[append hello]" has 14, so 5 are
        // taken from position 8, giving "hello".
        const std::string added(command.substr(8, command.size() - 9));
        SetWindowText(w.edit, (text_of(w.edit) + added).c_str());
        return DDE_FACK;
    }
    return 0;
}

LRESULT dde_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND client = static_cast<HWND>(wParam);
    switch (msg) {
        case WM_DDE_INITIATE: {
            const ATOM app = LOWORD(lParam), topic = HIWORD(lParam);
            // A zero atom is a wildcard in DDE, so it matches without a name. A request for
            // another service or topic gets no answer.
            if ((app == 0 || text::equal_nocase(atom_text(app), kService)) &&
                (topic == 0 || text::equal_nocase(atom_text(topic), kTopic)))
                SendMessage(client, WM_DDE_ACK, hwnd,
                            MAKELPARAM(GlobalAddAtom(kService), GlobalAddAtom(kTopic)));
            return 0;
        }
        case WM_DDE_EXECUTE: {
            const HGLOBAL commands = HIWORD(lParam);
            const WORD status = execute(block_text(commands));
            // The command block goes back in the acknowledgement, which lets the client free it.
            PostMessage(client, WM_DDE_ACK, hwnd, MAKELPARAM(status, commands));
            return 0;
        }
        case WM_DDE_POKE: {
            const HGLOBAL data = LOWORD(lParam);
            const ATOM item = HIWORD(lParam);
            WORD status = 0;
            bool release = false;
            {
                GlobalLocked<BYTE> p(data);
                // Two bytes of flags and two of format precede the data, so a block under 4 bytes
                // is refused before they are read.
                if (p && p.size() >= 4 && text::equal_nocase(atom_text(item), "Text") &&
                    (p[2] | p[3] << 8) == CF_TEXT) {
                    const char* text = reinterpret_cast<const char*>(p.get() + 4);
                    // The length is bounded by the block, so text without a terminating zero is
                    // not read past its end.
                    SetWindowText(windows().edit,
                                  std::string(text, strnlen(text, p.size() - 4)).c_str());
                    status = DDE_FACK;
                    release = (p[0] | p[1] << 8) & DDE_FRELEASE;
                }
            }
            // Freed only after p has gone out of scope, and only if the data was accepted with the
            // release flag set. A refused block stays with the client.
            if (release) GlobalFree(data);
            PostMessage(client, WM_DDE_ACK, hwnd, MAKELPARAM(status, item));
            return 0;
        }
        case WM_DDE_REQUEST: {
            const ATOM item = HIWORD(lParam);
            if (LOWORD(lParam) == CF_TEXT && text::equal_nocase(atom_text(item), "Text")) {
                const std::string text = text_of(windows().edit);
                // Four header bytes and the terminating zero make 5 extra: "abc" needs 8 bytes.
                const HGLOBAL block =
                    GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(text.size() + 5));
                {
                    GlobalLocked<BYTE> p(block);
                    // The release flag leaves freeing the block to the client.
                    const WORD flags = DDE_FRELEASE | DDE_FREQUESTED;
                    p[0] = LOBYTE(flags);
                    p[1] = HIBYTE(flags);
                    p[2] = LOBYTE(static_cast<WORD>(CF_TEXT));
                    p[3] = 0;
                    std::memcpy(p.get() + 4, text.c_str(), text.size() + 1);
                }
                // If posting fails nobody receives the block, so it is freed here.
                if (!PostMessage(client, WM_DDE_DATA, hwnd, MAKELPARAM(block, item)))
                    GlobalFree(block);
                return 0;
            }
            // Status 0 tells the client that this item or format is not offered.
            PostMessage(client, WM_DDE_ACK, hwnd, MAKELPARAM(0, item));
            return 0;
        }
        case WM_DDE_TERMINATE:
            // A DDE conversation ends with a terminate message from both sides.
            PostMessage(client, WM_DDE_TERMINATE, hwnd, 0);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void register_class(const char* name, WNDPROC proc, HINSTANCE instance) {
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.lpszClassName = name;
    RegisterClass(&wc);
}

HMENU make_menu() {
    const HMENU bar = CreateMenu();
    const HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, kNew, "&New");
    AppendMenu(file, MF_STRING, kOpen, "&Open...");
    AppendMenu(file, MF_STRING, kSaveAs, "Save &As...\tCtrl+S");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING, kExit, "E&xit");
    const HMENU edit = CreatePopupMenu();
    // The grey and checked items give tests fixed states to look at; the frame never changes them.
    AppendMenu(edit, MF_STRING | MF_GRAYED, kUndo, "&Undo");
    AppendMenu(edit, MF_STRING | MF_CHECKED, kWordWrap, "&Word Wrap");
    AppendMenu(bar, MF_POPUP, file, "&File");
    AppendMenu(bar, MF_POPUP, edit, "&Edit");
    return bar;
}

void program_main(const tasks::ProgramStart& start) {
    Windows& w = windows();
    // Clears handles from an earlier run before any window procedure can use them.
    w = Windows{};
    w.instance = start.instance;
    register_class(kFrameClass, &frame_proc, start.instance);
    register_class(kDialogClass, &dialog_proc, start.instance);
    register_class(kDdeClass, &dde_proc, start.instance);
    w.main = CreateWindow(kFrameClass, kTitle, WS_OVERLAPPEDWINDOW | WS_VSCROLL, 20, 20, 400, 300,
                          0, make_menu(), start.instance, nullptr);
    w.edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 380, 240, w.main,
                          static_cast<HMENU>(kEditId), start.instance, nullptr);
    // Never shown, but a top-level window, because a broadcast WM_DDE_INITIATE does not reach
    // child windows.
    w.dde = CreateWindow(kDdeClass, "", WS_POPUP, 0, 0, 0, 0, 0, 0, start.instance, nullptr);
    ShowWindow(w.main, SW_SHOWNORMAL);
    SetActiveWindow(w.main);
    SetFocus(w.edit);
}

}  // namespace

Record& record() {
    static Record r;
    return r;
}

void register_program() {
    tasks::register_program(kProgram, &program_main);
}

HWND start() {
    // Reset before the launch so that anything recorded during startup is kept.
    record() = Record{};
    register_program();
    WinExec(kProgram, SW_SHOWNORMAL);
    return windows().main;
}

// This and the two accessors below check the handle, so a window already destroyed is reported as
// 0.
HWND main_window() {
    return IsWindow(windows().main) ? windows().main : HWND{0};
}
HWND edit_window() {
    return IsWindow(windows().edit) ? windows().edit : HWND{0};
}
HWND open_dialog() {
    return IsWindow(windows().dialog) ? windows().dialog : HWND{0};
}

// Returns at most 1023 characters; longer text is cut.
std::string text_of(HWND hwnd) {
    char text[1024] = {};
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

}  // namespace qvtest::jotter
