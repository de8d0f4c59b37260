// Column names, data types and names of an open dictionary; impact analysis.
#include "dictionary_lists.h"

#include <cstring>
#include <string>
#include <vector>

#include "columns.h"
#include "dictionary.h"
#include "engine/hlvshell.h"
#include "engine_calls.h"
#include "qv/marks.h"
#include "win/global_lock.h"
#include "win/tasks.h"

namespace dictkit {

namespace {

// A function-local static holds the analyzer set by set_impact_analyzer and starts as null. It is
// reached by reference, so the setter assigns through the same function that the lookup reads.
ImpactAnalyzeProc& impact_analyzer() {
    static ImpactAnalyzeProc proc = nullptr;
    return proc;
}

// A procedure set by hand wins. Otherwise the export is looked up afresh on each call and not
// stored. GetModuleHandle only finds a module that is already loaded, so the caller gets null
// until something else has loaded IMPACTUI.
ImpactAnalyzeProc find_impact_analyzer() {
    if (impact_analyzer()) return impact_analyzer();
    win::HMODULE module = win::GetModuleHandle("IMPACTUI");
    if (!module) return nullptr;
    return reinterpret_cast<ImpactAnalyzeProc>(win::GetProcAddress(module, "IMPACTANALYZE"));
}

}  // namespace

void set_impact_analyzer(ImpactAnalyzeProc proc) {
    impact_analyzer() = proc;
}

// The result is the size the list needs, whether or not it was written, so a null buffer measures.
// Columns ID and NAME with a null delimiter make "ID\nNAME", 7 characters, and the answer is 9.
win::DWORD column_names(HDICT h, char* buffer, win::DWORD size, const char* delimiter,
                        win::WORD all) {
    win::GlobalLocked<DictionaryRec> d(h);
    if (!d || !d->first_column) return 0;
    // A null delimiter means a newline, while an empty one means a single zero byte. The
    // std::string keeps such embedded zeros, and the double zero at the end then closes the list.
    const std::string delim = delimiter ? (*delimiter ? delimiter : std::string(1, '\0')) : "\n";
    std::string list;
    bool first = true;
    for (win::HGLOBAL c = d->first_column; c;) {
        win::GlobalLocked<ColumnRec> col(c);
        // The handle of the next column is inside the record, so a column that can't be locked
        // ends the walk. The names gathered so far are still returned.
        if (!col) break;
        const int usage = column_usage(*col);
        if (col->name[0] && (all || usage == 0 || usage == 2)) {
            if (!first) list += delim;
            list += col->name;
            first = false;
        }
        c = col->next;
    }
    // One spare zero byte beyond the closing one.
    const win::DWORD list_size = static_cast<win::DWORD>(list.size()) + 2;
    // A short buffer receives an empty string rather than a cut list. The caller notices by
    // comparing the result with its size.
    if (buffer) {
        if (size >= list_size) {
            std::memcpy(buffer, list.data(), list.size());
            buffer[list.size()] = '\0';
            buffer[list.size() + 1] = '\0';
        } else if (size > 0) {
            buffer[0] = '\0';
        }
    }
    return list_size;
}

// Answers 0 without a handle or an engine answer, 1 when the dictionary can't be locked, and
// otherwise a block size of at least 2. The engine command runs on measuring calls too.
win::DWORD data_types(HDICT h, char* buffer, win::DWORD size, const char* row, const char* field) {
    if (!h) return 0;
    win::GlobalLocked<DictionaryRec> d(h);
    if (!d) return 1;
    win::DWORD length = 0;
    const std::string command = "RUN GET_VALID_DATA_TYPES '" + quoted(view(d->table_type)) + "'";
    win::HGLOBAL answer = ExecEngineCommand(command.c_str(), row, field, &length);
    if (!answer) return 0;
    // The answer's block: the answer and two zero bytes, one more for a
    // zero-separated list.
    const win::DWORD block_size = length + 2 + (row && *row == '\0' ? 1 : 0);
    if (buffer && size >= block_size) {
        std::memset(buffer, 0, block_size);
        if (win::GlobalLocked<char> p(answer); p)
            std::memcpy(buffer, p.get(), std::min<win::DWORD>(length, p.size()));
    }
    win::GlobalFree(answer);
    return block_size;
}

win::DWORD table_name(HDICT h, char* buffer, win::DWORD size) {
    win::GlobalLocked<DictionaryRec> d(h);
    if (!d) return 0;
    const std::string_view name = view(d->table_name);
    if (name.empty()) return 0;
    const win::DWORD n = static_cast<win::DWORD>(name.size()) + 1;
    if (!buffer) return n;
    if (size < n) return 0;
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = '\0';
    return n;
}

win::WORD dict_attribute(HDICT h, win::WORD which, char* buffer, win::WORD size) {
    win::GlobalLocked<DictionaryRec> d(h);
    if (!d || !buffer || (which != 1 && which != 2)) return 0;
    const std::string_view text = view(which == 1 ? d->table_type : d->table_name);
    if (size <= text.size()) return 0;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return static_cast<win::WORD>(text.size() + 1);
}

// Answers 6 when the dictionary can't be locked or has no rw_attached, 99 when there is nothing to
// show or no analyzer, and otherwise the analyzer's own result.
int dictionary_delta(win::HWND owner, HDICT h, win::WORD flags) {
    win::GlobalLocked<DictionaryRec> d(h);
    if (!d || !d->rw_attached) return 6;
    const auto answer = exec_command("RUN GET_DICT_DELTA '" + quoted(view(d->table_name)) + "','" +
                                     quoted(view(d->temp_name)) + "'");
    if (!answer || answer->size() < 2) return 99;
    std::string list;
    std::vector<win::WORD> marks;
    const auto parts = qv::split(*answer, qv::FIELD_MARK);
    for (std::size_t p = 0; p < parts.size() && p < 2; ++p) {
        if (parts[p].empty()) continue;
        for (std::string_view name : qv::split(parts[p], qv::VALUE_MARK)) {
            // The marks are tested as well because an empty first name leaves the list empty
            // although it was counted. The comma keeps names and marks in step.
            if (!list.empty() || !marks.empty()) list += ',';
            list += name;
            marks.push_back(p == 0 ? 1 : 0);
        }
    }
    if (marks.empty() || marks.size() > 0xFFFF) return 99;
    ImpactAnalyzeProc analyze = find_impact_analyzer();
    if (!analyze) return 99;
    return analyze(owner, list.c_str(), "Impact Analysis", marks.data(),
                   static_cast<win::WORD>(flags | 1), ",", static_cast<win::WORD>(marks.size()));
}

}  // namespace dictkit
