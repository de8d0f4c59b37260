// HLVCAPI over the in-process engine. No exception leaves these functions.
#include "engine/hlvcapi.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"

using engine::Engine;
using win::DWORD;
using win::LONG;
using win::WORD;

namespace {

// A length of 0 means the text is zero-terminated; any other length takes exactly that many bytes,
// embedded zeros included. Null gives an empty string.
std::string text_of(const char* text, DWORD length) {
    if (!text) return {};
    return length ? std::string(text, length) : std::string(text);
}

// The command that HCAPISETCOMMAND and HCAPISETARGUMENT prepare.
struct PreparedCommand {
    std::string text;
    std::vector<std::string> args;
};
// One command for the whole process, not one per session: a second HCAPISETCOMMAND before the
// submit replaces the first.
PreparedCommand& prepared() {
    static PreparedCommand p;
    return p;
}

// Engine::instance() is called inside the try, so a failure to get the engine also becomes
// ERR_STATE. The handler asks current() instead, which may be null, and then only the return code
// carries the error.
template <typename F>
WORD guarded(F&& f) {
    try {
        return f(Engine::instance());
    } catch (...) {
        if (Engine* e = Engine::current()) e->set_last_error(engine::ERR_STATE);
        return engine::ERR_STATE;
    }
}

}  // namespace

extern "C" {

WORD HCAPICREATEREQUEST(HSESSION session, const char* text, DWORD length, WORD mode, DWORD,
                        HRQST* request) {
    return guarded([&](Engine& e) -> WORD {
        if (!text || !request) return engine::ERR_ARGUMENT;
        return e.create_request(session, text_of(text, length), mode, *request);
    });
}

WORD HCAPISETREQUESTARG(HRQST request, WORD n, const void* bytes, DWORD count) {
    return guarded([&](Engine& e) -> WORD {
        // Null bytes are accepted only with a count of 0, which sets an empty argument.
        if (!bytes && count) return engine::ERR_ARGUMENT;
        return e.set_request_arg(request, n,
                                 std::string(static_cast<const char*>(bytes), bytes ? count : 0));
    });
}

WORD HCAPISTARTREQUEST(HRQST request) {
    return guarded([&](Engine& e) { return e.start_request(request); });
}

WORD HCAPISETCOMMAND(const char* text, DWORD length) {
    return guarded([&](Engine&) -> WORD {
        if (!text) return engine::ERR_ARGUMENT;
        // Replacing the whole structure also drops the arguments set so far, so the command has to
        // be set before its arguments.
        prepared() = {text_of(text, length), {}};
        return engine::ERR_NONE;
    });
}

WORD HCAPISETARGUMENT(WORD n, const void* value, DWORD length) {
    return guarded([&](Engine&) -> WORD {
        if (n < 1 || n > 19 || (!value && length)) return engine::ERR_ARGUMENT;
        auto& args = prepared().args;
        // Arguments may come in any order; skipped ones stay empty. Setting n = 3 first makes the
        // list three long, with 1 and 2 as empty strings that are submitted too.
        if (args.size() < n) args.resize(n);
        args[n - 1] = value ? std::string(static_cast<const char*>(value), length) : std::string();
        return engine::ERR_NONE;
    });
}

WORD HCAPISUBMITCOMMAND(HSESSION session, DWORD, HRQST* request) {
    return guarded([&](Engine& e) -> WORD {
        if (!request) return engine::ERR_ARGUMENT;
        // The command is taken out before anything can fail, so a failed submit uses it up as
        // well. The reset is needed because a moved-from string or vector has no specified
        // content.
        PreparedCommand cmd = std::move(prepared());
        prepared() = {};
        WORD err = e.create_request(session, cmd.text, 9, *request);
        // The list counts from 0 and request arguments from 1, so args[0] is sent as argument 1.
        // The first error ends the loop and skips the start.
        for (std::size_t i = 0; !err && i < cmd.args.size(); ++i)
            err = e.set_request_arg(*request, static_cast<WORD>(i + 1), cmd.args[i]);
        if (!err) err = e.start_request(*request);
        // A request that was created but could not take an argument or start is released here, and
        // the caller's handle is zeroed so that it does not name a dead request. The first error
        // is returned, not the result of the release.
        if (err && *request) {
            e.release_request(*request);
            *request = 0;
        }
        return err;
    });
}

WORD HCAPIPOLLREQUEST(HRQST request, RQSTSTATUS* status) {
    return guarded([&](Engine& e) -> WORD {
        WORD s = 0;
        const WORD err = e.poll_request(request, s);
        // The status is written even when an error is returned; it is 0 unless the engine set it.
        if (status) *status = s;
        return err;
    });
}

WORD HCAPIWAITREQUEST(HRQST request, RQSTSTATUS* status) {
    return guarded([&](Engine& e) -> WORD {
        WORD s = 0;
        const WORD err = e.wait_request(request, s);
        if (status) *status = s;
        return err;
    });
}

WORD HCAPIGETRESULTCOUNT(HRQST request) {
    return guarded([&](Engine& e) -> WORD {
        engine::Request* r = e.request(request);
        if (!r) return 0;
        // While a request waits in a callback, its callback text is presented as the one and only
        // result. An unknown handle gives 0, the same as a request without results.
        if (r->status == engine::RQST_CALLBACK) return 1;
        return static_cast<WORD>(r->results.size());
    });
}

namespace {
// Finds result n, counted from 1, or null. The pointer leads into the request's own strings, so it
// must be used before the request changes or is released.
const std::string* value_of(Engine& e, HRQST request, WORD n) {
    engine::Request* r = e.request(request);
    if (!r || n < 1) return nullptr;
    if (r->status == engine::RQST_CALLBACK) return n == 1 ? &r->callback : nullptr;
    return n <= r->results.size() ? &r->results[n - 1] : nullptr;
}
}  // namespace

LONG HCAPIGETRESULTLENGTH(HRQST request, WORD n) {
    try {
        const std::string* v = value_of(Engine::instance(), request, n);
        // An empty value has length 0, so -1 is left to mean that there is no such result.
        return v ? static_cast<LONG>(v->size()) : -1;
    } catch (...) {
        return -1;
    }
}

WORD HCAPIGETRESULT(HRQST request, WORD n, char* buffer, DWORD size) {
    return guarded([&](Engine& e) -> WORD {
        const std::string* v = value_of(e, request, n);
        if (!v || !buffer || size == 0)
            return e.last_error() ? e.last_error() : engine::ERR_ARGUMENT;
        // One byte is kept for the terminator: "ABCDEFG" with size 5 gives "ABCD" and still
        // ERR_NONE. A caller that needs the whole value passes at least HCAPIGETRESULTLENGTH plus
        // 1.
        const std::size_t k = std::min<std::size_t>(v->size(), size - 1);
        std::memcpy(buffer, v->data(), k);
        buffer[k] = '\0';
        return engine::ERR_NONE;
    });
}

LONG HCAPIGETOUTPUTLENGTH(HRQST request) {
    try {
        engine::Request* r = Engine::instance().request(request);
        return r ? static_cast<LONG>(r->output.size()) : -1;
    } catch (...) {
        return -1;
    }
}

WORD HCAPIGETOUTPUT(HRQST request, char* buffer, WORD size, WORD) {
    return guarded([&](Engine& e) -> WORD {
        engine::Request* r = e.request(request);
        if (!r) return e.last_error();
        if (!buffer || size == 0) return engine::ERR_ARGUMENT;
        const std::size_t k = std::min<std::size_t>(r->output.size(), size - 1u);
        std::memcpy(buffer, r->output.data(), k);
        buffer[k] = '\0';
        return engine::ERR_NONE;
    });
}

WORD HCAPIREPLY(HRQST request, const void* data, DWORD length) {
    return guarded([&](Engine& e) -> WORD {
        const std::string text =
            data && length ? std::string(static_cast<const char*>(data), length) : std::string();
        return e.reply(request, text);
    });
}

WORD HCAPIRELEASEREQUEST(HRQST request) {
    return guarded([&](Engine& e) { return e.release_request(request); });
}

WORD HCAPIGETENGINESTATE(HSESSION session, void* block) {
    return guarded([&](Engine& e) -> WORD {
        if (!block) return engine::ERR_ARGUMENT;
        // The caller's block must hold all ten 16-bit words, 20 bytes. Word 0 is the state, word 1
        // the number of live requests, and the rest stay 0.
        std::int16_t words[10] = {};
        switch (e.state()) {
            case engine::EngineState::Idle:
                words[0] = 0;
                break;
            case engine::EngineState::Busy:
                words[0] = 1;
                break;
            case engine::EngineState::Ended:
                words[0] = -2;
                break;
        }
        words[1] = static_cast<std::int16_t>(e.live_requests());
        std::memcpy(block, words, sizeof words);
        // Checked after the block is filled, so a caller with a bad session handle still learns
        // the state. Once the engine has ended, the session is not checked at all.
        if (e.state() != engine::EngineState::Ended && !e.session(session)) {
            e.set_last_error(engine::ERR_HANDLE);
            return engine::ERR_HANDLE;
        }
        return engine::ERR_NONE;
    });
}

WORD HCAPIGETLASTERROR() {
    // Without an engine there is no error to report, and the answer is 0.
    Engine* e = Engine::current();
    return e ? e->last_error() : 0;
}

WORD HCAPISTOPENGINE(WORD) {
    return guarded([&](Engine& e) -> WORD {
        e.stop();
        e.note(0, "shell", "stop");
        return engine::ERR_NONE;
    });
}

void HCAPIEXIT() {
    try {
        // Only the prepared command is dropped; the engine and its requests are left as they are.
        prepared() = {};
    } catch (...) {
    }
}

}  // extern "C"
