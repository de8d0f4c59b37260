#include "system_methods.h"

#include <string>
#include <string_view>
#include <vector>

#include "definition.h"
#include "events.h"
#include "next_part.h"
#include "object_registry.h"
#include "property_request.h"
#include "ps_flags.h"
#include "qv/marks.h"
#include "request_layer.h"
#include "startup.h"
#include "system_monitor.h"
#include "win/message_box.h"
#include "win/user.h"
#include "window_builder.h"

namespace quorvue {

namespace {

void reply_text(win::WORD request, const std::string& text) {
    reply_request(request, text.c_str(), static_cast<win::DWORD>(text.size()));
}

// DESTROY of a window or control: 1 when it is gone.
std::string destroy_object(const std::string& name, win::WORD flag) {
    if (name == "SYSTEM") {
        if (flag == 0) win::SendMessage(server_window(), win::WM_CLOSE, 0, 0);
        win::PostMessage(hwndMain, win::WM_CLOSE, 0, 0);
        return std::to_string(topLevelWindows);
    }
    const win::HWND hwnd = find_object(name);
    if (!hwnd) return {};
    const win::WORD type = object_type_of(hwnd);
    if (type == OT_WINDOW) {
        if (PSFLAGS & PSF_QUERYEND) {
            win::SetProp(hwnd, "DSTF", 1);
            return "0";
        }
        win::DestroyWindow(hwnd);
    } else if (type != OT_MDICLIENT) {
        const win::HWND form = form_of(hwnd);
        if (form) win::SendMessage(form, win::WM_CLOSE, hwnd, 0);
    }
    return win::IsWindow(hwnd) ? "0" : "1";
}

}  // namespace

void PM_SYSTEMMETHOD(win::LPSTR text, win::WORD request) {
    if (!text || text[0] != qv::PART_MARK) return reply_empty(request);
    const std::vector<std::string_view> parts = qv::split(text + 1, qv::PART_MARK);
    const std::string method(parts[0]);
    const std::string rest =
        parts.size() > 1 ? std::string(text + 1 + parts[0].size() + 1) : std::string();
    const auto number = [&](std::size_t n) {
        return parts.size() > n ? static_cast<win::WORD>(part_number(std::string(parts[n]).c_str()))
                                : win::WORD{0};
    };
    if (method == "BEEP") {
        win::MessageBeep(number(1));
        return reply_text(request, "1");
    }
    if (method == "CREATE") {
        const win::HWND window = PM_CREATEFROMDEFINITIONS(rest, 0);
        return reply_text(request, window ? std::to_string(topLevelWindows) : std::string());
    }
    if (method == "DESTROY")
        return reply_text(request,
                          destroy_object(parts.size() > 1 ? std::string(parts[1]) : "", number(2)));
    if (method == "WINCOUNT") return reply_text(request, std::to_string(topLevelWindows));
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
