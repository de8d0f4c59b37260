// The application manager's login record and the reading of Quorvue's command
// line into it.
#pragma once

#include "win/types.h"

namespace quorvue {

// Start flags of the login record.
constexpr win::WORD ALF_DEVELOP = 2;     // switch /DV: development mode
constexpr win::WORD ALF_APPANDUSER = 4;  // both /AP and /UN were given

// Texts are blocks of the common library, owned by the record.
struct tagAPPLOGINREC {
    win::LPSTR application = nullptr;
    win::LPSTR database = nullptr;
    win::LPSTR password = nullptr;
    win::LPSTR user = nullptr;
    win::WORD flags = 0;
};

extern tagAPPLOGINREC appLogin;

// Fills the record from the switches /AP=, /UN=, /PW= and /DV of the command
// line; without noSettingsFile a missing application or user comes from the
// settings file.
void AM_PARSECOMMANDLINE(tagAPPLOGINREC* record, win::LPCSTR commandLine, win::BOOL noSettingsFile);

// Frees the record's texts.
void free_login(tagAPPLOGINREC& record);

}  // namespace quorvue
