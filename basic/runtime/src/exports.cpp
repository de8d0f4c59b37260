// Exported functions of VEKRUN11: each forwards to the library behind the one
// exception barrier.
#include "vekrun/exports.h"

#include "builtins/viewport.h"
#include "execute.h"
#include "library.h"
#include "math_error.h"
#include "qv/barrier.h"
#include "qv/export.h"
#include "running_programs.h"

using vekrun::WORD;

// A null request answers 0, the same value as a normal end. An exception stopped at the barrier
// answers -1, as for a refused module.
QV_EXPORT std::int16_t EXECUTE(const tagRUNREQUEST* request) {
    if (request == nullptr) return 0;
    return qv::guarded<std::int16_t>(-1, [&] { return vekrun::execute(*request); });
}

QV_EXPORT void SETPRINTECHO(void (*proc)(void* user, const char* text, std::size_t length),
                            void* user) {
    vekrun::builtins::set_print_echo(proc, user);
}

// A null module and a failure inside the barrier both answer 0, so the host sees them as an entry
// without code.
QV_EXPORT WORD ISHANDLER(const basic::tagMODULEREC* module, std::int16_t entry) {
    if (module == nullptr) return 0;
    return qv::guarded<WORD>(0, [&] { return vekrun::is_handler(*module, entry); });
}

// The key is signed here but a WORD inside: -1 reaches abort_task as 65535.
QV_EXPORT int ABORTTASK(std::int16_t key) {
    return qv::guarded<int>(0, [&] { return vekrun::abort_task(static_cast<WORD>(key)); });
}

QV_EXPORT WORD RUNTIMEVERSION() {
    return vekrun::kRuntimeVersion;
}

QV_EXPORT int WEP(int) {
    return 1;
}

// Only the low 16 bits of the code are kept, and nothing is raised here.
QV_EXPORT void MATHERROR(int code) {
    vekrun::record_math_error(static_cast<WORD>(code));
}

QV_EXPORT win::LRESULT NOTIFYWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                     win::LPARAM lParam) {
    return qv::guarded<win::LRESULT>(
        0, [&] { return vekrun::notify_window_proc(hwnd, msg, wParam, lParam); });
}
