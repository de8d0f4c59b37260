// Exported functions of VEKCOM11.
#include "vekcom.h"

using namespace vekcom;

QV_EXPORT int COMPILE(HINSTANCE hInstance, HWND hwndOwner, LPCSTR lpszSource,
                      tagMODULEREC* lpModule, SCRIPTERRORPROC_T lpfnError) {
    try {
        return compile(hInstance, hwndOwner, lpszSource, lpModule, lpfnError);
    } catch (...) {
        return -1;
    }
}

QV_EXPORT int COMPILERVERSION() {
    return kCompilerVersion;
}

QV_EXPORT int REGISTEREXTENSIONS(HINSTANCE hInstance) {
    try {
        return register_extensions(hInstance);
    } catch (...) {
        return 1;
    }
}

QV_EXPORT int REGISTEREXTENSIONPTR(HINSTANCE hInstance, const void* lpTable) {
    try {
        // A table in memory comes without its length; it cannot reach beyond the
        // 64 KB of one segment.
        return register_extension_table(hInstance, static_cast<const uint8_t*>(lpTable), 0xFFFF);
    } catch (...) {
        return 1;
    }
}

QV_EXPORT int UNREGISTEREXTENSIONS(HINSTANCE hInstance) {
    try {
        return unregister_extensions(hInstance);
    } catch (...) {
        return 0;
    }
}

QV_EXPORT void MATHERROR(int code) {
    math_error(code);
}

QV_EXPORT int WEP(int) {
    return 1;
}
