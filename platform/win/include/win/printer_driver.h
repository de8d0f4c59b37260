// The printer driver of the desktop (PSCRIPT.DRV): a library whose export 90,
// ExtDeviceMode, answers and changes the default settings of each printer it
// drives. It keeps every request, so that tests can see what it was asked.
#pragma once

#include <string>
#include <vector>

#include "win/commdlg.h"
#include "win/types.h"

namespace win {

constexpr WORD DM_UPDATE = 1;
constexpr WORD DM_COPY = 2;
constexpr WORD DM_PROMPT = 4;
constexpr WORD DM_MODIFY = 8;
constexpr WORD DM_IN_BUFFER = DM_MODIFY;
constexpr WORD DM_OUT_BUFFER = DM_COPY;

constexpr WORD kExtDeviceModeOrdinal = 90;

// Mode 0 answers the size of the driver's device-mode record; otherwise IDOK
// (1) or a negative value for a request it refuses.
using EXTDEVICEMODEPROC = int (*)(HWND hwnd, HINSTANCE driver, DEVMODE* out, LPCSTR device,
                                  LPCSTR port, const DEVMODE* in, LPCSTR profile, WORD mode);

namespace printer_driver {

struct Request {
    std::string device;
    std::string port;
    WORD mode;
    DWORD in_fields;  // dmFields of the input record, 0 without one
    short in_orientation;
};

// The driver's file name as WIN.INI names it (without ".DRV").
constexpr const char* kDriverName = "PSCRIPT";

const std::vector<Request>& requests();
// The default orientation the driver keeps for a device (portrait unless set).
short orientation(const std::string& device);
// Forgets the requests and the settings (for tests).
void reset();

}  // namespace printer_driver
}  // namespace win
