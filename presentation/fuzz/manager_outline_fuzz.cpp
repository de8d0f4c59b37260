// The application manager's outline over engine answers of any shape: the
// input is split at the byte 0x01 into the answers of the storages, the type
// families, the families' types, the classes of a type, the entity list, the
// entity flags, GET_ALL_TYPES, the type row and the special view's list. The
// manager loads the type view, expands every type and class, loads a special
// view and reads the selection; pairs that do not end, entries without
// values, keys without their parts and unknown types never crash it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app_login.h"
#include "common_api.h"
#include "controls/trv.h"
#include "controls/trv_expansion.h"
#include "controls/trv_functions.h"
#include "engine/engine.h"
#include "main_window.h"
#include "manager_actions.h"
#include "manager_bars.h"
#include "manager_menus.h"
#include "manager_outline.h"
#include "manager_state.h"
#include "server_setup.h"
#include "startup.h"
#include "win/user.h"

namespace {

constexpr std::size_t kParts = 9;
std::vector<std::string> parts(kParts);

void answer(engine::Engine& e, const char* name, std::size_t part) {
    e.register_native(name, [part](engine::NativeCall& c) {
        if (!parts[part].empty()) c.results.push_back(parts[part]);
    });
}

void set_up_once() {
    if (!quorvue::fuzzing::start_presentation_server()) return;
    engine::Engine& e = *engine::Engine::current();
    answer(e, "GET_REPOS_STORAGE_NAMES", 0);
    answer(e, "GET_REPOS_TYPE_FAMILIES", 1);
    answer(e, "QVNOTES_GET_REPOS_TYPES", 2);
    answer(e, "QVNOTES_GET_REPOS_CLASSES", 3);
    answer(e, "R_GET_REPOS_ENTITIES", 4);
    answer(e, "R_GET_REPOS_ENTITY_FLAGS", 5);
    answer(e, "GET_ALL_TYPES", 6);
    answer(e, "READ_ROW", 7);
    TRVLOAD();
    using namespace quorvue;
    appSettings.outline_types = QVCDUPSTRING("*");
    appLogin.application = QVCDUPSTRING("APP");
    hwndOutliner = win::CreateWindow(
        "Trv", "", win::WS_CHILD, 0, 0, 200, 200,
        win::CreateWindow("Static", "", 0, 0, 0, 10, 10, 0, 0, hInstQuorvue, nullptr), kOutlinerId,
        hInstQuorvue, nullptr);
}

// Every type and class expanded, each entity selected as the commands do.
void walk_outline() {
    using namespace quorvue;
    for (int i = 0; i < TRVGETITEMCOUNT(hOutline) && i < 2000; ++i) {
        const win::WORD item = TRVGETITEMAT(hOutline, i);
        const int level = TRVGETITEMLEVEL(hOutline, item);
        if (level == 2 || level == 3) AM_EXPANDITEM(hOutline, item, appLogin, level);
        TRVSELECTITEM(hOutline, item);
        if (char* key = AM_SELECTEDKEY(currentView)) QVCFREE(key);
        AM_SELECTEDTYPE();
        AM_SETSTATUS(0, item, currentView);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    set_up_once();
    for (auto& p : parts) p.clear();
    std::size_t at = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 1 && at + 1 < kParts)
            ++at;
        else
            parts[at].push_back(static_cast<char>(data[i]));
    }
    using namespace quorvue;
    for (win::WORD flags : {0, 1}) {
        appSettings.show_flags = flags;
        appSettings.inherit_entities = flags;
        currentView = kViewPreferences;
        AM_LOADTYPEVIEW("APP", kViewPreferences, 0);
        walk_outline();
        currentView = kViewCheckedOut;
        parts[5] = parts[8];
        if (AM_LOADSPECIALVIEW(hOutline, kViewCheckedOut)) walk_outline();
    }
    clear_type_command_cache();
    return 0;
}
