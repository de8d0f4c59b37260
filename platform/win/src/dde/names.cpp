// Service names: DdeNameService registers the names a server answers
// initiates for, turns the service-name filter on and off, and tells the
// other instances (XTYP_REGISTER, XTYP_UNREGISTER). A name's instance-specific
// form is the name followed by the instance window's handle, "NAME(0x1A2B)".
#include <algorithm>
#include <cstdio>

#include "ddeml_state.h"
#include "win/atoms.h"

namespace win::ddeml {
namespace {

// The handle is padded to at least four hex digits, so window 0x2B gives "(0x002B)".
// registered_service finds the form again by its text, so the format must be the same wherever it
// is built.
std::string instance_specific(const Instance& instance, ATOM service) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "(0x%04X)", instance.window);
    return atom_text(service) + suffix;
}

// The specific atom has a reference only while the loop runs; a callback that wants to keep it has
// to add its own.
void tell_others(const std::shared_ptr<Instance>& instance, ATOM service, UINT type) {
    const DWORD skip = type == XTYP_REGISTER ? CBF_SKIP_REGISTRATIONS : CBF_SKIP_UNREGISTRATIONS;
    const ATOM specific = GlobalAddAtom(instance_specific(*instance, service).c_str());
    // all_instances returns a copy, so a callback may add or remove instances without disturbing
    // the loop.
    for (const auto& other : all_instances()) {
        if (other == instance || other->closing || (other->flags & skip)) continue;
        call_back(other, nullptr, type, 0, 0, service, specific, 0, 0, 0);
    }
    drop_ref(specific);
}

}  // namespace

// Accepts the plain name or its specific form, and returns the registered plain atom in both
// cases, or 0 when nothing matches. GlobalFindAtom adds no reference, so nothing has to be dropped
// here.
ATOM registered_service(const Instance& instance, ATOM requested) {
    for (ATOM s : instance.services) {
        if (s == requested) return s;
        if (GlobalFindAtom(instance_specific(instance, s).c_str()) == requested) return s;
    }
    return 0;
}

// Each name leaves the list before the others hear of it, and the loop looks at the list afresh
// each round, so a callback may change it. The reference is dropped last because tell_others still
// needs the atom's text.
void unregister_names(const std::shared_ptr<Instance>& instance) {
    while (!instance->services.empty()) {
        const ATOM s = instance->services.back();
        instance->services.pop_back();
        tell_others(instance, s, XTYP_UNREGISTER);
        drop_ref(s);
    }
}

}  // namespace win::ddeml

namespace win {

HDDEDATA DdeNameService(DWORD idInst, HSZ hsz1, HSZ hszRes, UINT afCmd) {
    const auto instance = ddeml::find_instance(idInst);
    if (!instance) return 0;
    const bool reg = afCmd & DNS_REGISTER;
    const bool unreg = afCmd & DNS_UNREGISTER;
    const bool on = afCmd & DNS_FILTERON;
    const bool off = afCmd & DNS_FILTEROFF;
    // Only a registration needs a live atom: with DNS_UNREGISTER, zero stands for all names of the
    // instance.
    if ((reg && unreg) || (on && off) || !(reg || unreg || on || off) || hsz1 > 0xFFFF ||
        (reg && !ddeml::atom_alive(static_cast<ATOM>(hsz1)))) {
        ddeml::fail(*instance, DMLERR_INVALIDPARAMETER);
        return 0;
    }
    if (reg && (instance->flags & APPCMD_CLIENTONLY)) {
        ddeml::fail(*instance, DMLERR_DLL_USAGE);
        return 0;
    }
    const auto service = static_cast<ATOM>(hsz1);
    if (unreg) {
        if (!service) {
            ddeml::unregister_names(instance);
        } else {
            auto& names = instance->services;
            const auto it = std::find(names.begin(), names.end(), service);
            if (it == names.end()) {
                ddeml::fail(*instance, DMLERR_INVALIDPARAMETER);
                return 0;
            }
            names.erase(it);
            ddeml::tell_others(instance, service, XTYP_UNREGISTER);
            ddeml::drop_ref(service);
        }
    }
    if (on) instance->filter = true;
    if (off) instance->filter = false;
    // A name already registered is still a success, but takes no second reference and is not
    // announced again.
    if (reg && !ddeml::registered_service(*instance, service)) {
        instance->services.push_back(ddeml::add_ref(service));
        ddeml::tell_others(instance, service, XTYP_REGISTER);
    }
    return 1;
}

}  // namespace win
