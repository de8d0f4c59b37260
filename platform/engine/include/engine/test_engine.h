// The engine for tests: a fresh engine in memory (or on a file), loaded with
// procedures, rows and users, whose state can be scripted and whose log of
// every command, argument, callback, reply and release can be read. At the end
// it fails the test for every protocol fault of the client it saw (a callback
// answered twice or not at all, a request used after its release) and for
// every request left unreleased.
//
//     engine::TestEngine eng;
//     eng.procedure("HELLO", "PROCEDURE HELLO(WHO)\nRETURN \"Hello \" : WHO");
//     HSESSION s = eng.open_session();
//
// One engine per process: a second TestEngine replaces the first, so tests
// use one at a time. Header-only, for test programs (it uses GoogleTest).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/hlvshell.h"

namespace engine {

class TestEngine {
  public:
    explicit TestEngine(Options options = {}) : engine_(&Engine::start(std::move(options))) {}
    ~TestEngine() {
        if (Engine::current() != engine_) {
            ADD_FAILURE() << "engine: replaced by another while in use (one engine per process)";
            return;
        }
        for (const auto& v : engine_->violations()) ADD_FAILURE() << "engine: " << v;
        if (engine_->live_requests())
            ADD_FAILURE() << "engine: " << engine_->live_requests() << " request(s) never released";
        Engine::shut_down();
    }
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    Engine& operator*() { return *engine_; }
    Engine* operator->() { return engine_; }

    TestEngine& procedure(std::string_view name, std::string_view source) {
        engine_->put_procedure(name, source);
        return *this;
    }
    TestEngine& row(std::string_view table, std::string_view key, std::string_view record) {
        engine_->store().write_row(table, key, record);
        return *this;
    }
    TestEngine& user(std::string_view database, std::string_view name, std::string_view password,
                     int level = 1) {
        engine_->add_user(database, name, password, level);
        return *this;
    }
    TestEngine& native(std::string_view name, NativeProc proc) {
        engine_->register_native(name, std::move(proc));
        return *this;
    }
    // Opens the shell's session as the boot user; 0 when refused.
    HSESSION open_session(const char* database = "SYSPROG", const char* user = "TUVENK",
                          const char* password = "") {
        if (HSHELLOPENSESSION("", database, "", user, password) != 0) return 0;
        HSESSION s = 0;
        HSHELLGETSESSION(&s);
        return s;
    }
    void busy() { engine_->script_state(EngineState::Busy); }
    void ended() { engine_->script_state(EngineState::Ended); }
    void idle() { engine_->script_state(std::nullopt); }

    // The texts of one kind of log entry, in order.
    std::vector<std::string> logged(std::string_view kind) const {
        std::vector<std::string> out;
        for (const auto& e : engine_->log())
            if (e.kind == kind) out.push_back(e.text);
        return out;
    }

  private:
    Engine* engine_;
};

}  // namespace engine
