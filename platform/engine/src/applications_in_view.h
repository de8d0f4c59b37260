// The applications an empty application id stands for in the repository
// procedures: the session's current application (SETAPPID) and those it
// inherits from, however far back (field 14 of an application's SYSAPPS row,
// a VALUE_MARK list). None when the session has no current application.
#pragma once

#include <set>
#include <string>

#include "engine/engine.h"

namespace engine {

std::set<std::string> applications_in_view(Store& store, const Session& session);

// The applications an application id argument names: that one, or for the
// empty id those in view.
std::set<std::string> applications_named(Store& store, const Session& session,
                                         const std::string& application);

}  // namespace engine
