// The synchronous path of the library's commands to the engine shell.
#include "engine_calls.h"

#include <algorithm>
#include <cstring>

#include "blocks.h"
#include "common/divirude.h"
#include "engine/hlvshell.h"
#include "module_state.h"
#include "qv/marks.h"

namespace dictkit {

namespace {

// Sets a shell delimiter for the length of one command, then puts the old
// one back.
class SavedDelimiter {
  public:
    using Get = win::WORD (*)(char*);
    using Set = win::WORD (*)(const char*);
    // If the current delimiter can't be read, the new one isn't set either, because it could not
    // be undone. The object then stays inactive and restore does nothing.
    SavedDelimiter(const char* delimiter, Get get, Set set) : set_(set) {
        if (!delimiter) return;
        char old[9] = {};
        if (get(old) != 0) return;
        saved_ = std::string(old);
        active_ = true;
        set(delimiter);
    }
    // Clearing active_ lets the explicit call and the destructor both run while the old delimiter
    // is put back only once.
    void restore() {
        if (active_) set_(saved_.c_str());
        active_ = false;
    }
    ~SavedDelimiter() { restore(); }
    SavedDelimiter(const SavedDelimiter&) = delete;
    SavedDelimiter& operator=(const SavedDelimiter&) = delete;

  private:
    Set set_;
    std::string saved_;
    bool active_ = false;
};

}  // namespace

win::HGLOBAL ExecEngineCommand(const char* command, const char* row, const char* field,
                               win::DWORD* length) {
    ModuleState& m = module();
    if (length) *length = 0;
    if (QVCCHECKENGINE(0, nullptr) != 0) {
        m.last_status = -2;
        return 0;
    }
    if (!command) {
        m.last_status = 4;
        return 0;
    }
    // Both delimiters stay in force from here until the result has been fetched. The destructors
    // put them back if the function is left early.
    SavedDelimiter saved_row(row, HSHELLGETROWDELIM, HSHELLSETROWDELIM);
    SavedDelimiter saved_field(field, HSHELLGETFIELDDELIM, HSHELLSETFIELDDELIM);
    win::DWORD size = 0;
    const win::WORD status = HSHELLEXECUTE(command, 0, &size);
    m.last_status = static_cast<std::int16_t>(status);
    win::HGLOBAL result = 0;
    win::DWORD fetched = 0;
    // Only status 3 has a result to fetch. Other statuses are recorded in last_status and give a
    // null handle with length 0.
    if (status == 3) {
        // The limit is compared by subtraction, so a huge size can't wrap around in size + 2.
        result = size < win::kGlobalMaxBlock - 2 ? win::GlobalAlloc(win::GHND, size + 2) : 0;
        win::GlobalLocked<char> p(result);
        // This one test covers both a failed allocation and a failed lock.
        if (!p) {
            free_block(result);
            // The waiting result is taken off the shell all the same.
            char none = 0;
            win::DWORD zero = 0;
            HSHELLFETCHRESULT(&none, &zero);
            m.last_status = 1;
        } else {
            fetched = size;
            // fetched goes in as the room available and comes back as the bytes delivered. It is
            // capped at size so that the closing zero stays inside the block.
            m.last_status = static_cast<std::int16_t>(HSHELLFETCHRESULT(p.get(), &fetched));
            if (fetched > size) fetched = size;
            p[fetched] = '\0';
        }
    }
    saved_row.restore();
    saved_field.restore();
    if (length) *length = fetched;
    return result;
}

// No block gives nullopt, but a successful empty result gives an empty string, so callers can tell
// the two apart.
std::optional<std::string> exec_command(const std::string& command, const char* row,
                                        const char* field) {
    win::DWORD length = 0;
    win::HGLOBAL h = ExecEngineCommand(command.c_str(), row, field, &length);
    if (!h) return std::nullopt;
    std::string out = win::block_bytes(h);
    // The block is larger than the result, so the text is cut to the reported length. The minimum
    // keeps resize from ever growing it.
    out.resize(std::min<std::size_t>(out.size(), length));
    win::GlobalFree(h);
    return out;
}

std::string quoted(std::string_view value) {
    return qv::quote_argument(value);
}

std::string mapped_name(std::string_view answer) {
    return std::string(qv::field(answer, qv::VALUE_MARK, 3));
}

bool holds_marks(std::string_view text, bool lines) {
    for (const char c : text)
        if (c == qv::FIELD_MARK || c == qv::RECORD_MARK || c == qv::SUBVALUE_MARK ||
            (c == qv::VALUE_MARK && !lines))
            return true;
    return false;
}

}  // namespace dictkit
