// The default desktop of the run time. Until the desktop's window core is
// there, it answers as an empty desktop: no messages wait, there are no
// top-level windows, and the error box writes its text to the console.
#include "desktop.h"

#include <cstdio>

namespace vekrun {
namespace {

class EmptyDesktop final : public Desktop {
  public:
    bool peek_message(PumpMessage&) override { return false; }
    void dispatch(const PumpMessage&) override {}
    void post_quit(int) override {}
    void error_box(HWND, const char* text) override { std::fprintf(stderr, "BASIC: %s\n", text); }
    UINT abort_message() override { return 0xC000; }
    int send_to_top_level_windows(UINT, WORD, LPARAM) override { return 1; }
};

EmptyDesktop g_default;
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
