// The fixture of the debugger's tests: a desktop with the scripted user, an
// engine in memory whose stops call a function of the test, and the
// debugger's state put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "breakpoints.h"
#include "debug_state.h"
#include "engine/memory.h"
#include "engine/test_engine.h"
#include "error_text.h"
#include "frame.h"
#include "hlvapi.h"
#include "qvtest/desktop_test.h"
#include "source_cache.h"
#include "symbol_table.h"
#include "win/diag.h"
#include "win/gdi.h"
#include "win/hooks.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/tasks.h"
#include "win/window.h"

namespace hlvtest {

// A procedure calling another, as many tests stop in them.
inline constexpr char kSubSource[] = "PROCEDURE SUB(A)\nB = A + 1\nRETURN B";
inline constexpr char kMainSource[] = "PROCEDURE MAIN\nX = 1\nY = SUB(X)\nZ = Y + 1\nRETURN Z";

class DebuggerTest : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        qvtest::DesktopTest::SetUp();
        hlv::SetFrameClock(false);
        hlv::DebuggerLibMain(win::tasks::register_module("HLVDEBUG.DLL"));
        eng_.emplace();
        session_ = eng_->open_session();
    }
    void TearDown() override {
        hlv::DebuggerExit();
        hlv::DropAllCaches();
        hlv::ResetSymbolTable();
        hlv::FreeErrorFile();
        hlv::g_dbg.nRunMode = hlv::RUN_GO;
        hlv::g_dbg.wStopFlags = 0;
        hlv::g_dbg.wStatus = 0;
        hlv::DebuggerWep();
        (*eng_)->set_debugger({});
        eng_.reset();
        hlv::SetFrameClock(true);
        qvtest::DesktopTest::TearDown();
    }

    // Runs "RUN name args" to its end; the result values, or the error text
    // as the only value prefixed with "failed: ".
    std::vector<std::string> run(const std::string& command) {
        std::vector<std::string> results;
        std::string error;
        if ((*eng_)->execute(session_, command, results, error) != engine::RQST_DONE)
            return {"failed: " + error};
        return results;
    }
    void on_stop(std::function<int()> f) { (*eng_)->set_debugger(std::move(f)); }
    // Every stop goes to the debugger's stop entry: the person sees it.
    void stop_in_debugger() {
        on_stop([] { return static_cast<int>(hlv::DebuggerStop()); });
    }
    // An enabled breakpoint with pass count 0 on a line (from 0) of a procedure.
    void breakpoint(const std::string& procedure, int line) {
        hlv::ReadStopState();
        EXPECT_EQ(
            hlv::SetLineBreakpoint(procedure.c_str(), static_cast<win::WORD>(procedure.size()),
                                   static_cast<win::WORD>(line), 1, 0),
            1);
    }
    // At the next stop the person does this.
    void then(std::string what, std::function<void()> act) {
        user().when_idle(win::MSGF_MAINLOOP, std::move(what), [act](win::HWND) { act(); });
    }
    void command(win::UINT id) { win::PostMessage(hlv::g_dbg.hwndFrame, win::WM_COMMAND, id, 0); }
    engine::EngineMemory& mem() { return (*eng_)->memory(); }
    // The bytes of a loaded program's code.
    std::uint8_t* code_of(const std::string& name, std::size_t& length) {
        auto p = (*eng_)->program(name);
        return mem().program_code(p->element, length);
    }
    std::vector<std::uint16_t> line_map(const std::string& name) {
        return (*eng_)->program(name)->program.line_map;
    }

    engine::TestEngine& eng() { return *eng_; }
    std::optional<engine::TestEngine> eng_;
    win::WORD session_ = 0;
};

// The first steps of a stop as the stop entry takes them, then the stop
// decision: 1 when the user would see the stop.
inline int decide() {
    hlv::ReadStopState();
    win::WORD n = 0;
    const std::uint8_t* name = hlv::GetProcName(&n);
    std::memcpy(hlv::g_dbg.lpProcName, name, n);
    hlv::g_dbg.lpProcName[n] = 0;
    hlv::g_dbg.cbProcName = n;
    hlv::g_dbg.wStopFlags = hlv::STOPPED;
    hlv::g_dbg.nLine = static_cast<win::WORD>(hlv::GetCurrentLine());
    hlv::g_dbg.wStatus = hlv::ReadControlBits();
    hlv::ResetControl();
    return hlv::ShouldStop();
}

// The stock fixed font's metrics as a window's DC gives them.
inline win::TEXTMETRIC fixed_font_metrics(win::HWND hwnd) {
    const win::HDC dc = win::GetDC(hwnd);
    win::SelectObject(dc, win::GetStockObject(win::ANSI_FIXED_FONT));
    win::TEXTMETRIC tm{};
    win::GetTextMetrics(dc, &tm);
    win::ReleaseDC(hwnd, dc);
    return tm;
}

// The texts one full paint of the window draws (TextOut and ExtTextOut), in order.
inline std::vector<std::string> painted_texts(win::HWND hwnd) {
    win::InvalidateRect(hwnd, nullptr, win::TRUE);
    win::diag::clear_drawing_record();
    win::diag::start_drawing_record();
    win::UpdateWindow(hwnd);
    win::diag::stop_drawing_record();
    char label[32];
    std::snprintf(label, sizeof label, "window 0x%04X: ExtTextOut(", hwnd);
    std::vector<std::string> out;
    for (const std::string& line : win::diag::drawing_record()) {
        if (line.rfind(label, 0) != 0) continue;
        std::string text;
        for (std::size_t i = line.find('"') + 1; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            text += line[i];
        }
        out.push_back(text);
    }
    win::diag::clear_drawing_record();
    return out;
}

// The MDI child of the debugger's frame with this title, or 0.
inline win::HWND child_titled(const std::string& title) {
    win::HWND found = 0;
    win::EnumChildWindows(
        hlv::g_dbg.hwndClient,
        [&](win::HWND c, win::LPARAM) {
            char text[128] = {};
            win::GetWindowText(c, text, sizeof text);
            if (!found && title == text) found = c;
            return win::TRUE;
        },
        0);
    return found;
}

// The y of a row's middle in a window drawn in the fixed font.
inline int row_y(win::HWND hwnd, int row) {
    const win::TEXTMETRIC tm = fixed_font_metrics(hwnd);
    const int lh = tm.tmHeight + tm.tmExternalLeading;
    return row * lh + lh / 2;
}

inline std::string stopped_at() {
    return std::string(hlv::g_dbg.lpProcName) + ":" + std::to_string(hlv::GetCurrentLine());
}

}  // namespace hlvtest
