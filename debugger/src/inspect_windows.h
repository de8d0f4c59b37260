// The Inspect/Modify windows: at most ten MDI children, each showing one
// variable of the stopped procedure or one control property of the running
// application broken up at the engine's marks, in which a double-click opens
// or closes a field or changes a part of the value in the engine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "hlvapi.h"
#include "win/types.h"

namespace hlv {

// Kinds of window.
constexpr win::WORD INSMOD_VARIABLE = 1, INSMOD_PROPERTY = 2;
// Flags: the value may be changed; the value is raw bytes (always the hex editor).
constexpr win::DWORD INSMOD_CHANGEABLE = 1, INSMOD_RAW = 2;
constexpr int kMaxInsModWindows = 10;

void InitInsModTable();
void FreeInsModTable();
// Opens a window on a variable (ref: its row and column are the subscripts,
// 0, 0 for the whole variable) or a property ("OBJECT.PROPERTY", no ref); 1
// opened, 0 not (already open: brought to the top; ten open; no usable value).
int OpenInsModWindow(win::WORD kind, std::string_view name, const tagVARREFREC* ref,
                     std::string_view title, win::DWORD flags);
// A variable by name as typed ("X", "A(3)", "B(2,1)", "@RECCOUNT"); messages
// are shown only when asked for. 1 opened, 0 not.
int InspectByName(std::string_view text, bool show_messages);
// A name as typed, taken apart: the variable's name ("@" standing for
// "SC_AT") and its subscripts.
struct InspectName {
    std::string name;
    long row = 0, column = 0;
    bool has_column = false;
};
enum class NameCheck { Ok, NoName, OutOfRange };
// NoName for a name that begins with "("; OutOfRange for a second subscript of 0.
NameCheck ParseInspectName(std::string_view text, InspectName& out);
void RefreshInsModWindows();
void SuspendInsModWindows();
int InsModWindowCount();

// A property's value ("OBJECT.PROPERTY"); none outside an event handler.
std::optional<std::string> GetPropertyValue(std::string_view name);
// Edits a property's value as bytes; 1 when a new value was written.
int EditPropertyBytes(win::HWND parent, std::string_view name, bool may_change);

win::LRESULT INSMODWNDPROC(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace hlv
