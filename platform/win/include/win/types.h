// Basic types of the 16-bit platform, as the system's code uses them.
// Handles are 16-bit numbers, never 0, drawn from one table per kind, so that
// they fit the message parameters, window words and byte tables that carry them.
#pragma once

#include <cstdint>

namespace win {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using BOOL = int;
using UINT = std::uint16_t;
using WPARAM = std::uint16_t;
// lParam carries 32-bit values packed with MAKELONG, and also the far pointers of
// messages such as WM_SETTEXT and WM_CREATE; here a pointer needs 64 bits, so
// LPARAM and LRESULT are as wide as a pointer. Packed values keep their 32 bits.
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ATOM = std::uint16_t;
using COLORREF = std::uint32_t;

using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using SHORT = std::int16_t;
using LPBYTE = BYTE*;

using HANDLE = std::uint16_t;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
using HINSTANCE = HANDLE;
using HMODULE = HANDLE;
using HTASK = HANDLE;
using HWND = HANDLE;
using HMENU = HANDLE;
using HACCEL = HANDLE;
using HICON = HANDLE;
using HCURSOR = HANDLE;
using HDC = HANDLE;
using HGDIOBJ = HANDLE;
using HPEN = HANDLE;
using HBRUSH = HANDLE;
using HFONT = HANDLE;
using HBITMAP = HANDLE;
using HPALETTE = HANDLE;
using HRGN = HANDLE;
using HRSRC = HANDLE;
using HHOOK = HANDLE;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// The low and high words of a packed 32-bit value (a DWORD, LONG or lParam).
template <typename T>
constexpr WORD LOWORD(T l) {
    return static_cast<WORD>(static_cast<std::uint64_t>(l) & 0xFFFF);
}
template <typename T>
constexpr WORD HIWORD(T l) {
    return static_cast<WORD>((static_cast<std::uint64_t>(l) >> 16) & 0xFFFF);
}
constexpr BYTE LOBYTE(WORD w) {
    return static_cast<BYTE>(w & 0xFF);
}
constexpr BYTE HIBYTE(WORD w) {
    return static_cast<BYTE>((w >> 8) & 0xFF);
}
constexpr LONG MAKELONG(WORD low, WORD high) {
    return static_cast<LONG>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
    return static_cast<LPARAM>(MAKELONG(low, high));
}
constexpr WORD MAKEWORD(BYTE low, BYTE high) {
    return static_cast<WORD>(low | (high << 8));
}
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

struct POINT {
    int x;
    int y;
};

struct RECT {
    int left;
    int top;
    int right;
    int bottom;
};

struct SIZE {
    int cx;
    int cy;
};

}  // namespace win
