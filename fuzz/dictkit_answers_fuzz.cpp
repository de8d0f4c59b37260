// The table dictionary library over engine answers of any shape: the input is
// split at zero bytes into the answers of the session's database, the table
// types, the table list, a table's SYSTABLES row, its attributes and its
// columns; the database and the table are then opened, listed and closed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dictkit/dictkit.h"
#include "engine/dictionary_procedures.h"
#include "engine/engine.h"
#include "engine/hlvshell.h"
#include "win/kernel.h"

namespace {

void answer(engine::Engine& e, const char* name, std::string text) {
    e.register_native(name, [text](engine::NativeCall& c) { c.results.push_back(text); });
}

void free_block(win::HGLOBAL h) {
    if (h) win::GlobalFree(h);
}

// Attributes that WINGETDICTITEMATTR answers as values, not blocks.
bool is_value(win::WORD a) {
    for (win::WORD v : {1, 2, 4, 5, 6, 9, 10, 25, 26, 28, 31, 32, 33, 34})
        if (a == v) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && parts.size() < 6)
            parts.emplace_back();
        else
            parts.back().push_back(static_cast<char>(data[i]));
    }
    parts.resize(6);
    // One engine for every input: its answers are replaced each time.
    static engine::Engine& e = []() -> engine::Engine& {
        engine::Engine& started = engine::Engine::start({});
        engine::register_dictionary_procedures(started);
        HSHELLOPENSESSION("", "SYSPROG", "", "TUVENK", "");
        return started;
    }();
    answer(e, "GET_SYSINFO", parts[0]);
    answer(e, "GET_TABLE_TYPES", parts[1]);
    answer(e, "LIST_TABLES", parts[2]);
    answer(e, "READ_ROW", parts[3]);
    answer(e, "GET_TABLE_ATTRIBS", parts[4]);
    answer(e, "GET_DICT_INFO", parts[5]);
    answer(e, "ISTABLEATTACHED", parts[4]);

    // The session is opened once (logging in is slow) and attached each time.
    HSESSION session = 0;
    HSHELLGETSESSION(&session);
    HDB db = LOADDATABASE("", nullptr, nullptr, &session);
    if (db) {
        for (const char* delimiter : {",", ""}) {
            const win::DWORD n = GETTBLNAMES(db, nullptr, 0, delimiter);
            std::vector<char> buffer(n + 1);
            GETTBLNAMES(db, buffer.data(), n, delimiter);
            GETTBLNAMES(db, buffer.data(), n + 1, delimiter);
        }
        free_block(WINGETTBLNAMES(db, ","));
        win::WORD out = 0;
        HDICT dict = LOADDICT(db, "ORDERS", 17, &out);
        if (dict) {
            free_block(WINGETCOLNAMES(dict, ",", 1));
            win::HGLOBAL names = 0;
            GETNUMKEYPARTS(dict, &names);
            free_block(names);
            HDICTITEM item = LOADDICTITEM(dict, "A");
            for (win::WORD a = 0; a < 36; ++a) {
                char buffer[300];
                GETDICTITEMATTR(item, a, buffer, sizeof buffer);
                win::WORD done = 0;
                const win::DWORD v = WINGETDICTITEMATTR(item, a, &done);
                if (done && !is_value(a)) free_block(static_cast<win::HGLOBAL>(v));
            }
            CLOSEDICTITEM(item);
            CLOSEDICT(dict);
        }
        CLOSEDATABASE(db);
    }
    HSHELLATTACHSESSION(session);
    return 0;
}
