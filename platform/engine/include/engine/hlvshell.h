// HLVSHELL, the engine shell: sessions and synchronous calls.
#pragma once

#include "engine/hlvcapi.h"

extern "C" {

// Status 0 = done. The engine is booted by the first open.
win::WORD HSHELLOPENSESSION(const char* reserved1, const char* database, const char* reserved2,
                            const char* user, const char* password);
win::WORD HSHELLCLOSESESSION();
win::WORD HSHELLATTACHSESSION(HSESSION session);
win::WORD HSHELLDETACHSESSION();
win::WORD HSHELLGETSESSION(HSESSION* session);
// Status 3: a result of *length bytes waits for HSHELLFETCHRESULT; 0: done
// without a result; 4: failed (HSHELLGETLASTERROR tells why).
win::WORD HSHELLEXECUTE(const char* command, win::DWORD reserved, win::DWORD* length);
// Copies at most *length bytes of the waiting result and sets *length to the
// number copied; no zero byte is added.
win::WORD HSHELLFETCHRESULT(char* buffer, win::DWORD* length);
win::WORD HSHELLGETFIELDDELIM(char* buffer8);
win::WORD HSHELLSETFIELDDELIM(const char* delimiter);
win::WORD HSHELLGETROWDELIM(char* buffer8);
win::WORD HSHELLSETROWDELIM(const char* delimiter);
void HSHELLGETLASTERROR(char* buffer, win::WORD size);
void HSHELLGETMESSAGE(char* buffer, win::WORD size);
win::WORD HSHELLCREATETABLE(const char* list, const char* table, win::WORD kind,
                            const char* database, const char* attributes, win::WORD flags);
win::WORD HSHELLALIASTABLE(const char* list, const char* database, const char* alias,
                           const char* base);
win::WORD HSHELLCLOSETABLE(const char* table);
win::WORD HSHELLDELETETABLE(const char* table, win::WORD flags);
win::WORD HSHELLCOPYROWS(const char* table, const char* keys, const char* other,
                         const char* reserved, win::WORD mode, win::WORD flags);
win::WORD HSHELLLOCKROW(const char* table, const char* key, win::DWORD reserved, win::WORD flags);
win::WORD HSHELLUNLOCKROW(const char* table, const char* key, win::DWORD reserved);
}
