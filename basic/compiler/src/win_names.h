// The platform's type names as the compiler uses them.
#pragma once

#include "win/types.h"

namespace vekcom {
using win::BOOL;
using win::DWORD;
using win::HGLOBAL;
using win::HINSTANCE;
using win::HMODULE;
using win::HRSRC;
using win::HWND;
using win::LPCSTR;
using win::UINT;
using win::WORD;
}  // namespace vekcom
