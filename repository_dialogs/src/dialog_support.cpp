// What every dialog of the library does around its controls.
#include "dialog_support.h"

#include <string.h>

#include "common/divirude.h"
#include "messages.h"
#include "module_state.h"
#include "repository_layer.h"
#include "win/dialogs.h"
#include "win/help.h"

namespace entboxes {

// Wraps the engine guard, wait cursor, help, text reading and modal start that dialogs share.
bool engine_free(win::HWND dialog) {
    return QVCCHECKENGINE(dialog, kCaption) == 0;
}

Busy::Busy(win::HWND dialog) {
    QVCBEGINWAIT(dialog);
}
Busy::~Busy() {
    end();
}
void Busy::end() {
    // The flag pairs each QVCBEGINWAIT with exactly one QVCENDWAIT, whether end is called early,
    // twice or only by the destructor.
    if (!on_) return;
    on_ = false;
    QVCENDWAIT();
}

void show_help(win::DWORD context) {
    win::WinHelp(module().designer, "QUORVUE.HLP", win::HELP_CONTEXT, context);
}

std::string item_text(win::HWND dialog, int id, int limit) {
    // One extra byte holds the terminator; the returned length excludes it, so resize cuts it off.
    std::string buffer(static_cast<std::size_t>(limit) + 1, '\0');
    const int n = win::GetDlgItemText(dialog, id, buffer.data(), limit + 1);
    buffer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return buffer;
}

Password::Password(win::HWND dialog, int id) {
    // Reads at most 255 characters, as the last of the 256 bytes is for the terminator.
    win::GetDlgItemText(dialog, id, text_.data(), static_cast<int>(text_.size()));
}
Password::~Password() {
    // A plain memset just before the object dies could be optimised away.
    explicit_bzero(text_.data(), text_.size());
}
std::size_t Password::size() const {
    return strnlen(text_.data(), text_.size());
}

void replace_text(char** slot, const std::string& text) {
    // A null slot means that the caller wants no text back.
    if (!slot) return;
    QVCFREE(*slot);
    *slot = new_text(text);
}

int run_dialog(win::HWND owner, const char* name, win::DLGPROC proc, win::LPARAM param) {
    return win::DialogBoxParam(instance(), name, owner, proc, param);
}

}  // namespace entboxes
