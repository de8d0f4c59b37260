/*
 * Shows message boxes, registers window messages and reads the default printer's metrics. Each box
 * is logged before it appears, in one list that message_boxes exposes by reference and
 * clear_message_boxes empties. For the printer, the profile's device entry is split into its
 * parts, which open an information context to be queried. The horizontal resolution stored that
 * way is what the drawing code scales fonts and pens by.
 */
#include "desktop.h"

#include "internal.h"
#include "win/gdi.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/profile.h"
#include "win/window.h"

namespace tpl {
namespace {

std::vector<std::pair<std::string, std::string>>& boxes() {
    static std::vector<std::pair<std::string, std::string>> b;
    return b;
}

}  // namespace

namespace desktop {
const std::vector<std::pair<std::string, std::string>>& message_boxes() {
    return boxes();
}
void clear_message_boxes() {
    boxes().clear();
}
}  // namespace desktop

WORD register_message(const char* name) {
    return win::RegisterWindowMessage(name);
}

void show_message_box(const char* caption, std::string_view text, bool owned) {
    boxes().emplace_back(caption, std::string(text));
    // A string_view need not end in a null character, which MessageBox requires.
    const std::string t(text);
    // "Open Report" boxes are owned by a hidden window made for them.
    const win::HWND owner =
        owned ? win::CreateWindow("STATIC", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr) : 0;
    win::MessageBox(owner, t.c_str(), caption, win::MB_OK | win::MB_ICONEXCLAMATION);
    if (owner) win::DestroyWindow(owner);
}

std::string profile_string(const char* section, const char* key) {
    char buf[261] = {};
    win::GetProfileString(section, key, "", buf, sizeof buf);
    return buf;
}

// Leaves the record untouched when the entry has fewer than three parts or the context cannot be
// opened.
void fill_printer(tagPRINTERREC* printer) {
    // device,driver,port; ", " may also separate the second and third parts.
    const std::string value = profile_string("windows", "device");
    std::vector<std::string> parts;
    std::size_t p = 0;
    while (p <= value.size() && parts.size() < 3) {
        // Only the first two parts end at a comma; the third takes the rest. "Laser,PSCRIPT,
        // LPT1:" gives "Laser", "PSCRIPT" and "LPT1:" once the leading space is dropped.
        std::size_t c = parts.size() < 2 ? value.find(',', p) : value.size();
        if (c == std::string::npos) break;
        std::string part = value.substr(p, c - p);
        if (parts.size() == 2)
            while (!part.empty() && part.front() == ' ') part.erase(part.begin());
        parts.push_back(part);
        p = c + 1;
    }
    if (parts.size() < 3) return;
    // CreateIC wants the driver before the device, the reverse of the profile's order.
    const win::HDC ic =
        win::CreateIC(parts[1].c_str(), parts[0].c_str(), parts[2].c_str(), nullptr);
    if (!ic) return;
    printer->logPixelsX = static_cast<SHORT>(win::GetDeviceCaps(ic, win::LOGPIXELSX));
    printer->logPixelsY = static_cast<SHORT>(win::GetDeviceCaps(ic, win::LOGPIXELSY));
    printer->technology = static_cast<SHORT>(win::GetDeviceCaps(ic, win::TECHNOLOGY));
    win::DeleteDC(ic);
}

}  // namespace tpl
