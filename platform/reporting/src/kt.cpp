// KT: release of repository locks and external names.
#include <cstring>
#include <string>

#include "reporting/modules.h"

namespace rpt {

int KTDISCONNECT(void*) {
    return 1;
}

int KTGETEXTERNALNAME(const char*, char* buffer128) {
    if (buffer128) buffer128[0] = 0;
    return 0;
}

int KTUNLOCKREPORT(const char* name) {
    return name && *name ? 1 : 0;
}

int KTUNLOCKQUERY(const char* name) {
    return name && *name ? 1 : 0;
}

int PARSENOTESNAME(const char* name, void*, char* parsed, void*, void*) {
    if (!parsed) return 0;
    parsed[0] = 0;
    if (!name) return 0;
    const char* tab = std::strchr(name, '\t');
    std::string part = tab ? std::string(tab + 1) : std::string(name);
    if (part.size() > 63) part.resize(63);
    std::memcpy(parsed, part.c_str(), part.size() + 1);
    return 1;
}

}  // namespace rpt
