// Quorvue: the presentation server and application manager.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "program_entry.h"
#include "snapshot_agent.h"
#include "win/display.h"
#include "win/dos_paths.h"

namespace {

// A run from the source tree uses the demo engine home unless one is named.
void use_demo_home() {
    const char* source = std::getenv("QV_SOURCE_DIR");
    if (!source || !*source || std::getenv("QV_ENGINE_HOME")) return;
    const std::filesystem::path demo = QV_DEMO_HOME;
    std::error_code error;
    if (std::filesystem::exists(demo / "VEXCORE.DB", error)) {
        setenv("QV_ENGINE_HOME", demo.c_str(), 0);
        // The demo's windows find their pictures on drive D:.
        win::dos::map_drive('D', demo);
    }
}

// A run from the source tree without arguments runs the demo application as
// its boot user (the demo home's only account).
bool runs_demo_by_default(int argc) {
    const char* source = std::getenv("QV_SOURCE_DIR");
    return argc <= 1 && source && *source && std::getenv("QV_ENGINE_HOME") &&
           std::string(std::getenv("QV_ENGINE_HOME")) == QV_DEMO_HOME;
}

// Drive C: holds the Windows directory and with it Quorvue.ini. Unless the run
// names one (QV_DRIVE_C), it is a directory of the user's own.
void map_drive_c() {
    if (const char* named = std::getenv("QV_DRIVE_C"); named && *named) return;
    std::filesystem::path base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        base = data;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "share";
    else
        return;
    const std::filesystem::path drive = base / "quorvue" / "drive_c";
    std::error_code error;
    std::filesystem::create_directories(drive / "WINDOWS", error);
    if (!error) win::dos::map_drive('C', drive);
}

}  // namespace

int main(int argc, char** argv) {
    use_demo_home();
    map_drive_c();
    std::string commandLine = runs_demo_by_default(argc) ? "/AP=DEMO /UN=TUVENK" : "";
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    win::display::open_from_environment();
    quorvue::install_snapshot_agent_from_environment();
    return quorvue::run_quorvue_process(commandLine);
}
