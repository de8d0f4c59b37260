// The menu bar of the application manager: the bar of the user's level, the
// items enabled with and without an application, the entity commands of the
// selection (with the per-type cache of the commands a type allows) and the
// view check marks.
#pragma once

#include <array>
#include <string>

#include "win/types.h"

namespace quorvue {

void AM_APPMENUS(win::HWND main, win::WORD minimisedMode, win::WORD view);
void AM_NOAPPMENUS(win::HWND main);
void AM_GRAYENTITYCOMMANDS(win::HMENU menu);
void AM_SELECTIONMENU(win::HMENU menu, win::WORD item, win::WORD view);
void AM_APPLYTYPEROW(win::HMENU menu, win::WORD position);
void AM_TYPECOMMANDROW(const char* type);
void AM_VIEWMENU(win::HMENU menu, win::WORD view);
win::WORD AM_TOGGLECHECK(win::HWND main, win::WORD id);

// The type command cache: the type names seen so far joined by ",", and one
// row of 20 command words per type (bit 15: enabled).
using TypeCommandRow = std::array<win::WORD, 20>;
const std::string& cached_types();
const TypeCommandRow* cached_row(win::WORD position);
void clear_type_command_cache();

// The open application's record, read again at every menu update.
void free_application_record();

// Enables or grays a command of the menu.
void enable_command(win::HMENU menu, win::UINT id, bool enable);
void check_command(win::HMENU menu, win::UINT id, bool check);

}  // namespace quorvue
