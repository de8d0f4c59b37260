// The application manager's resources: its string table, the two menu bars,
// the accelerators and the dialog templates.
#pragma once

#include "win/types.h"

namespace quorvue {

// String ids of the manager's messages.
enum : win::UINT {
    IDS_NOMEMORY = 1,
    IDS_NOEXECUTABLE = 2,
    IDS_CANNOTEXECUTE = 3,
    IDS_DELETEINHERITED = 4,
    IDS_CONTINUEDELETE = 5,
    IDS_DELETEAPP = 6,
    IDS_NOAUTHORITY = 7,
    IDS_DELETEFAILED = 8,
    IDS_NOCHECKEDOUT = 9,
    IDS_NODOCUMENT = 10,
    IDS_NOEVALUATION = 11,
    IDS_MISSINGTYPES = 12,
    IDS_LISTTOOLONG = 14,
    IDS_LENGTHY = 16,
    IDS_NOIMPACT = 17,
    IDS_OUTLINEFAILED = 19,
    IDS_INSERTFAILED = 20,
    IDS_EXECUTEFAILED = 26,
    IDS_STATUSFIRST = 41,  // 41 to 49: the status texts
    IDS_USER = 62,
    IDS_PROCESSING = 63,
    IDS_NOENTRYPOINT = 85,
    IDS_NODEVELOPSWITCH = 90,
    IDS_DEVELOPMENTMODE = 91,
    IDS_OTHERUSER = 92,
    IDS_SAMEUSER = 93,
    IDS_OTHERDATABASE = 94,
    IDS_ILLEGALUSER = 95,
    IDS_NOAPPSWITCH = 96,
    IDS_NOAPPRECORD = 97,
    IDS_POPUPHELP = 8300,  // 8300 to 8307: the pop-up menus' help texts
};

// Registers the manager's resources under the program's instance.
void register_manager_resources(win::HINSTANCE instance);

}  // namespace quorvue
