// What the combo box and the directory listing need of the list box.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace win::controls {

// The window that gets a list's notifications (a combo box for its list).
void set_list_notify_target(HWND list, HWND target);
// What a combo box passes as the creation parameter of its list, so that the
// list asks the combo box from its very creation (WM_MEASUREITEM).
struct ListCreateParams {
    std::uint32_t magic = kListCreateMagic;
    HWND notify = 0;
    static constexpr std::uint32_t kListCreateMagic = 0x4C495354;
};
// LB_DIR: adds the files matching the DOS pattern with the DDL_ attributes;
// answers the index of the last name added, or LB_ERR.
int list_directory(HWND list, UINT attributes, LPCSTR pattern);

}  // namespace win::controls
