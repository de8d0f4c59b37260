// What the presentation server tells the procedure debugger of the running
// application while the engine is stopped: whether the stop lies inside an
// event handler, the windows and controls, and their properties read and
// changed.
#pragma once

#include <string>
#include <vector>

namespace quorvue {

// Answers one of the debugger's requests about the application's objects: the
// sub-command first (ISEVENTCONTEXT, UTILITY, GET_PROPERTY or
// HLV_REPLACE_PROPERTY), then its arguments. Anything else answers empty.
std::string answer_debugger_request(const std::vector<std::string>& request);

// Has the engine of the open session ask answer_debugger_request.
void install_debugger_objects();

}  // namespace quorvue
