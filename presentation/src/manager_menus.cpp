/*
 * Keeps the main window's menu in step with the open application, the user's level, the outline
 * selection and the view. Opening and closing an application each have their own pass, which first
 * attaches the menu bar of the user's level and only then fetches the handle whose items it
 * changes. The commands for an entity depend on its type: a row of command words is built from the
 * engine's answer once per type, cached, and applied when an entity of that type is selected in a
 * type view. Other views use a fixed rule instead.
 */
#include "manager_menus.h"

#include <cstring>
#include <string>
#include <vector>

#include "app_login.h"
#include "common_api.h"
#include "controls/trv.h"
#include "controls/trv_expansion.h"
#include "controls/trv_functions.h"
#include "main_window.h"
#include "manager_bars.h"
#include "manager_state.h"
#include "qv/marks.h"
#include "startup.h"
#include "win/menu_constants.h"
#include "win/menus.h"
#include "win/user.h"

namespace quorvue {

namespace {

// Comma-separated names, parallel to typeRows: with "A,B" cached, B is found at position 2 and its
// commands are in typeRows[1]. The two must grow and be cleared together.
std::string typeList;
std::vector<TypeCommandRow> typeRows;
// Allocated by the engine and released with QVCFREE; null while no record is loaded.
char* applicationRecord = nullptr;

// Top bit of a command word, telling whether to enable or gray the command in the lower bits. The
// ids used here are all below 0x8000, so the bit never collides with them: 8224 (0x2020) enabled
// is 0xA020.
constexpr win::WORD kEnabled = 0x8000;
// The field of a type's row that lists its operations.
constexpr std::size_t kOperationsField = 3;
// The pop-up "Advanced..." is the last item of the fifth pop-up (Tools).
constexpr int kToolsPosition = 4;

// The item is addressed by position, so it must stay the last one in its pop-up. A missing pop-up,
// an empty one or the -1 of a failed count changes nothing.
void enable_advanced(win::HMENU menu, bool enable) {
    const win::HMENU tools = win::GetSubMenu(menu, kToolsPosition);
    if (!tools) return;
    const int count = win::GetMenuItemCount(tools);
    if (count > 0)
        win::EnableMenuItem(tools, static_cast<win::UINT>(count - 1),
                            win::MF_BYPOSITION | (enable ? win::MF_ENABLED : win::MF_GRAYED));
}

void enable_all(win::HMENU menu, std::initializer_list<win::UINT> ids, bool enable) {
    for (win::UINT id : ids) enable_command(menu, id, enable);
}

// The bar of the user's level attached; the bars shown or hidden with it.
// True when the bar was switched.
bool switch_menu_by_level(win::HWND main) {
    const win::HMENU attached = win::GetMenu(main);
    if (userLevel == 0) {
        // smallSize is set even when the right bar is already attached; the other bars and
        // recentre change only on a real switch.
        smallSize = win::TRUE;
        if (attached == hMenuLevel0) return false;
        win::SetMenu(main, hMenuLevel0);
        show_bars_for_level(false);
    } else {
        smallSize = win::FALSE;
        if (attached == hMenuMain) return false;
        win::SetMenu(main, hMenuMain);
        show_bars_for_level(true);
    }
    recentre = win::TRUE;
    return true;
}

std::string record_field(int n) {
    if (!applicationRecord) return {};
    return std::string(qv::field(applicationRecord, qv::FIELD_MARK, n));
}

}  // namespace

// MF_BYCOMMAND also searches the pop-ups below the given menu, so callers can pass the whole bar.
void enable_command(win::HMENU menu, win::UINT id, bool enable) {
    win::EnableMenuItem(menu, id, win::MF_BYCOMMAND | (enable ? win::MF_ENABLED : win::MF_GRAYED));
}

void check_command(win::HMENU menu, win::UINT id, bool check) {
    win::CheckMenuItem(menu, id, win::MF_BYCOMMAND | (check ? win::MF_CHECKED : win::MF_UNCHECKED));
}

const std::string& cached_types() {
    return typeList;
}

const TypeCommandRow* cached_row(win::WORD position) {
    // Positions count from 1, as QVCLOCATEFIELD delivers them; 0 means not found and gives null,
    // as does one past the last row.
    if (position < 1 || position > typeRows.size()) return nullptr;
    return &typeRows[position - 1u];
}

// Pointers obtained earlier from cached_row are invalid after this.
void clear_type_command_cache() {
    typeList.clear();
    typeRows.clear();
}

void free_application_record() {
    if (applicationRecord) QVCFREE(applicationRecord);
    // The null makes a repeated call harmless and lets record_field return empty text.
    applicationRecord = nullptr;
}

void AM_APPMENUS(win::HWND main, win::WORD m, win::WORD view) {
    applicationOpen = win::TRUE;
    AM_ENABLEBUTTONS(win::TRUE);
    switch_menu_by_level(main);
    const win::HMENU menu = win::GetMenu(main);
    enable_command(menu, 8201, (m == 0 || m == 4) && userLevel == 2);
    enable_all(menu, {8206, 8202, 8203}, true);
    // Other values of m stop here: the application record, mayCreate and the remaining commands
    // keep their previous state.
    if (m != 0 && m != 4) return;

    free_application_record();
    applicationRecord = QVCGETAPPRECORD(appLogin.application ? appLogin.application : "");
    // Field 6 of the record is compared with the logged-in user as the owner; the copy made by
    // record_field doesn't depend on the record staying allocated.
    const std::string owner = record_field(6);
    const std::string user = appLogin.user ? appLogin.user : "";
    const std::string application = appLogin.application ? appLogin.application : "";
    if (application != "SYSPROG" && (user == owner || userLevel == 2))
        enable_command(menu, 8205, true);
    enable_all(menu, {8209, 8210}, true);

    mayCreate = win::TRUE;
    // The owner may always create. Anyone else must be found in field 7, a list separated by value
    // marks, with both a successful call and a nonzero position. The result also decides 8281 and
    // 8282 below and is what serve_ipc reports for IPC_MAYCREATE.
    if (user != owner) {
        const std::string users = record_field(7);
        win::WORD position = 0;
        mayCreate = QVCLOCATEFIELD(users.c_str(), user.c_str(), qv::VALUE_MARK, 1, &position) &&
                            position != 0
                        ? win::TRUE
                        : win::FALSE;
    }
    enable_all(menu, {8215, 8216, 8217}, mayCreate != 0);
    enable_all(menu, {8255, 8256, 8264, 8265, 8266, 8267, 8268}, true);
    // 8267 and 8268 act as a pair: exactly one of them is checked, depending on the view.
    check_command(menu, 8267, view == kViewPreferences);
    check_command(menu, 8268, view != kViewPreferences);
    for (win::UINT id : {8264u, 8265u, 8266u}) check_command(menu, id, false);

    enable_all(menu, {8238, 8239}, true);
    check_command(menu, 8238, appSettings.inherit_entities != 0);
    check_command(menu, 8239, appSettings.show_flags != 0);
    check_command(menu, 8236, appSettings.status_bar != 0);
    check_command(menu, 8234, appSettings.ribbon != 0);
    // The setting stores the hidden state, so the check mark is its inverse.
    check_command(menu, 8235, !(appSettings.side_bar & SBF_HIDDEN));

    enable_all(menu, {8237, 8283, 8284}, true);
    enable_advanced(menu, true);
    if (userLevel != 0) enable_all(menu, {8246, 8241, 8248, 8286, 8273}, true);
    enable_all(menu, {8244, 8245, 8242, 8243, 8240, 8249, 8247, 8275, 8280, 8251}, true);
    enable_all(menu, {8281, 8282}, mayCreate != 0);
}

void AM_NOAPPMENUS(win::HWND main) {
    applicationOpen = win::FALSE;
    AM_ENABLEBUTTONS(win::FALSE);
    // Layout is needed only when the bar was really switched; SendMessage returns after it is
    // done, before the items are changed.
    if (switch_menu_by_level(main)) win::SendMessage(main, AM_LAYOUT, 0, 0);
    const win::HMENU menu = win::GetMenu(main);
    enable_command(menu, 8201, userLevel != 0);
    enable_all(menu, {8206, 8202}, false);
    enable_all(menu, {8203, 8204}, true);
    // In minimised mode only the five commands above are updated.
    if (minimisedMode != 0) return;

    enable_all(menu, {8205, 8209, 8210, 8215, 8216, 8217}, false);
    AM_GRAYENTITYCOMMANDS(menu);
    enable_all(menu, {8255, 8256, 8238, 8239, 8237, 8283, 8284}, false);
    enable_advanced(menu, false);
    if (userLevel != 0) enable_all(menu, {8241, 8246, 8248, 8286, 8273}, false);
    enable_all(menu,
               {8244, 8245, 8242, 8243, 8240, 8249, 8247, 8264, 8265, 8266, 8267, 8268, 8275, 8280,
                8281, 8282, 8251},
               false);
}

// These are the same eleven ids that AM_TYPECOMMANDROW puts in a row, so an entity command added
// to one list belongs in the other too.
void AM_GRAYENTITYCOMMANDS(win::HMENU menu) {
    enable_all(menu, {8224, 8225, 8219, 8252, 8220, 8221, 8222, 8269, 8270, 8223, 8260}, false);
}

void AM_SELECTIONMENU(win::HMENU menu, win::WORD item, win::WORD view) {
    const int level = TRVGETITEMLEVEL(hOutline, item);
    if (level == kLevelEntity && is_type_view(view)) {
        // In a type view an entity sits two levels below its type, hence the two parent steps. The
        // type's text is the cache key; a type not yet cached leaves the menu as it is, so
        // AM_TYPECOMMANDROW has to run for it first.
        const win::WORD type = TRVGETPARENT(hOutline, TRVGETPARENT(hOutline, item));
        const char* name = TRVGETITEMTEXT(hOutline, type);
        win::WORD position = 0;
        if (!typeList.empty() && name &&
            QVCLOCATEFIELD(typeList.c_str(), name, ',', 0, &position) && position)
            AM_APPLYTYPEROW(menu, position);
        return;
    }
    // Everything is grayed first, so that only the commands enabled below remain, whatever was
    // selected before.
    AM_GRAYENTITYCOMMANDS(menu);
    if (level == kLevelEntity) {
        enable_command(menu, 8221, true);
        if (view == kViewCheckedOut) enable_command(menu, 8269, true);
        if (view == kViewEvaluation) enable_command(menu, 8270, true);
    }
}

void AM_APPLYTYPEROW(win::HMENU menu, win::WORD position) {
    const TypeCommandRow* row = cached_row(position);
    if (!row) return;
    for (win::WORD word : *row) {
        // Zero marks an unused slot. Otherwise 0xA020 enables 8224, while 0x2020 grays it.
        if (!word) continue;
        enable_command(menu, word & ~kEnabled, (word & kEnabled) != 0);
    }
}

// Fetches and caches the row of a type unless it is cached already. The name is added only after
// the engine has answered, so a failed request leaves the cache unchanged and the next call tries
// again.
void AM_TYPECOMMANDROW(const char* type) {
    if (!type) return;
    win::WORD position = 0;
    if (!typeList.empty() && QVCLOCATEFIELD(typeList.c_str(), type, ',', 0, &position) && position)
        return;
    const std::string command = std::string("RUN READ_ROW 'SYSREPOSTYPES', '") + type + "', 0, 1";
    win::WORD status = 0;
    char* answer = QVCRUNCOMMAND(command.c_str(), nullptr, nullptr, &status);
    if (!answer) return;
    if (typeList.empty()) {
        typeList = type;
    } else {
        typeList += ',';
        typeList += type;
    }
    // Growing the vector may move the rows, so a pointer from cached_row must not be kept across
    // this call.
    typeRows.emplace_back();
    TypeCommandRow& row = typeRows.back();
    row.fill(0);
    // The type's row: title, description and the operations.
    const std::string operations(qv::field(answer, '\t', kOperationsField));
    QVCFREE(answer);
    // Compares whole list entries, so an operation whose name merely contains the wanted one
    // doesn't count.
    auto has = [&](const char* op) {
        for (std::string_view part : qv::split(operations, qv::VALUE_MARK))
            if (part == op) return true;
        return false;
    };
    auto word = [](win::WORD id, bool enabled) {
        return static_cast<win::WORD>(enabled ? (id | kEnabled) : id);
    };
    const bool super = has("GETSUPER");
    std::size_t at = 0;
    row[at++] = word(8224, super);
    row[at++] = word(8225, super);
    row[at++] = word(8219, has("GETDOCUMENT"));
    row[at++] = word(8252, has("COMPILE"));
    row[at++] = word(8220, has("EXECUTE"));
    // These six don't depend on the type's operations. With the five above they fill eleven slots,
    // which the row must be able to hold.
    for (win::WORD id : {8221, 8222, 8223, 8270, 8269, 8260}) row[at++] = word(id, true);
}

// In a type view the entity commands are left to AM_SELECTIONMENU, since they depend on the
// selected entity's type.
void AM_VIEWMENU(win::HMENU menu, win::WORD view) {
    if (!is_type_view(view)) {
        AM_GRAYENTITYCOMMANDS(menu);
        enable_all(menu, {8255, 8256}, false);
    } else {
        enable_all(menu, {8255, 8256}, true);
    }
    if (view < kViewCheckedOut || view > kViewApplication) return;
    // The view numbers in this range double as command ids, so the loop checks the current view's
    // item and clears its neighbours. A view outside the range leaves the marks alone.
    for (win::UINT id = kViewCheckedOut; id <= kViewApplication; ++id)
        check_command(menu, id, id == view);
}

// Flips the check mark and returns the new state, 1 for checked. Only the menu changes here;
// AM_APPMENUS sets several marks again from appSettings, so a lasting change has to be stored
// there as well.
win::WORD AM_TOGGLECHECK(win::HWND main, win::WORD id) {
    const win::HMENU menu = win::GetMenu(main);
    if (win::GetMenuState(menu, id, win::MF_BYCOMMAND) & win::MF_CHECKED) {
        check_command(menu, id, false);
        return 0;
    }
    check_command(menu, id, true);
    return 1;
}

}  // namespace quorvue
