/*
 * Checks that the engine's main window is created once, stays hidden, and turns debugger calls off
 * when the registered terminate message reaches it.
 */
#include "engine/main_window.h"

#include <gtest/gtest.h>

#include "engine/test_engine.h"
#include "qvtest/desktop_test.h"
#include "win/user.h"

namespace {

using namespace win;

class EngineMainWindow : public qvtest::DesktopTest {};

TEST_F(EngineMainWindow, TheDebuggersTerminateMessageStopsDebuggerCalls) {
    engine::TestEngine eng;
    const HWND main = engine::create_main_window();
    ASSERT_NE(main, 0);
    EXPECT_EQ(engine::create_main_window(), main);  // once
    EXPECT_EQ(FindWindow("Ahlv", "Vexcore"), main);
    EXPECT_FALSE(IsWindowVisible(main));
    EXPECT_TRUE(eng->debugger_enabled());
    // PostMessage only queues the message; the flag changes when the loop below dispatches it.
    PostMessage(main, RegisterWindowMessage("WM_DEBUGGER_TERMINATE"), 0, 0);
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    EXPECT_FALSE(eng->debugger_enabled());
    engine::destroy_main_window();
    EXPECT_FALSE(IsWindow(main));
}

}  // namespace
