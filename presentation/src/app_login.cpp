/*
 * Fills a login record from the command line and empties it again. Each switch arrives as a global
 * block, which is copied into a common-library text and freed; where the application or user
 * switch is absent, the settings file may step in. Parsing overwrites the record's pointers
 * without freeing them, so free_login must run before a filled record is parsed again.
 */
#include "app_login.h"

#include <string>

#include "common_api.h"
#include "settings_file.h"
#include "win/global_lock.h"
#include "win/kernel.h"

namespace quorvue {

tagAPPLOGINREC appLogin;

namespace {

// The value of a switch as a common-library text, or null when it is absent.
win::LPSTR switch_value(win::LPCSTR commandLine, win::LPCSTR name, bool& present) {
    const win::HGLOBAL block = QVCGETSWITCH(commandLine, name);
    // An empty value still counts as present: /AP= yields an empty text, not null.
    present = block != 0;
    if (!block) return nullptr;
    const std::string value = win::block_text(block);
    win::GlobalFree(block);
    return QVCDUPSTRING(value.c_str());
}

win::LPSTR setting_value(const char* key) {
    const std::string value = read_setting(key, "");
    return value.empty() ? nullptr : QVCDUPSTRING(value.c_str());
}

void release(win::LPSTR& text) {
    if (text) QVCFREE(text);
    text = nullptr;
}

}  // namespace

void free_login(tagAPPLOGINREC& record) {
    release(record.application);
    release(record.database);
    release(record.password);
    release(record.user);
}

void AM_PARSECOMMANDLINE(tagAPPLOGINREC* record, win::LPCSTR commandLine,
                         win::BOOL noSettingsFile) {
    const char* line = commandLine ? commandLine : "";
    record->flags = 0;
    bool has_application = false;
    bool present = false;
    record->application = switch_value(line, "AP", has_application);
    if (!has_application && !noSettingsFile) record->application = setting_value("Application");

    record->user = switch_value(line, "UN", present);
    // Judged by the switches alone; values from the settings file do not set it.
    if (present && has_application) record->flags |= ALF_APPANDUSER;
    if (!present && !noSettingsFile) record->user = setting_value("Login User");

    record->password = switch_value(line, "PW", present);

    if (!record->application) release(record->user);

    win::LPSTR develop = switch_value(line, "DV", present);
    // /DV, /DV= and /DV=1 turn it on, /DV=0 does not.
    if (present && (!develop || !*develop || std::string(develop) == "1"))
        record->flags |= ALF_DEVELOP;
    release(develop);

    record->database = nullptr;
}

}  // namespace quorvue
