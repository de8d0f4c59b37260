/*
 * Keeps one engine for the process and carries client requests through it against the store. A
 * client opens a session, creates a request in it, sets its arguments, starts it and then polls;
 * starting only marks the request, and the work happens inside the polls. The first poll parses
 * the command and either calls a native procedure or builds a Run for a stored one, and later
 * polls step that Run a slice at a time. Callbacks pause a request until a reply arrives, and
 * releasing it ends its life. Sessions, requests, row locks, the active request and the last error
 * are state shared by these calls.
 */
#include "engine/engine.h"

#include <cstdlib>
#include <stdexcept>

#include "application_record_procedures.h"
#include "checkout.h"
#include "engine/command.h"
#include "engine/dictionary_procedures.h"
#include "engine/dynamic_array.h"
#include "engine/password.h"
#include "entity_procedures.h"
#include "run.h"

namespace engine {

namespace {

// A function-local static is built on first use, so the slot does not depend on the order in which
// other statics are initialised. It holds null until an engine is put in it.
std::unique_ptr<Engine>& the_engine() {
    static std::unique_ptr<Engine> engine;
    return engine;
}

// Folds ASCII letters only, whatever the locale: 'a' (97) becomes 97 - 32 = 65, 'A'. Bytes outside
// a to z pass unchanged, so names that differ only in ASCII case become the same key.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// Instructions run per poll: enough for a short procedure to end in one poll,
// few enough that a long one still lets the client's loop breathe.
constexpr int kSlice = 20000;

}  // namespace

// Destroyed here, where run.h has defined Run, because deleting the run a request owns needs the
// complete type.
Request::~Request() = default;

// Arguments count from 1, so arg(1) is args[0]. Position 0 or one past the end gives a shared
// empty string, which lets procedures read optional arguments without checking the count.
const std::string& NativeCall::arg(std::size_t n) const {
    static const std::string empty;
    return n >= 1 && n <= args.size() ? args[n - 1] : empty;
}

Engine::Engine(Options options) : options_(std::move(options)) {
    store_ = std::make_unique<Store>(options_.store_path);
    // The boot user is added only while SYSPROG has no users, so a store that already has some
    // keeps them and the boot options are ignored.
    if (store_->users("SYSPROG").empty())
        add_user("SYSPROG", options_.boot_user, options_.boot_password, 9);
    register_core_procedures(*this);
    register_repository_procedures(*this);
    register_checkout_procedures(*this);
    register_manager_procedures(*this);
    register_application_manager_procedures(*this);
    register_application_record_procedures(*this);
    register_new_application_procedures(*this);
    register_entity_procedures(*this);
    register_debugger_procedures(*this);
    register_dictionary_procedures(*this);
}

Engine::~Engine() = default;

// Null until instance() or start() has built an engine, and again after shut_down(); unlike
// instance(), it never creates one.
Engine* Engine::current() {
    return the_engine().get();
}

Engine& Engine::instance() {
    if (!the_engine()) {
        Options o;
        // An empty variable counts as unset and leaves the default store path. The variable is
        // read only when an engine has to be built here.
        if (const char* home = std::getenv("QV_ENGINE_HOME"); home && *home)
            o.store_path = std::string(home) + "/VEXCORE.DB";
        the_engine() = std::make_unique<Engine>(std::move(o));
    }
    return *the_engine();
}

Engine& Engine::start(Options options) {
    // The old engine is destroyed before the new one is constructed, so the two never hold a store
    // at the same time, even when both use the same path.
    the_engine().reset();
    the_engine() = std::make_unique<Engine>(std::move(options));
    return *the_engine();
}

void Engine::shut_down() {
    the_engine().reset();
}

void Engine::note(WORD request, std::string kind, std::string text) {
    // A long-running engine keeps the newest entries only.
    constexpr std::size_t kLogLimit = 100000;
    // Half the log goes at once so that the costly erase at the front is rare: at 100000 entries
    // the oldest 50000 are dropped, and the push below makes 50001.
    if (log_.size() >= kLogLimit)
        log_.erase(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(kLogLimit / 2));
    log_.push_back({request, std::move(kind), std::move(text)});
}

// ---- sessions

void Engine::add_user(std::string_view database, std::string_view user, std::string_view password,
                      int level) {
    // The names are folded to upper case to match the lookups in check_login; the password is
    // hashed exactly as given, so its case counts.
    const PasswordHash h = hash_password(password);
    store_->put_user({upper(database), upper(user), h.salt, h.hash, level});
}

bool Engine::check_login(std::string_view database, std::string_view user,
                         std::string_view password, int* level) {
    // A user of SYSPROG may open any database; others only their own.
    for (const std::string& db : {upper(database), std::string("SYSPROG")}) {
        if (auto u = store_->user(db, upper(user))) {
            // The first database in which the user exists decides. A wrong password there ends the
            // check, and the SYSPROG entry of the same name is not tried.
            if (!check_password(password, {u->salt, u->hash})) return false;
            if (level) *level = u->level;
            return true;
        }
    }
    return false;
}

WORD Engine::open_session(std::string_view database, std::string_view user,
                          std::string_view password, WORD& handle) {
    handle = 0;
    if (ended_) return last_error_ = ERR_ENDED;
    const std::string db = database.empty() ? "SYSPROG" : upper(database);
    int level = 0;
    if (!check_login(db, user, password, &level)) {
        last_error_text_ = "SSP301 Wrong user name or password for database " + db;
        note(0, "shell", "open refused " + db + " " + upper(user));
        return last_error_ = ERR_LOGIN;
    }
    auto s = std::make_unique<Session>();
    s->database = db;
    s->user = upper(user);
    s->level = level;
    handle = sessions_.add(std::move(s));
    if (!handle) return last_error_ = ERR_STATE;
    // The handle is known only after the table has taken the session, so it is written back into
    // the stored object.
    sessions_.get(handle)->handle = handle;
    note(0, "shell", "open " + db + " " + upper(user));
    return ERR_NONE;
}

WORD Engine::close_session(WORD handle) {
    if (!sessions_.remove(handle)) return last_error_ = ERR_HANDLE;
    // Locks belong to the session, so they must go with it, or the rows would stay locked under a
    // dead handle. erase returns the next iterator, which keeps the loop valid.
    for (auto it = row_locks_.begin(); it != row_locks_.end();)
        it = it->second == handle ? row_locks_.erase(it) : std::next(it);
    note(0, "shell", "close");
    return ERR_NONE;
}

// Returns 0 when the session now holds the lock and 1 when another session does. Locking a row
// again is granted but not counted, so one unlock_row frees it.
int Engine::lock_row(WORD session, std::string_view table, std::string_view key) {
    auto [it, fresh] = row_locks_.try_emplace({std::string(table), std::string(key)}, session);
    return fresh || it->second == session ? 0 : 1;
}

void Engine::unlock_row(WORD session, std::string_view table, std::string_view key) {
    auto it = row_locks_.find({std::string(table), std::string(key)});
    if (it != row_locks_.end() && it->second == session) row_locks_.erase(it);
}

// Ended outranks a scripted state, which outranks the real one. A request waiting for its reply
// reads as Idle, yet it still holds active_, so start_request goes on refusing others.
EngineState Engine::state() const {
    if (ended_) return EngineState::Ended;
    if (scripted_) return *scripted_;
    if (active_) {
        const Request* r = requests_.get(active_);
        if (r && !r->awaiting_reply) return EngineState::Busy;
    }
    return EngineState::Idle;
}

// ---- procedures

void Engine::register_native(std::string_view name, NativeProc proc) {
    natives_[upper(name)] = std::move(proc);
}

const NativeProc* Engine::native(std::string_view name) const {
    auto it = natives_.find(upper(name));
    return it == natives_.end() ? nullptr : &it->second;
}

void Engine::put_procedure(std::string_view name, std::string_view source) {
    const std::string n = upper(name);
    store_->put_procedure(n, source);
    if (auto it = programs_.find(n); it != programs_.end()) {
        // A run may still share the old program, so it is marked stale and dropped from the cache,
        // not destroyed. The next program() call compiles the new source.
        it->second->stale = true;
        programs_.erase(it);
    }
}

std::shared_ptr<LoadedProgram> Engine::program(std::string_view name) {
    const std::string n = upper(name);
    if (auto it = programs_.find(n); it != programs_.end()) return it->second;
    auto source = store_->procedure_source(n);
    if (!source) return nullptr;
    auto loaded = std::make_shared<LoadedProgram>();
    // The cache is filled only after compiling and loading succeed, so a CompileError leaves no
    // entry and the next call tries again.
    loaded->program = compile(n, *source);
    loaded->element = memory_.load_program(n, loaded->program.code);
    programs_[n] = loaded;
    return loaded;
}

// ---- requests

Request* Engine::request(WORD handle) {
    Request* r = requests_.get(handle);
    if (!r) {
        // A handle that was released is told apart from one that never existed: the first is
        // logged as a violation with ERR_RELEASED, the second gives ERR_HANDLE.
        if (released_.count(handle)) {
            violation("request " + std::to_string(handle) + " used after its release");
            last_error_ = ERR_RELEASED;
        } else {
            last_error_ = ERR_HANDLE;
        }
    }
    return r;
}

// The text is stored unparsed; a bad command shows up as a failed request at the first poll, not
// as an error here.
WORD Engine::create_request(WORD session, std::string_view text, WORD mode, WORD& handle) {
    handle = 0;
    if (ended_) return last_error_ = ERR_ENDED;
    if (!sessions_.get(session)) return last_error_ = ERR_HANDLE;
    auto r = std::make_unique<Request>();
    r->session = session;
    r->text = std::string(text);
    r->mode = mode;
    handle = requests_.add(std::move(r));
    if (!handle) return last_error_ = ERR_STATE;
    requests_.get(handle)->handle = handle;
    // A handle value can come round again, so its old release mark is removed; otherwise released_
    // would still list a live request.
    released_.erase(handle);
    note(handle, "create", std::string(text) + " (mode " + std::to_string(mode) + ")");
    return ERR_NONE;
}

WORD Engine::set_request_arg(WORD request_handle, WORD n, std::string_view bytes) {
    Request* r = request(request_handle);
    if (!r) return last_error_;
    if (r->started || n < 1 || n > 19) return last_error_ = ERR_ARGUMENT;
    // Arguments may arrive in any order: setting 3 first grows the list to three, with 1 and 2
    // empty until they are set.
    if (r->args.size() < n) r->args.resize(n);
    r->args[n - 1] = std::string(bytes);
    note(request_handle, "arg", std::to_string(n) + "=" + std::string(bytes));
    return ERR_NONE;
}

WORD Engine::start_request(WORD request_handle) {
    Request* r = request(request_handle);
    if (!r) return last_error_;
    if (ended_) return last_error_ = ERR_ENDED;
    if (r->started) return last_error_ = ERR_STATE;
    if (scripted_ == EngineState::Busy || active_) {
        // One request runs at a time.
        last_error_text_ = "Engine is busy";
        return last_error_ = ERR_BUSY;
    }
    r->started = true;
    r->status = RQST_RUNNING;
    last_message_.clear();
    active_ = request_handle;
    note(request_handle, "start", "");
    return ERR_NONE;
}

void Engine::begin(Request& r) {
    // The command's procedure: a native runs at once, a stored one gets a run.
    Command cmd;
    // Parse and compile errors are rethrown as ProcError, so that advance() turns them into the
    // request's failure text.
    try {
        cmd = parse_command(r.text, &r.args);
    } catch (const CommandError& e) {
        throw ProcError{"Bad command: " + e.text};
    }
    if (cmd.verb != "RUN") throw ProcError{"Unknown command " + cmd.verb};
    std::vector<std::string> args;
    for (const auto& a : cmd.arguments) args.push_back(a.value());
    // Request arguments that no #n placeholder took follow the command's own
    // (a request handed over by another program sets its arguments that way).
    if (!cmd.placeholders) args.insert(args.end(), r.args.begin(), r.args.end());
    Session* s = sessions_.get(r.session);
    if (!s) throw ProcError{"Session closed"};
    if (const NativeProc* native = this->native(cmd.procedure)) {
        // A native procedure's writes are one unit: all of them or none.
        Store::Transaction unit(*store_);
        NativeCall call{*this, *s, std::move(args), {}};
        (*native)(call);
        // Committed before any follow-up procedure is loaded, so the native's writes stay even if
        // that procedure is not found or fails later.
        unit.commit();
        if (call.then_run.empty()) {
            r.results = std::move(call.results);
            r.native_done = true;
            return;
        }
        // The native has named a stored procedure to carry on with. It is looked up only among
        // stored programs, and native_done stays false so that the polls step its run.
        cmd.procedure = call.then_run;
        args = std::move(call.then_args);
    }
    std::shared_ptr<LoadedProgram> prog;
    try {
        prog = program(cmd.procedure);
    } catch (const CompileError& e) {
        throw ProcError{"Compile error in " + cmd.procedure + " line " + std::to_string(e.line) +
                        ": " + e.text};
    }
    if (!prog) throw ProcError{"Procedure " + cmd.procedure + " not found"};
    r.run = std::make_unique<Run>(*this, r.session, std::move(prog), std::move(args));
}

void Engine::advance(Request& r) {
    auto fail = [&](std::string text) {
        r.output = std::move(text);
        r.status = RQST_FAILED;
        r.finished = true;
        last_error_text_ = r.output;
        note(r.handle, "failed", r.output);
    };
    // Results take two polls: with {"1"} the first call reports RQST_RESULTS and the next
    // RQST_DONE. Without results the request is done at once.
    auto done = [&]() {
        if (!r.results.empty() && !r.results_shown) {
            r.results_shown = true;
            r.status = RQST_RESULTS;
            for (const auto& v : r.results) note(r.handle, "result", v);
            return;
        }
        r.status = RQST_DONE;
        r.finished = true;
        note(r.handle, "done", "");
    };
    if (r.finished) return;
    // An output text is read at its own status; it is not shown again later.
    if (r.status == RQST_OUTPUT) r.output.clear();
    if (r.native_done) return done();
    try {
        if (!r.run) {
            begin(r);
            if (r.native_done) return done();
        }
        RunEvent ev = r.run->step(kSlice);
        switch (ev.kind) {
            case RunEvent::Continue:
                r.status = RQST_RUNNING;
                break;
            case RunEvent::Output:
                r.output = std::move(ev.text);
                r.status = RQST_OUTPUT;
                note(r.handle, "output", r.output);
                break;
            case RunEvent::Callback:
                r.callback = std::move(ev.text);
                r.awaiting_reply = true;
                r.status = RQST_CALLBACK;
                note(r.handle, "callback", r.callback);
                break;
            case RunEvent::Done:
                r.results = std::move(ev.values);
                // Also set for a stored procedure: its values are now in r.results and the run is
                // gone, so later polls must go to done() and not call begin() again.
                r.native_done = true;
                r.run.reset();
                done();
                break;
            case RunEvent::Failed:
                r.run.reset();
                fail(std::move(ev.text));
                break;
        }
    } catch (const ProcError& e) {
        fail(e.text);
    } catch (const StoreError& e) {
        fail(e.text);
    } catch (const std::exception& e) {
        fail(std::string("Engine error: ") + e.what());
    }
    if (r.finished && active_ == r.handle) active_ = 0;
}

// The return value says whether the poll itself was valid, and status says how the request stands.
// A procedure that failed therefore gives ERR_NONE with RQST_FAILED.
WORD Engine::poll_request(WORD request_handle, WORD& status) {
    status = 0;
    Request* r = request(request_handle);
    if (!r) return last_error_;
    if (!r->started) return last_error_ = ERR_STATE;
    // The run cannot go on without its answer, so it is not stepped; the caller sees RQST_RUNNING
    // until reply() or give_up().
    if (r->awaiting_reply) {
        violation("request " + std::to_string(request_handle) +
                  " polled while its callback is unanswered");
        status = RQST_RUNNING;
        return ERR_NONE;
    }
    if (ended_ && !r->finished) {
        r->output = "The engine has ended";
        r->status = RQST_FAILED;
        r->finished = true;
        if (active_ == request_handle) active_ = 0;
    }
    advance(*r);
    status = r->status;
    return ERR_NONE;
}

void Engine::give_up(WORD request_handle) {
    Request* r = requests_.get(request_handle);
    if (!r || r->finished) return;
    r->run.reset();
    // Cleared so that the next poll reports the failure instead of stopping at the unanswered
    // callback.
    r->awaiting_reply = false;
    r->output = "The procedure did not end; it was stopped";
    r->status = RQST_FAILED;
    r->finished = true;
    last_error_text_ = r->output;
    note(request_handle, "failed", r->output);
    if (active_ == request_handle) active_ = 0;
}

// Returns at the first status other than running, which includes output, results and callbacks, so
// a caller may have to call again. With a limit of 3, three polls run normally; before the fourth
// the request is given up, and that poll reports RQST_FAILED. The count starts afresh on each
// call.
WORD Engine::wait_request(WORD request_handle, WORD& status) {
    for (int polls = 0;; ++polls) {
        if (polls == options_.sync_poll_limit) give_up(request_handle);
        const WORD err = poll_request(request_handle, status);
        if (err || (status != RQST_RUNNING && status != 0)) return err;
    }
}

WORD Engine::reply(WORD request_handle, std::string_view data) {
    Request* r = request(request_handle);
    if (!r) return last_error_;
    note(request_handle, "reply", std::string(data));
    if (!r->awaiting_reply) {
        violation("request " + std::to_string(request_handle) +
                  " got a reply without a callback waiting");
        return last_error_ = ERR_STATE;
    }
    r->awaiting_reply = false;
    r->status = RQST_RUNNING;
    // Only hands the data to the run; the procedure goes on at the next poll.
    if (r->run) r->run->reply(std::string(data));
    return ERR_NONE;
}

WORD Engine::release_request(WORD request_handle) {
    Request* r = request(request_handle);
    if (!r) return last_error_;
    if (r->awaiting_reply)
        violation("request " + std::to_string(request_handle) +
                  " released with its callback unanswered");
    // Releasing a request that is still running abandons it, so its place must be freed for
    // start_request.
    if (active_ == request_handle) active_ = 0;
    requests_.remove(request_handle);
    released_.insert(request_handle);
    note(request_handle, "release", "");
    return ERR_NONE;
}

// Runs a command to its end in one call and returns only RQST_DONE or RQST_FAILED. Output texts
// along the way are not collected, and the poll limit covers the whole run.
WORD Engine::execute(WORD session, std::string_view text, std::vector<std::string>& results,
                     std::string& error) {
    results.clear();
    error.clear();
    WORD h = 0;
    WORD err = create_request(session, text, 9, h);
    if (!err) err = start_request(h);
    if (err) {
        error = err == ERR_BUSY    ? "Engine is busy"
                : err == ERR_ENDED ? "The engine has ended"
                                   : "Request refused";
        // A handle here means the request was created but not started, so it must still be
        // released.
        if (h) release_request(h);
        last_error_text_ = error;
        return RQST_FAILED;
    }
    WORD status = 0;
    for (int polls = 0;; ++polls) {
        if (polls == options_.sync_poll_limit) give_up(h);
        if (poll_request(h, status)) break;
        if (status == RQST_CALLBACK) {
            // No client answers a shell call's callbacks.
            reply(h, "");
        } else if (status == RQST_DONE || status == RQST_FAILED) {
            break;
        }
    }
    Request* r = requests_.get(h);
    if (r) {
        // Copied before release_request, which removes the request and its results from the table.
        results = r->results;
        if (status == RQST_FAILED) error = r->output;
    }
    release_request(h);
    return status == RQST_DONE ? RQST_DONE : RQST_FAILED;
}

}  // namespace engine
