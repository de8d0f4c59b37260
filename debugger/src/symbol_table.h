// The stopped procedure's symbol table as two sorted arrays of variables
// (locals; system, blank-common and labeled-common globals) and the row lists
// the variable windows show over them.
#pragma once

#include <cstdint>
#include <string_view>

#include "hlvapi.h"
#include "win/types.h"

namespace hlv {

struct tagSYMENTRYREC {
    win::WORD name_pos;
    win::WORD name_length;  // low 13 bits
    tagVARREFREC ref;
};

// Row words.
constexpr win::WORD ROW_VARIABLE = 0x0000, ROW_ARRAY = 0xA000, ROW_ARRAY_OPEN = 0xE000,
                    ROW_ELEMENT = 0xB000, ROW_SYSTEM = 0x3000, ROW_SYSTEM_OPEN = 0x7000,
                    ROW_BLANK = 0x1000, ROW_BLANK_OPEN = 0x5000, ROW_LABELED = 0x2000,
                    ROW_LABELED_OPEN = 0x6000, ROW_BLOCK = 0x8000, ROW_BLOCK_OPEN = 0xC000;

int LoadSymbolTable();
void ResetSymbolTable();
int IsSymbolTableLoaded();
// Whether the last load parsed a table anew (a different procedure's, or the
// first): the rows of the variable windows start over then.
bool SymbolTableReparsed();
// Parses a symbol text against the number of locals the code declares; the
// text must stay alive while the table is loaded.
int ParseSymbolTable(std::string_view text, win::WORD local_count);

win::WORD GetLocalRowCount();
win::WORD GetGlobalRowCount();
const char* GetLocalRowText(win::WORD row, int* changed);
const char* GetGlobalRowText(win::WORD row, int* changed);
win::WORD GetRowTextLength();
int OpenLocalRow(win::WORD row);
int OpenGlobalRow(win::WORD row);
int MoveLocalRowToTop(win::WORD row);
int MoveGlobalRowToTop(win::WORD row);
int GetLocalRowValue(win::WORD row, tagVARREFREC* ref, win::HGLOBAL* value, win::WORD* length);
int GetGlobalRowValue(win::WORD row, tagVARREFREC* ref, win::HGLOBAL* value, win::WORD* length);
int FindVariable(std::string_view name, tagVARREFREC* ref);

}  // namespace hlv
