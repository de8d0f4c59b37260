// Exported functions of VEKCOM11. Each answers its contract's failure value
// when anything escapes the work below.
#include "qv/barrier.h"
#include "vekcom.h"
#include "vekcom/vekcom11.h"

using namespace vekcom;

QV_EXPORT int COMPILE(HINSTANCE hInstance, HWND hwndOwner, LPCSTR lpszSource,
                      tagMODULEREC* lpModule, SCRIPTERRORPROC_T lpfnError) {
    return qv::guarded(
        -1, [&] { return compile(hInstance, hwndOwner, lpszSource, lpModule, lpfnError); });
}

QV_EXPORT int COMPILERVERSION() {
    return kCompilerVersion;
}

QV_EXPORT int REGISTEREXTENSIONS(HINSTANCE hInstance) {
    return qv::guarded(1, [&] { return register_extensions(hInstance); });
}

QV_EXPORT int REGISTEREXTENSIONPTR(HINSTANCE hInstance, const void* lpTable) {
    // A table in memory comes without its length; it cannot reach beyond the
    // 64 KB of one segment.
    return qv::guarded(1, [&] {
        return register_extension_table(hInstance, static_cast<const uint8_t*>(lpTable), 0xFFFF);
    });
}

QV_EXPORT int UNREGISTEREXTENSIONS(HINSTANCE hInstance) {
    return qv::guarded(0, [&] { return unregister_extensions(hInstance); });
}

QV_EXPORT void MATHERROR(int code) {
    qv::guarded([&] { math_error(code); });
}

QV_EXPORT int WEP(int) {
    return 1;
}
