// The run time's desktop: the platform's message queue, message box and
// window enumeration.
#include "desktop.h"

#include "builtins/dialog_layout.h"
#include "texts.h"
#include "win/gdi.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/window.h"

namespace vekrun {
namespace {

class PlatformDesktop final : public Desktop {
  public:
    bool peek_message(PumpMessage& msg) override {
        win::MSG m{};
        if (!win::PeekMessage(&m, 0, 0, 0, win::PM_REMOVE)) return false;
        msg = {m.hwnd, m.message, m.wParam, m.lParam};
        last_ = m;
        return true;
    }
    void dispatch(const PumpMessage& msg) override {
        win::MSG m = last_;
        m.hwnd = msg.hwnd;
        m.message = msg.message;
        m.wParam = msg.wParam;
        m.lParam = msg.lParam;
        win::TranslateMessage(&m);
        win::DispatchMessage(&m);
    }
    void post_quit(int exit_code) override { win::PostQuitMessage(exit_code); }
    void error_box(HWND parent, const char* text) override {
        // The run time's own answer box: one OK button, the stop icon, the
        // answer box's own caption.
        builtins::AnswerBox box;
        box.text = text;
        box.buttons[0] = runtime_text(kTextOk);
        box.icon = win::IDI_HAND;
        tagRUNCONTEXT parent_only{};
        parent_only.hwndParent = parent;
        builtins::run_answer_box(&parent_only, box);
    }
    // The same name always gives the same number, also after the desktop
    // was started anew.
    UINT abort_message() override { return win::RegisterWindowMessage("NBABORT"); }
    int send_to_top_level_windows(UINT message, WORD wParam, LPARAM lParam) override {
        return win::EnumWindows(
            [&](HWND hwnd, LPARAM) {
                win::SendMessage(hwnd, message, wParam, lParam);
                return win::TRUE;
            },
            0);
    }

  private:
    win::MSG last_{};
};

PlatformDesktop g_default;
Desktop* g_current = &g_default;

}  // namespace

Desktop& desktop() {
    return *g_current;
}

Desktop* set_desktop(Desktop* replacement) {
    Desktop* old = g_current;
    g_current = replacement != nullptr ? replacement : &g_default;
    return old;
}

}  // namespace vekrun
