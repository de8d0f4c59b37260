// The clipboard: formats and the global blocks (or bitmaps) that hold them.
#include "win/clipboard.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "win/gdi.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/messages.h"
#include "win/window.h"

namespace win {
namespace {

// Holds the clipboard as one shared list of formats and their handles. A window opens it, empties
// it, which releases the old handles and makes that window the owner, then sets its data and
// closes it. Setting, getting and enumerating need an open clipboard; counting, testing for a
// format and text() read the list at any time.
struct Clipboard {
    HWND open_by = 0;
    bool is_open = false;
    HWND owner = 0;
    bool busy = false;
    std::vector<std::pair<UINT, HANDLE>> data;  // in the order set
    std::vector<std::string> names;             // registered formats from 0xC000
};

Clipboard& cb() {
    static Clipboard c;
    return c;
}

// Formats in the range from CF_PRIVATEFIRST up to 0x2FF are not freed here. GDI objects are picked
// out first, so that they never reach GlobalFree.
void release(UINT format, HANDLE h) {
    if (!h) return;
    if (format == CF_BITMAP || format == CF_PALETTE || format == CF_DSPBITMAP ||
        (format >= CF_GDIOBJFIRST && format < CF_GDIOBJFIRST + 0x100))
        DeleteObject(h);
    else if (format < CF_PRIVATEFIRST || format >= 0x300)
        GlobalFree(h);
}

}  // namespace

BOOL OpenClipboard(HWND hwnd) {
    Clipboard& c = cb();
    // The same window may open twice, but no count is kept: one close ends both.
    if (c.busy || (c.is_open && c.open_by != hwnd)) return FALSE;
    c.is_open = true;
    c.open_by = hwnd;
    return TRUE;
}

BOOL CloseClipboard() {
    Clipboard& c = cb();
    if (!c.is_open) return FALSE;
    c.is_open = false;
    c.open_by = 0;
    return TRUE;
}

BOOL EmptyClipboard() {
    Clipboard& c = cb();
    if (!c.is_open) return FALSE;
    // The old owner hears of it while its handles still exist, before the loop releases them.
    if (c.owner && c.owner != c.open_by && IsWindow(c.owner))
        SendMessage(c.owner, WM_DESTROYCLIPBOARD, 0, 0);
    for (auto& [format, h] : c.data) release(format, h);
    c.data.clear();
    c.owner = c.open_by;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE h) {
    Clipboard& c = cb();
    if (!c.is_open || format == 0) return 0;
    for (auto& [f, old] : c.data)
        if (f == format) {
            // Setting the same handle again must not free it, for it stays in the list.
            if (old != h) release(f, old);
            old = h;
            return h;
        }
    c.data.emplace_back(format, h);
    return h;
}

HANDLE GetClipboardData(UINT format) {
    Clipboard& c = cb();
    if (!c.is_open) return 0;
    for (auto& [f, h] : c.data)
        if (f == format) return h;
    return 0;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    for (auto& [f, h] : cb().data)
        if (f == format) return TRUE;
    return FALSE;
}

int CountClipboardFormats() {
    return static_cast<int>(cb().data.size());
}

UINT EnumClipboardFormats(UINT format) {
    Clipboard& c = cb();
    if (!c.is_open) return 0;
    if (format == 0) return c.data.empty() ? 0 : c.data.front().first;
    // The last format and an unknown one both end the enumeration with 0.
    for (std::size_t i = 0; i + 1 < c.data.size(); ++i)
        if (c.data[i].first == format) return c.data[i + 1].first;
    return 0;
}

UINT RegisterClipboardFormat(LPCSTR name) {
    if (!name || !*name) return 0;
    auto& names = cb().names;
    // The index gives the number, so the third name is 0xC002; names are never removed, which
    // keeps the numbers valid.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (strcasecmp(names[i].c_str(), name) == 0) return static_cast<UINT>(0xC000 + i);
    if (names.size() >= 0x3FFF) return 0;
    names.emplace_back(name);
    return static_cast<UINT>(0xC000 + names.size() - 1);
}

int GetClipboardFormatName(UINT format, LPSTR buffer, int size) {
    const auto& names = cb().names;
    if (format < 0xC000 || format - 0xC000u >= names.size() || !buffer || size <= 0) return 0;
    const std::string& n = names[format - 0xC000u];
    // One byte is kept for the zero: with size 5, "Rich Text" is cut to "Rich" and 4 is returned.
    const int k = std::min(static_cast<int>(n.size()), size - 1);
    std::memcpy(buffer, n.data(), static_cast<std::size_t>(k));
    buffer[k] = '\0';
    return k;
}

HWND GetClipboardOwner() {
    return IsWindow(cb().owner) ? cb().owner : 0;
}
HWND GetOpenClipboardWindow() {
    return cb().is_open ? cb().open_by : 0;
}

namespace clipboard {
void set_busy(bool busy) {
    cb().busy = busy;
}
std::string text() {
    for (auto& [f, h] : cb().data)
        if (f == CF_TEXT) return block_text(h);
    return {};
}
}  // namespace clipboard

}  // namespace win
