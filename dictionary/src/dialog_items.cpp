// What the library's dialogs do with their controls.
#include "dialog_items.h"

#include <cstring>

#include "common/divirude.h"
#include "engine_calls.h"
#include "module_state.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/window.h"

namespace dictkit {

std::string item_text(win::HWND dialog, int id, int limit) {
    const win::HWND item = win::GetDlgItem(dialog, id);
    if (!item) return {};
    const int length = limit >= 0 ? limit : win::GetWindowTextLength(item);
    // One byte more than the length, because GetWindowText counts the closing zero in the size it
    // is given.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    win::GetWindowText(item, text.data(), length + 1);
    // Cuts the buffer at the first zero: with a limit of 10 and the text "abc", 11 bytes shrink to
    // 3.
    text.resize(strnlen(text.c_str(), text.size()));
    return text;
}

win::WORD run_dialog(win::HWND owner, const char* name, win::DLGPROC proc, win::LPARAM param) {
    // Every result but 1 becomes 0, so a -1 from a failed DialogBoxParam looks to the caller like
    // a dialog that ended with 0.
    return win::DialogBoxParam(instance(), name, owner, proc, param) == 1 ? 1 : 0;
}

std::string current_item(win::HWND dialog, int id, bool combo) {
    char* text = nullptr;
    const bool found = combo ? QVCGETCOMBOSELTEXT(dialog, id, -1, &text)
                             : QVCGETLISTITEMTEXT(dialog, id, -1, &text);
    // The text is copied before QVCFREE releases it below; a failed call or a null text gives an
    // empty string.
    std::string out = found && text ? text : "";
    if (text) QVCFREE(text);
    return out;
}

void refuse_input(win::HWND dialog, int id) {
    win::MessageBeep(0);
    win::SetFocus(win::GetDlgItem(dialog, id));
}

bool refused_marks(win::HWND dialog, int id, std::string_view text) {
    if (!holds_marks(text)) return false;
    refuse_input(dialog, id);
    return true;
}

}  // namespace dictkit
