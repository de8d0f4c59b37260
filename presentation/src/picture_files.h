// Icons and bitmaps of engine-built windows and controls: from program files,
// from resource libraries and from device-independent bitmap files, which are
// read here with their palette.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "win/gdi.h"
#include "win/types.h"

namespace quorvue {

// The program's default icon and default picture, which stand for "none".
// Loaded at the server's start and freed at its end.
void load_default_pictures();
void free_default_pictures();
win::HICON default_icon();
win::HBITMAP default_bitmap();

// Reads bytes from a bitmap file into the buffer; answers how many it read.
using DibReader = std::function<std::size_t(std::span<win::BYTE> buffer)>;

// Reads a device-independent bitmap (a 14-byte file header, then a 40-byte
// information header, its colour table and the image bits) and makes a bitmap
// on the screen; 0 when the bytes are not such a bitmap or say more than they
// hold. `available` is the number of bytes the source holds in all. With 256
// or more colours a palette is made from the colour table and answered
// through `palette` (0 otherwise).
win::HBITMAP read_dib(const DibReader& read, std::size_t available, win::HPALETTE* palette);

// A bitmap file read as above; 0 when it cannot be opened or read.
win::HBITMAP read_dib_file(win::LPCSTR file, win::HPALETTE* palette);

// An icon by name: "" or "0..." none; "file;n" icon n of a program file;
// "library#resource" a resource of a library. For a window, its ICO atom and
// window word 10 are replaced. Answers the icon, 0 for none.
win::HICON PM_LOADICON(win::HWND hwnd, win::LPCSTR name);

// A picture by name ("library#resource" or a bitmap file); the default picture
// when it cannot be loaded. For a window, BMAP, ICO and PALT are replaced.
win::HBITMAP PM_LOADBITMAP(win::HWND hwnd, win::LPCSTR name, win::HPALETTE* palette);

// An icon (kind 'I') or bitmap (kind 'B') of the library named before the "#"
// at `hash` in the name; the library is loaded once per top-level window and
// kept in its property "$" + library name. 0 when it cannot be loaded.
win::HANDLE PM_LOADRESOURCE(win::HWND hwnd, win::LPCSTR name, std::size_t hash, char kind);

// A system icon by name (STOP or HAND, INFO or ASTERISK, EXCLAMATION,
// QUESTION, else the application's), set into the control when one is given.
win::HICON PM_LOADSTOCKICON(win::HWND hwnd, win::LPCSTR name);

// Frees the pictures, the icon (of a window or ICON control, which keep it in
// window word 10) and the resource libraries a window holds.
void free_pictures(win::HWND hwnd, bool hasIconWord);

}  // namespace quorvue
