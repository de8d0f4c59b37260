// The instruction cycle, the catch point and the reports of a run.
#include "interpreter.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "builtins.h"
#include "debugger.h"
#include "desktop.h"
#include "running_programs.h"
#include "texts.h"

namespace vekrun {
namespace {

constexpr WORD kPumpInterval = 20;
constexpr WORD kCallbWithOperand = 0x0041;  // OP_CALLB with its one operand
constexpr std::size_t kReportBuffer = 260;
constexpr std::size_t kReportBound = 256;

unsigned long long g_budget = 0;

// Executes the instruction at run.next; answers the continue flag.
bool step(Run& run) {
    const WORD ip = run.next;
    // Falling off the end of the code is the only way to reach a non-start.
    if (ip >= run.starts.size() || !run.starts[ip]) raise_fatal(run.ctx);
    run.ip = ip;
    run.ctx.lpIP = run.code.data() + ip;
    const WORD word = basic::get_word(run.ctx.lpIP);
    run.next = static_cast<WORD>(ip + 2 + 2 * (word & 7));
    run.transferred = false;
    return handler_of(word >> 3)(run, run.ctx.lpIP + 2);
}

// Whether the transfer at the offset is a jump or a RESUME (calls, returns
// and GOSUB never count).
bool loops_back(const Run& run, WORD ip) {
    switch (basic::get_word(run.code.data() + ip) >> 3) {
        case basic::OP_JMP:
        case basic::OP_JZ:
        case basic::OP_JNZ:
        case basic::OP_RESUME:
            return true;
        default:
            return false;
    }
}

// The instruction cycle; answers when the run ends.
void cycle(Run& run) {
    tagRUNCONTEXT& ctx = run.ctx;
    for (;;) {
        const WORD ip = run.next;
        const bool go_on = step(run);
        // A taken transfer does not count toward the pump, except a jump or
        // RESUME back to an earlier instruction: a loop made only of transfers
        // must still pump and see stop requests.
        const bool counted = !run.transferred || (run.next <= ip && loops_back(run, ip));
        if (counted && ctx.wPumpCount != 0 && --ctx.wPumpCount == 0) pump_messages(run);
        if (run.budget != 0 && --run.budget == 0) return;
        if (!go_on) return;
        if (ctx.wStopFlag != 0) {
            if (ctx.wStopFlag == 1) return;
            const WORD v = ctx.wStopFlag;
            ctx.wStopFlag = 0;
            raise_error(ctx, v);
        }
    }
}

// The first line entry above the offset, or 0 when there is none.
WORD next_line_start(const Run& run, WORD offset) {
    for (WORD start : run.lines)
        if (start != 0 && start > offset) return start;
    return 0;
}

// Decides where an error goes: true with run.next set to go on, false after
// the report that ends the run.
bool decide(Run& run) {
    tagRUNCONTEXT& ctx = run.ctx;
    if (ctx.wErrCode != 1) {
        const WORD level = run.levels.back();
        if (level == 2) {
            const WORD start = next_line_start(run, run.ip);
            if (start != 0) {
                run.next = start;
                return true;
            }
        } else if (level != 0 && (level & 1) == 0) {
            run.levels.back() = static_cast<WORD>(level + 1);
            run.next = level;
            return true;
        }
    }
    report_error(run, ctx.wErrValue);
    return false;
}

// The catch point: the after-call clean-up of a failed built-in call, then
// the decision. An error raised during the clean-up takes its place.
bool catch_error(Run& run) {
    for (;;) {
        try {
            run.ctx.wFailIP = run.ip;
            if (basic::get_word(run.code.data() + run.ip) == kCallbWithOperand) {
                run.next = static_cast<WORD>(run.ip + 4);
                for (;;) {
                    if (run.next + 2u > run.code.size() || !run.starts[run.next]) break;
                    // The after-call instructions run straight on; a transfer of
                    // control or another call is no part of them and ends the
                    // clean-up before it runs (so no clean-up can loop).
                    const int op = basic::get_word(run.code.data() + run.next) >> 3;
                    if (basic::op_info(op).transfers || op == basic::OP_CALLB ||
                        op == basic::OP_CALLDLL || op == basic::OP_CALLDLLF)
                        break;
                    const bool go_on = step(run);
                    if (!go_on || (basic::get_word(run.ctx.lpIP) >> 3) == basic::OP_RESTORE) break;
                }
            }
            return decide(run);
        } catch (const RunError&) {
            continue;
        }
    }
}

std::string format_report(Run& run, WORD number, int line) {
    char head[64];
    std::snprintf(head, sizeof head, runtime_text(kTextErrorInLine), static_cast<int>(number),
                  line);
    std::string text = head;
    const char* body = nullptr;
    if (number == 0) {
        body = run.ctx.lpErrText != nullptr ? run.ctx.lpErrText : "";
    } else {
        body = runtime_text(number);
        if (body == nullptr) body = runtime_text(kTextUnknownError);
    }
    // Both the table's texts and an extension's text are cut to the buffer.
    const std::size_t room = kReportBound > text.size() ? kReportBound - text.size() : 0;
    text.append(body, strnlen(body, room));
    static_assert(kReportBound < kReportBuffer);
    return text;
}

}  // namespace

void set_instruction_budget(unsigned long long instructions) {
    g_budget = instructions;
}
unsigned long long instruction_budget() {
    return g_budget;
}

int line_of_instruction(const Run& run) {
    return basic::line_of_offset(run.lines, run.ip);
}

void report_error(Run& run, WORD number) {
    const int line = line_of_instruction(run);
    run.ctx.wResult = static_cast<std::int16_t>(line);
    const std::string text = format_report(run, number, line);
    if (run.ctx.lpfnError != nullptr) {
        run.ctx.lpfnError(run.ctx.hwndParent, static_cast<std::int16_t>(line), text.c_str());
    } else {
        desktop().error_box(run.ctx.hwndParent, text.c_str());
    }
}

void report_stop(Run& run) {
    char text[64];
    std::snprintf(text, sizeof text, runtime_text(kTextStoppedAtLine), line_of_instruction(run));
    desktop().error_box(run.ctx.hwndParent, text);
}

void call_builtin(Run& run, WORD number) {
    tagRUNCONTEXT& ctx = run.ctx;
    if (number < kBuiltinCount) {
        if (BuiltinRoutine routine = builtin_routine(number)) {
            routine(&ctx);
            return;
        }
    } else if (ctx.lpfnBuiltinExt != nullptr) {
        try {
            ctx.lpfnBuiltinExt(&ctx, number, ctx.lpHostData);
        } catch (const RunError&) {
            throw;
        } catch (...) {
            // A host routine that fails in its own way ends in the run's error.
            raise_error(ctx, 10);
        }
        return;
    }
    desktop().error_box(ctx.hwndParent, runtime_text(kTextBuiltinOutOfRange));
}

void pump_messages(Run& run) {
    tagRUNCONTEXT& ctx = run.ctx;
    if (ctx.wStopFlag == 0) {
        Desktop& d = desktop();
        PumpMessage msg;
        while (d.peek_message(msg)) {
            if (msg.message == kWM_QUIT) {
                ctx.wStopFlag = 1;
                run.quit_seen = true;
                run.quit_code = static_cast<std::int16_t>(msg.wParam);
                break;
            }
            d.dispatch(msg);
            if (ctx.wStopFlag != 0) break;
        }
    }
    ctx.wPumpCount = kPumpInterval;
}

std::int16_t run_program(Run& run, WORD first_instruction) {
    tagRUNCONTEXT& ctx = run.ctx;
    ctx.wStopFlag = 0;
    ctx.wPumpCount = 1;
    ctx.run = &run;
    run.budget = g_budget;
    register_run(run.task_key, &ctx);
    // However the run ends, its entry leaves the table with it.
    struct Registration {
        WORD key;
        ~Registration() { unregister_run(key); }
    } registration{run.task_key};
    run.levels.assign(1, 0);
    ctx.hErrLevels = &run.levels;
    run.ip = first_instruction;
    ctx.lpIP = run.code.data() + first_instruction;

    bool running = debugger_start(run);
    run.next = first_instruction;
    while (running) {
        try {
            cycle(run);
            running = false;
        } catch (const RunError&) {
            running = catch_error(run);
        } catch (const std::bad_alloc&) {
            ctx.wErrValue = 301;
            ctx.wErrCode = 1;
            running = catch_error(run);
        } catch (...) {
            ctx.wErrValue = 1;
            ctx.wErrCode = 1;
            running = catch_error(run);
        }
    }

    debugger_end(run);
    run.levels.clear();
    ctx.hErrLevels = nullptr;
    return ctx.wResult;
}

void raise_error(tagRUNCONTEXT& ctx, WORD value, WORD code) {
    ctx.wErrValue = value;
    ctx.wErrCode = code;
    throw RunError{value, code};
}

void raise_fatal(tagRUNCONTEXT& ctx) {
    raise_error(ctx, 1, 1);
}

}  // namespace vekrun
