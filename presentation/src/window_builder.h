// Engine-built windows: a window started by name, its definition list parsed
// and each object created, set up and registered by name.
#pragma once

#include <string>

#include "definition.h"
#include "win/types.h"
#include "win/window_constants.h"

namespace quorvue {

// Starts the window that the start text names ("NAME" or "NAME&parameter");
// with recreate an open window of that name is closed and built again,
// without it an open one is only shown. Answers the window or 0.
win::HWND PM_STARTWINDOW(win::LPCSTR startText, win::BOOL recreate);

// Creates the objects of a definition list in order; answers the started
// window or 0.
win::HWND PM_CREATEFROMDEFINITIONS(const std::string& definitionList, win::BOOL recreate);

// The definition being created and the values derived from it.
struct CurrentDefinition {
    DefinitionRecord fields;
    ObjectType type;
    win::HWND parent = 0;
    int x = 0, y = 0, width = 0, height = 0;
    win::DWORD style = 0;
    win::DWORD flags = 0;
    win::WORD textLimit = 0;
};
extern CurrentDefinition currentDefinition;

// Reads one definition into currentDefinition; false when it is skipped.
bool PM_PARSEDEFINITION(const std::string& definition);
// Creates the object of currentDefinition; 0 when it cannot be made.
win::HWND PM_CREATEOBJECT();

// Sets the scroll range of a bar (0 = 1 to 100: minimum in the low word,
// maximum in the high word) and keeps its step (0 = 10) in SCCH: the vertical
// bar's in the high byte, the others' in the low byte.
void PM_SETSCROLLRANGE(win::HWND hwnd, win::DWORD range, win::WORD step, win::WORD bar);

// A colour value of a definition or property: low 24 bits 0 with a nonzero
// high byte names a system colour (the high byte as a signed byte, plus 128:
// 0x80 is system colour 0); any other value stands unchanged. A system colour
// that is black answers kBlackSystemColour, as 0 means no colour to callers.
constexpr win::COLORREF kBlackSystemColour = 0x00010000;
// A definition's colour value that stands for the system colour
// COLOR_BTNFACE (high byte: the index less 128).
constexpr win::DWORD kButtonFaceColour = static_cast<win::DWORD>(win::COLOR_BTNFACE - 128 + 256)
                                         << 24;
win::COLORREF PM_MAPCOLOR(win::DWORD value);

// Frees what an engine-built object holds in its properties (name, brush, pen,
// handlers, texts) and removes its registry entry; foreign properties stay.
void PM_CLEARPROPERTIES(win::HWND hwnd);

}  // namespace quorvue
