/*
 * Creates a desktop task, runs the server's main routine in it and takes task and resources down
 * afterwards. A process first asks the channel for another one: if one runs, it hands over its
 * command line or, having none, starts as a second instance; otherwise it listens while its own
 * task runs.
 */
#include "program_entry.h"

#include "instance_channel.h"
#include "quorvue_resources.h"
#include "startup.h"
#include "win/resources.h"
#include "win/tasks.h"
#include "win/window_constants.h"

namespace quorvue {

win::HINSTANCE previous_instance(win::HTASK self) {
    for (const win::HTASK task : win::tasks::list()) {
        if (task == self) continue;
        const auto info = win::tasks::info(task);
        if (info && info->module_name == kModuleName) return info->instance;
    }
    return 0;
}

int run_quorvue_task(const std::string& commandLine, bool secondStart) {
    const win::HTASK task = win::tasks::create_task(kModuleName, commandLine);
    const win::HINSTANCE instance = win::tasks::instance_of(task);
    register_quorvue_resources(instance);
    // quorvue_main takes writable text, so it works on a copy.
    std::string line = commandLine;
    const int code = win::tasks::run_as(task, [&] {
        const win::HINSTANCE previous = secondStart ? instance : previous_instance(task);
        return quorvue_main(instance, previous, line.data(), win::SW_SHOWNORMAL);
    });
    win::tasks::end_task(task, code);
    win::resources::unregister(instance);
    return code;
}

}  // namespace quorvue

namespace quorvue {

int run_quorvue_process(const std::string& commandLine) {
    InstanceChannel channel;
    if (channel.other_running()) {
        if (!commandLine.empty()) return channel.send(commandLine) ? 0 : 1;
        return run_quorvue_task(commandLine, true);
    }
    if (channel.listen()) set_handover_source([&channel] { return channel.take(); });
    const int code = run_quorvue_task(commandLine);
    // The source holds a reference to the local channel, so it is cleared before the channel goes.
    set_handover_source(nullptr);
    return code;
}

}  // namespace quorvue
