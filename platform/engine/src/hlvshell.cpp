// HLVSHELL over the in-process engine. No exception leaves these functions.
#include "engine/hlvshell.h"

#include <cstring>
#include <string>

#include "engine/command.h"
#include "engine/engine.h"
#include "engine/dynamic_array.h"
#include "rights.h"

using engine::Engine;
using win::DWORD;
using win::WORD;

namespace {

// The general failure code. Where a reason was recorded, HSHELLGETLASTERROR gives its text.
constexpr WORD kShellFailed = 4;

// Why the engine could not be booted, while there is no engine to ask.
std::string& boot_error() {
    static std::string text;
    return text;
}

// Turns exceptions into kShellFailed and keeps their text where there is one. A StoreError thrown
// while no engine exists goes to boot_error(), since there is no engine to hold it; other
// exceptions leave the last error text unchanged.
template <typename F>
WORD guarded(F&& f) {
    try {
        return f(Engine::instance());
    } catch (const engine::StoreError& err) {
        if (Engine* e = Engine::current())
            e->set_last_error_text(err.text);
        else
            boot_error() = err.text;
        return kShellFailed;
    } catch (const engine::ProcError& err) {
        if (Engine* e = Engine::current()) e->set_last_error_text(err.text);
        return kShellFailed;
    } catch (...) {
        return kShellFailed;
    }
}

std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

// Cuts the text to size - 1 bytes and terminates it; a null buffer or size 0 writes nothing.
void copy_text(const std::string& from, char* buffer, WORD size) {
    if (!buffer || size == 0) return;
    const std::size_t k = std::min<std::size_t>(from.size(), size - 1u);
    std::memcpy(buffer, from.data(), k);
    buffer[k] = '\0';
}

// Rows are the result values; fields are the FIELD_MARK parts of each.
std::string shape(const std::vector<std::string>& rows, const engine::Shell& shell) {
    // An empty delimiter stands for a single zero byte. With "," for fields and ";" for rows, the
    // rows A FM B and C become "A,B;C"; no delimiter follows the last row.
    const std::string fd = shell.field_delim.empty() ? std::string(1, '\0') : shell.field_delim;
    const std::string rd = shell.row_delim.empty() ? std::string(1, '\0') : shell.row_delim;
    std::string out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i) out += rd;
        for (char c : rows[i]) {
            if (c == engine::FIELD_MARK)
                out += fd;
            else
                out.push_back(c);
        }
    }
    return out;
}

// The buffer must have 8 bytes. At most 7 are copied over the zeroed buffer, so the text is
// terminated.
WORD get_delim(const std::string& d, char* buffer8) {
    if (!buffer8) return kShellFailed;
    std::memset(buffer8, 0, 8);
    std::memcpy(buffer8, d.data(), std::min<std::size_t>(d.size(), 7));
    return 0;
}

// Null clears the delimiter, which shape() then takes as a zero byte. The cut to 7 bytes matches
// what get_delim can hand back.
WORD set_delim(std::string& d, const char* delimiter) {
    d = text(delimiter);
    if (d.size() > 7) d.resize(7);
    return 0;
}

}  // namespace

extern "C" {

WORD HSHELLOPENSESSION(const char*, const char* database, const char*, const char* user,
                       const char* password) {
    return guarded([&](Engine& e) -> WORD {
        // The handle goes to a local first, so a failed login leaves the shell on the session it
        // had.
        WORD h = 0;
        const WORD err = e.open_session(text(database), text(user), text(password), h);
        if (err) return err;
        e.shell().session = h;
        return 0;
    });
}

WORD HSHELLCLOSESESSION() {
    return guarded([&](Engine& e) -> WORD {
        const WORD h = e.shell().session;
        if (!h) return engine::ERR_HANDLE;
        // Cleared before the close, so the shell does not keep the handle even when close_session
        // reports an error.
        e.shell().session = 0;
        return e.close_session(h);
    });
}

WORD HSHELLATTACHSESSION(HSESSION session) {
    return guarded([&](Engine& e) -> WORD {
        if (!e.session(session)) return engine::ERR_HANDLE;
        e.shell().session = session;
        return 0;
    });
}

WORD HSHELLDETACHSESSION() {
    return guarded([&](Engine& e) -> WORD {
        // Only the shell forgets the session; it is not closed, and its handle can be attached
        // again while it stays open.
        e.shell().session = 0;
        return 0;
    });
}

WORD HSHELLGETSESSION(HSESSION* session) {
    return guarded([&](Engine& e) -> WORD {
        if (!session) return engine::ERR_ARGUMENT;
        *session = e.shell().session;
        // The handle is written in either case; the return code tells whether it still names a
        // session.
        return e.session(*session) ? 0 : engine::ERR_HANDLE;
    });
}

WORD HSHELLEXECUTE(const char* command, DWORD, DWORD* length) {
    return guarded([&](Engine& e) -> WORD {
        engine::Shell& sh = e.shell();
        // A result that was not fetched is discarded first, even if this command then fails, so a
        // fetch cannot return the answer to an earlier command.
        sh.has_pending = false;
        sh.pending.clear();
        if (length) *length = 0;
        if (!command) return kShellFailed;
        if (!e.session(sh.session)) {
            e.set_last_error_text("No session is open");
            return kShellFailed;
        }
        std::vector<std::string> results;
        std::string error;
        e.note(0, "shell", command);
        // Any end other than RQST_DONE counts as a failure, and results gathered until then are
        // not handed out.
        if (e.execute(sh.session, command, results, error) != engine::RQST_DONE) {
            e.set_last_error_text(error);
            return kShellFailed;
        }
        // 0 means done without a result, 3 that one waits for HSHELLFETCHRESULT. A single empty
        // value still returns 3, with length 0.
        if (results.empty()) return 0;
        sh.pending = shape(results, sh);
        sh.has_pending = true;
        if (length) *length = static_cast<DWORD>(sh.pending.size());
        return 3;
    });
}

WORD HSHELLFETCHRESULT(char* buffer, DWORD* length) {
    return guarded([&](Engine& e) -> WORD {
        engine::Shell& sh = e.shell();
        if (!length || !sh.has_pending) return kShellFailed;
        // On entry *length is the room in the buffer, on return the bytes copied. No terminator is
        // added, because the text may itself contain zero bytes as delimiters.
        const std::size_t k = std::min<std::size_t>(*length, sh.pending.size());
        if (k && !buffer) return kShellFailed;
        if (k) std::memcpy(buffer, sh.pending.data(), k);
        *length = static_cast<DWORD>(k);
        // One fetch uses up the result: with 10 bytes pending and room for 4, the other 6 are
        // lost. The refusals above leave it pending, so the caller can try again with a proper
        // buffer.
        sh.has_pending = false;
        sh.pending.clear();
        return 0;
    });
}

WORD HSHELLGETFIELDDELIM(char* buffer8) {
    return guarded([&](Engine& e) { return get_delim(e.shell().field_delim, buffer8); });
}
WORD HSHELLSETFIELDDELIM(const char* delimiter) {
    return guarded([&](Engine& e) { return set_delim(e.shell().field_delim, delimiter); });
}
WORD HSHELLGETROWDELIM(char* buffer8) {
    return guarded([&](Engine& e) { return get_delim(e.shell().row_delim, buffer8); });
}
WORD HSHELLSETROWDELIM(const char* delimiter) {
    return guarded([&](Engine& e) { return set_delim(e.shell().row_delim, delimiter); });
}

void HSHELLGETLASTERROR(char* buffer, WORD size) {
    try {
        // current() is asked because after a failed boot there is no engine, and the reason is in
        // boot_error().
        Engine* e = Engine::current();
        copy_text(e ? e->last_error_text() : boot_error(), buffer, size);
    } catch (...) {
        copy_text("", buffer, size);
    }
}

void HSHELLGETMESSAGE(char* buffer, WORD size) {
    try {
        copy_text(Engine::instance().last_message(), buffer, size);
    } catch (...) {
        copy_text("", buffer, size);
    }
}

// Tables live in the store as soon as a row is written; creating, aliasing and
// closing only need a session.
WORD HSHELLCREATETABLE(const char*, const char* table, WORD, const char*, const char*, WORD) {
    return guarded([&](Engine& e) -> WORD {
        return table && *table && e.session(e.shell().session) ? 0 : kShellFailed;
    });
}

WORD HSHELLALIASTABLE(const char*, const char*, const char* alias, const char* base) {
    return guarded([&](Engine& e) -> WORD {
        return alias && base && e.session(e.shell().session) ? 0 : kShellFailed;
    });
}

WORD HSHELLCLOSETABLE(const char* table) {
    return guarded([&](Engine& e) -> WORD {
        return table && e.session(e.shell().session) ? 0 : kShellFailed;
    });
}

WORD HSHELLDELETETABLE(const char* table, WORD) {
    return guarded([&](Engine& e) -> WORD {
        engine::Session* session = table ? e.session(e.shell().session) : nullptr;
        if (!session) return kShellFailed;
        // Must come before the delete. The call's result is not used, so a refusal has to arrive
        // as an exception, which guarded turns into kShellFailed.
        engine::rights::check_row_change(*session, table, true);
        e.store().delete_all(table);
        return 0;
    });
}

// Copies the rows named by the key list ("['k1','k2']"; empty: every row) of
// the table into the other one; mode 2 replaces rows already there, any other
// mode keeps them.
WORD HSHELLCOPYROWS(const char* table, const char* keys, const char* other, const char*, WORD mode,
                    WORD) {
    return guarded([&](Engine& e) -> WORD {
        engine::Session* session = table && other ? e.session(e.shell().session) : nullptr;
        if (!session) return kShellFailed;
        engine::rights::check_row_change(*session, other, false);
        std::vector<std::string> wanted;
        if (keys && *keys) {
            try {
                // The command parser does the unquoting: the list is parsed as the arguments of a
                // made-up command, "RUN COPY ['k1','k2']", which is never executed. List items and
                // plain arguments both become keys.
                const auto cmd = engine::parse_command(std::string("RUN COPY ") + keys);
                for (const auto& a : cmd.arguments) {
                    if (a.kind == engine::Argument::Kind::List)
                        for (const auto& item : a.items) wanted.push_back(item.value());
                    else
                        wanted.push_back(a.value());
                }
            } catch (const engine::CommandError& err) {
                e.set_last_error_text("Bad key list: " + err.text);
                return kShellFailed;
            }
        } else {
            wanted = e.store().keys(table);
        }
        // The writes form one unit; an exception in the loop leaves before commit is reached.
        engine::Store::Transaction unit(e.store());
        for (const auto& key : wanted) {
            auto rec = e.store().read_row(table, key);
            // A key without a row in the source table is skipped and does not make the call fail.
            if (!rec) continue;
            // With mode 2 the first test already fails, so the target row is not even read.
            if (mode != 2 && e.store().read_row(other, key)) continue;
            e.store().write_row(other, key, *rec);
        }
        unit.commit();
        return 0;
    });
}

WORD HSHELLLOCKROW(const char* table, const char* key, DWORD, WORD) {
    return guarded([&](Engine& e) -> WORD {
        if (!table || !key || !e.session(e.shell().session)) return kShellFailed;
        // The engine's lock result is passed on as the return code, unlike the unlock below, which
        // answers 0 once its arguments and session are accepted.
        return static_cast<WORD>(e.lock_row(e.shell().session, table, key));
    });
}

WORD HSHELLUNLOCKROW(const char* table, const char* key, DWORD) {
    return guarded([&](Engine& e) -> WORD {
        if (!table || !key || !e.session(e.shell().session)) return kShellFailed;
        e.unlock_row(e.shell().session, table, key);
        return 0;
    });
}

}  // extern "C"
