// Declared library routines: the pushed arguments turned into what the
// routine receives, the routine found (its library loaded at the first call
// of each declared routine in a run) and called, and a function's result
// stored.
#include "declared_routines.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "basic/value_types.h"
#include "string_values.h"
#include "win/library_calls.h"
#include "win/tasks.h"

namespace vekrun {
namespace {

constexpr WORD kByValue = 0x0100;

// One routine a run has loaded. A free entry has no run.
struct LoadedRoutine {
    const tagRUNCONTEXT* run = nullptr;
    WORD name = 0;  // string handles of the constants naming it
    WORD lib = 0;
    win::HINSTANCE module = 0;
    win::LIBRARYPROC routine = nullptr;
};

// Shared by every run of the process.
std::vector<LoadedRoutine>& table() {
    static std::vector<LoadedRoutine> t;
    return t;
}

win::LIBRARYPROC find_routine(Run& run, WORD lib, WORD name) {
    tagRUNCONTEXT& ctx = run.ctx;
    for (const LoadedRoutine& e : table())
        if (e.run == &ctx && e.name == name && e.lib == lib) return e.routine;
    const std::string lib_text(string_text(ctx, lib));
    const std::string name_text(string_text(ctx, name));
    const win::HINSTANCE module = win::LoadLibrary(lib_text.c_str());
    if (module < 32) raise_error(ctx, 7);
    // Only a routine made to be called by name takes the arguments a
    // program chooses; any other export is no routine of its.
    const win::LIBRARYPROC routine =
        win::GetLibraryRoutine(module, name_text.empty() ? nullptr : name_text.c_str());
    if (routine == nullptr) {
        win::FreeLibrary(module);
        raise_error(ctx, 6);
    }
    const LoadedRoutine entry{&ctx, name, lib, module, routine};
    try {
        for (LoadedRoutine& e : table())
            if (e.run == nullptr) {
                e = entry;
                return routine;
            }
        table().push_back(entry);
    } catch (const std::bad_alloc&) {
        win::FreeLibrary(module);
        raise_error(ctx, 1, 1);
    }
    return routine;
}

// What the routine receives for one pushed argument (its type word and the
// stack address of its value).
win::LibraryArg argument(Run& run, WORD type, WORD at) {
    tagRUNCONTEXT& ctx = run.ctx;
    if (type & basic::BT_ARRAY) {
        // The array block with its head; one never dimensioned has none.
        const WORD handle = run.stack_word(at);
        if (handle == 0 || !run.heap->is_block(handle)) raise_error(ctx, 1, 1);
        return win::LibraryArg::of_address(run.heap->at(handle));
    }
    const WORD kind = type & basic::BT_TYPEMASK;
    if ((type & ~basic::BT_TYPEMASK) == 0 && kind >= basic::BT_INTEGER && kind <= basic::BT_DOUBLE)
        return win::LibraryArg::of_address(run.stack_at(at, basic::slot_size(kind)));
    switch (type) {
        case kByValue | basic::BT_INTEGER:
            return win::LibraryArg::of_integer(static_cast<std::int16_t>(run.stack_word(at)));
        case kByValue | basic::BT_LONG:
            return win::LibraryArg::of_long(
                static_cast<std::int32_t>(basic::get_dword(run.stack_at(at, 4))));
        case kByValue | basic::BT_SINGLE: {
            float f;
            std::memcpy(&f, run.stack_at(at, 4), 4);
            return win::LibraryArg::of_single(f);
        }
        case kByValue | basic::BT_DOUBLE: {
            double d;
            std::memcpy(&d, run.stack_at(at, 8), 8);
            return win::LibraryArg::of_double(d);
        }
        case kByValue | basic::BT_STRING:
            return win::LibraryArg::of_address(
                const_cast<char*>(lock_string_text(ctx, run.stack_word(at))));
        default:
            // A dialog record or a type no library routine can take.
            raise_error(ctx, 307);
    }
}

}  // namespace

void call_declared_routine(Run& run, const BYTE* o, bool function) {
    tagRUNCONTEXT& ctx = run.ctx;
    const WORD count = basic::get_word(o);
    const WORD lib = basic::get_word(o + 2);
    const WORD name = basic::get_word(o + 4);
    WORD at = run.sp();
    WORD result_kind = 0;
    WORD result_at = 0;
    if (function) {
        result_kind = run.stack_word(at);
        result_at = run.stack_word(static_cast<WORD>(at + 2));
        at = static_cast<WORD>(at + 4);
        // Only integer, long and single results fit what the routine answers;
        // a string's or a double's slot is refused before the call.
        if (result_kind != basic::BT_INTEGER - 1 && result_kind != basic::BT_LONG - 1 &&
            result_kind != basic::BT_SINGLE - 1)
            raise_error(ctx, 307);
    }
    std::vector<win::LibraryArg> args;
    try {
        args.reserve(count);
    } catch (const std::bad_alloc&) {
        raise_error(ctx, 1, 1);
    }
    for (WORD i = 0; i < count; ++i) {
        const WORD type = run.stack_word(at);
        const WORD value_at = run.stack_word(static_cast<WORD>(at + 2));
        args.push_back(argument(run, type, value_at));
        at = static_cast<WORD>(at + 4);
    }
    const win::LIBRARYPROC routine = find_routine(run, lib, name);
    const DWORD result = routine(args.data(), static_cast<int>(args.size()));
    if (!function) return;
    if (result_kind == basic::BT_INTEGER - 1)
        run.set_stack_word(result_at, static_cast<WORD>(result));
    else
        basic::put_dword(run.stack_at(result_at, 4), result);
}

void release_declared_routines(const tagRUNCONTEXT& ctx) {
    for (LoadedRoutine& e : table())
        if (e.run == &ctx) {
            win::FreeLibrary(e.module);
            e = {};
        }
}

std::size_t loaded_routine_count() {
    std::size_t n = 0;
    for (const LoadedRoutine& e : table())
        if (e.run != nullptr) ++n;
    return n;
}

}  // namespace vekrun
