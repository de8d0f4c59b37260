#include "debugger_objects.h"

#include <cstdlib>

#include "engine/engine.h"
#include "engine/value.h"
#include "events.h"
#include "property_request.h"
#include "qv/marks.h"
#include "request_layer.h"
#include "system_methods.h"

namespace quorvue {
namespace {

std::string argument(const std::vector<std::string>& request, std::size_t n) {
    return n < request.size() ? request[n] : std::string();
}

// GET_PROPERTY(objects, properties): one object and property, or two lists of
// the same length separated by record marks; the values in the same order.
std::string get_properties(const std::string& objects, const std::string& properties) {
    const auto names = qv::split(objects, qv::RECORD_MARK);
    const auto props = qv::split(properties, qv::RECORD_MARK);
    if (names.size() != props.size()) return {};
    std::vector<std::string> values;
    for (std::size_t i = 0; i < names.size(); ++i)
        values.push_back(
            PM_OBJECTPROPERTY(std::string(names[i]), std::string(props[i]), std::string(), PR_GET));
    return qv::join(values, qv::RECORD_MARK);
}

// HLV_REPLACE_PROPERTY(object.property, field, value, subvalue, text): the
// property's value with the text put in at the position (the whole value when
// the field is 0 or less), set back on the object.
std::string replace_property(const std::vector<std::string>& request) {
    const std::string reference = argument(request, 1);
    const std::size_t point = reference.rfind('.');
    if (point == std::string::npos || point == 0 || point + 1 == reference.size()) return {};
    const std::string object = reference.substr(0, point);
    const std::string property = reference.substr(point + 1);
    const int field = std::atoi(argument(request, 2).c_str());
    const std::string text = argument(request, 5);
    const std::string value =
        field <= 0 ? text
                   : engine::replace(PM_OBJECTPROPERTY(object, property, std::string(), PR_GET),
                                     field, std::atoi(argument(request, 3).c_str()),
                                     std::atoi(argument(request, 4).c_str()), text);
    PM_OBJECTPROPERTY(object, property, value, PR_SET);
    return {};
}

}  // namespace

std::string answer_debugger_request(const std::vector<std::string>& request) {
    if (request.empty()) return {};
    const std::string& command = request[0];
    if (command == "ISEVENTCONTEXT") return eventInDelivery ? "1" : "0";
    if (command == "UTILITY") {
        const std::string what = argument(request, 1);
        if (what == "FLUSH") {
            PM_FLUSHINPUT(0, 0);
            return {};
        }
        if (what == "OBJECTLIST") return object_list(argument(request, 2), argument(request, 3));
        return {};
    }
    if (command == "GET_PROPERTY")
        return get_properties(argument(request, 1), argument(request, 2));
    if (command == "HLV_REPLACE_PROPERTY") return replace_property(request);
    return {};
}

void install_debugger_objects() {
    if (engine::Engine* e = engine::Engine::current())
        e->set_window_objects(answer_debugger_request);
}

}  // namespace quorvue
