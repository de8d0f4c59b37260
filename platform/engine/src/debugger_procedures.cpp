// The routines the debugger calls by name, and the call-by-name entry that
// takes their arguments from the argument stack in engine memory.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/dynamic_array.h"
#include "engine/engine.h"

namespace engine {

// HLV_REPLACEOP (variable, s1, s2, s3, value): the variable is a reference
// descriptor (type 0, +8 the variable's descriptor in the stop's frames or
// commons). s1, s2, s3 are field, value and subvalue; 0 leaves a level unused,
// and 65535 three times stands for the whole value. The engine reads the
// variables back when the debugger returns, so the change holds.
int Engine::replace_variable(FarPtr first, const std::vector<std::string>& args) {
    EngineMemory& mem = memory_;
    const FarPtr result = mem.context_entry(CTX_RESULT);
    const std::uint8_t* d = mem.arena().at(first, kDescSize);
    if (args.size() != 5 || !d || (d[0] | (d[1] << 8)) != DESC_REFERENCE) {
        mem.set_string(result, "HLV_REPLACEOP needs a reference to the variable");
        return 1;
    }
    FarPtr target = 0;
    std::memcpy(&target, d + 8, 4);
    std::string current;
    if (!mem.arena().at(target, kDescSize) || !mem.value_text(target, current)) {
        mem.set_string(result, "HLV_REPLACEOP: no such variable");
        return 1;
    }
    const int f = std::atoi(args[1].c_str()), v = std::atoi(args[2].c_str()),
              sv = std::atoi(args[3].c_str());
    if (f == 65535 && v == 65535 && sv == 65535)
        mem.set_string(target, args[4]);
    else if (f >= 1 && f < 65535 && v >= 0 && v < 65535 && sv >= 0 && sv < 65535)
        mem.set_string(target, replace(current, f, v, sv, args[4]));
    else {
        mem.set_string(result, "HLV_REPLACEOP: bad position");
        return 1;
    }
    mem.set_string(result, "");
    return 0;
}

int Engine::call_by_name(std::string_view routine, int argc) {
    EngineMemory& mem = memory_;
    const FarPtr top = mem.stack_top();
    const FarPtr base = mem.stack_base();
    const FarPtr result = mem.context_entry(CTX_RESULT);
    const std::size_t slot = kDescSize;
    if (argc < 0 || top < base || (top - base) % slot != 0 ||
        static_cast<std::size_t>(argc) > (top - base) / slot) {
        mem.set_string(result, "Argument stack out of order");
        return 1;
    }
    const FarPtr first = top - static_cast<FarPtr>(slot * static_cast<std::size_t>(argc));
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        std::string v;
        mem.value_text(first + static_cast<FarPtr>(slot * static_cast<std::size_t>(i)), v);
        args.push_back(std::move(v));
    }
    mem.set_stack_top(first);  // the arguments are taken off
    if (routine == "HLV_REPLACEOP") return replace_variable(first, args);
    const NativeProc* proc = native(routine);
    Session* s = sessions_.get(shell_.session);
    Session none;
    if (!proc) {
        mem.set_string(result, "");
        return 1;
    }
    NativeCall call{*this, s ? *s : none, std::move(args), {}};
    try {
        (*proc)(call);
    } catch (const ProcError& e) {
        mem.set_string(result, e.text);
        return 1;
    } catch (const StoreError& e) {
        mem.set_string(result, e.text);
        return 1;
    }
    mem.set_string(result, call.results.empty() ? std::string() : call.results.front());
    return 0;
}

namespace {

// GET_REPOS_ENTITIES application, type, ...: the entity keys of the type in
// the application (the current one when none is named), FIELD_MARK separated.
std::string repository_entities(NativeCall& c, const std::vector<std::string>& request) {
    std::string app = request.size() > 1 ? request[1] : std::string();
    if (app.empty()) {
        const std::string current =
            c.engine.memory().string_of(c.engine.memory().context_entry(CTX_APPLICATION));
        app = current.substr(0, current.find(FIELD_MARK));
    }
    if (app.empty()) app = c.session.application;
    const std::string prefix = app + "*" + (request.size() > 2 ? request[2] : std::string()) + "*";
    std::vector<std::string> keys;
    for (const auto& key : c.engine.store().keys("SYSREPOS"))
        if (key.compare(0, prefix.size(), prefix) == 0) keys.push_back(key);
    return join(keys, FIELD_MARK);
}

}  // namespace

void register_debugger_procedures(Engine& e) {
    // HLV_LOADREC key: a procedure's source (lines at FIELD_MARK), "*" + name
    // its object record, any other key a row of SYSPROCS; empty when missing.
    e.register_native("HLV_LOADREC", [](NativeCall& c) {
        const std::string& key = c.arg(1);
        if (!key.empty() && key[0] == '*') {
            try {
                if (auto p = c.engine.program(key.substr(1)))
                    return c.results.push_back(p->program.object_record());
            } catch (const CompileError&) {
            }
            return c.results.push_back("");
        }
        if (auto src = c.engine.store().procedure_source(key)) {
            try {
                if (auto p = c.engine.program(key)) return c.results.push_back(p->program.source);
            } catch (const CompileError&) {
            }
        }
        if (auto row = c.engine.store().read_row("SYSPROCS", key)) return c.results.push_back(*row);
        c.results.push_back("");
    });
    // RTP27 name: loads the program into the object-code array.
    e.register_native("RTP27", [](NativeCall& c) {
        try {
            c.results.push_back(c.engine.program(c.arg(1)) ? "1" : "");
        } catch (const CompileError&) {
            c.results.push_back("");
        }
    });
    // HLVDEBUGPROC sub-command, want result, count, arguments...: the
    // debugger's requests while the engine is stopped. The repository's
    // procedures and inserts are the engine's own; everything about windows
    // goes to the client that owns them.
    e.register_native("HLVDEBUGPROC", [](NativeCall& c) {
        const std::string& command = c.arg(1);
        const std::size_t count = std::min<std::size_t>(
            c.args.size() > 3 ? c.args.size() - 3 : 0,
            static_cast<std::size_t>(std::max(0, std::atoi(c.arg(3).c_str()))));
        std::vector<std::string> request{command};
        request.insert(request.end(), c.args.begin() + 3,
                       c.args.begin() + 3 + static_cast<std::ptrdiff_t>(count));
        if (command == "GET_REPOS_ENTITIES")
            return c.results.push_back(repository_entities(c, request));
        if (command == "FINDINSERTINPROGRAM")
            return c.results.push_back("");  // the language has no inserts
        if (const auto& objects = c.engine.window_objects())
            return c.results.push_back(objects(request));
        c.results.push_back(command == "ISEVENTCONTEXT" ? "0" : "");
    });
    // HLV_SET_ENV 23, flag: the debugger on (1) or off (0).
    e.register_native("HLV_SET_ENV", [](NativeCall& c) {
        if (c.arg(1) == "23") c.engine.set_debugger_enabled(c.arg(2) != "0");
        c.results.push_back("1");
    });
}

}  // namespace engine
