// Making and freeing the per-run resource block.
#include "run_resources.h"

#include "builtins/channels.h"
#include "builtins/message_window.h"

namespace vekrun {
namespace {

// Each of these belongs to the built-ins that open the resource; they fill
// them in when they exist. A run that opened nothing has nothing to end.
void end_dde_conversations(tagRUNRES& res) {
    res.cDdeConv = 0;
}
void free_event_queue(tagRUNRES& res) {
    res.eventQueue = nullptr;
}

}  // namespace

std::unique_ptr<tagRUNRES> create_run_resources() {
    return std::make_unique<tagRUNRES>();
}

void free_run_resources(std::unique_ptr<tagRUNRES> res) {
    if (!res) return;
    builtins::destroy_message_window(*res);
    end_dde_conversations(*res);
    builtins::close_all_channels(*res);
    free_event_queue(*res);
}

}  // namespace vekrun
