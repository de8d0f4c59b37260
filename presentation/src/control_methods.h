// The methods the engine runs on its windows and controls ("$M"): list
// operations, edit operations, MDI arrangement, scrolling and the event
// qualification of an object.
#pragma once

#include <string>

#include "win/types.h"

namespace quorvue {

// Answers a "$M" callback: PART_MARK, object, PART_MARK, method, PART_MARK
// and the arguments; exactly one reply on the request.
void PM_CONTROLMETHOD(win::LPSTR text, win::WORD request);

// The answer of one method of one object (empty when the object's type has
// no such method).
std::string control_method(win::HWND hwnd, win::WORD type, const std::string& method,
                           const std::string& arguments);

}  // namespace quorvue
