// The table dictionary library over engine answers of any shape: the input is
// split at zero bytes into the answers of the session's database, the table
// types, the table list, a table's SYSTABLES row, its attributes and its
// columns; the database and the table are then opened, listed and closed.
// Further parts are read by the dialogs' readers: a new table's free
// attribute text (which, when taken, must reach CREATE_TABLE as one list
// argument), a MAP_ answer, a data-type list, a formula test's output and a
// GET_BOND_USER answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "attribute_list.h"
#include "column_checks.h"
#include "column_small_dialogs.h"
#include "dictionary.h"
#include "dictkit/dictkit.h"
#include "engine/command.h"
#include "engine/dictionary_procedures.h"
#include "engine/engine.h"
#include "engine/hlvshell.h"
#include "engine_calls.h"
#include "new_table.h"
#include "win/global_lock.h"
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

constexpr std::size_t kParts = 11;

// A free attribute text: what the library takes must stay one list argument
// of CREATE_TABLE, and a new table of it is made and closed again.
void new_table_attributes(HDB db, const std::string& text) {
    const auto list = dictkit::attribute_argument(text);
    if (list) {
        const auto command =
            engine::parse_command("RUN CREATE_TABLE [['C:'],'FLAT'],'T',1,'DB'," + *list + ",''");
        if (command.arguments.size() != 6 ||
            command.arguments[4].kind != engine::Argument::Kind::List)
            std::abort();
    }
    win::HGLOBAL request = win::GlobalAlloc(win::GHND, sizeof(dictkit::tagNEWTBLREC));
    {
        win::GlobalLocked<dictkit::tagNEWTBLREC> r(request);
        r->name = win::new_text_block("FUZZ");
        r->type = win::new_text_block("FLAT");
        r->location = win::new_text_block("C:\\DATA");
        r->attributes = win::new_text_block(text);
        r->db = db;
    }
    win::WORD out = 0;
    HDICT dict = CREATEDICT(request, &out);
    CLOSENEWTBL(request);
    if (dict) CLOSEDICT(dict);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && parts.size() < kParts)
            parts.emplace_back();
        else
            parts.back().push_back(static_cast<char>(data[i]));
    }
    parts.resize(kParts);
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
    answer(e, "CREATE_TABLE", parts[7]);
    answer(e, "GETFULLTABLENAME", parts[7]);
    // A formula test that fails with the part as its text, or answers it.
    const std::string said = parts[9];
    e.register_native("TESTFORMULA", [said](engine::NativeCall& c) {
        if (!said.empty() && (said[0] & 1)) throw engine::ProcError{said};
        c.results.push_back(said);
    });

    dictkit::mapped_name(parts[7]);
    dictkit::data_type_names(parts[8]);
    dictkit::bonded_user_in(parts[10]);
    std::string output;
    dictkit::compile_formula(parts[9], output);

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
        new_table_attributes(db, parts[6]);
        CLOSEDATABASE(db);
    }
    HSHELLATTACHSESSION(session);
    return 0;
}
