// The methods of the SYSTEM object that the engine calls back with "$U".
#pragma once

#include <string>

#include "win/types.h"

namespace quorvue {

// Answers a "$U" callback: the text behind the letter (PART_MARK, the method
// name, then its arguments separated by PART_MARK) on the request.
void PM_SYSTEMMETHOD(win::LPSTR text, win::WORD request);

// OBJECTLIST(object, type): the names of the registered objects of the type
// inside the object (all of them for none; top-level windows for SYSTEM), then
// a window's menu items, separated by field marks.
std::string object_list(const std::string& name, const std::string& typeName);

// Installs the answerers of the engine's callbacks.
void install_callback_answerers();

}  // namespace quorvue
