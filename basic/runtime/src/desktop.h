// What a run asks of the desktop, in one narrow interface: the message pump,
// the quit request, the run time's own error box, the abort message and its
// broadcast to the top-level windows. The default goes to the platform's
// calls (PeekMessage, MessageBox, EnumWindows ...); tests and benchmarks may
// put a desktop of their own in its place.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace vekrun {

using win::HWND;
using win::LPARAM;
using win::UINT;
using win::WORD;

struct PumpMessage {
    HWND hwnd = 0;
    UINT message = 0;
    WORD wParam = 0;
    LPARAM lParam = 0;
};

class Desktop {
  public:
    virtual ~Desktop() = default;
    // Takes the next waiting message of the task's queue (any window); false
    // when none is waiting.
    virtual bool peek_message(PumpMessage& msg) = 0;
    // False when a look at the queue would find nothing: it was found empty
    // and nothing has come since. A desktop that cannot tell answers true.
    virtual bool may_have_messages() { return true; }
    // The same answer without a call, for the instruction cycle's pump: false
    // while the change count the desktop left to watch has not moved since a
    // look found nothing; without a count to watch, may_have_messages tells.
    bool may_have_messages_now() {
        if (watched_ != nullptr && *watched_ == quiet_at_) return false;
        return may_have_messages();
    }
    // TranslateMessage and DispatchMessage.
    virtual void dispatch(const PumpMessage& msg) = 0;
    virtual void post_quit(int exit_code) = 0;
    // The run time's answer box with one OK button and the stop icon, owned by
    // the run's parent window. It is a platform message box until the run
    // time's own dialogs build the answer box.
    virtual void error_box(HWND parent, const char* text) = 0;
    // The number of the registered message "NBABORT".
    virtual UINT abort_message() = 0;
    // Sends the message to every top-level window; answers the enumeration's
    // result (nonzero when every window was visited).
    virtual int send_to_top_level_windows(UINT message, WORD wParam, LPARAM lParam) = 0;

  protected:
    // A look found nothing while *count was at: until it moves, nothing can
    // wait. Null: nothing to watch (may_have_messages is asked each time).
    void watch_quiet(const std::uint64_t* count, std::uint64_t at) {
        watched_ = count;
        quiet_at_ = at;
    }

  private:
    const std::uint64_t* watched_ = nullptr;
    std::uint64_t quiet_at_ = 0;
};

// A desktop where nothing ever waits and nothing is shown: for runs that
// must not touch the platform (benchmarks, fuzz targets).
class QuietDesktop final : public Desktop {
  public:
    bool peek_message(PumpMessage&) override { return false; }
    void dispatch(const PumpMessage&) override {}
    void post_quit(int) override {}
    void error_box(HWND, const char*) override {}
    UINT abort_message() override { return 0xC000; }
    int send_to_top_level_windows(UINT, WORD, LPARAM) override { return 1; }
};

namespace detail {
extern Desktop* current_desktop;
}  // namespace detail

// The desktop the run time uses now, never null.
inline Desktop& desktop() {
    return *detail::current_desktop;
}
// Puts another desktop in place (nullptr restores the default); answers the
// one that was in place.
Desktop* set_desktop(Desktop* replacement);

constexpr UINT kWM_QUIT = 0x0012;

}  // namespace vekrun
