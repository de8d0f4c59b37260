// The routine table. The routines of each theme (strings, numbers, files,
// dialogs, ...) enter themselves here through their family's entries.
#include "builtins.h"

#include <array>

#include "builtins/tables.h"

namespace vekrun {
namespace {

using Table = std::array<BuiltinRoutine, kBuiltinCount>;

// Starts with every slot null, so a number that no family enters stays nullptr. An entry's number
// indexes the array directly and must lie in 0 to 289; if two entries share a number, the later
// family in the list wins.
Table make_table() {
    Table t{};
    // The braced list has one deduced element type, so each family function must return the same
    // type.
    for (auto family : {builtins::string_builtins(),         builtins::numeric_builtins(),
                        builtins::value_builtins(),          builtins::channel_builtins(),
                        builtins::date_builtins(),           builtins::file_builtins(),
                        builtins::query_builtins(),          builtins::dialog_builtins(),
                        builtins::message_box_builtins(),    builtins::viewport_builtins(),
                        builtins::input_dialog_builtins(),   builtins::file_dialog_builtins(),
                        builtins::message_window_builtins(), builtins::settings_builtins(),
                        builtins::system_builtins(),         builtins::snapshot_builtins(),
                        builtins::event_queue_builtins(),    builtins::dde_builtins(),
                        builtins::menu_builtins(),           builtins::window_builtins(),
                        builtins::control_builtins()}) {
        for (const builtins::Entry& e : family) t[static_cast<std::size_t>(e.number)] = e.routine;
    }
    return t;
}

}  // namespace

BuiltinRoutine builtin_routine(int number) {
    // Built on the first call and kept for the rest of the process; later calls only index it.
    static const Table table = make_table();
    // Tested before indexing: 289 is the last valid number, and 290 already gives nullptr.
    if (number < 0 || number >= kBuiltinCount) return nullptr;
    return table[static_cast<std::size_t>(number)];
}

}  // namespace vekrun
