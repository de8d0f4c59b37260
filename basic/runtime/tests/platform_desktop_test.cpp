// Runs on the platform's desktop: the queue, window procedures, message boxes
// through the scripted user, and the abort message to top-level windows.
#include <cstring>
#include <functional>

#include "basic/assembler.h"
#include "execute.h"
#include "library.h"
#include "qvtest/desktop_test.h"
#include "qvtest/dialog_script.h"
#include "running_programs.h"
#include "vekrun/run_context.h"
#include "win/dialogs.h"
#include "win/dos_paths.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/resources.h"
#include "win/timers.h"
#include "win/user_agent.h"
#include "win/window.h"

namespace vekrun {
namespace {

class PlatformDesktop : public qvtest::DesktopTest {
  protected:
    void TearDown() override {
        for (const auto& m : modules_) basic::free_module(m);
        if (hwnd_ != 0) win::DestroyWindow(hwnd_);
        current_ = nullptr;
        qvtest::DesktopTest::TearDown();
    }

    tagRUNREQUEST request(const char* text) {
        auto a = basic::assemble(text);
        EXPECT_TRUE(a.ok) << a.error;
        modules_.push_back(basic::write_module(a.image));
        tagRUNREQUEST r{};
        r.cbSize = kRunRequestSize;
        r.module = modules_.back();
        r.lpfnBuiltinExt = &probe;
        r.wTaskKey = 7;
        return r;
    }

    // A top-level window whose procedure calls the test's handler.
    win::HWND window() {
        current_ = this;
        win::WNDCLASS wc{};
        wc.lpfnWndProc = &window_proc;
        wc.lpszClassName = "BasRunHost";
        win::RegisterClass(&wc);
        hwnd_ = win::CreateWindow("BasRunHost", "Host", 0, 0, 0, 100, 100, 0, 0, 0, nullptr);
        return hwnd_;
    }

    static win::LRESULT window_proc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                    win::LPARAM lParam) {
        if (current_ && current_->on_message && msg >= 0x0400) {
            current_->on_message(msg, wParam);
            return 0;
        }
        return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
    static DWORD probe(tagRUNCONTEXT* ctx, WORD number, void*) {
        if (current_) current_->probes.push_back(number);
        if (current_ && number == 302 && current_->on_change) current_->on_change();
        return 0;
    }

    std::function<void(win::UINT, win::WPARAM)> on_message;
    std::function<void()> on_change;
    std::vector<WORD> probes;
    static inline PlatformDesktop* current_ = nullptr;

  private:
    std::vector<basic::tagMODULEREC> modules_;
    win::HWND hwnd_ = 0;
};

TEST_F(PlatformDesktop, QuitStopsTheRunAndStaysForTheHost) {
    current_ = this;
    win::PostQuitMessage(5);
    EXPECT_EQ(execute(request("main: LDI R0, 1; CALLB 300; END")), 0);
    EXPECT_TRUE(probes.empty());
    win::MSG m{};
    ASSERT_TRUE(win::PeekMessage(&m, 0, 0, 0, win::PM_REMOVE));
    EXPECT_EQ(m.message, win::WM_QUIT);
    EXPECT_EQ(m.wParam, 5);
}

// Without a person at the keyboard the pump looks at the queue only when the
// desktop counted a change since it last found the queue empty. A built-in
// makes each change after the first pump found nothing; the pump 20
// instructions later must still take what came.
TEST_F(PlatformDesktop, WithoutAPersonThePumpTakesWhatComesDuringTheRun) {
    struct Headless {
        Headless() { win::set_user_agent(nullptr); }
        ~Headless() { qvtest::install_scripted_user(); }
    } headless;
    std::string text = "main: CALLB 300; CALLB 302\n";
    for (int i = 0; i < 25; ++i) text += "ADDI R1, 1\n";
    text += "CALLB 301; END";

    const win::HWND hwnd = window();
    std::vector<std::string> seen;
    on_message = [&](win::UINT msg, win::WPARAM) { seen.push_back("message"); };
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"posted", [&] { win::PostMessage(hwnd, 0x0400, 0, 0); }},
        {"timer",
         [&] {
             win::SetTimer(0, 0, 10, [&](win::HWND, win::UINT, win::UINT id, win::DWORD) {
                 seen.push_back("timer");
                 win::KillTimer(0, id);
             });
             win::clock::advance(20);
         }},
    };
    for (const auto& [name, change_to_make] : changes) {
        seen.clear();
        probes.clear();
        // A lambda takes the change by its own reference (a structured
        // binding cannot be captured by every compiler this builds with).
        const std::function<void()>& change = change_to_make;
        on_change = [&change] { change(); };
        EXPECT_EQ(execute(request(text.c_str())), 0) << name;
        EXPECT_EQ(seen.size(), 1u) << name;
        EXPECT_EQ(probes, (std::vector<WORD>{300, 302, 301})) << name;
    }

    // A quit asked for by a built-in stops the run at the next pump.
    probes.clear();
    on_change = [] { win::PostQuitMessage(4); };
    EXPECT_EQ(execute(request(text.c_str())), 0);
    EXPECT_EQ(probes, (std::vector<WORD>{300, 302}));
    win::MSG m{};
    ASSERT_TRUE(win::PeekMessage(&m, 0, 0, 0, win::PM_REMOVE));
    EXPECT_EQ(m.message, win::WM_QUIT);
}

TEST_F(PlatformDesktop, NestedRunFromAWindowProcedure) {
    const win::HWND hwnd = window();
    tagRUNREQUEST inner = request("main: CALLB 301; END");
    int nested = -2;
    on_message = [&](win::UINT, win::WPARAM) {
        EXPECT_EQ(running_count(), 1);
        nested = execute(inner);
    };
    win::PostMessage(hwnd, 0x0400, 0, 0);
    EXPECT_EQ(execute(request("main: LDI R0, 1; CALLB 300; END")), 0);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(probes, (std::vector<WORD>{301, 300}));
}

TEST_F(PlatformDesktop, ErrorReportInTheRunTimesBox) {
    // The run time's own answer box: the report, the stop icon, one OK button.
    bool shown = false;
    qvtest::when_dialog("BASIC", [&](qvtest::DialogUser& d) {
        shown = d.item("Error 201 in line 3: Overflow") != 0;
        EXPECT_EQ(win::GetDlgItem(d.dialog(), 201), 0);  // no second button
        d.press("OK");
    });
    EXPECT_EQ(execute(request("main:\n.line 3\nLDI R0, 300; IMUL R0, R0")), 3);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(user().message_boxes().empty());
}

TEST_F(PlatformDesktop, TheCurrentDirectoryComesBack) {
    std::filesystem::create_directories(drive_c() / "WORK");
    ASSERT_TRUE(win::dos::set_current_directory("C:\\"));
    current_ = this;
    on_change = [] { win::dos::set_current_directory("C:\\WORK"); };
    EXPECT_EQ(execute(request("main: CALLB 302; END")), 0);
    EXPECT_EQ(probes, (std::vector<WORD>{302}));
    EXPECT_EQ(win::dos::current_directory(), "C:\\");
}

TEST_F(PlatformDesktop, LoadingPutsTheLibraryOnTheDesktop) {
    const win::HINSTANCE instance = load_library();
    ASSERT_NE(instance, 0);
    win::WNDCLASS wc{};
    EXPECT_TRUE(win::GetClassInfo(instance, kNotificationClass, &wc));
    char text[64];
    EXPECT_GT(win::LoadString(instance, 1015, text, sizeof text), 0);
    EXPECT_STREQ(text, "Stopped at line %d");
    win::LoadString(instance, 201, text, sizeof text);
    EXPECT_STREQ(text, "Overflow");
    EXPECT_EQ(load_library(), instance);  // loading again changes nothing

    // The notification window marks the international settings as stale on a
    // change of [intl] or of every section.
    const win::HWND notify =
        win::CreateWindow(kNotificationClass, "", 0, 0, 0, 0, 0, 0, 0, instance, nullptr);
    ASSERT_NE(notify, 0);
    const std::pair<const char*, bool> changes[] = {
        {"windows", false}, {"INTL", true}, {nullptr, true}};
    for (auto [section, stale] : changes) {
        international_settings_read();
        win::SendMessage(notify, win::WM_WININICHANGE, 0, reinterpret_cast<win::LPARAM>(section));
        EXPECT_EQ(international_settings_stale(), stale) << (section ? section : "null");
    }
    win::DestroyWindow(notify);
}

TEST_F(PlatformDesktop, AbortTaskSendsTheAbortMessage) {
    window();
    const win::UINT nbabort = win::RegisterWindowMessage("NBABORT");
    std::vector<std::pair<win::UINT, win::WPARAM>> seen;
    on_message = [&](win::UINT msg, win::WPARAM wParam) { seen.emplace_back(msg, wParam); };
    abort_task(9);
    EXPECT_EQ(seen, (std::vector<std::pair<win::UINT, win::WPARAM>>{{nbabort, 9}}));
}

}  // namespace
}  // namespace vekrun
