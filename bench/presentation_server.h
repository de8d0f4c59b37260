// What the Quorvue benchmarks run on: the engine stand-in with a session, the
// presentation server's classes and its System Monitor, for as long as the
// object lives.
#pragma once

#include "engine/engine.h"
#include "engine_api.h"
#include "form_class.h"
#include "startup.h"
#include "system_monitor.h"
#include "win/tasks.h"
#include "win/window.h"

struct PresentationServer {
    PresentationServer() {
        engine::Engine::start({});
        HSHELLOPENSESSION("", "SYSPROG", "", "TUVENK", "");
        quorvue::hInstQuorvue = win::tasks::instance_of(win::GetCurrentTask());
        quorvue::register_monitor_class(quorvue::hInstQuorvue);
        quorvue::register_form_class(quorvue::hInstQuorvue);
        quorvue::PM_STARTMONITOR();
    }
    ~PresentationServer() {
        quorvue::destroy_monitor();
        HSHELLCLOSESESSION();
        engine::Engine::shut_down();
        win::UnregisterClass(quorvue::kMonitorClass, quorvue::hInstQuorvue);
        win::UnregisterClass(quorvue::kFormClass, quorvue::hInstQuorvue);
    }
    PresentationServer(const PresentationServer&) = delete;
    PresentationServer& operator=(const PresentationServer&) = delete;
};
