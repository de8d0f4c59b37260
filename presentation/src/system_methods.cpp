#include "system_methods.h"

#include <string>
#include <string_view>
#include <vector>

#include "events.h"
#include "next_part.h"
#include "object_registry.h"
#include "property_request.h"
#include "qv/marks.h"
#include "request_layer.h"

namespace quorvue {

void PM_SYSTEMMETHOD(win::LPSTR text, win::WORD request) {
    if (!text || text[0] != qv::PART_MARK) return reply_empty(request);
    const std::vector<std::string_view> parts = qv::split(text + 1, qv::PART_MARK);
    const std::string method(parts[0]);
    if (method == "GET_EVENT") {
        // GET_EVENT(window, mode): the reply goes when the next event comes.
        const std::string window = parts.size() > 1 ? std::string(parts[1]) : std::string();
        const win::WORD mode =
            parts.size() > 2 ? static_cast<win::WORD>(part_number(std::string(parts[2]).c_str()))
                             : 0;
        const win::HWND hwnd = window.empty() ? 0 : find_object(window);
        if (!window.empty() && !hwnd) return reply_empty(request);
        return PM_WAITFOREVENT(hwnd, mode);
    }
    reply_empty(request);
}

void install_callback_answerers() {
    set_callback_answerer('U', PM_SYSTEMMETHOD);
    set_callback_answerer(
        'G', [](win::LPSTR text, win::WORD request) { PM_PROPERTYREQUEST(text, request, PR_GET); });
    set_callback_answerer(
        'S', [](win::LPSTR text, win::WORD request) { PM_PROPERTYREQUEST(text, request, PR_SET); });
}

}  // namespace quorvue
