// The desktop's printer driver library and its device-mode export.
#include "win/printer_driver.h"

#include <cstring>
#include <map>

#include "win/tasks.h"
#include "win/text.h"

namespace win {
namespace {

// Answers device-mode calls while keeping one orientation for a device name. ext_device_mode logs
// the request, may store a new orientation and may fill a DEVMODE from the stored one, which
// orientation reads from the same map. Names are put in upper case both on storing and on reading,
// so their case does not matter.
struct DriverState {
    std::vector<printer_driver::Request> requests;
    std::map<std::string, short> orientation;  // by device name, upper case
};

DriverState& state() {
    static DriverState s;
    return s;
}

int ext_device_mode(HWND, HINSTANCE, DEVMODE* out, LPCSTR device, LPCSTR port, const DEVMODE* in,
                    LPCSTR, WORD mode) {
    const std::string name = device != nullptr ? device : "";
    // Logged before the checks, so size queries and refused requests are listed as well.
    state().requests.push_back({name, port != nullptr ? port : "", mode,
                                in != nullptr ? in->dmFields : 0,
                                in != nullptr ? in->dmOrientation : short{0}});
    if (mode == 0) return static_cast<int>(sizeof(DEVMODE));
    const std::string key = text::upper(name);
    if ((mode & DM_MODIFY) && in != nullptr && (in->dmFields & DM_ORIENTATION)) {
        // Refused before anything is stored or written to the caller's structure.
        if (in->dmOrientation != DMORIENT_PORTRAIT && in->dmOrientation != DMORIENT_LANDSCAPE)
            return -1;
        // Stored before the copy below, so a call that also asks for DM_COPY gets the new
        // orientation back.
        if (mode & DM_UPDATE) state().orientation[key] = in->dmOrientation;
    }
    if ((mode & DM_COPY) && out != nullptr) {
        std::memset(out, 0, sizeof *out);
        text::copy_out(name, out->dmDeviceName, sizeof out->dmDeviceName);
        out->dmSpecVersion = 0x30A;
        out->dmSize = sizeof(DEVMODE);
        out->dmFields = DM_ORIENTATION;
        out->dmOrientation = printer_driver::orientation(name);
        out->dmCopies = 1;
    }
    return 1;  // IDOK
}

}  // namespace

namespace printer_driver {

const std::vector<Request>& requests() {
    return state().requests;
}

short orientation(const std::string& device) {
    const auto it = state().orientation.find(text::upper(device));
    // A device with nothing stored counts as portrait, and find adds no entry for it.
    return it == state().orientation.end() ? DMORIENT_PORTRAIT : it->second;
}

void reset() {
    state() = {};
}

void register_library() {
    const HMODULE module = tasks::register_module(std::string(kDriverName) + ".DRV");
    tasks::register_export(module, "ExtDeviceMode", reinterpret_cast<FARPROC>(&ext_device_mode),
                           kExtDeviceModeOrdinal);
}

}  // namespace printer_driver
}  // namespace win
