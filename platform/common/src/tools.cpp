// The product's tools started by index, the print set-up dialog and the
// library's count of users.
#include <string>

#include "common/divirude.h"
#include "win/commdlg.h"
#include "win/tasks.h"

using namespace win;

namespace {

// One count shared by the whole library: QVCINITIALIZE raises it and QVCTERMINATE lowers it.
int users = 0;

}  // namespace

extern "C" {

// The names are string literals, so the caller must not free them. An index without a case, such
// as 7, gives null, which QVCLAUNCHTOOL turns into its result 2.
const char* QVCTOOLEXECUTABLE(WORD tool) {
    switch (tool) {
        case 2:
            return "XTU.EXE";
        case 3:
            return "GMX.EXE";
        case 4:
            return "QFR.EXE";
        case 5:
            return "PLNQ.EXE";
        case 6:
            return "YXK.EXE";
        case 8:
            return "REPORTER.EXE";
        default:
            return nullptr;
    }
}

UINT QVCLAUNCHTOOL(HWND, WORD tool, const char* command_line, UINT show, WORD) {
    try {
        const char* executable = QVCTOOLEXECUTABLE(tool);
        if (!executable) return 2;
        // Nothing is put between the name and the arguments, so command_line has to bring its own
        // leading space: tool 3 with " /DV" runs "GMX.EXE /DV".
        const std::string line = std::string(executable) + (command_line ? command_line : "");
        return WinExec(line.c_str(), show);
    } catch (...) {
        return 0;
    }
}

BOOL QVCPRINTSETUP(HWND owner, HGLOBAL* dev_mode, HGLOBAL* dev_names) {
    try {
        PRINTDLG pd{};
        pd.lStructSize = sizeof pd;
        pd.hwndOwner = owner;
        pd.hDevMode = dev_mode ? *dev_mode : 0;
        pd.hDevNames = dev_names ? *dev_names : 0;
        pd.Flags = PD_PRINTSETUP;
        const BOOL chosen = PrintDlg(&pd);
        // The dialog may free or replace the two memory blocks it was given, so the handles are
        // written back whatever the user chose; the old values may no longer be valid.
        if (dev_mode) *dev_mode = pd.hDevMode;
        if (dev_names) *dev_names = pd.hDevNames;
        return chosen;
    } catch (...) {
        return FALSE;
    }
}

void QVCINITIALIZE(WORD) {
    ++users;
}

void QVCTERMINATE(WORD) {
    // A surplus call leaves the count at 0 instead of taking it negative.
    if (users > 0) --users;
}

int QVCUSERCOUNT() {
    return users;
}
}
