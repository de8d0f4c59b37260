// EXECUTE: checks the module, makes the run's string heap, evaluation stack
// and resource block, pushes the host's arguments, runs the entry procedure
// and frees everything again.
#include "execute.h"

#include <cstring>
#include <optional>
#include <span>

#include "declared_routines.h"
#include "desktop.h"
#include "interpreter.h"
#include "library.h"
#include "locked_segment.h"
#include "math_error.h"
#include "run.h"
#include "run_resources.h"
#include "string_arrays.h"
#include "string_values.h"
#include "texts.h"
#include "win/dos_paths.h"
#include "win/global_lock.h"

namespace vekrun {
namespace {

std::string g_last_refusal;

// The report of a module refused before it runs: the fatal error's text in
// the usual form, to the host's callback or the error box.
void report_refusal(const tagRUNREQUEST& request, const std::string& problem) {
    g_last_refusal = problem;
    char text[128];
    std::snprintf(text, sizeof text, runtime_text(kTextErrorInLine), 1, 0);
    std::string report = std::string(text) + runtime_text(1);
    if (request.lpfnError != nullptr) {
        request.lpfnError(request.hwndParent, 0, report.c_str());
    } else {
        desktop().error_box(request.hwndParent, report.c_str());
    }
}

// Pushes the arguments; false when they do not fit the stack or the heap.
bool push_run_args(Run& run, WORD count, const BYTE* args) {
    if (count == 0) return true;
    if (args == nullptr) return false;
    std::vector<WORD> slots;
    slots.reserve(count);
    auto room = [&run](unsigned n) { return run.sp() >= n + kStackGuard; };
    const BYTE* p = args;
    for (WORD i = 0; i < count; ++i) {
        const WORD type = basic::get_word(p);
        p += 2;
        unsigned width = 0;
        switch (type) {
            case basic::BT_INTEGER:
            case basic::BT_STRING:
                width = 2;
                break;
            case basic::BT_LONG:
            case basic::BT_SINGLE:
                width = 4;
                break;
            case basic::BT_DOUBLE:
                width = 8;
                break;
            default:
                continue;  // only the type word is consumed
        }
        if (!room(width)) return false;
        const auto top = static_cast<WORD>(run.sp() - width);
        if (type == basic::BT_STRING) {
            // A zero-terminated text in a global block, read no further than the block.
            const std::string text = win::block_text(basic::get_word(p));
            WORD handle = 0;
            if (!text.empty()) {
                handle = new_string(run.ctx, text);
                if (handle == 0) return false;
            }
            basic::put_word(run.stack + top, handle);
        } else {
            std::memcpy(run.stack + top, p, width);
        }
        p += width;
        run.set_sp(top);
        slots.push_back(top);
    }
    // The slot of the last entry ends on top, the first entry's deepest.
    if (!room(2u * static_cast<unsigned>(slots.size()))) return false;
    for (WORD slot : slots) {
        const auto top = static_cast<WORD>(run.sp() - 2);
        basic::put_word(run.stack + top, slot);
        run.set_sp(top);
    }
    return true;
}

}  // namespace

const std::string& last_refusal() {
    return g_last_refusal;
}

WORD is_handler(const basic::tagMODULEREC& module, int entry) {
    if (module.hData == 0) return 0;
    win::GlobalLocked<BYTE> data(module.hData);
    if (!data) return 0;
    auto offset = basic::entry_code_offset(data.bytes(), entry);
    return offset && *offset != 0 ? 1 : 0;
}

std::int16_t execute(const tagRUNREQUEST& request) {
    load_library();
    const basic::tagMODULEREC& module = request.module;
    if (module.hCode == 0 || module.hData == 0) return 0;

    win::GlobalLocked<BYTE> data(module.hData);
    if (!data) return -1;
    // An entry index outside the table is an entry without code.
    if (request.iEntry >= basic::kEntryCount) return -1;
    const auto entry = basic::entry_code_offset(data.bytes(), request.iEntry);
    if (entry && *entry == 0) return -1;

    win::GlobalLocked<BYTE> code(module.hCode);
    win::GlobalLocked<BYTE> debug(module.hDebug);
    if (!code || (module.hDebug != 0 && !debug)) return -1;
    basic::ModuleCheck check = basic::check_module(code.bytes(), data.bytes(), debug.bytes());
    if (!check.ok) {
        report_refusal(request, check.problem);
        return -1;
    }
    g_last_refusal.clear();
    const WORD first = *basic::entry_code_offset(data.bytes(), request.iEntry);

    std::unique_ptr<StringHeap> heap = StringHeap::create(data.bytes());
    if (!heap) return -1;
    LockedSegment stack(kStackSize);
    if (stack.data() == nullptr) return -1;

    Run run;
    run.stack = stack.data();
    run.stack_block = stack.handle();
    run.heap = heap.get();
    run.code = code.bytes().first(check.code_end);
    run.debug = debug.bytes();
    run.starts = std::move(check.starts);
    run.string_array_sites = string_array_sites(run.code, run.starts, run.debug);
    run.lines = basic::line_table(run.debug);
    run.task_key = request.wTaskKey;
    run.ctx.run = &run;
    run.ctx.wConstLimit = heap->const_limit();
    run.ctx.wHeapSel = heap->selector();
    run.set_sp(kStackStart);
    basic::put_word(run.ctx.registers + basic::REG_SP + 2, stack.handle());
    if (!push_run_args(run, request.cArgs, request.lpArgs)) return -1;
    if (run.sp() < 2 + kStackGuard) return -1;
    run.push(0);  // the entry procedure returns to 0: the end of the run

    std::unique_ptr<tagRUNRES> res = create_run_resources();
    if (!res) return -1;
    res->wTaskKey = request.wTaskKey;
    res->dwUser1 = request.cbSize >= kRunRequestSizeWithUser1 ? request.dwUser1 : nullptr;
    res->dwUser2 = request.cbSize >= kRunRequestSize ? request.dwUser2 : nullptr;
    run.ctx.pRunRes = res.get();
    run.ctx.hwndParent = request.hwndParent;
    run.ctx.lpHostData = request.lpHostData;
    run.ctx.lpfnBuiltinExt = request.lpfnBuiltinExt;
    run.ctx.lpDebug = run.debug.empty() ? nullptr : run.debug.data();
    run.ctx.lpfnBreakHook = request.lpfnBreakHook;
    run.ctx.lpfnError = request.lpfnError;
    clear_math_error();
    // The program may change the current drive and directory; the host gets
    // its own back.
    const std::string directory = win::dos::current_directory();

    const std::int16_t result = run_program(run, first);
    release_declared_routines(run.ctx);

    if (!directory.empty()) win::dos::set_current_directory(directory);
    free_run_resources(std::move(res));
    // A quit request the run's pump took goes back to the host's queue.
    if (run.quit_seen) desktop().post_quit(run.quit_code);
    return result;
}

}  // namespace vekrun
