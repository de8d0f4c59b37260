// The application manager's set-up and tear-down: level bitmaps, font,
// preferences from the settings file, the status texts.
#include <cstdlib>
#include <cstring>
#include <string>

#include "app_login.h"
#include "common_api.h"
#include "controls/impactui.h"
#include "controls/trv.h"
#include "main_window.h"
#include "manager_bars.h"
#include "manager_menus.h"
#include "manager_outline.h"
#include "manager_seams.h"
#include "manager_state.h"
#include "settings_file.h"
#include "startup.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/menus.h"
#include "win/resources.h"
#include "win/text.h"
#include "win/user.h"

namespace quorvue {

::tagAPPSETTINGREC appSettings{1, 0, nullptr, nullptr, 1, 1, 1, 1};
win::WORD previousView = kViewPreferences;
win::WORD userLevel = 0;
win::BOOL mayCreate = win::FALSE;
win::BOOL expansionBusy = win::FALSE;
win::BOOL recentre = win::FALSE;
win::BOOL smallSize = win::FALSE;
win::HGLOBAL printDevMode = 0, printDevNames = 0;
win::HWND hwndOutliner = 0;
win::HWND hOutline = 0;
win::HBITMAP levelBitmaps[5] = {};
win::HFONT managerFont = 0;
char* statusTexts = nullptr;

namespace {

// In level order: entry i is loaded into levelBitmaps[i], and each name must exist in kPictures.
constexpr const char* kLevelBitmapNames[5] = {"ent_type", "ent_class", "ent_entid", "trvlev4",
                                              "trvlev5"};

bool is_no(const std::string& value) {
    return win::text::equal_nocase(value, "No");
}

// A switch: absent gives 1 and "Yes" is written; present, 0 only for "No".
win::WORD read_switch(const char* key) {
    // "^" is passed as the default, so getting it back means that the key is absent. A key that is
    // present but empty counts as on, because only "No" in any case turns a switch off.
    const std::string value = read_setting(key, "^");
    if (value == "^") {
        write_setting(key, "Yes");
        return 1;
    }
    return is_no(value) ? 0 : 1;
}

void replace_text(win::LPSTR& field, const std::string& value) {
    // The field must be null or hold memory that QVCFREE can release, never a literal.
    if (field) QVCFREE(field);
    field = QVCDUPSTRING(value.c_str());
}

void free_text(win::LPSTR& field) {
    if (field) QVCFREE(field);
    field = nullptr;
}

}  // namespace

win::WORD preferred_view() {
    // Only exactly "@" selects the application's view; a null setting or a list such as "*" gives
    // kViewPreferences.
    return appSettings.outline_types && std::strcmp(appSettings.outline_types, "@") == 0
               ? kViewApplication
               : kViewPreferences;
}

bool outline_setting_is_current_app() {
    return preferred_view() == kViewApplication;
}

void AM_LOADSETTINGS() {
    std::string value = read_setting("NCA", "^");
    if (value == "^") {
        appSettings.impact_analysis = 1;
        write_setting("NCA", "1");
    } else {
        // Text that does not start with a number becomes 0.
        appSettings.impact_analysis = static_cast<win::WORD>(std::atoi(value.c_str()));
    }
    appSettings.status_bar = read_switch("Status Bar");
    appSettings.ribbon = read_switch("Ribbon");

    value = read_setting("Side Tool Bar", "^");
    if (value == "^") {
        // 0x100 plus 4 is 260, the number written below. SBF_SHOWN is not set, so the tool list
        // chosen further down is the longer one.
        appSettings.side_bar = SBF_WIDE | 4;
        write_setting("Side Tool Bar", "260");
    } else {
        const int number = std::atoi(value.c_str());
        appSettings.side_bar = static_cast<win::WORD>(number);
        const char* rewritten = nullptr;
        // Small numbers are turned into flag form and written back: 2 becomes 0x200 + 2 = 514 and
        // 3 becomes 0x100 + 2 = 258. Others, such as 260, are taken as flags unchanged.
        if (number == 2) {
            appSettings.side_bar = SBF_NARROW | SBF_SHOWN;
            rewritten = "514";
        } else if (number == 3) {
            appSettings.side_bar = SBF_WIDE | SBF_SHOWN;
            rewritten = "258";
        } else if (number == 1) {
            rewritten = "1";
        }
        if (rewritten) write_setting("Side Tool Bar", rewritten);
    }

    value = read_setting("SideBarToolList", "^");
    // Has to follow the side bar setting, whose SBF_SHOWN bit picks the default list. The default
    // is not written back.
    if (value == "^" || value.empty())
        value = (appSettings.side_bar & SBF_SHOWN) ? "3,5,4,6,1,2" : "11,12,3,4,6,10,5";
    replace_text(appSettings.side_bar_tools, value);

    // An absent key shows the flags for this session but is written as "No",
    // so that later starts hide them.
    value = read_setting("Show Flags", "^");
    if (value == "^") {
        appSettings.show_flags = 1;
        write_setting("Show Flags", "No");
    } else {
        appSettings.show_flags = is_no(value) ? 0 : 1;
    }

    value = read_setting("OutLiner", "^");
    // An empty value would name no types, so it is replaced by "*" just like an absent one.
    if (value == "^" || value.empty()) {
        value = "*";
        write_setting("OutLiner", "*");
    }
    replace_text(appSettings.outline_types, value);

    appSettings.inherit_entities = read_switch("Inherit Entities");
}

void AM_INITMANAGER() {
    // The outside modules the manager uses: the outline control and the
    // impact-analysis dialog.
    TRVLOAD();
    IMPACTUILOAD();
    hwndOutliner = hOutline = 0;
    userLevel = 0;
    mayCreate = expansionBusy = recentre = smallSize = win::FALSE;
    for (int i = 0; i < 5; ++i)
        levelBitmaps[i] = win::LoadBitmap(hInstQuorvue, kLevelBitmapNames[i]);
    win::LOGFONT font{};
    // A positive height is that of the character cell, not of the letters alone.
    font.lfHeight = 13;
    std::strcpy(font.lfFaceName, "MS Sans Serif");
    managerFont = win::CreateFontIndirect(&font);
    clear_type_command_cache();
    AM_LOADSETTINGS();
    // Eleven slots of 40 bytes: id 49 starts at 8 * 40 = 320, 62 at 360 and 63 at 400, so 440 of
    // the 512 bytes are used. status_text repeats these offsets and must change with them. If the
    // allocation fails, it returns empty strings.
    statusTexts = static_cast<char*>(QVCALLOC(512));
    if (statusTexts) {
        for (win::UINT id = 41; id <= 49; ++id)
            win::LoadString(hInstQuorvue, id, statusTexts + (id - 41) * 40, 40);
        win::LoadString(hInstQuorvue, 62, statusTexts + 360, 40);
        win::LoadString(hInstQuorvue, 63, statusTexts + 400, 40);
    }
}

const char* status_text(win::UINT id) {
    if (!statusTexts) return "";
    if (id >= 41 && id <= 49) return statusTexts + (id - 41) * 40;
    if (id == 62) return statusTexts + 360;
    if (id == 63) return statusTexts + 400;
    return "";
}

void release_manager() {
    // By reference, so that clearing the handle reaches the array.
    for (win::HBITMAP& bitmap : levelBitmaps) {
        if (bitmap) win::DeleteObject(bitmap);
        bitmap = 0;
    }
    if (managerFont) win::DeleteObject(managerFont);
    managerFont = 0;
    // The menu bar that is not attached to the main window goes here; the
    // attached one goes with the window.
    const win::HMENU detached = smallSize ? hMenuMain : hMenuLevel0;
    // The check against GetMenu keeps a bar that the window still owns from being destroyed twice.
    if (detached && (!hwndMain || !win::IsWindow(hwndMain) || win::GetMenu(hwndMain) != detached))
        win::DestroyMenu(detached);
    hMenuLevel0 = 0;
    AM_FREEBUTTONBITMAPS();
    clear_type_command_cache();
    free_text(appSettings.outline_types);
    free_text(appSettings.side_bar_tools);
    free_outline_lists();
    if (statusTexts) QVCFREE(statusTexts);
    statusTexts = nullptr;
    free_application_record();
    if (printDevMode) win::GlobalFree(printDevMode);
    if (printDevNames) win::GlobalFree(printDevNames);
    printDevMode = printDevNames = 0;
    free_login(appLogin);
}

void AM_EXITMANAGER() {
    // Both values must be written before release_manager, which frees the login record at its end.
    if (appLogin.application) write_setting("Application", appLogin.application);
    if (appLogin.user) write_setting("Login User", appLogin.user);
    release_manager();
}

win::HFONT manager_title_font() {
    return managerFont;
}

}  // namespace quorvue
