// KT: locks on repository reports and queries, external names, and server
// table names. A lock belongs to the user who took it; only that user's
// unlock releases it.
#include <cstring>
#include <map>
#include <string>

#include "reporting/modules.h"

namespace rpt {
namespace {

// Reports and queries are locked separately, so one name can be held in both tables by different
// owners.
struct Locks {
    std::string user;
    std::map<std::string, std::string> reports, queries;  // item -> owner
};

Locks& locks() {
    static Locks l;
    return l;
}

// Releasing a name that is not locked counts as success; a lock held by another user stays and
// gives 0.
int unlock(std::map<std::string, std::string>& table, const char* name) {
    if (!name || !*name) return 0;
    auto it = table.find(name);
    if (it == table.end()) return 1;
    if (it->second != locks().user) return 0;
    table.erase(it);
    return 1;
}

// emplace leaves an existing entry alone, so the first owner keeps the lock. Locks are not
// counted: after locking twice, one unlock frees the name.
int lock(std::map<std::string, std::string>& table, const char* name) {
    if (!name || !*name) return 0;
    auto [it, added] = table.emplace(name, locks().user);
    return added || it->second == locks().user ? 1 : 0;
}

}  // namespace

// Locks already taken keep their old owner's name. Null becomes the empty name.
void kt_set_user(const char* user) {
    locks().user = user ? user : "";
}
int kt_lock_report(const char* name) {
    return lock(locks().reports, name);
}
int kt_lock_query(const char* name) {
    return lock(locks().queries, name);
}
// True for the current user's own lock too, unlike kt_locked_by_other.
bool kt_report_locked(const char* name) {
    return name && locks().reports.count(name) != 0;
}
bool kt_query_locked(const char* name) {
    return name && locks().queries.count(name) != 0;
}

int KTDISCONNECT(void*) {
    return 1;
}

int KTGETEXTERNALNAME(const char* item, char* buffer128) {
    if (!buffer128) return 0;
    // Cleared first, so a failed lookup leaves an empty string.
    buffer128[0] = 0;
    const std::string path = dq_repository_external_path(item);
    // The path must leave room for its terminator; a longer one is refused, not cut.
    if (path.empty() || path.size() >= kExternalNameSize) return 0;
    std::memcpy(buffer128, path.c_str(), path.size() + 1);
    return 1;
}

bool kt_locked_by_other(bool query, const char* name) {
    if (!name) return false;
    const auto& table = query ? locks().queries : locks().reports;
    const auto it = table.find(name);
    return it != table.end() && it->second != locks().user;
}

int KTUNLOCKREPORT(const char* name) {
    return unlock(locks().reports, name);
}

int KTUNLOCKQUERY(const char* name) {
    return unlock(locks().queries, name);
}

// Keeps what follows the first tab, or the whole name without one, cut to 63 characters plus the
// terminator.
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
