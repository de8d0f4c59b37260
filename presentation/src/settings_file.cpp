/*
 * Reads and writes string values in one fixed section of the settings file through the Windows
 * profile calls.
 */
#include "settings_file.h"

#include "win/profile.h"

namespace quorvue {

std::string read_setting(const char* key, const char* fallback) {
    // A value longer than 255 characters comes back cut.
    char buffer[256] = {};
    win::GetPrivateProfileString(kManagerSection, key, fallback, buffer, sizeof buffer,
                                 kSettingsFile);
    return buffer;
}

void write_setting(const char* key, const char* value) {
    win::WritePrivateProfileString(kManagerSection, key, value, kSettingsFile);
}

std::string boot_user() {
    return read_setting("Boot User", "TUVENK");
}

}  // namespace quorvue
