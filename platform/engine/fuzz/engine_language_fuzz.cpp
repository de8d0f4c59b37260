// Fuzz target: any bytes as an engine command text and as procedure source;
// what compiles is run for a few polls, its callbacks answered empty. Nothing
// may crash, overread or hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/command.h"
#include "engine/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    try {
        engine::parse_command(input);
    } catch (const engine::CommandError&) {
    }
    static engine::Engine* eng = [] {
        static engine::Engine e{engine::Options{}};
        return &e;
    }();
    static engine::WORD session = [] {
        engine::WORD s = 0;
        eng->open_session("SYSPROG", "TUVENK", "", s);
        return s;
    }();
    try {
        engine::compile("FUZZ", input);
    } catch (const engine::CompileError&) {
        return 0;
    }
    eng->put_procedure("FUZZ", input);
    engine::WORD r = 0;
    if (eng->create_request(session, "RUN FUZZ 'a', 2", 9, r) || eng->start_request(r)) {
        if (r) eng->release_request(r);
        return 0;
    }
    for (int polls = 0; polls < 8; ++polls) {
        engine::WORD status = 0;
        if (eng->poll_request(r, status)) break;
        if (status == engine::RQST_CALLBACK) eng->reply(r, "");
        if (status == engine::RQST_DONE || status == engine::RQST_FAILED) break;
    }
    eng->release_request(r);
    eng->clear_log();
    return 0;
}
