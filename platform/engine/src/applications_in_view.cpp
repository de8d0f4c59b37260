/*
 * Collects applications with an explicit stack and a set: an application is popped, entered in the
 * set, and the parents in its SYSAPPS row are pushed. The set both is the answer and ends loops.
 */
#include "applications_in_view.h"

#include <vector>

#include "engine/dynamic_array.h"

namespace engine {

std::set<std::string> applications_in_view(Store& store, const Session& session) {
    std::set<std::string> seen;
    std::vector<std::string> next;
    if (!session.application.empty()) next.push_back(session.application);
    while (!next.empty()) {
        std::string app = std::move(next.back());
        next.pop_back();
        // An application met again (inheritance that loops) is not walked twice.
        if (!seen.insert(app).second) continue;
        // An application without a SYSAPPS row stays in the answer but adds no parents.
        if (const auto row = store.read_row("SYSAPPS", app))
            for (auto parent : split(field(*row, FIELD_MARK, 14), VALUE_MARK))
                if (!parent.empty()) next.emplace_back(parent);
    }
    return seen;
}

std::set<std::string> applications_named(Store& store, const Session& session,
                                         const std::string& application) {
    // A named application stands alone: its parents are not added.
    return application.empty() ? applications_in_view(store, session)
                               : std::set<std::string>{application};
}

}  // namespace engine
