// Exported functions of VEKRUN11.
#include "execute.h"
#include "library.h"
#include "math_error.h"
#include "qv/export.h"
#include "running_programs.h"

using vekrun::WORD;

QV_EXPORT std::int16_t EXECUTE(const tagRUNREQUEST* request) {
    if (request == nullptr) return 0;
    try {
        return vekrun::execute(*request);
    } catch (...) {
        return -1;
    }
}

QV_EXPORT WORD ISHANDLER(const basic::tagMODULEREC* module, std::int16_t entry) {
    if (module == nullptr) return 0;
    try {
        return vekrun::is_handler(*module, entry);
    } catch (...) {
        return 0;
    }
}

QV_EXPORT int ABORTTASK(std::int16_t key) {
    try {
        return vekrun::abort_task(static_cast<WORD>(key));
    } catch (...) {
        return 0;
    }
}

QV_EXPORT WORD RUNTIMEVERSION() {
    return vekrun::kRuntimeVersion;
}

QV_EXPORT int WEP(int) {
    return 1;
}

QV_EXPORT void MATHERROR(WORD code) {
    vekrun::record_math_error(code);
}

QV_EXPORT win::LRESULT NOTIFYWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                     win::LPARAM lParam) {
    try {
        return vekrun::notify_window_proc(hwnd, msg, wParam, lParam);
    } catch (...) {
        return 0;
    }
}
