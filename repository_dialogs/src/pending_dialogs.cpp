// The dialogs of the library that are still to come.
#include "pending_dialogs.h"

#include "messages.h"
#include "win/message_box.h"

namespace entboxes {

int pending_dialog(win::HWND owner, const char* name) {
    show_message(owner, 200, win::MB_ICONINFORMATION, {name});
    return 0;
}

}  // namespace entboxes
