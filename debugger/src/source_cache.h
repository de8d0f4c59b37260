// The procedure's records as the debugger caches them: the source text and its
// line index, the object record's sections (symbol text, line map, label
// table) and the history of sources shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/big.h"
#include "win/types.h"

namespace hlv {

// One section (1 to 4) of an object record; false when the record is
// malformed (shorter than 6 bytes, offsets beyond it or not increasing).
bool ParseObjectSection(std::string_view record, int section, std::string_view& out);
// A copy of a section of the record under `key` in a new movable block
// (section 1 zero-terminated), or 0.
win::HGLOBAL ObjectSection(const char* key, win::WORD* size, int section);

// Source cache. A null name means the stopped procedure.
int LoadSource(const char* name, win::WORD length);
void FreeSource();
std::string_view CachedSourceName();
win::WORD SourceTextLength();
win::WORD SourceLineCount();
const char* LineText(win::WORD line);
win::WORD LineLength(win::WORD line);
win::WORD LineOfOffset(win::WORD offset);

// Line map cache, with the code of the program it belongs to.
int LoadLineMap(const char* name, win::WORD length);
inline int HasLineMap(const char* name, win::WORD length) {
    return LoadLineMap(name, length);
}
void FreeLineMap();
// The cached map (one u16 per line) and the program's code.
const std::uint8_t* LineMapBytes(win::WORD* size);
FARPTR LineMapCode(win::WORD* length);

// Labels.
int LoadLabels(const char* name, win::WORD length);
int LabelOffset(const char* procedure, const char* label);
int LabelToLine(const char* procedure, const char* label);

// Symbol text of the stopped procedure; null when there is none.
const char* LoadSymbolText(int* changed, win::WORD* size);
void FreeSymbolText();

void DropAllCaches();

// History of sources shown, newest first, FIELD_MARK separated.
void AddHistory(const char* name, win::WORD length);
char* GetHistory();

}  // namespace hlv
