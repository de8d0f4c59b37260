// The system settings programs change and the system figures they ask for:
// the system colours, the desktop wallpaper, restarting Windows, the network
// user name, free memory and the TOOLHELP walk of the global heap. The
// desktop keeps what programs set, so tests can see it; desktop::reset puts
// the defaults back.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace win {

// New values for system colours; WM_SYSCOLORCHANGE goes to every top-level
// window. Indexes outside the colours are passed over.
BOOL SetSysColors(int count, const int* indexes, const COLORREF* colors);

constexpr UINT SPI_SETDESKWALLPAPER = 20;
constexpr UINT SPIF_UPDATEINIFILE = 1;
constexpr UINT SPIF_SENDWININICHANGE = 2;
// SPI_SETDESKWALLPAPER with the bitmap's file name ("" or "(None)": none):
// WIN.INI [desktop] Wallpaper with SPIF_UPDATEINIFILE, WM_WININICHANGE for
// "desktop" to every top-level window with SPIF_SENDWININICHANGE. Other
// actions answer FALSE.
BOOL SystemParametersInfo(UINT action, UINT param, void* value, UINT flags);

constexpr UINT EW_RESTARTWINDOWS = 0x42;
// The desktop does not end: the request (the low word of return_code) is kept
// and FALSE answered, as when a program refuses to end its session.
BOOL ExitWindows(DWORD return_code, UINT reserved);

constexpr UINT WN_SUCCESS = 0;
constexpr UINT WN_NOT_SUPPORTED = 1;
constexpr UINT WN_MORE_DATA = 3;
constexpr UINT WN_BAD_POINTER = 4;
// The user name of the network the desktop is logged on to; WN_NOT_SUPPORTED
// while there is none.
UINT WNetGetUser(LPSTR name, UINT* size);

// Free bytes of the global heap: its 16 MB less the blocks alive.
DWORD GetFreeSpace(UINT flags);

// TOOLHELP: the blocks of the global heap, each as one entry.
struct GLOBALENTRY {
    DWORD dwSize;
    DWORD dwAddress;
    DWORD dwBlockSize;
    HGLOBAL hBlock;
    WORD wcLock;
    WORD wcPageLock;
    WORD wFlags;
    BOOL wHeapPresent;
    HGLOBAL hOwner;
    WORD wType;
    WORD wData;
    DWORD dwNext;  // the walk's position
    DWORD dwNextAlt;
};
constexpr WORD GLOBAL_ALL = 0;
constexpr WORD GT_UNKNOWN = 0;
constexpr WORD GT_FREE = 7;
BOOL GlobalFirst(GLOBALENTRY* entry, WORD flags);
BOOL GlobalNext(GLOBALENTRY* entry, WORD flags);

namespace system_settings {

// What programs asked of ExitWindows, in order.
const std::vector<UINT>& exit_requests();
// The wallpaper last set ("" for none); USER's SetDeskWallPaper sets it too.
const std::string& wallpaper();
void set_wallpaper(const std::string& name);
// The network user ("" for no network).
void set_network_user(const std::string& name);
// What GetVersion answers (0x0A03, Windows 3.10, unless set).
void set_version(DWORD version);
DWORD version();
// What USER's GetFreeSystemResources answers (a percentage, 90 unless set);
// KERNEL's GetHeapSpaces gives each of USER's and GDI's heaps that share free.
void set_free_resources(UINT percent);
UINT free_resources();
// The value a program set for a system colour, when it set one.
bool sys_color(int index, COLORREF& color);
void reset();

}  // namespace system_settings
}  // namespace win
