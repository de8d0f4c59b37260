/*
 * Holds the program's message strings and registers them, together with the manager's resources,
 * under an instance; load_string reads them through hInstQuorvue, so that must be the same
 * instance, registered beforehand.
 */
#include "quorvue_resources.h"

#include "manager_resources.h"
#include "startup.h"
#include "win/resources.h"

namespace quorvue {

namespace {

const win::StringEntry kStrings[] = {
    {IDS_BOOTFAILED, "Quorvex boot up failed."},
    {IDS_LOGONBITMAP, "QVLOGON.BMP"},
    {IDS_INITIALIZING, "Initializing Vexcore 2.5"},
    {IDS_PRODUCT, "Quorvex 2.5"},
    {IDS_PRODUCTAPP, "Quorvex 2.5 - %s"},
    {IDS_NEEDSWITCH, "Cannot start a new application without command line switch."},
};

}  // namespace

void register_quorvue_resources(win::HINSTANCE instance) {
    win::resources::register_strings(instance, kStrings);
    register_manager_resources(instance);
}

std::string load_string(win::UINT id) {
    // Zero-filled, so a load that writes nothing gives an empty string.
    char buffer[256] = {};
    win::LoadString(hInstQuorvue, id, buffer, sizeof buffer);
    return buffer;
}

}  // namespace quorvue
