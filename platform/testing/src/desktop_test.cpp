// The desktop test fixture, and the listener that leak-checks every test.
#include "qvtest/desktop_test.h"

#include <unistd.h>

#include <atomic>
#include <system_error>

#include "qvtest/test_window.h"
#include "win/desktop.h"
#include "win/dos_paths.h"
#include "win/timers.h"

namespace qvtest {
namespace {

// Gives each call its own directory: the process id keeps test programs running side by side
// apart, the serial keeps tests within one process apart. The first call in process 812, from test
// Editor.Saves, yields qvtest-812-0/Editor.Saves under the temp directory.
std::filesystem::path fresh_drive() {
    static std::atomic<unsigned> serial{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    // Parameterized tests have '/' in their names; left in, it would nest further directories, and
    // the parent_path() that TearDown removes would no longer be the numbered one.
    for (char& c : name)
        if (c == '/') c = '_';
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("qvtest-" + std::to_string(::getpid()) + "-" + std::to_string(serial++)) / name;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir / "WINDOWS", ec);
    return dir;
}

// Checks each test that does not use DesktopTest: what it left alive fails it.
class LeakListener : public ::testing::EmptyTestEventListener {
  public:
    void OnTestStart(const ::testing::TestInfo&) override { baseline_ = take_baseline(); }
    // Runs after TearDown, so for a DesktopTest the fixture has already reported and cleaned up
    // its own leaks.
    void OnTestEnd(const ::testing::TestInfo&) override {
        const auto leaks = find_leaks(baseline_);
        if (!leaks.empty()) {
            ADD_FAILURE() << "The test left alive: " << describe(leaks);
            clean_up(baseline_);
        }
    }

  private:
    Baseline baseline_;
};

struct ListenerInstaller {
    // Runs during static initialization, before main; the listener list takes ownership of the
    // pointer.
    ListenerInstaller() {
        ::testing::UnitTest::GetInstance()->listeners().Append(new LeakListener);
    }
};

ListenerInstaller installer;

}  // namespace

void DesktopTest::SetUp() {
    win::desktop::reset();
    win::clock::use_virtual(0);
    win::clock::set_virtual_date({2000, 1, 1, 0, 0, 0, 6});
    scripted_user().clear();
    install_scripted_user();
    clear_message_log();
    drive_c_ = fresh_drive();
    win::dos::reset();
    win::dos::map_drive('C', drive_c_);
    // Taken last, so that whatever the steps above leave alive counts as baseline and not as the
    // test's leak.
    baseline_ = take_baseline();
}

void DesktopTest::TearDown() {
    const auto pending = scripted_user().pending();
    if (!pending.empty()) {
        std::string list;
        for (const auto& p : pending) list += "\n  " + p;
        ADD_FAILURE() << "Scripted steps were never taken:" << list;
    }
    // Must come before clean_up, which destroys the evidence; ADD_FAILURE is not fatal, so the
    // cleanup below still runs.
    const auto leaks = find_leaks(baseline_);
    if (!leaks.empty()) ADD_FAILURE() << "The test left alive: " << describe(leaks);
    clean_up(baseline_);
    scripted_user().clear();
    win::clock::use_real();
    win::dos::reset();
    std::error_code ec;
    // The parent is the numbered directory, so nothing of this test's drive stays in the temp
    // directory.
    std::filesystem::remove_all(drive_c_.parent_path(), ec);
}

}  // namespace qvtest
