/*
 * Starts the engine, a session, the window classes and the monitor once per process for the fuzz
 * targets, with message boxes answered by their default button and a virtual clock, and builds the
 * definition text of a plain form to which targets append their controls.
 */
#include "server_setup.h"

#include <string_view>

#include "engine/engine.h"
#include "engine_api.h"
#include "form_class.h"
#include "qv/marks.h"
#include "startup.h"
#include "system_monitor.h"
#include "win/message_box.h"
#include "win/tasks.h"
#include "win/timers.h"
#include "win/user_agent.h"

namespace quorvue::fuzzing {

namespace {

class QuietUser : public win::UserAgent {
  public:
    int message_box(win::HWND, std::string_view, std::string_view, win::UINT style) override {
        return win::message_box_default_button(style);
    }
};

}  // namespace

bool start_presentation_server() {
    static bool started = false;
    // False means that an earlier call did the work, so a caller can tie its own one-time setup to
    // true.
    if (started) return false;
    started = true;
    static QuietUser user;
    win::set_user_agent(&user);
    win::clock::use_virtual(0);
    engine::Engine::start({});
    HSHELLOPENSESSION("", "SYSPROG", "", "TUVENK", "");
    hInstQuorvue = win::tasks::instance_of(win::GetCurrentTask());
    register_monitor_class(hInstQuorvue);
    register_form_class(hInstQuorvue);
    PM_STARTMONITOR();
    return true;
}

std::string form_definition(const std::string& name) {
    const std::string vm(1, qv::VALUE_MARK);
    return name + vm + vm + "WINDOW" + vm + vm + "0" + vm + "0" + vm + "300" + vm + "200" + vm +
           name + vm + "1" + vm + "1" + vm + "0" + vm + "0";
}

}  // namespace quorvue::fuzzing
