// Quorvue's command line of any shape: its switches are read into the login
// record, the line is made ready to hand over to a Quorvue already running,
// and an application named with its user is run quietly. What the switches
// say may never change what a command does, and the password never travels.
//
// Input: the command line up to its first zero byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app_login.h"
#include "common/divirude.h"
#include "engine/command.h"
#include "engine/engine.h"
#include "engine_api.h"
#include "instance_channel.h"
#include "manager_seams.h"
#include "qv/marks.h"
#include "server_setup.h"
#include "win/global_lock.h"
#include "win/kernel.h"

namespace {

void set_up_once() {
    if (!quorvue::fuzzing::start_presentation_server()) return;
    engine::Engine& engine = *engine::Engine::current();
    // An application without an entry point: its run stops after the login.
    const std::string FM(1, qv::FIELD_MARK);
    engine.store().write_row(
        "SYSAPPS", "APP",
        "Demo" + FM + "SYSPROG" + FM + FM + FM + FM + "TUVENK" + FM + FM + FM + FM + FM + FM + FM);
    engine.add_user("SYSPROG", "ANN", "secret", 1);
}

// The value of a switch; false when it is absent.
bool has_switch(const std::string& line, const char* name, std::string& value) {
    const win::HGLOBAL block = QVCGETSWITCH(line.c_str(), name);
    if (!block) return false;
    value = win::block_text(block);
    win::GlobalFree(block);
    return true;
}

// The arguments of the first command of the log that runs `procedure`.
bool arguments_of(const std::string& procedure, std::vector<std::string>& args) {
    for (const engine::LogEntry& entry : engine::Engine::current()->log()) {
        if (entry.kind != "create" && entry.kind != "shell") continue;
        try {
            const engine::Command command = engine::parse_command(entry.text);
            if (command.procedure != procedure) continue;
            args.clear();
            for (const engine::Argument& a : command.arguments) args.push_back(a.value());
            return true;
        } catch (const engine::CommandError&) {
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    set_up_once();
    const std::string line(reinterpret_cast<const char*>(data),
                           strnlen(reinterpret_cast<const char*>(data), size));

    // The password never travels to another Quorvue.
    const std::string handover = quorvue::handover_text(line);
    std::string value;
    if (handover.size() > quorvue::kHandoverMax ||
        (has_switch(handover, "PW", value) && !value.empty()))
        std::abort();

    quorvue::tagAPPLOGINREC& login = quorvue::appLogin;
    quorvue::AM_PARSECOMMANDLINE(&login, line.c_str(), win::TRUE);
    if (login.user && !login.application) std::abort();  // a user needs an application

    // The quiet run: each value stands as one argument of its command.
    engine::Engine& engine = *engine::Engine::current();
    engine.clear_log();
    quorvue::AM_OPENAPPLICATION(0, 2, nullptr, 0);
    std::vector<std::string> args;
    if (login.application && *login.application && login.user && *login.user) {
        if (!arguments_of("READ_ROW", args) || args.size() != 2 || args[1] != login.application)
            std::abort();
        // The login goes as a token, never as the password itself.
        if (arguments_of("BCHECKLEGALUSER", args) &&
            (args.size() != 3 || args[1] != login.user ||
             (login.password && *login.password && args[2] == login.password)))
            std::abort();
    }
    quorvue::free_login(login);
    engine.clear_log();
    return 0;
}
