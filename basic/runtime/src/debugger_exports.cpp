// The debugger interface of VEKRUN11: what a host's BREAKHOOKPROC calls
// during a stop of the run it was handed.
#include <algorithm>

#include "debugger.h"
#include "host_call.h"
#include "qv/export.h"
#include "vekrun/exports.h"

using vekrun::host_call;
using vekrun::run_of;
using vekrun::WORD;

// Answers 0 when the line has no code, already holds a breakpoint or finds no free slot.
QV_EXPORT WORD SETBREAKPOINT(tagRUNCONTEXT* context, std::int16_t line) {
    return host_call<WORD>(
        context, 0, [&](tagRUNCONTEXT& ctx) { return vekrun::set_breakpoint(run_of(ctx), line); });
}

QV_EXPORT WORD CLEARBREAKPOINT(tagRUNCONTEXT* context, std::int16_t line) {
    return host_call<WORD>(context, 0, [&](tagRUNCONTEXT& ctx) {
        return vekrun::clear_breakpoint(run_of(ctx), line);
    });
}

// A pending step survives this: only breakpoints and their re-arm trap go.
QV_EXPORT void CLEARBREAKPOINTS(tagRUNCONTEXT* context) {
    host_call(context, [&](tagRUNCONTEXT& ctx) { vekrun::clear_breakpoints(run_of(ctx)); });
}

QV_EXPORT WORD STEPLINE(tagRUNCONTEXT* context) {
    return host_call<WORD>(
        context, 0, [&](tagRUNCONTEXT& ctx) { return vekrun::step_line(run_of(ctx), false); });
}

QV_EXPORT WORD TRACELINE(tagRUNCONTEXT* context) {
    return host_call<WORD>(
        context, 0, [&](tagRUNCONTEXT& ctx) { return vekrun::step_line(run_of(ctx), true); });
}

QV_EXPORT WORD DEBUGINFO(tagRUNCONTEXT* context, WORD* info, WORD) {
    return host_call<WORD>(context, 0, [&](tagRUNCONTEXT& ctx) -> WORD {
        WORD words[4] = {};
        const WORD count = vekrun::debug_info(run_of(ctx), words);
        // The host's array needs room for four words; with null it still gets the count.
        if (info != nullptr) std::copy(words, words + 4, info);
        return count;
    });
}

// A name of 8 characters needs a size of 9, otherwise the name comes back empty.
QV_EXPORT std::int16_t VARINFO(tagRUNCONTEXT* context, std::int16_t index, WORD* type, char* name,
                               std::int16_t size) {
    return host_call<std::int16_t>(context, -1, [&](tagRUNCONTEXT& ctx) {
        return vekrun::var_info(run_of(ctx), index, type, name, size);
    });
}

// An index out of range, such as -1, answers the variable count.
QV_EXPORT std::int16_t GETVARVALUE(tagRUNCONTEXT* context, std::int16_t index, void* buffer) {
    return host_call<std::int16_t>(context, 0, [&](tagRUNCONTEXT& ctx) {
        return vekrun::get_var_value(run_of(ctx), index, buffer);
    });
}

// A variable with a positive frame offset is written through the address its frame slot holds.
QV_EXPORT std::int16_t SETVARVALUE(tagRUNCONTEXT* context, std::int16_t index, const void* buffer) {
    return host_call<std::int16_t>(context, 0, [&](tagRUNCONTEXT& ctx) {
        return vekrun::set_var_value(run_of(ctx), index, buffer);
    });
}

// The line must lie in the current procedure, after its first line.
QV_EXPORT WORD SETNEXTLINE(tagRUNCONTEXT* context, std::int16_t line) {
    return host_call<WORD>(
        context, 0, [&](tagRUNCONTEXT& ctx) { return vekrun::set_next_line(run_of(ctx), line); });
}
