// A small fixture for running hand-assembled modules: assemble, write the
// blocks, run an entry through EXECUTE with a recording error callback and a
// probe extension (number 300 keeps a copy of the registers), a scripted
// desktop for the pump, and a leak check of the global blocks at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "basic/assembler.h"
#include "desktop.h"
#include "execute.h"
#include "vekrun/run_context.h"
#include "win/kernel.h"

namespace vekrun::testing {

constexpr WORD kProbe = 300;

struct ErrorReport {
    HWND owner;
    int line;
    std::string text;
};

// One copy of the register area taken by the probe.
struct Snapshot {
    BYTE regs[basic::kRegisterAreaSize];
    std::int16_t i(WORD r) const { return static_cast<std::int16_t>(regs[r] | (regs[r + 1] << 8)); }
    std::int32_t l(WORD r) const {
        std::int32_t v;
        std::memcpy(&v, regs + r, 4);
        return v;
    }
    float f(WORD r) const {
        float v;
        std::memcpy(&v, regs + r, 4);
        return v;
    }
    double d(WORD r) const {
        double v;
        std::memcpy(&v, regs + r, 8);
        return v;
    }
};

// A desktop whose queue the test fills; dispatching calls the test's handler.
class ScriptedDesktop final : public Desktop {
  public:
    std::deque<PumpMessage> queue;
    std::function<void(const PumpMessage&)> on_dispatch;
    std::function<void()> on_peek;
    std::vector<std::string> boxes;
    std::vector<int> quits;
    std::vector<PumpMessage> broadcasts;
    int peeks = 0;
    // A quiet desktop tells when its queue is empty, so the pump need not look.
    bool quiet = false;

    bool may_have_messages() override { return !quiet || !queue.empty(); }
    bool peek_message(PumpMessage& msg) override {
        ++peeks;
        if (on_peek) on_peek();
        if (queue.empty()) return false;
        msg = queue.front();
        queue.pop_front();
        return true;
    }
    void dispatch(const PumpMessage& msg) override {
        if (on_dispatch) on_dispatch(msg);
    }
    void post_quit(int code) override { quits.push_back(code); }
    void error_box(HWND, const char* text) override { boxes.emplace_back(text); }
    UINT abort_message() override { return 0xC123; }
    int send_to_top_level_windows(UINT message, WORD wParam, LPARAM lParam) override {
        broadcasts.push_back({0, message, wParam, lParam});
        return 1;
    }
};

class RunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        blocks_before_ = win::diag::live_global_blocks().size();
        current_ = this;
        old_desktop_ = set_desktop(&desk);
    }
    void TearDown() override {
        for (const auto& m : modules_) basic::free_module(m);
        set_desktop(old_desktop_);
        current_ = nullptr;
        EXPECT_EQ(win::diag::live_global_blocks().size(), blocks_before_) << "global blocks leaked";
    }

    // Assembles and writes a module; the fixture frees it at the end.
    basic::tagMODULEREC module(const std::string& text) {
        auto a = basic::assemble(text);
        EXPECT_TRUE(a.ok) << a.error_line << ": " << a.error;
        basic::tagMODULEREC m = basic::write_module(a.image);
        modules_.push_back(m);
        return m;
    }
    basic::tagMODULEREC module(const basic::ModuleImage& image) {
        basic::tagMODULEREC m = basic::write_module(image);
        modules_.push_back(m);
        return m;
    }

    tagRUNREQUEST request(const basic::tagMODULEREC& m) {
        tagRUNREQUEST r{};
        r.cbSize = kRunRequestSize;
        r.module = m;
        r.hwndParent = 0x55;
        r.lpfnError = &record_error;
        r.lpfnBuiltinExt = &probe;
        r.wTaskKey = 7;
        return r;
    }

    std::int16_t run(const std::string& text, const RunArgs* args = nullptr) {
        tagRUNREQUEST r = request(module(text));
        if (args) {
            r.cArgs = args->count();
            r.lpArgs = args->data();
        }
        return execute(r);
    }

    static void record_error(HWND owner, std::int16_t line, const char* text) {
        current_->errors.push_back({owner, line, text});
    }
    static DWORD probe(tagRUNCONTEXT* ctx, WORD number, void*) {
        Snapshot s;
        std::memcpy(s.regs, ctx->registers, sizeof s.regs);
        current_->snapshots.push_back(s);
        current_->numbers.push_back(number);
        if (current_->on_probe) current_->on_probe(*ctx);
        return 0;
    }

    ScriptedDesktop desk;
    std::vector<ErrorReport> errors;
    std::vector<Snapshot> snapshots;
    std::vector<WORD> numbers;
    std::function<void(tagRUNCONTEXT&)> on_probe;

    static RunTest* current_;

  private:
    std::size_t blocks_before_ = 0;
    Desktop* old_desktop_ = nullptr;
    std::vector<basic::tagMODULEREC> modules_;
};

inline RunTest* RunTest::current_ = nullptr;

}  // namespace vekrun::testing
