// The drawing record: a line for each drawing call, so tests can compare what
// was drawn without comparing pixels.
#include <cstdio>

#include "gdi_internal.h"
#include "win/diag.h"

namespace win::gdi {
namespace {

// Keeps an in-memory list of text lines, one per recorded drawing call, and registers leak
// counters for live GDI objects, device contexts and icons. The list lives in one function-local
// static: record appends to it while g_recording is set, and the diag functions switch that flag,
// copy the list out or empty it. Starting and stopping leave earlier lines in place, so a test
// that wants just its own calls has to clear first. The colour and text helpers give callers one
// fixed spelling, so lines compare as plain strings.
std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
}

}  // namespace

bool g_recording = false;

void record(const Dc& d, const std::string& call) {
    if (!g_recording) return;
    lines().push_back(d.label + ": " + call);
}

// A COLORREF holds red in its low byte, so the value 0x000000FF comes out as "#FF0000".
std::string color_name(COLORREF c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

// The length is count, not a terminator, so an embedded zero byte shows as \x00. Bytes from 0x80
// up pass through unchanged.
std::string quoted(LPCSTR text, int count) {
    std::string out = "\"";
    for (int i = 0; i < count; ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and fall into the
        // control-character branch below.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace win::gdi

namespace win::diag {

void start_drawing_record() {
    gdi::g_recording = true;
}
void stop_drawing_record() {
    gdi::g_recording = false;
}
// Returns a copy, which later recording or clearing does not change.
std::vector<std::string> drawing_record() {
    return gdi::lines();
}
void clear_drawing_record() {
    gdi::lines().clear();
}

}  // namespace win::diag

namespace win::gdi {
namespace {

std::string handle_list(const std::vector<HANDLE>& hs) {
    std::string s;
    for (HANDLE h : hs) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%s0x%04X", s.empty() ? "" : " ", h);
        s += buf;
    }
    return s;
}

// The leak check counts what the GDI keeps alive.
const diag::CounterRegistrar gdi_objects{{"GDI objects",
                                          [] { return diag::live_gdi_objects().size(); },
                                          [] {
                                              std::string s;
                                              for (HGDIOBJ h : diag::live_gdi_objects()) {
                                                  if (!s.empty()) s += ", ";
                                                  s += diag::describe_gdi_object(h);
                                              }
                                              return s;
                                          }}};
const diag::CounterRegistrar device_contexts{{"device contexts",
                                              [] { return diag::live_dcs().size(); },
                                              [] { return handle_list(diag::live_dcs()); }}};
const diag::CounterRegistrar icon_count{{"icons", [] { return diag::live_icons().size(); },
                                         [] { return handle_list(diag::live_icons()); }}};

}  // namespace
}  // namespace win::gdi
