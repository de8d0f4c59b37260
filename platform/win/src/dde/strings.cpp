// String handles: global atoms, with the references each instance holds
// counted, so that DdeUninitialize can give back what the application kept.
#include "ddeml_state.h"
#include "win/atoms.h"
#include "win/text.h"

namespace win {

using ddeml::fail;
using ddeml::find_instance;

// Turns text into global atoms and back for a DDEML instance, with the atom itself as the handle.
// Creating or keeping a handle takes one atom reference and adds one to the instance's count for
// that atom, and freeing gives both back, so the two tallies must move together.
HSZ DdeCreateStringHandle(DWORD idInst, LPCSTR psz, int iCodePage) {
    const auto instance = find_instance(idInst);
    if (!instance) return 0;
    const ATOM atom = (psz && *psz) ? GlobalAddAtom(psz) : 0;
    if (!atom) {
        fail(*instance, DMLERR_INVALIDPARAMETER);
        return 0;
    }
    ++instance->strings[atom];
    return atom;
}

BOOL DdeFreeStringHandle(DWORD idInst, HSZ hsz) {
    const auto instance = find_instance(idInst);
    if (!instance) return FALSE;
    // A handle above 0xFFFF is no atom. Without this test the cast would cut 0x1C001 down to
    // 0xC001 and free another string's reference.
    const auto it =
        hsz > 0xFFFF ? instance->strings.end() : instance->strings.find(static_cast<ATOM>(hsz));
    if (it == instance->strings.end()) return fail(*instance, DMLERR_INVALIDPARAMETER);
    GlobalDeleteAtom(it->first);
    // The entry goes when its count reaches zero, so one free too many is refused above and takes
    // no reference held by others.
    if (--it->second == 0) instance->strings.erase(it);
    return TRUE;
}

BOOL DdeKeepStringHandle(DWORD idInst, HSZ hsz) {
    const auto instance = find_instance(idInst);
    if (!instance) return FALSE;
    if (hsz > 0xFFFF || !ddeml::atom_alive(static_cast<ATOM>(hsz)))
        return fail(*instance, DMLERR_INVALIDPARAMETER);
    const ATOM atom = ddeml::add_ref(static_cast<ATOM>(hsz));
    ++instance->strings[atom];
    return TRUE;
}

DWORD DdeQueryString(DWORD idInst, HSZ hsz, LPSTR psz, DWORD cchMax, int iCodePage) {
    const auto instance = find_instance(idInst);
    if (!instance) return 0;
    if (hsz > 0xFFFF || (hsz && !ddeml::atom_alive(static_cast<ATOM>(hsz)))) {
        fail(*instance, DMLERR_INVALIDPARAMETER);
        if (psz && cchMax) psz[0] = '\0';
        return 0;
    }
    const std::string name = ddeml::atom_text(static_cast<ATOM>(hsz));
    // With no buffer the answer is the length without the terminator, so the caller needs one byte
    // more.
    if (!psz) return static_cast<DWORD>(name.size());
    const int size = cchMax > 0x7FFF ? 0x7FFF : static_cast<int>(cchMax);
    return static_cast<DWORD>(text::copy_out(name, psz, size));
}

int DdeCmpStringHandles(HSZ hsz1, HSZ hsz2) {
    // Atoms do not depend on the case of their text, so equal texts are equal handles.
    if (hsz1 == hsz2) return 0;
    return hsz1 < hsz2 ? -1 : 1;
}

}  // namespace win
