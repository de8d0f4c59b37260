// The run time's desktop: the platform's message queue, message box and
// window enumeration.
#include "desktop.h"

#include <time.h>

#include <cstdint>

#include "builtins/dialog_layout.h"
#include "texts.h"
#include "win/gdi.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/queue_changes.h"
#include "win/timers.h"
#include "win/window.h"

namespace vekrun {
namespace {

// Milliseconds of the system's coarse monotonic clock: the clock the desktop
// runs on, read without asking the hardware, a few milliseconds behind.
std::int64_t coarse_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

class PlatformDesktop final : public Desktop {
  public:
    bool peek_message(PumpMessage& msg) override {
        win::MSG m{};
        // A change during the look itself (a person's turn, the clock moved,
        // something left for another task) asks for the next look too.
        const std::uint64_t before = changes_;
        if (!win::PeekMessage(&m, 0, 0, 0, win::PM_REMOVE)) {
            found_empty(before);
            return false;
        }
        msg = {m.hwnd, m.message, m.wParam, m.lParam};
        last_ = m;
        return true;
    }
    // The queues change only through the desktop, which counts each change;
    // with the real clock a timer may fall due meanwhile too.
    bool may_have_messages() override {
        if (changes_ != empty_at_) return true;
        return timer_waits_ && timer_fell_due();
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
    [[gnu::noinline]] bool timer_fell_due() const { return coarse_ms() >= timer_due_; }
    // Notes what the look that found nothing saw: the change count before
    // it and, on the real clock, when the next timer falls due.
    void found_empty(std::uint64_t count) {
        empty_at_ = count;
        win::DWORD due = 0;
        timer_waits_ = !win::clock::is_virtual() && win::clock::next_due(&due);
        // A timer on the real clock can fall due with the count unchanged, so
        // then the count alone does not tell.
        watch_quiet(timer_waits_ ? nullptr : &changes_, count);
        if (!timer_waits_) return;
        const win::DWORD now = win::GetTickCount();
        timer_due_ = coarse_ms() + (due > now ? due - now : 0);
    }

    win::MSG last_{};
    const std::uint64_t& changes_ = win::queue_changes();
    std::uint64_t empty_at_ = ~std::uint64_t{0};  // no look found the queue empty yet
    bool timer_waits_ = false;
    std::int64_t timer_due_ = 0;
};

PlatformDesktop g_default;

}  // namespace

Desktop* detail::current_desktop = &g_default;

Desktop* set_desktop(Desktop* replacement) {
    Desktop* old = detail::current_desktop;
    detail::current_desktop = replacement != nullptr ? replacement : &g_default;
    return old;
}

}  // namespace vekrun
