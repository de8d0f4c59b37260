// Making and freeing the per-run resource block.
#include "run_resources.h"

#include "builtins/channels.h"
#include "builtins/dde_client.h"
#include "builtins/message_window.h"

namespace vekrun {

std::unique_ptr<tagRUNRES> create_run_resources() {
    return std::make_unique<tagRUNRES>();
}

// Taking the pointer by value means the block is deleted only when the parameter is destroyed,
// after the calls below have worked on it; null does nothing.
void free_run_resources(std::unique_ptr<tagRUNRES> res) {
    if (!res) return;
    builtins::destroy_message_window(*res);
    builtins::dde_terminate_all(*res);
    builtins::close_all_channels(*res);
    builtins::free_event_queue(res->eventQueue);
}

}  // namespace vekrun
