// The DDE client of the run time: conversations of a run with other
// applications over raw DDE messages, one hidden "BASICDDE" window each.
#pragma once

namespace vekrun {
struct tagRUNRES;
}

namespace vekrun::builtins {

// Ends every conversation of the run (DDETerminateAll, and the end of a run).
void dde_terminate_all(tagRUNRES& res);

}  // namespace vekrun::builtins
