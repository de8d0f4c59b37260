// The common dialogs: a dialog window waits in the desktop's dialog loop for
// the person's answer; the structures are then filled as the platform does.
#include "win/commdlg.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "commdlg_internal.h"
#include "win/desktop.h"
#include "win/dialogs.h"
#include "win/dos_paths.h"
#include "win/global_lock.h"
#include "win/hooks.h"
#include "win/kernel.h"
#include "win/message_box.h"
#include "win/printer_driver.h"
#include "win/profile.h"
#include "win/window.h"

namespace win {

namespace commdlg_detail {

// Runs the file, color, font and print dialogs, whose answers come from the functions of namespace
// commdlg rather than from controls. Each call checks its structure, then ask() puts a Pending
// record on a stack, runs a modal loop until that record is done and returns a copy, from which
// the caller's structure is filled. An answer or a cancel goes to the last record on the stack,
// the innermost dialog. A failure leaves its reason in last_error(); a cancel sets none.
DWORD& last_error() {
    static DWORD e = 0;
    return e;
}

}  // namespace commdlg_detail

namespace {

using commdlg_detail::last_error;

enum class Kind { File, Color, Font, Print };

// One waiting dialog. The kind tells which of the answer fields is filled; done without ok means
// cancelled.
struct Pending {
    Kind kind;
    bool done = false;
    bool ok = false;
    std::string file;
    COLORREF color = 0;
    commdlg::FontChoice font;
    commdlg::PrintChoice print;
};

std::vector<Pending>& pending() {
    static std::vector<Pending> p;
    return p;
}

// A dialog whose caller's hook sees every message first: a nonzero answer
// keeps the message from the dialog; WM_COMMAND IDCANCEL ends it as Cancel.
struct HookedDialog {
    LPOFNHOOKPROC hook;
    LONG next;
    std::size_t level;  // its place among the dialogs waiting
};

std::map<HWND, HookedDialog>& hooked() {
    static std::map<HWND, HookedDialog> h;
    return h;
}

LRESULT hooked_dialog_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto it = hooked().find(hwnd);
    // A window with no entry in the map gets the default handling, as there is no earlier
    // procedure to pass the message to.
    if (it == hooked().end()) return DefWindowProc(hwnd, msg, wParam, lParam);
    // A copy, so that the values stay usable whatever the hook does to the map.
    const HookedDialog d = it->second;
    if (d.hook(hwnd, msg, wParam, lParam)) return TRUE;
    // Levels count from 1, so the record is at level - 1. The size test matters while the window
    // is being destroyed: ask() has already taken the record off, and a late IDCANCEL must not
    // touch it.
    if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL && d.level <= pending().size()) {
        pending()[d.level - 1].done = true;
        pending()[d.level - 1].ok = false;
        return 0;
    }
    return CallWindowProc(d.next, hwnd, msg, wParam, lParam);
}

// Shows the dialog and waits for an answer; empty when cancelled. A hook gets
// WM_INITDIALOG with `init` once the dialog is up.
std::optional<Pending> ask(HWND owner, Kind kind, const std::string& caption,
                           LPOFNHOOKPROC hook = nullptr, LPARAM init = 0) {
    // An owner that was already disabled is left alone here and stays disabled afterwards.
    const bool owner_enabled = owner && IsWindowEnabled(owner);
    if (owner_enabled) EnableWindow(owner, FALSE);
    const HWND dlg =
        CreateWindow("#32770", caption.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 40,
                     40, 360, 260, owner, 0, 0, nullptr);
    // The record goes on the stack before the hook gets WM_INITDIALOG, so a hook that cancels at
    // once finds it.
    pending().push_back(Pending{kind});
    const std::size_t level = pending().size();
    if (hook && dlg) {
        hooked()[dlg] = HookedDialog{
            hook, SetWindowLong(dlg, GWL_WNDPROC, LongFromWndProc(hooked_dialog_proc)), level};
        hook(dlg, WM_INITDIALOG, 0, init);
    }
    // The record is looked up by its position each time, because a nested dialog adds to the
    // vector and can move its records in memory. The loop also ends if the stack has become
    // shorter than this level.
    desktop::run_modal_loop(dlg, MSGF_DIALOGBOX, [level] {
        return pending().size() < level || pending()[level - 1].done;
    });
    const Pending p = pending()[level - 1];
    // The record goes before the window, and the hook's entry after it, so the hook still sees the
    // messages of the window's destruction.
    pending().resize(level - 1);
    if (IsWindow(dlg)) DestroyWindow(dlg);
    hooked().erase(dlg);
    if (owner_enabled && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
    if (!p.done || !p.ok) return std::nullopt;
    return p;
}

// Refuses when no dialog waits, when the innermost is of another kind or when it has been answered
// already. An answer of the wrong kind therefore leaves the dialog waiting.
bool answer(Kind kind, const std::function<void(Pending&)>& fill) {
    if (pending().empty() || pending().back().kind != kind || pending().back().done) return false;
    fill(pending().back());
    pending().back().done = true;
    pending().back().ok = true;
    return true;
}

BOOL file_dialog(OPENFILENAME* ofn, bool save) {
    last_error() = 0;
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAME)) {
        last_error() = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // A template has its own dialog procedure and does not use the Pending stack.
    if (ofn->Flags & OFN_ENABLETEMPLATE) return commdlg_detail::template_file_dialog(ofn, save);
    const std::string title = commdlg_detail::dialog_title(*ofn, save);
    const std::string directory = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
    std::optional<std::string> path;
    // A refused name brings up a new dialog, and the hook gets WM_INITDIALOG again. Only a good
    // path or a cancel leaves the loop.
    while (!path) {
        const LPOFNHOOKPROC hook = (ofn->Flags & OFN_ENABLEHOOK)
                                       ? reinterpret_cast<LPOFNHOOKPROC>(ofn->lpfnHook)
                                       : nullptr;
        const auto p = ask(ofn->hwndOwner, Kind::File, title, hook, reinterpret_cast<LPARAM>(ofn));
        if (!p) return FALSE;
        path = commdlg_detail::checked_path(*ofn, p->file, directory, save);
    }
    return commdlg_detail::store_file_name(ofn, *path);
}

struct Printer {
    std::string device, driver, port;
};

// The default printer: WIN.INI [windows] device=name,driver,port.
std::optional<Printer> default_printer() {
    char buf[256] = {};
    GetProfileString("windows", "device", "", buf, sizeof buf);
    std::vector<std::string> parts;
    std::string cur;
    // Spaces are dropped only at the start of a part: "My Laser, DRV,LPT1:" gives "My Laser",
    // "DRV" and "LPT1:".
    for (const char* p = buf; *p; ++p) {
        if (*p == ',') {
            parts.push_back(cur);
            cur.clear();
        } else if (!(*p == ' ' && cur.empty())) {
            cur += *p;
        }
    }
    // The last part has no comma after it, so it is added here. Fewer than three parts or an empty
    // device name count as no printer; parts after the third are ignored.
    parts.push_back(cur);
    if (parts.size() < 3 || parts[0].empty()) return std::nullopt;
    return Printer{parts[0], parts[1], parts[2]};
}

// A movable, zero-filled block holding a copy of the bytes; 0 when memory is short.
HGLOBAL new_block(const void* bytes, std::size_t size) {
    return new_text_block(std::string_view(static_cast<const char*>(bytes), size), 0);
}

// The three texts follow the header, each with its zero byte, and the offsets count from the start
// of the block. With a header of 8 bytes, driver "DRV" is at 8, device "Laser" at 12 and the port
// at 18.
HGLOBAL dev_names(const Printer& p) {
    std::vector<BYTE> b(sizeof(DEVNAMES));
    DEVNAMES dn{};
    auto add = [&](const std::string& s) {
        const WORD at = static_cast<WORD>(b.size());
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
        return at;
    };
    dn.wDriverOffset = add(p.driver);
    dn.wDeviceOffset = add(p.device);
    dn.wOutputOffset = add(p.port);
    dn.wDefault = 1;
    // The header is copied last, since its offsets are known only once the texts are in place.
    std::memcpy(b.data(), &dn, sizeof dn);
    return new_block(b.data(), b.size());
}

// The settings chosen: the printer's own orientation unless one was chosen.
DEVMODE dev_mode_record(const Printer& p, const commdlg::PrintChoice& choice) {
    // Zeroing the record also gives the device name its final zero, as strncpy below stops one
    // byte short of the end.
    DEVMODE dm{};
    std::strncpy(dm.dmDeviceName, p.device.c_str(), sizeof dm.dmDeviceName - 1);
    dm.dmSpecVersion = 0x30A;
    dm.dmSize = sizeof(DEVMODE);
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
    dm.dmOrientation =
        choice.orientation == DMORIENT_LANDSCAPE || choice.orientation == DMORIENT_PORTRAIT
            ? choice.orientation
            : printer_driver::orientation(p.device);
    dm.dmPaperSize = 1;  // letter
    // The field is a short, so the count is kept in its range: 0 becomes 1 and 40000 becomes
    // 32767.
    dm.dmCopies = static_cast<short>(std::clamp<UINT>(choice.copies, 1, 32767));
    dm.dmPrintQuality = static_cast<short>(gdi::kPrinterDpi);
    return dm;
}

}  // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn) {
    return file_dialog(ofn, false);
}
BOOL GetSaveFileName(OPENFILENAME* ofn) {
    return file_dialog(ofn, true);
}

short GetFileTitle(LPCSTR file, LPSTR title, UINT size) {
    if (!file) return -1;
    const std::string name = commdlg_detail::name_part(file);
    // Answers the size needed with the zero byte: "README.TXT" has 10 characters, so a size of 10
    // gives 11 and a size of 11 is enough.
    if (!title || size <= name.size()) return static_cast<short>(name.size() + 1);
    std::memcpy(title, name.c_str(), name.size() + 1);
    return 0;
}

BOOL ChooseColor(CHOOSECOLOR* cc) {
    last_error() = 0;
    if (!cc || cc->lStructSize != sizeof(CHOOSECOLOR)) {
        last_error() = CDERR_STRUCTSIZE;
        return FALSE;
    }
    const auto p = ask(cc->hwndOwner, Kind::Color, "Color");
    if (!p) return FALSE;
    cc->rgbResult = p->color & 0xFFFFFF;
    return TRUE;
}

BOOL ChooseFont(CHOOSEFONT* cf) {
    last_error() = 0;
    if (!cf || cf->lStructSize != sizeof(CHOOSEFONT)) {
        last_error() = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!cf->lpLogFont) {
        last_error() = CDERR_INITIALIZATION;
        return FALSE;
    }
    const auto p = ask(cf->hwndOwner, Kind::Font, "Font");
    if (!p) return FALSE;
    const commdlg::FontChoice& f = p->font;
    const int dpi = (cf->Flags & CF_PRINTERFONTS) && cf->hDC ? GetDeviceCaps(cf->hDC, LOGPIXELSY)
                                                             : gdi::kScreenDpi;
    LOGFONT& lf = *cf->lpLogFont;
    // A negative height asks GDI for the character height without internal leading. Adding 36,
    // half of 72, rounds to the nearest pixel: 10 points at 96 dpi is 996 / 72, so the height is
    // -13.
    lf.lfHeight = static_cast<std::int16_t>(-((dpi * f.point_size + 36) / 72));
    lf.lfWidth = 0;
    lf.lfWeight = static_cast<std::int16_t>(f.bold ? FW_BOLD : FW_NORMAL);
    lf.lfItalic = f.italic ? 1 : 0;
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    std::strncpy(lf.lfFaceName, f.face.c_str(), LF_FACESIZE - 1);
    // In tenths of a point: 12 points are stored as 120.
    cf->iPointSize = f.point_size * 10;
    cf->nFontType =
        static_cast<UINT>(SCREEN_FONTTYPE | (f.bold ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
                          (f.italic ? ITALIC_FONTTYPE : 0));
    if (cf->Flags & CF_EFFECTS) cf->rgbColors = f.color;
    return TRUE;
}

BOOL PrintDlg(PRINTDLG* pd) {
    last_error() = 0;
    if (!pd || pd->lStructSize != sizeof(PRINTDLG)) {
        last_error() = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // Looked up before anything is shown, so without a default printer no dialog appears.
    const auto printer = default_printer();
    if (!printer) {
        last_error() = PDERR_NODEFAULTPRN;
        return FALSE;
    }
    // These are the settings used when PD_RETURNDEFAULT skips the dialog; a zero nCopies counts as
    // one copy.
    commdlg::PrintChoice choice{static_cast<UINT>(pd->nCopies ? pd->nCopies : 1), 0, 0};
    if (!(pd->Flags & PD_RETURNDEFAULT)) {
        const auto p =
            ask(pd->hwndOwner, Kind::Print, (pd->Flags & PD_PRINTSETUP) ? "Print Setup" : "Print");
        if (!p) return FALSE;
        choice = p->print;
    } else if (pd->hDevMode || pd->hDevNames) {
        // PD_RETURNDEFAULT is refused when the caller passes blocks of its own, and those blocks
        // are left untouched.
        last_error() = CDERR_INITIALIZATION;
        return FALSE;
    }
    // The caller's old blocks are freed only now, after the last point where the call can answer
    // FALSE, so a cancelled dialog leaves its handles valid. The new handles then take their place
    // in the structure.
    if (pd->hDevNames) GlobalFree(pd->hDevNames);
    if (pd->hDevMode) GlobalFree(pd->hDevMode);
    const DEVMODE settings = dev_mode_record(*printer, choice);
    pd->hDevNames = dev_names(*printer);
    pd->hDevMode = new_block(&settings, sizeof settings);
    // Print Setup and PD_RETURNDEFAULT leave the caller's copies and page range as they were.
    if (!(pd->Flags & (PD_PRINTSETUP | PD_RETURNDEFAULT))) {
        pd->nCopies = choice.copies;
        // One nonzero page is enough to select a page range; with both at 0 the flags say that
        // everything is printed.
        if (choice.from_page || choice.to_page) {
            pd->Flags = (pd->Flags & ~(PD_SELECTION)) | PD_PAGENUMS;
            pd->nFromPage = choice.from_page;
            pd->nToPage = choice.to_page;
        } else {
            pd->Flags &= ~(PD_PAGENUMS | PD_SELECTION);
        }
    }
    // PD_RETURNDC wins when both flags are set. Either context is made with the same settings as
    // the block handed back.
    if (pd->Flags & PD_RETURNDC)
        pd->hDC = CreateDC(printer->driver.c_str(), printer->device.c_str(), printer->port.c_str(),
                           &settings);
    else if (pd->Flags & PD_RETURNIC)
        pd->hDC = CreateIC(printer->driver.c_str(), printer->device.c_str(), printer->port.c_str(),
                           &settings);
    return TRUE;
}

DWORD CommDlgExtendedError() {
    return last_error();
}

namespace commdlg {

bool answer_file(const std::string& dos_path) {
    return answer(Kind::File, [&](Pending& p) { p.file = dos_path; });
}
bool answer_color(COLORREF color) {
    return answer(Kind::Color, [&](Pending& p) { p.color = color; });
}
bool answer_font(const FontChoice& font) {
    return answer(Kind::Font, [&](Pending& p) { p.font = font; });
}
bool answer_print(const PrintChoice& choice) {
    return answer(Kind::Print, [&](Pending& p) { p.print = choice; });
}
// Works for a dialog of any kind, unlike answer(), and also refuses one that is already done.
bool cancel() {
    if (pending().empty() || pending().back().done) return false;
    pending().back().done = true;
    pending().back().ok = false;
    return true;
}

}  // namespace commdlg
}  // namespace win
