// Definition lists and property requests as the engine might send them,
// malformed ones included: they must be skipped or refused, never crash.
// Input bytes 1 to 6 stand for the marks and 16 to 40 for the object type
// names, so short inputs reach deep into the definitions.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "control_methods.h"
#include "definition.h"
#include "engine/engine.h"
#include "name_tables.h"
#include "next_part.h"
#include "object_registry.h"
#include "property_request.h"
#include "qv/marks.h"
#include "server_setup.h"
#include "system_monitor.h"
#include "win/user.h"
#include "win/window.h"
#include "window_builder.h"

namespace {

// The prefix is a well-formed WINDOW record named F, and its closing FE byte puts the input at the
// start of the next record. Byte 0 is dropped, so no input byte can end the text early for code
// that walks it as a C string. Byte 3 adds the subvalue mark, byte 7 goes in unchanged.
std::string expand(const std::uint8_t* data, std::size_t size) {
    // A hex escape takes in every hex digit that follows it, so the literal is broken wherever a
    // mark comes before a digit or a letter from A to F. Joined up, the mark and the 200 after it
    // would be read as one number.
    std::string text =
        "F\xFD\xFDWINDOW\xFD\xFD"
        "0\xFD"
        "0\xFD"
        "200\xFD"
        "100\xFD"
        "F\xFD"
        "1\xFD"
        "1\xFE";
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        switch (b) {
            case 1:
                text += qv::FIELD_MARK;
                break;
            case 2:
                text += qv::VALUE_MARK;
                break;
            case 3:
                text += qv::SUBVALUE_MARK;
                break;
            case 4:
                text += qv::PART_MARK;
                break;
            case 5:
                text += qv::RECORD_MARK;
                break;
            case 6:
                text += "F";
                break;
            default:
                // Byte 16 asks for type 1, since 16 - 15 = 1. A number without a name falls to the
                // next branch and adds the byte itself.
                if (b >= 16 && b <= 16 + quorvue::kLastObjectType &&
                    !quorvue::object_type_name(static_cast<win::WORD>(b - 15)).empty())
                    text += quorvue::object_type_name(static_cast<win::WORD>(b - 15));
                else if (b != 0)
                    text += static_cast<char>(b);
                break;
        }
    }
    return text;
}

}  // namespace

// The fuzzer calls this many times in one process and may pass no bytes at all, so the reads of
// data[0] and data[size - 1] below are guarded by size.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvue::fuzzing::start_presentation_server();
    const std::string text = expand(data, size);

    quorvue::DefinitionRecord record;
    quorvue::read_definition(text, record);
    quorvue::split_property_request(text, quorvue::PR_GET);
    std::string copy = text;
    char* part = nullptr;
    // The walk needs a writable pointer, so it runs on a copy and text stays whole for the calls
    // below. It stops at the zero that ends the string.
    for (char* rest = copy.data(); *rest;) rest = quorvue::PM_NEXTPART(rest, '\xFD', &part, 1);

    const win::HWND form = quorvue::PM_CREATEFROMDEFINITIONS(text, 1);
    for (const std::string_view name : {"F", "F.A", "SYSTEM", "A"})
        quorvue::PM_OBJECTPROPERTY(std::string(name), "TEXT", "x", quorvue::PR_SET);
    // Every property read and set, and the methods, with the input as value.
    static const char* const kProperties[] = {
        "TYPE",         "HANDLE",       "REPOS_TYPE", "PARENT",     "NEXT",      "PREVIOUS",
        "STATUSLINE",   "DEFAULT",      "CANCEL",     "FOCUS",      "MDIACTIVE", "MDIFRAME",
        "DESTROY_FLAG", "DUMMYCAPTION", "SIZE",       "CLIENTSIZE", "VISIBLE",   "ENABLED",
        "REDRAW",       "STYLE",        "STYLE_EX",   "BACKCOLOR",  "FORECOLOR", "FONT",
        "TEXT",         "BITMAP",       "ICON",       "IMAGECOUNT", "IMAGECLIP", "ARRANGEICONS",
        "HPOSITION",    "VPOSITION",    "TABSTOPS",   "CHECK",      "VALUE",     "MODIFIED",
        "SELECTION",    "ECHO",         "DROPDOWN",   "LIMIT",      "LIST",      "SELPOS",
        "SHOWPOS",      "CARETPOS",     "TOPPOS",     "@NOTE",      "MISC",      "MDLG",
        "BLOCK_EVENTS", "HOLD_EVENTS",  "CONTROL3D",  "QUERYEND",   "MODAL",     "COUNTER",
        "CMDLINE",      "EXITCODE",     "IDLEPROC",   "RECEIVER"};
    static const char* const kMethods[] = {"INSERT", "DELETE",        "TEXT_BY_POS", "POS_BY_TEXT",
                                           "UNDO",   "QUALIFY_EVENT", "SCROLL",      "MDITILE"};
    // The prefix holds just one FE, its last byte, so the search always succeeds and value is
    // exactly the expanded input, without the form's own record.
    const std::string value = text.substr(text.find('\xFE') + 1);
    for (const std::string_view name : {"F", "F.A", "F.B", "SYSTEM", "CLIPBOARD"}) {
        // The last input byte turns the starting point, because setting one property can change
        // what the next one meets. With 58 properties, a last byte of 60 starts at index 2,
        // REPOS_TYPE, and the wrap still visits each one once.
        const std::size_t pick = size ? data[size - 1] : 0;
        for (std::size_t i = 0; i < std::size(kProperties); ++i) {
            const std::string property = kProperties[(i + pick) % std::size(kProperties)];
            quorvue::PM_OBJECTPROPERTY(std::string(name), property, "", quorvue::PR_GET);
            quorvue::PM_OBJECTPROPERTY(std::string(name), property, value, quorvue::PR_SET);
        }
        // Looked up only after the property loop, since the sets may have changed which window the
        // name stands for.
        const win::HWND hwnd = quorvue::find_object(std::string(name));
        if (hwnd && win::IsWindow(hwnd))
            for (const char* method : kMethods)
                quorvue::control_method(hwnd, quorvue::object_type_of(hwnd), method, value);
    }
    if (form && win::IsWindow(form)) {
        // What a person does to the form: resizing it (anchored controls),
        // keys, scrolling, menu items and their help.
        const int grow = size ? static_cast<int>(data[0] % 64) - 32 : 0;
        // The first byte moves both sides by -32 to 31: byte 0 gives 168 by 68, byte 63 gives 231
        // by 131.
        win::SetWindowPos(form, 0, 0, 0, 200 + grow, 100 + grow,
                          win::SWP_NOMOVE | win::SWP_NOZORDER);
        for (std::size_t i = 0; i < size && i < 8 && win::IsWindow(form); ++i) {
            const win::WPARAM id = data[i] % 12;
            win::SendMessage(form, win::WM_CHAR, data[i], 0);
            win::SendMessage(form, win::WM_VSCROLL, data[i] % 9, 0);
            // As in 16-bit Windows, the low word of lParam carries the menu flags, and 0x10 marks
            // a popup. The call after the loop sends 0xFFFF with no menu, which means that the
            // menu was closed.
            win::SendMessage(form, win::WM_MENUSELECT, id, win::MAKELPARAM(data[i] & 0x10, 0));
            win::SendMessage(form, win::WM_COMMAND, id, 0);
        }
        if (win::IsWindow(form))
            win::SendMessage(form, win::WM_MENUSELECT, 0, win::MAKELPARAM(0xFFFF, 0));
        win::MSG msg;
        while (win::PeekMessage(&msg, 0, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&msg);
    }
    // Everything built goes again before the next input.
    quorvue::PM_HALT(nullptr);
    return 0;
}
