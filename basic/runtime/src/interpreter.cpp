// The instruction cycle, the catch point and the reports of a run.
#include "interpreter.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "builtins.h"
#include "debugger.h"
#include "desktop.h"
#include "instructions.h"
#include "running_programs.h"
#include "texts.h"

namespace vekrun {
namespace {

constexpr WORD kPumpInterval = 20;
constexpr WORD kCallbWithOperand = 0x0041;  // OP_CALLB with its one operand
constexpr std::size_t kReportBuffer = 260;
constexpr std::size_t kReportBound = 256;

unsigned long long g_budget = 0;

// The instruction cycle from run.next, with the operations inlined into one
// dispatch. With kOneStep it executes one instruction and answers its continue
// flag, leaving run.next at the instruction after it; otherwise it runs until
// the run ends. Errors leave it by RunError with run.ip at the instruction
// that failed.
template <bool kOneStep>
bool execute_instructions(Run& run) {
    using namespace ops;
    using namespace basic;
    tagRUNCONTEXT& ctx = run.ctx;
    const BYTE* const code = run.code.data();
    const std::size_t end = run.starts.size();
    WORD ip = run.next;
    // Every instruction's length is the loader's and every transfer checks its
    // target, so after this only falling off the end reaches a non-start.
    if (ip >= end || !run.starts[ip]) raise_fatal(ctx);
    for (;;) {
        run.ip = ip;
        const BYTE* const at = code + ip;
        ctx.lpIP = at;
        const WORD word = get_word(at);
        const BYTE* const o = at + 2;
        WORD next = static_cast<WORD>(ip + 2 + 2 * (word & 7));
        bool go_on = true;
        // A taken transfer does not count toward the pump, except a jump or
        // RESUME back to an earlier instruction: a loop made only of transfers
        // must still pump and see stop requests.
        bool counted = true;
        switch (word >> 3) {
            // clang-format off
            case OP_BREAK: go_on = debugger_break(run, ip); break;
            case OP_RET:
                if (const WORD t = op_ret(run)) {
                    next = t;
                    counted = false;
                } else {
                    go_on = false;
                }
                break;
            case OP_JMP: next = op_jmp(run, o); counted = next <= ip; break;
            case OP_LDI: op_ldi(run, o); break;
            case OP_LDL: op_ldl(run, o); break;
            case OP_STL: op_stl(run, o); break;
            case OP_STLI: op_stli(run, o); break;
            case OP_SCAT: op_scat(run, o); break;
            case OP_CALLB: op_callb(run, o); break;
            case OP_CALL: next = op_call(run, o, next); counted = false; break;
            case OP_PUSH: op_push(run, o); break;
            case OP_PUSHI: op_pushi(run, o); break;
            case OP_POP: op_pop(run, o); break;
            case OP_NOT: op_not(run, o); break;
            case OP_IMUL: op_imul(run, o); break;
            case OP_IDIV: op_idiv(run, o); break;
            case OP_IADD: op_iadd(run, o); break;
            case OP_ISUB: op_isub(run, o); break;
            case OP_SEQ: op_scompare<0>(run, o); break;
            case OP_IEQ: op_ieq(run, o); break;
            case OP_JZ:
                if (run.reg16(W(o, 0)) == 0) {
                    next = run.target(W(o, 1));
                    counted = next <= ip;
                }
                break;
            case OP_ADDI: op_addi(run, o); break;
            case OP_MOV: op_mov(run, o); break;
            case OP_LDIND: op_ldind(run, o); break;
            case OP_STIND: op_stind(run, o); break;
            case OP_SFREE: op_sfree(run, o); break;
            case OP_SFREEL: op_sfreel(run, o); break;
            case OP_LEAL: op_leal(run, o); break;
            case OP_ALLOC: op_alloc(run, o); break;
            case OP_LEAG: op_leag(run, o); break;
            case OP_STG: op_stg(run, o); break;
            case OP_SDUP: op_sdup(run, o); break;
            case OP_SFREEG: op_sfreeg(run, o); break;
            case OP_LDG: op_ldg(run, o); break;
            case OP_SAVE: op_save(run, o); break;
            case OP_RESTORE: op_restore(run, o); break;
            case OP_SUBI: op_subi(run, o); break;
            case OP_IGT: op_igt(run, o); break;
            case OP_IGE: op_ige(run, o); break;
            case OP_SGT: op_scompare<1>(run, o); break;
            case OP_SGE: op_scompare<2>(run, o); break;
            case OP_STGI: op_stgi(run, o); break;
            case OP_NEWARRAY: op_newarray(run, o); break;
            case OP_ALOAD: op_aload(run, o); break;
            case OP_ASTORE: op_astore(run, o); break;
            case OP_NEWDLG: op_newdlg(run, o); break;
            case OP_STD: op_std(run, o); break;
            case OP_LDD: op_ldd(run, o); break;
            case OP_LDBLK: op_ldblk(run, o); break;
            case OP_ONERROR: op_onerror(run, o); break;
            case OP_ENTER: op_enter(run); break;
            case OP_LEAVE: op_leave(run); break;
            case OP_RESUME: next = op_resume(run, o); counted = next <= ip; break;
            case OP_IXOR: op_ixor(run, o); break;
            case OP_LXOR: op_lxor(run, o); break;
            case OP_STBLK: op_stblk(run, o); break;
            case OP_LDI32: op_ldi32(run, o); break;
            case OP_LDL32: op_ldl32(run, o); break;
            case OP_STL32: op_stl32(run, o); break;
            case OP_STLI32: op_stli32(run, o); break;
            case OP_LMUL: op_lmul(run, o); break;
            case OP_LDIV: op_ldiv(run, o); break;
            case OP_LADD: op_ladd(run, o); break;
            case OP_LSUB: op_lsub(run, o); break;
            case OP_LEQ: op_leq(run, o); break;
            case OP_LGT: op_lgt(run, o); break;
            case OP_LGE: op_lge(run, o); break;
            case OP_LDIND32: op_ldind32(run, o); break;
            case OP_STIND32: op_stind32(run, o); break;
            case OP_STG32: op_stg32(run, o); break;
            case OP_STGI32: op_stgi32(run, o); break;
            case OP_LDG32: op_ldg32(run, o); break;
            case OP_CVTIL: op_cvtil(run, o); break;
            case OP_CVTLI: op_cvtli(run, o); break;
            case OP_CALLDLL:
            case OP_CALLDLLF: op_calldll(run);
            case OP_END:
            case OP_HALT: go_on = false; break;
            case OP_STOP: go_on = op_stop(run); break;
            case OP_IMOD: op_imod(run, o); break;
            case OP_IPOW: op_ipow(run, o); break;
            case OP_LMOD: op_lmod(run, o); break;
            case OP_LPOW: op_lpow(run, o); break;
            case OP_JNZ:
                if (run.reg16(W(o, 0)) != 0) {
                    next = run.target(W(o, 1));
                    counted = next <= ip;
                }
                break;
            case OP_GOSUB: next = op_gosub(run, o, next); counted = false; break;
            case OP_RETSUB: next = op_retsub(run); counted = false; break;
            case OP_IAND: op_iand(run, o); break;
            case OP_IOR: op_ior(run, o); break;
            case OP_LAND: op_land(run, o); break;
            case OP_LOR: op_lor(run, o); break;
            case OP_LNOT: op_lnot(run, o); break;
            case OP_AINDEX: op_aindex(run, o, next); break;
            case OP_LDI64: op_ldi64(run, o); break;
            case OP_LDIND64: op_ldind64(run, o); break;
            case OP_STIND64: op_stind64(run, o); break;
            case OP_STINDI64: op_stindi64(run, o); break;
            case OP_CVTIS: op_cvtis(run, o); break;
            case OP_CVTLD: op_cvtld(run, o); break;
            case OP_CVTLS: op_cvtls(run, o); break;
            case OP_CVTSL: op_cvtsl(run, o); break;
            case OP_CVTSD: op_cvtsd(run, o); break;
            case OP_CVTDL: op_cvtdl(run, o); break;
            case OP_CVTDS: op_cvtds(run, o); break;
            case OP_FADD: op_single<Arith::kAdd>(run, o); break;
            case OP_FSUB: op_single<Arith::kSub>(run, o); break;
            case OP_FMUL: op_single<Arith::kMul>(run, o); break;
            case OP_FDIV: op_single<Arith::kDiv>(run, o); break;
            case OP_FPOW: op_fpow(run, o); break;
            case OP_FEQ: op_feq(run, o); break;
            case OP_FGT: op_fgt(run, o); break;
            case OP_FGE: op_fge(run, o); break;
            case OP_DADD: op_double<Arith::kAdd>(run, o); break;
            case OP_DSUB: op_double<Arith::kSub>(run, o); break;
            case OP_DMUL: op_double<Arith::kMul>(run, o); break;
            case OP_DDIV: op_double<Arith::kDiv>(run, o); break;
            case OP_DPOW: op_dpow(run, o); break;
            case OP_DEQ: op_deq(run, o); break;
            case OP_DGT: op_dgt(run, o); break;
            case OP_DGE: op_dge(run, o); break;
            case OP_FIDIV: op_fidiv(run, o); break;
            case OP_DIDIV: op_didiv(run, o); break;
            // clang-format on
            default:
                // The loader lets no other operation in.
                raise_fatal(ctx);
        }
        if constexpr (kOneStep) {
            run.next = next;
            return go_on;
        } else {
            if (counted && ctx.wPumpCount != 0 && --ctx.wPumpCount == 0) pump_messages(run);
            if (run.budget != 0 && --run.budget == 0) return false;
            if (!go_on) return false;
            if (ctx.wStopFlag != 0) {
                if (ctx.wStopFlag == 1) return false;
                const WORD v = ctx.wStopFlag;
                ctx.wStopFlag = 0;
                raise_error(ctx, v);
            }
            ip = next;
            if (ip >= end) raise_fatal(ctx);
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
                    const bool go_on = execute_instructions<true>(run);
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
    Desktop& d = desktop();
    if (ctx.wStopFlag == 0 && d.may_have_messages()) {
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
            execute_instructions<false>(run);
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
