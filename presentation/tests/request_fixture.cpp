/*
 * Boots the engine, opens a session and creates the monitor before each test, then undoes this in
 * reverse order of need. The request layer keeps its state in globals, so the teardown resets them
 * and also fails a test that broke an engine rule or left a request open.
 */
#include "request_fixture.h"

#include "engine_api.h"
#include "form_class.h"
#include "picture_files.h"
#include "ps_flags.h"
#include "request_layer.h"
#include "startup.h"
#include "system_monitor.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/tasks.h"

namespace quorvue::testing {

void RequestTest::SetUp() {
    qvtest::DesktopTest::SetUp();
    engine_ = &engine::Engine::start({});
    ASSERT_EQ(HSHELLOPENSESSION("", "SYSPROG", "", "TUVENK", ""), 0);
    hInstQuorvue = win::tasks::instance_of(win::GetCurrentTask());
    ASSERT_TRUE(register_monitor_class(hInstQuorvue));
    ASSERT_TRUE(register_form_class(hInstQuorvue));
    ASSERT_TRUE(PM_STARTMONITOR());
    load_default_pictures();
    // The session and the monitor may have logged entries of their own; tests count only what
    // follows.
    eng().clear_log();
}

void RequestTest::TearDown() {
    destroy_monitor();
    free_default_pictures();
    HRQST = NO_HANDLE;
    PSFLAGS = 0;
    hwndReceiver = 0;
    for (char letter : {'G', 'S', 'U', 'M'}) set_callback_answerer(letter, nullptr);
    EXPECT_TRUE(eng().violations().empty()) << eng().violations().front();
    // Checked while the engine still runs, since its log and counts are read from it.
    EXPECT_EQ(eng().live_requests(), 0u);
    HSHELLCLOSESESSION();
    engine::Engine::shut_down();
    qvtest::DesktopTest::TearDown();
}

std::vector<std::string> RequestTest::logged(const std::string& kind) const {
    std::vector<std::string> texts;
    for (const auto& entry : engine_->log())
        if (entry.kind == kind) texts.push_back(entry.text);
    return texts;
}

std::string RequestTest::take_text(win::HGLOBAL block) {
    if (!block) return "<none>";
    std::string text = win::block_text(block);
    win::GlobalFree(block);
    return text;
}

}  // namespace quorvue::testing
