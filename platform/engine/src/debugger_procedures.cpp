// The routines the debugger calls by name, and the call-by-name entry that
// takes their arguments from the argument stack in engine memory.
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "engine/dynamic_array.h"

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
    // HLV_SET_ENV 23, flag: the debugger on (1) or off (0).
    e.register_native("HLV_SET_ENV", [](NativeCall& c) {
        if (c.arg(1) == "23") c.engine.set_debugger_enabled(c.arg(2) != "0");
        c.results.push_back("1");
    });
}

}  // namespace engine
