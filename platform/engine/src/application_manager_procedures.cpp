// The native procedures of the application manager's own commands: the
// applications an application's deletion affects, deleting it, the
// repository's synchronisation and index commands, the debugger switches, and
// the window entities that executing starts.
//
// Applications inherit from others through field 14 of their SYSAPPS row (a
// VALUE_MARK list of the applications they inherit from).
#include <string>

#include "engine/dynamic_array.h"
#include "engine/engine.h"

namespace engine {

namespace {

constexpr char kWindowProcedure[] = "QV_EXECUTE_WINDOW";
constexpr char kWindowSource[] =
    "PROCEDURE QV_EXECUTE_WINDOW(NAME)\n"
    "* A window entity runs: its definition list becomes the client's window.\n"
    "DEFS = START_QVWIN(NAME)\n"
    "RETURN $U(\"CREATE\", DEFS)\n";

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

}  // namespace

void run_window_entity(NativeCall& call, std::string_view window) {
    // A window without definitions has nothing to start.
    if (!call.engine.store().read_row("QVWINDOWS", upper(window))) {
        call.results.push_back("1");
        return;
    }
    if (!call.engine.store().procedure_source(kWindowProcedure))
        call.engine.put_procedure(kWindowProcedure, kWindowSource);
    call.then_run = kWindowProcedure;
    call.then_args = {std::string(window)};
}

void register_application_manager_procedures(Engine& e) {
    // The applications that inherit from the application, as a FIELD_MARK
    // list (empty when none).
    e.register_native("GetEffectedApps", [](NativeCall& c) {
        Store& s = c.engine.store();
        const std::string app = upper(c.arg(1));
        if (!s.read_row("SYSAPPS", app))
            throw ProcError{"REP160 Application " + app + " not found"};
        std::string list;
        for (const auto& other : s.keys("SYSAPPS")) {
            const auto row = s.read_row("SYSAPPS", other);
            for (auto parent : split(field(*row, FIELD_MARK, 14), VALUE_MARK))
                if (parent == app) {
                    if (!list.empty()) list += FIELD_MARK;
                    list += other;
                }
        }
        c.results.push_back(list);
    });
    // Deletes the application and its entities as DEL_APP does; a user who is
    // neither its author nor an administrator is refused with REP119.
    e.register_native("DeleteApplication", [](NativeCall& c) {
        try {
            (*c.engine.native("DEL_APP"))(c);
        } catch (const ProcError& refused) {
            if (refused.text.rfind("REP161", 0) != 0) throw;
            throw ProcError{"REP119 Insufficient authority to delete application " +
                            upper(c.arg(1))};
        }
    });
    // The repository's housekeeping: each answers "1"; the index rebuild
    // drops the locks of entities that are gone.
    for (const char* name : {"SYNCH_REPOS_DATABASE", "SYNCH_REPOS_PROCS", "UPDATE_INDEX"})
        e.register_native(name, [](NativeCall& c) { c.results.push_back("1"); });
    e.register_native("REBUILD_SYSREPOS_IX", [](NativeCall& c) {
        Store& s = c.engine.store();
        for (const auto& key : s.keys("SYSREPOSLOCKS"))
            if (!s.read_row("SYSREPOS", key)) s.delete_row("SYSREPOSLOCKS", key);
        c.results.push_back("1");
    });
    // Switches of the engine's debugging (SET_ENV number, value; DEBUG;
    // SetDebugger name, on): kept in the engine's environment table.
    e.register_native("SET_ENV", [](NativeCall& c) {
        c.engine.store().write_row("SYSENVSETTINGS", c.arg(1), c.arg(2));
        c.results.push_back("1");
    });
    e.register_native("DEBUG", [](NativeCall& c) {
        c.engine.store().write_row("SYSENVSETTINGS", "DEBUG", "1");
        c.results.push_back("1");
    });
    e.register_native("SetDebugger", [](NativeCall& c) {
        c.engine.store().write_row("SYSENVSETTINGS", upper(c.arg(1)), c.arg(2));
        c.results.push_back("1");
    });
    // The notes connection the manager closes with an application: nothing
    // is open in this engine.
    for (const char* name : {"CLOSEALLNOTES", "NOTESTERM"})
        e.register_native(name, [](NativeCall& c) { c.results.push_back("1"); });
}

}  // namespace engine
