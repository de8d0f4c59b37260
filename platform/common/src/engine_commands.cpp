// Engine commands of the common library, through the engine shell and the
// engine request API.
#include <cstring>
#include <string>
#include <vector>

#include "common/divirude.h"
#include "common/engine_text.h"
#include "engine/engine.h"
#include "engine/hlvshell.h"
#include "engine/dynamic_array.h"
#include "win/user.h"

using namespace win;

namespace common {

// Runs engine commands by two routes and returns their answers as library blocks the caller owns.
// The shell route executes on the shell's own session, whose separators are shared state and are
// therefore saved and put back around a command. The request route works on a session given by the
// caller: it creates and starts a request, waits through its states while collecting results, then
// releases it. On both routes status 3 means that there are results, and 0 is a success without
// them. Text is copied into zero-filled memory from QVCALLOC, which supplies the closing zero
// byte.
char* new_text(std::string_view s) {
    char* out = static_cast<char*>(QVCALLOC(static_cast<DWORD>(s.size() + 1)));
    if (out) std::memcpy(out, s.data(), s.size());
    return out;
}

std::string last_error_text() {
    char buf[256] = {};
    HSHELLGETLASTERROR(buf, sizeof buf);
    return buf;
}

// Returns a text only when the status is 3 and the fetch succeeds. An empty optional is therefore
// no proof of an error: a command without results also gives one, and the status must decide.
std::optional<std::string> run_command(const char* command, const char* row, const char* field,
                                       WORD* status) {
    // Set in advance so that a null or empty command reports failure without reaching the shell.
    if (status) *status = 4;
    if (!command || !*command) return std::nullopt;
    char old_row[8] = {}, old_field[8] = {};
    HSHELLGETROWDELIM(old_row);
    HSHELLGETFIELDDELIM(old_field);
    HSHELLSETROWDELIM(row ? row : engine::kFieldMarkText);
    HSHELLSETFIELDDELIM(field ? field : "\t");
    DWORD length = 0;
    const WORD st = HSHELLEXECUTE(command, 0, &length);
    std::optional<std::string> answer;
    if (st == 3) {
        // The execute call supplied the length of the result; the fetch updates it, and the text
        // is cut to that.
        std::string buf(length, '\0');
        if (HSHELLFETCHRESULT(buf.data(), &length) == 0) {
            buf.resize(length);
            answer = std::move(buf);
        }
    }
    // Done for failed commands too, because later users of the shell's session rely on its own
    // separators.
    HSHELLSETROWDELIM(old_row);
    HSHELLSETFIELDDELIM(old_field);
    if (status) *status = st;
    return answer;
}

}  // namespace common

using common::new_text;

namespace {

// Joins the rows and replaces the field marks inside them. With '^' for the mark, rows "A^B" and
// "C" shaped with ";" and "," give "A,B;C".
std::string shape(const std::vector<std::string>& rows, std::string_view row,
                  std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i) out += row;
        for (char c : rows[i]) {
            if (c == engine::FIELD_MARK)
                out += field;
            else
                out.push_back(c);
        }
    }
    return out;
}

// Reads result n of the request; a zero or negative length gives an empty text. The buffer has one
// byte to spare for a zero byte, which the resize removes.
std::string value(HRQST r, WORD n) {
    const LONG len = HCAPIGETRESULTLENGTH(r, n);
    if (len <= 0) return {};
    std::string buf(static_cast<std::size_t>(len) + 1, '\0');
    HCAPIGETRESULT(r, n, buf.data(), static_cast<DWORD>(buf.size()));
    buf.resize(static_cast<std::size_t>(len));
    return buf;
}

}  // namespace

extern "C" {

// Null covers both a failure and a command without results, so a caller that must tell them apart
// passes status.
char* QVCRUNCOMMAND(const char* command, const char* row_separator, const char* field_separator,
                    WORD* status) {
    try {
        auto answer = common::run_command(command, row_separator, field_separator, status);
        return answer ? new_text(*answer) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

// Runs the command for its effect and drops any results. On failure the error block belongs to the
// caller.
BOOL QVCRUNCOMMANDCHECKED(HWND, const char* command, char** error) {
    try {
        if (error) *error = nullptr;
        WORD status = 0;
        common::run_command(command, nullptr, nullptr, &status);
        if (status == 0 || status == 3) return TRUE;
        if (error) *error = new_text(command ? common::last_error_text() : "No command");
        return FALSE;
    } catch (...) {
        return FALSE;
    }
}

// Returns 0 for success without results, 3 with results in answer, 4 for a command that failed or
// did not end, and otherwise an engine error code. Both output pointers are cleared first, so they
// can be tested after any return.
WORD QVCSESSIONCOMMANDEX(HSESSION session, const char* command, const char* row_separator,
                         const char* field_separator, char** answer, char** error) {
    try {
        if (answer) *answer = nullptr;
        if (error) *error = nullptr;
        if (!command) return engine::ERR_ARGUMENT;
        HRQST r = 0;
        WORD err = HCAPICREATEREQUEST(session, command, 0, 9, 0, &r);
        // A request that was created but not started must still be released here, as the function
        // returns before the common release below.
        if (!err && (err = HCAPISTARTREQUEST(r)) != 0) HCAPIRELEASEREQUEST(r);
        if (err) {
            if (error)
                *error = new_text(err == engine::ERR_BUSY ? "Engine is busy" : "Request refused");
            return err;
        }
        std::vector<std::string> results;
        std::string output;
        RQSTSTATUS status = 0;
        // HCAPIWAITREQUEST stops a procedure that never ends; the count of
        // rounds stops one that never stops calling back.
        for (int rounds = 0;; ++rounds) {
            if (rounds == 100000) {
                HCAPIRELEASEREQUEST(r);
                if (error) *error = new_text("The command did not end");
                return 4;
            }
            if ((err = HCAPIWAITREQUEST(r, &status)) != 0) break;
            if (status == engine::RQST_RESULTS) {
                const WORD n = HCAPIGETRESULTCOUNT(r);
                // Results are numbered from 1. They are appended, so results from several stops of
                // one request all end up in the answer.
                for (WORD i = 1; i <= n; ++i) results.push_back(value(r, i));
            } else if (status == engine::RQST_CALLBACK) {
                HCAPIREPLY(r, "", 0);  // no window here answers the engine
            } else if (status == engine::RQST_DONE || status == engine::RQST_FAILED) {
                break;
            }
        }
        // The output belongs to the request and must be read before the release below.
        if (!err && status == engine::RQST_FAILED) {
            const LONG len = HCAPIGETOUTPUTLENGTH(r);
            if (len > 0) {
                output.assign(static_cast<std::size_t>(len) + 1, '\0');
                // The size is passed as a WORD, so it is capped: a length of 70000 is asked for
                // with 65535. The text is then cut at its zero byte.
                HCAPIGETOUTPUT(r, output.data(), static_cast<WORD>(std::min<LONG>(len + 1, 0xFFFF)),
                               0);
                output.resize(std::strlen(output.c_str()));
            }
        }
        HCAPIRELEASEREQUEST(r);
        if (err) return err;
        if (status == engine::RQST_FAILED) {
            if (error) *error = new_text(output);
            return 4;
        }
        if (results.empty()) return 0;
        // By default each result becomes a field, and the field marks inside it turn into value
        // marks, so the two levels stay distinct.
        if (answer)
            *answer = new_text(shape(results, row_separator ? row_separator : engine::kFieldMarkText,
                                     field_separator ? field_separator : engine::kValueMarkText));
        return 3;
    } catch (...) {
        return engine::ERR_STATE;
    }
}

WORD QVCSESSIONCOMMAND(HSESSION session, const char* command, char** answer) {
    return QVCSESSIONCOMMANDEX(session, command, engine::kFieldMarkText, engine::kValueMarkText, answer,
                               nullptr);
}

// Returns 0 when the engine is ready, -1 when it is busy and -2 when it has ended or its state
// cannot be read. A message appears only for a nonzero answer and a given caption.
int QVCCHECKENGINE(HWND owner, const char* caption) {
    try {
        HSESSION session = 0;
        HSHELLGETSESSION(&session);
        std::int16_t block[10] = {};
        int answer = 0;
        if (HCAPIGETENGINESTATE(session, block) != 0 || block[0] == -2)
            answer = -2;
        else if (block[0] != 0)
            answer = -1;
        if (answer && caption) {
            // A dead owner is replaced by none, so the message can still be shown.
            MessageBox(IsWindow(owner) ? owner : 0,
                       answer == -1 ? "Engine is busy.\r\nComplete an active process and try again"
                                    : "The Engine has terminated.",
                       caption, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
        }
        return answer;
    } catch (...) {
        return -2;
    }
}

char* QVCPREPAREPASSWORD(const char* user, const char* password) {
    try {
        return new_text(engine::Engine::instance().prepare_password(user ? user : "",
                                                                    password ? password : ""));
    } catch (...) {
        return nullptr;
    }
}

}  // extern "C"
