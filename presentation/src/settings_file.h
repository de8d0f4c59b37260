// Quorvue's settings file and the section the application manager keeps there.
#pragma once

#include <string>

namespace quorvue {

inline constexpr char kSettingsFile[] = "Quorvue.ini";
inline constexpr char kManagerSection[] = "Application Manager";

// The value of a key of the manager's section, or the default.
std::string read_setting(const char* key, const char* fallback);
void write_setting(const char* key, const char* value);

// The engine user that boots the engine and opens every session; a setting
// ("Boot User"), not the user named on the command line.
std::string boot_user();

}  // namespace quorvue
