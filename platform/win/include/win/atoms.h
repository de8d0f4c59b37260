// KERNEL: atom tables. A string atom stands for a text, compared without regard
// to case, with a reference count; string atoms are numbered from 0xC000 up, so
// they never meet the integer atoms (1 to 0xBFFF, written "#123" or made with
// MAKEINTATOM) nor the 0x8000 marker the system keeps in its tables.
// Each task has its own local table; the global table is shared by all tasks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

namespace win {

constexpr ATOM kFirstStringAtom = 0xC000;
// The longest atom name; longer names are refused.
constexpr std::size_t kMaxAtomName = 255;

// An integer atom (or a resource number) passed where a name is expected.
inline LPCSTR MAKEINTATOM(WORD i) {
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(i));
}
// True when the name argument is a number made with MAKEINTATOM or MAKEINTRESOURCE.
inline bool IS_INTATOM(LPCSTR name) {
    return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0;
}

BOOL InitAtomTable(int size);
ATOM AddAtom(LPCSTR name);
// Answers 0 when the atom is gone (its count reached 0), the atom when it names none.
ATOM DeleteAtom(ATOM atom);
ATOM FindAtom(LPCSTR name);
// Copies the name (an integer atom gives "#n"); answers the length, 0 for none.
UINT GetAtomName(ATOM atom, LPSTR buffer, int size);

ATOM GlobalAddAtom(LPCSTR name);
ATOM GlobalDeleteAtom(ATOM atom);
ATOM GlobalFindAtom(LPCSTR name);
UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size);

namespace diag {
// String atoms alive now: local ones of every task, and global ones.
std::size_t live_local_atoms();
std::size_t live_global_atoms();
}  // namespace diag

}  // namespace win
