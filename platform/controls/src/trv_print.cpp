// TRV: printing the shown items of an outline.
#include <cstring>
#include <string>
#include <vector>

#include "controls/trv_expansion.h"
#include "trv_model.h"
#include "win/commdlg.h"
#include "win/gdi.h"
#include "win/global_lock.h"

namespace {

using trv::Outline;

constexpr int kPointSize = 10;
constexpr int kIndentInches = 4;  // a level's indent: a quarter of an inch

// A printer DC for the device names block (driver, device and port), or for
// the default printer when there is none, with the settings of the device
// mode block; 0 when no printer is there.
win::HDC printer_dc(win::HWND owner, win::HGLOBAL dev_mode, win::HGLOBAL dev_names) {
    const win::GlobalLocked<win::DEVMODE> mode(dev_mode);
    if (dev_names) {
        const win::GlobalLocked<win::DEVNAMES> names(dev_names);
        if (!names) return 0;
        const std::size_t size = names.size();
        const char* base = reinterpret_cast<const char*>(names.get());
        // Each text must start and end inside the block.
        auto text = [&](win::WORD offset) -> const char* {
            if (offset < sizeof(win::DEVNAMES) || offset >= size) return nullptr;
            return std::memchr(base + offset, 0, size - offset) ? base + offset : nullptr;
        };
        const char* driver = text(names->wDriverOffset);
        const char* device = text(names->wDeviceOffset);
        const char* port = text(names->wOutputOffset);
        if (!driver || !device || !port) return 0;
        return win::CreateDC(driver, device, port, mode ? mode.get() : nullptr);
    }
    win::PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = owner;
    pd.Flags = win::PD_RETURNDEFAULT | win::PD_RETURNDC;
    if (!win::PrintDlg(&pd)) return 0;
    if (pd.hDevMode) win::GlobalFree(pd.hDevMode);
    if (pd.hDevNames) win::GlobalFree(pd.hDevNames);
    return pd.hDC;
}

// The shown items on pages: a line each, indented by level, from the top
// margin down; a new page when the next line would pass the bottom margin.
bool print_items(win::HDC dc, const Outline& o, const std::vector<int>& shown) {
    const int dpi = win::GetDeviceCaps(dc, win::LOGPIXELSY);
    const int height = win::GetDeviceCaps(dc, win::VERTRES);
    if (dpi <= 0 || height <= 0) return false;
    const int margin = dpi / 2;
    const win::HFONT font = win::CreateFont(-(kPointSize * dpi + 36) / 72, 0, 0, 0, win::FW_NORMAL,
                                            0, 0, 0, win::ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    const win::HGDIOBJ old = win::SelectObject(dc, font);
    win::TEXTMETRIC tm{};
    win::GetTextMetrics(dc, &tm);
    const int line = tm.tmHeight + tm.tmExternalLeading;
    bool ok = line > 0;
    int y = height;  // the first line starts a page
    for (std::size_t n = 0; ok && n < shown.size(); ++n) {
        if (y + line > height - margin) {
            if (n > 0 && win::EndPage(dc) <= 0) ok = false;
            if (ok && win::StartPage(dc) <= 0) ok = false;
            y = margin;
        }
        if (!ok) break;
        const trv::Item& item = o.items[static_cast<std::size_t>(shown[n])];
        const int x = margin + item.level * dpi / kIndentInches;
        win::TextOut(dc, x, y, item.text.c_str(), static_cast<int>(item.text.size()));
        y += line;
    }
    if (ok && win::EndPage(dc) <= 0) ok = false;
    win::SelectObject(dc, old);
    win::DeleteObject(font);
    return ok;
}

}  // namespace

extern "C" {

win::BOOL TRVPRINTOUTLINE(win::HINSTANCE, win::HWND owner, win::HWND hwnd, win::HGLOBAL dev_mode,
                          win::HGLOBAL dev_names) {
    const Outline* o = trv::outline(hwnd);
    if (!o) return win::FALSE;
    const std::vector<int> shown = o->shown_positions();
    if (shown.empty()) return win::FALSE;
    const win::HDC dc = printer_dc(owner, dev_mode, dev_names);
    if (!dc) return win::FALSE;
    const std::string name = o->name.empty() ? "Outline" : o->name;
    win::DOCINFO doc{sizeof(win::DOCINFO), name.c_str(), nullptr};
    bool ok = win::StartDoc(dc, &doc) > 0;
    if (ok) {
        ok = print_items(dc, *o, shown);
        if (ok)
            ok = win::EndDoc(dc) > 0;
        else
            win::AbortDoc(dc);
    }
    win::DeleteDC(dc);
    return ok ? win::TRUE : win::FALSE;
}
}
