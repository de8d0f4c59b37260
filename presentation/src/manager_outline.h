// The entity outline "AppOlnr" of the application manager: storages, type
// families, types, classes and entities from the engine, the three special
// views, the entity flags, Find and Find Next.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_login.h"
#include "controls/trv.h"
#include "controls/trv_expansion.h"
#include "controls/trv_functions.h"
#include "win/types.h"

namespace quorvue {

win::WORD AM_LOADTYPEVIEW(const char* application, win::WORD view, win::WORD keepDrawingOff);
win::WORD AM_LOADSPECIALVIEW(win::HWND outline, win::WORD view);
void AM_LOADTYPES(const char* application);
void AM_SPLITTYPES(const char* answer, std::string* native, std::string* display);
win::WORD AM_EXPANDITEM(win::HWND outline, win::WORD item, const tagAPPLOGINREC& login, int level);
// The entities of a class as a FIELD_MARK list, and with Show Flags one flag
// word per entity; 1 when there are any.
win::WORD AM_LOADENTITIES(const char* application, const char* type, const char* klass,
                          std::string* list, std::vector<win::DWORD>* flags);
win::WORD AM_ENTITYFLAGS(const std::string& list, const char* application, const char* type,
                         const char* klass, std::vector<win::DWORD>* flags);
win::DWORD AM_FLAGLETTERS(std::string_view answer, std::string_view pattern);
void AM_REEXPAND(win::HWND outline, const tagAPPLOGINREC& login, const char* expanded);
void AM_SYNCTYPECOMBO(win::WORD item);
win::WORD AM_FINDENTITY();
win::WORD AM_FINDNEXT();
win::BOOL DOREDIRUZOZADAZE(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
void AM_LOADBELOW(win::WORD item);

// The type lists of the last type-view load (FIELD_MARK lists).
const std::string& native_type_names();
const std::string& display_type_names();
void free_outline_lists();

// Readers of the engine's answers.
// Pairs of zero-terminated texts, ended by an empty text (or the end of the
// bytes).
std::vector<std::pair<std::string, std::string>> parse_pairs(std::string_view bytes);
// The text paired with the name, or null.
const std::string* AM_PAIRVALUE(std::string_view name,
                                const std::vector<std::pair<std::string, std::string>>& pairs);
// The bytes of an answer block of the common library (its whole size).
std::string_view answer_bytes(const char* answer);

}  // namespace quorvue
