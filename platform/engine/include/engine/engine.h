// The engine stand-in: sessions on databases, requests that advance each time
// they are polled, callbacks into the client answered on the same request, the
// engine's procedures (native ones and stored ones in the procedure language)
// and the store. One engine per process, one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/memory.h"
#include "engine/program.h"
#include "engine/store.h"
#include "engine/value.h"
#include "win/handle_table.h"

namespace engine {

using WORD = std::uint16_t;

// Request status words as HCAPIPOLLREQUEST answers them.
constexpr WORD RQST_RUNNING = 1, RQST_RESULTS = 2, RQST_DONE = 3, RQST_FAILED = 4, RQST_OUTPUT = 5,
               RQST_CALLBACK = 10;

// API error codes (HCAPIGETLASTERROR and the results of the calls).
constexpr WORD ERR_NONE = 0, ERR_HANDLE = 1, ERR_STATE = 2, ERR_BUSY = 3, ERR_ENDED = 4,
               ERR_ARGUMENT = 5, ERR_RELEASED = 6, ERR_LOGIN = 7, ERR_COMMAND = 8;

enum class EngineState { Idle, Busy, Ended };

struct Options {
    std::string store_path = ":memory:";
    // The account a new engine home is created with (the boot user).
    std::string boot_user = "TUVENK";
    std::string boot_password;
    // Polls a synchronous call (the shell, HCAPIWAITREQUEST) runs before it
    // gives a procedure up as endless; each poll runs one slice.
    int sync_poll_limit = 2000;
};

struct Session {
    WORD handle = 0;
    std::string database, user;
    int level = 0;
    std::string application;  // GETAPPID / SETAPPID
    std::map<std::string, std::vector<Value>> commons;
};

struct ProcError {
    std::string text;
};

class Engine;

// The engine shell's own state: the current session, the delimiters it puts
// into results, and the result that waits to be fetched.
struct Shell {
    WORD session = 0;
    std::string field_delim = "\xFE";
    std::string row_delim = "\xFE";
    std::string pending;
    bool has_pending = false;
};

// A call of a native procedure: its arguments, and its result values.
struct NativeCall {
    Engine& engine;
    Session& session;
    std::vector<std::string> args;
    std::vector<std::string> results;
    // A stored procedure the request goes on with once the native is done (its
    // callbacks reach the client as the request's own); empty for none.
    std::string then_run;
    std::vector<std::string> then_args;

    const std::string& arg(std::size_t n) const;  // from 1; empty when missing
};
using NativeProc = std::function<void(NativeCall&)>;

// One entry of the log a test reads: every command, argument, callback, reply,
// result, output, end and release, with the texts as they passed.
struct LogEntry {
    WORD request;      // 0 for shell calls
    std::string kind;  // create start arg callback reply result output done failed release shell
    std::string text;
    bool operator==(const LogEntry&) const = default;
};

struct LoadedProgram {
    Program program;
    int element = 0;  // in the object-code array, from 1
    bool stale = false;
};

class Run;

struct Request {
    WORD handle = 0;
    WORD session = 0;
    std::string text;
    WORD mode = 0;
    std::vector<std::string> args;  // 1 to 19
    bool started = false;
    WORD status = 0;
    bool finished = false;
    bool results_shown = false;
    bool awaiting_reply = false;
    std::vector<std::string> results;
    std::string output;
    std::string callback;
    std::unique_ptr<Run> run;
    bool native_done = false;
    ~Request();
};

class Engine {
  public:
    explicit Engine(Options options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The process's engine: booted on first use from the engine home named by
    // QV_ENGINE_HOME (its file VEXCORE.DB), or in memory when none is named.
    static Engine& instance();
    static Engine* current();
    // Starts a new engine in place of the current one (tests, HCAPIEXIT).
    static Engine& start(Options options);
    static void shut_down();

    Store& store() { return *store_; }
    Shell& shell() { return shell_; }
    EngineMemory& memory() { return memory_; }

    // ---- sessions
    WORD open_session(std::string_view database, std::string_view user, std::string_view password,
                      WORD& handle);
    WORD close_session(WORD handle);
    Session* session(WORD handle) { return sessions_.get(handle); }
    bool check_login(std::string_view database, std::string_view user, std::string_view password,
                     int* level = nullptr);
    void add_user(std::string_view database, std::string_view user, std::string_view password,
                  int level);

    // ---- requests
    WORD create_request(WORD session, std::string_view text, WORD mode, WORD& handle);
    WORD set_request_arg(WORD request, WORD n, std::string_view bytes);
    WORD start_request(WORD request);
    WORD poll_request(WORD request, WORD& status);
    WORD wait_request(WORD request, WORD& status);
    WORD reply(WORD request, std::string_view data);
    WORD release_request(WORD request);
    Request* request(WORD handle);  // records ERR_HANDLE / ERR_RELEASED when missing
    // Runs a command to its end on a session; callbacks get an empty reply.
    // Answers RQST_DONE or RQST_FAILED, with the results or the error text.
    WORD execute(WORD session, std::string_view text, std::vector<std::string>& results,
                 std::string& error);

    EngineState state() const;
    void stop() { ended_ = true; }
    WORD last_error() const { return last_error_; }
    void set_last_error(WORD code) { last_error_ = code; }
    const std::string& last_error_text() const { return last_error_text_; }
    void set_last_error_text(std::string text) { last_error_text_ = std::move(text); }
    const std::string& last_message() const { return last_message_; }
    void set_last_message(std::string text) { last_message_ = std::move(text); }

    // ---- procedures
    void register_native(std::string_view name, NativeProc proc);
    const NativeProc* native(std::string_view name) const;
    // Stores a procedure's source; the next call compiles it anew.
    void put_procedure(std::string_view name, std::string_view source);
    // The compiled procedure, loaded into engine memory; null when there is
    // no such procedure. Throws CompileError.
    std::shared_ptr<LoadedProgram> program(std::string_view name);

    // A routine called by name from outside the interpreter (the debugger):
    // its argc arguments are the descriptors below the argument stack's top;
    // they are taken off the stack and the first result (or the empty text)
    // is left in context entry 39. Answers 0, or 1 when there is no such
    // routine or it failed (the error text is then in entry 39).
    int call_by_name(std::string_view routine, int argc);
    int replace_variable(FarPtr first, const std::vector<std::string>& args);

    // The debugger, called at breakpoints, break requests and while stepping.
    void set_debugger(std::function<int()> debugger) { debugger_ = std::move(debugger); }
    const std::function<int()>& debugger() const { return debugger_; }
    bool debugger_enabled() const { return debugger_enabled_; }
    void set_debugger_enabled(bool on) { debugger_enabled_ = on; }
    // The windows of the running application, as the client that owns them
    // answers the debugger's requests about them while the engine is stopped
    // (HLVDEBUGPROC's ISEVENTCONTEXT, UTILITY, GET_PROPERTY and
    // HLV_REPLACE_PROPERTY): the sub-command first, then its arguments; the
    // answer is the request's result text. Without one the stop is in no event
    // handler and every such request answers the empty text.
    using WindowObjects = std::function<std::string(const std::vector<std::string>& request)>;
    void set_window_objects(WindowObjects objects) { window_objects_ = std::move(objects); }
    const WindowObjects& window_objects() const { return window_objects_; }

    // Row locks of the shell (HSHELLLOCKROW): 0 locked for the session, 1 held by another.
    int lock_row(WORD session, std::string_view table, std::string_view key);
    void unlock_row(WORD session, std::string_view table, std::string_view key);

    // Login texts for commands (QVCPREPAREPASSWORD): a token that stands for
    // the user's password inside this engine, so that command texts and logs
    // never carry the password itself.
    std::string prepare_password(std::string_view user, std::string_view password);
    // The password a login text stands for; a text that is no token stands
    // for itself.
    std::string password_of(std::string_view user, std::string_view login_text) const;

    // ---- what a test sees and scripts
    const std::vector<LogEntry>& log() const { return log_; }
    void clear_log() { log_.clear(); }
    void note(WORD request, std::string kind, std::string text);
    // Protocol faults of the client: a callback answered twice or not at all,
    // a request used after its release, a poll past an unanswered callback.
    const std::vector<std::string>& violations() const { return violations_; }
    void violation(std::string text) { violations_.push_back(std::move(text)); }
    void script_state(std::optional<EngineState> state) { scripted_ = state; }
    std::size_t live_requests() const { return requests_.size(); }
    std::size_t live_sessions() const { return sessions_.size(); }

  private:
    void advance(Request& r);
    void begin(Request& r);
    void give_up(WORD request);

    Options options_;
    Shell shell_;
    std::unique_ptr<Store> store_;
    EngineMemory memory_;
    win::HandleTable<Session> sessions_;
    win::HandleTable<Request> requests_;
    std::set<WORD> released_;
    WORD active_ = 0;  // the request that runs now, 0 = none
    bool ended_ = false;
    std::optional<EngineState> scripted_;
    WORD last_error_ = 0;
    std::string last_error_text_, last_message_;
    std::map<std::string, NativeProc> natives_;
    std::map<std::string, std::shared_ptr<LoadedProgram>> programs_;
    std::map<std::pair<std::string, std::string>, WORD> row_locks_;
    std::function<int()> debugger_;
    bool debugger_enabled_ = true;
    WindowObjects window_objects_;
    std::map<std::string, std::pair<std::string, std::string>> login_tokens_;
    std::vector<LogEntry> log_;
    std::vector<std::string> violations_;
};

// The native procedures over the store that every engine has.
void register_core_procedures(Engine& engine);
void register_repository_procedures(Engine& engine);
// Those of the application manager and its repository dialogs.
void register_manager_procedures(Engine& engine);
// The application manager's own commands: affected applications, deleting an
// application, the synchronisation and index commands, the debugger switch.
void register_application_manager_procedures(Engine& engine);
// The repository row and the cloned database of a new application.
void register_new_application_procedures(Engine& engine);
// Makes the call go on with the engine's own procedure that starts the window
// (START_QVWIN, then the client's CREATE), as executing a window entity does.
void run_window_entity(NativeCall& call, std::string_view window);
void register_debugger_procedures(Engine& engine);

}  // namespace engine
