// Callback requests of the engine ($B, $G, $S, $U, $M) with texts of any
// shape, answered by the request layer against a form with controls. The
// engine builds each callback text from a procedure's arguments: here the one
// argument comes from the input, so it may hold any byte, marks included, and
// any number of parts. Every callback must get exactly one reply and nothing
// may crash or leak.
//
// Input: byte 0 chooses the callback; the rest is its argument, where bytes 1
// to 3 and 5 stand for FIELD_MARK, VALUE_MARK, SUBVALUE_MARK and RECORD_MARK,
// 6 to 9 for the objects of the form and 16 to 31 for property and method names,
// so short inputs reach deep into the answers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "qv/marks.h"
#include "request_layer.h"
#include "server_setup.h"
#include "system_methods.h"
#include "system_monitor.h"
#include "win/global_lock.h"
#include "win/user.h"
#include "window_builder.h"

namespace {

constexpr char kLetters[] = {'B', 'G', 'S', 'U', 'M'};

constexpr const char* kObjects[] = {"W", "W.NAME", "W.PICK", "W.KIND"};

// Bytes 16 to 31 (control characters, so typed text stays as it is).
constexpr const char* kNames[] = {"TEXT",   "LIST",    "SIZE",     "VISIBLE",  "ENABLED", "FOCUS",
                                  "SELPOS", "@NOTE",   "MISC",     "TYPE",     "CREATE",  "DESTROY",
                                  "SYSTEM", "CHANGED", "WINCOUNT", "GET_EVENT"};

// A form with an edit field, a multiple-selection list and a combo box, each
// with a handler, so the answers reach real controls and events are raised.
std::string form_definitions() {
    std::string text;
    for (const char* d :
         {"W||WINDOW||0|0|300|200|W|1|1|0|0|W|||||||CLOSE*ON_CLOSE^CHAR*ON_KEY|RP",
          "W.NAME||EDITFIELD|W|10|10|100|20|Ann|1|1|0|0|W|||0|0|||CHANGED*ON_NAME",
          "W.PICK||LISTBOX|W|10|40|100|80||1|1|0x00A00008|0|W.NAME|||0|0|||CHANGED*ON_PICK||a^b^c",
          "W.KIND||COMBOBOX|W|120|10|100|80|b|1|1|0|0|W.PICK|||0|0|||CHANGED*ON_KIND||a^b"}) {
        if (!text.empty()) text += qv::FIELD_MARK;
        for (const char* c = d; *c; ++c)
            text += *c == '|' ? qv::VALUE_MARK : *c == '^' ? qv::SUBVALUE_MARK : *c;
    }
    return text;
}

std::string expand(const std::uint8_t* data, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        if (b == 1) {
            text += qv::FIELD_MARK;
        } else if (b == 2) {
            text += qv::VALUE_MARK;
        } else if (b == 3) {
            text += qv::SUBVALUE_MARK;
        } else if (b == 5) {
            text += qv::RECORD_MARK;
        } else if (b >= 6 && b < 6 + std::size(kObjects)) {
            text += kObjects[b - 6];
        } else if (b >= 16 && b < 16 + std::size(kNames)) {
            text += kNames[b - 16];
        } else {
            text += static_cast<char>(b);
        }
    }
    return text;
}

void set_up_once() {
    if (!quorvue::fuzzing::start_presentation_server()) return;
    engine::Engine& engine = *engine::Engine::current();
    quorvue::install_callback_answerers();
    // One procedure per callback: it passes its argument on as the callback's
    // text and answers the reply.
    for (const char letter : kLetters)
        engine.put_procedure(
            std::string("FZ_") + letter,
            std::string("PROCEDURE FZ_") + letter + "(A)\nX = $" + letter + "(A)\nRETURN X");
    engine.register_native("RUN_EVENT", [](engine::NativeCall& call) { call.results = {"1"}; });
}

// A block as another process hands it: a 16-bit byte count, then the bytes.
win::HGLOBAL argument_block(std::string_view bytes) {
    std::string counted;
    counted += static_cast<char>(bytes.size() & 0xFF);
    counted += static_cast<char>((bytes.size() >> 8) & 0xFF);
    counted += bytes;
    return win::new_text_block(counted, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    set_up_once();
    if (size == 0 || size > 4096) return 0;
    const char letter = kLetters[data[0] % std::size(kLetters)];
    const std::string argument = expand(data + 1, size - 1);

    quorvue::PM_CREATEFROMDEFINITIONS(form_definitions(), 1);
    const std::string command = std::string("RUN FZ_") + letter + " #1";
    const win::HGLOBAL blocks[2] = {win::new_text_block(command), argument_block(argument)};
    std::string list;
    for (const win::HGLOBAL h : blocks) {
        list += static_cast<char>(h & 0xFF);
        list += static_cast<char>(h >> 8);
    }
    const win::HGLOBAL handles = win::new_text_block(list, 2);
    if (blocks[0] && blocks[1] && handles)
        if (const win::HGLOBAL result = quorvue::PM_SUBMITIPCREQUEST(handles))
            win::GlobalFree(result);
    for (const win::HGLOBAL h : {blocks[0], blocks[1], handles})
        if (h) win::GlobalFree(h);

    // Events the answers raised are delivered, then everything goes again.
    win::MSG msg;
    while (win::PeekMessage(&msg, 0, 0, 0, win::PM_REMOVE))
        if (msg.message != win::WM_QUIT) win::DispatchMessage(&msg);
    quorvue::PM_HALT(nullptr);
    while (win::PeekMessage(&msg, 0, 0, 0, win::PM_REMOVE))
        if (msg.message != win::WM_QUIT) win::DispatchMessage(&msg);

    engine::Engine& engine = *engine::Engine::current();
    if (!engine.violations().empty() || engine.live_requests() != 0 ||
        quorvue::HRQST != quorvue::NO_HANDLE)
        std::abort();  // a callback answered twice or never, or a request left behind
    engine.clear_log();
    return 0;
}
