// Stands for the System Monitor's command interpreter until the monitor's
// own is linked in (a weak definition: the monitor's replaces it).
#include "manager_pending.h"

#include "engine_api.h"
#include "request_layer.h"
#include "win/kernel.h"

namespace quorvue {

[[gnu::weak]] win::HWND PM_EXECUTECOMMAND(win::LPSTR text, win::BOOL) {
    if (!text) return 0;
    win::WORD session = 0;
    if (HSHELLGETSESSION(&session) != 0 || !session) return 0;
    const win::HGLOBAL result = PM_SUBMITREQUEST(session, text, nullptr, 9, 1);
    if (!result) return 0;
    win::GlobalFree(result);
    return 1;
}

}  // namespace quorvue
