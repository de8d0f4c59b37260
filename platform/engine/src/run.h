// The interpreter: runs object code from engine memory, a slice at a time, and
// stops at every output, callback and end, so a request advances per poll.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace engine {

struct RunEvent {
    enum Kind { Continue, Output, Callback, Done, Failed } kind = Continue;
    std::string text;                 // Output, Callback, Failed
    std::vector<std::string> values;  // Done
};

class Run {
  public:
    Run(Engine& engine, WORD session, std::shared_ptr<LoadedProgram> entry,
        std::vector<std::string> args);
    // Runs up to `budget` instructions.
    RunEvent step(int budget);
    // The client's answer to the last callback.
    void reply(std::string text);

  private:
    struct Frame {
        std::shared_ptr<LoadedProgram> prog;
        std::size_t pc = 0;
        std::vector<Value> locals;
        std::size_t base = 0;  // value stack height at entry
        int line = 0;
    };
    void enter(std::shared_ptr<LoadedProgram> prog, std::vector<Value> args);
    RunEvent execute(int budget);
    [[noreturn]] void error(const char* code, std::vector<std::string> args = {});
    // Shows a runtime error to the debugger at the failing line, before the
    // request fails with it.
    void error_stop(const std::string& code, const std::vector<std::string>& args);
    Value pop();
    Value& common(std::uint16_t block, std::uint16_t index);
    void line(std::uint16_t number, bool breakpoint, std::size_t at);
    // Lays the frames, call chain and commons out in engine memory for the
    // debugger, and reads the variables back when it returns.
    void publish_stop(std::size_t at);
    void collect_stop();
    std::vector<FarPtr> stop_blocks_;
    std::vector<FarPtr> stop_descs_;
    struct Published {
        FarPtr locals = 0;  // first local's descriptor
        std::vector<std::pair<std::string, FarPtr>> commons;
    };
    std::vector<Published> published_;
    FarPtr published_blank_ = 0;

    Engine& engine_;
    WORD session_;
    std::shared_ptr<LoadedProgram> entry_;  // entered at the first step
    std::vector<Value> entry_args_;
    std::vector<Frame> frames_;
    std::vector<Value> stack_;
    std::vector<Value> blank_;
    bool waiting_ = false;
    bool debugging_ = true;
};

}  // namespace engine
