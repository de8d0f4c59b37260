// The application manager's outline on a repository of 10,000 entities: the
// type view loaded, and one type of 10,000 entities expanded with its flags;
// items put into the outline per second.
#include <benchmark/benchmark.h>

#include <string>

#include "app_login.h"
#include "common_api.h"
#include "controls/trv.h"
#include "controls/trv_expansion.h"
#include "controls/trv_functions.h"
#include "engine/engine.h"
#include "main_window.h"
#include "manager_outline.h"
#include "manager_state.h"
#include "server_setup.h"
#include "startup.h"
#include "win/user.h"

namespace {

// Seeds an application BIG with one type, STPROC, and this many entities, then times a reload of
// the type view followed by the expansion of that type. The seeding, the settings and the outline
// window are made once, before the timed loop. Each iteration loads the view, looks up the type's
// item in it and expands that item, in this order because the expansion needs the item found in
// the fresh view.
constexpr int kEntities = 10000;

// When the presentation server does not start, this returns before any row, setting or window is
// made.
void set_up_once() {
    if (!quorvue::fuzzing::start_presentation_server()) return;
    engine::Engine& e = *engine::Engine::current();
    engine::Store& s = e.store();
    const std::string FM(1, '\xFE'), VM(1, '\xFD');
    s.write_row(
        "SYSAPPS", "BIG",
        "Big" + FM + "SYSPROG" + FM + FM + FM + FM + "TUVENK" + FM + FM + FM + FM + FM + FM + FM);
    s.write_row("SYSREPOSSTORAGE", "LOCAL", "Local");
    s.write_row("SYSREPOSTYPEFAMILIES", "CODE", "Code" + FM + "LOCAL" + FM + "STPROC");
    s.write_row("SYSREPOSTYPES", "STPROC", "Procedure" + FM + "Procedures" + FM + "EXECUTE");
    // Keys run from P100000 to P109999; starting at 100000 gives all numbers six digits, so their
    // text order is also their numeric order.
    for (int i = 0; i < kEntities; ++i)
        s.write_row("SYSREPOS", "BIG*STPROC**P" + std::to_string(100000 + i),
                    "TUVENK" + FM + "$PUBLIC");
    TRVLOAD();
    using namespace quorvue;
    appSettings.outline_types = QVCDUPSTRING("*");
    appSettings.show_flags = 1;
    appSettings.inherit_entities = 0;
    appLogin.application = QVCDUPSTRING("BIG");
    // The outline is created with WS_CHILD and so needs a parent; this plain Static window serves
    // as one.
    const win::HWND owner =
        win::CreateWindow("Static", "", 0, 0, 0, 10, 10, 0, 0, hInstQuorvue, nullptr);
    hwndOutliner = win::CreateWindow("Trv", "", win::WS_CHILD, 0, 0, 200, 200, owner, kOutlinerId,
                                     hInstQuorvue, nullptr);
}

void BM_LoadAndExpandTenThousandEntities(benchmark::State& state) {
    set_up_once();
    using namespace quorvue;
    int items = 0;
    for (auto _ : state) {
        AM_LOADTYPEVIEW("BIG", kViewPreferences, 0);
        const win::WORD type = TRVFINDITEM(hOutline, "STPROC", 2);
        if (!AM_EXPANDITEM(hOutline, type, appLogin, 2)) {
            state.SkipWithError("the type did not expand");
            break;
        }
        // The count is read from the outline after each expansion, not taken from kEntities, so
        // the rate reflects what was really put in.
        items += TRVGETITEMCOUNT(hOutline);
        // Clearing the log in each iteration keeps its entries from piling up over a long run.
        engine::Engine::current()->clear_log();
    }
    state.SetItemsProcessed(items);
}
BENCHMARK(BM_LoadAndExpandTenThousandEntities)->Unit(benchmark::kMillisecond);

}  // namespace
