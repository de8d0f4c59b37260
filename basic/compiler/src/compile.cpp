// One compile: the COMPILE call from its context to the finished module.
#include <cstring>
#include <new>

#include "compiler.h"
#include "messages.h"
#include "scanner.h"
#include "tokens.h"
#include "vekcom.h"

namespace vekcom {
namespace {

// The compile that compile-time floating-point faults belong to.
Compiler* g_active = nullptr;

}  // namespace

// Tokens come from three sources in fixed order: injected ones, then the one read ahead after END,
// then the scanner. END is joined with a following SUB, FUNCTION, IF, SELECT or DIALOG into one
// token, which keeps the value read for END; any other follower waits in pending_token for the
// next call.
int Compiler::next_token(ParseValue& value) {
    int token;
    if (!injected.empty()) {
        token = injected.front().first;
        value = injected.front().second;
        injected.erase(injected.begin());
    } else if (has_pending) {
        token = pending_token;
        value = pending_value;
        has_pending = false;
        if (pending_line_feed) {
            // Takes back the --line made at read-ahead: a count lowered from 8 to 7 for END
            // returns to 8.
            ++line;
            pending_line_feed = false;
        }
    } else {
        last_token = -1;  // a scanner error has no look-ahead
        token = scanner->next(value);
        if (token == T_END) {
            ParseValue next;
            int after = scanner->next(next);
            int merged = after == T_SUB        ? T_END_SUB
                         : after == T_FUNCTION ? T_END_FUNCTION
                         : after == T_IF       ? T_END_IF
                         : after == T_SELECT   ? T_END_SELECT
                         : after == T_DIALOG   ? T_END_DIALOG
                                               : 0;
            if (merged) {
                token = merged;
            } else {
                has_pending = true;
                pending_token = after;
                pending_value = next;
                // The line feed read ahead counts when it is delivered, so END is
                // registered on its own line.
                if (after == T_EOL) {
                    --line;
                    pending_line_feed = true;
                }
            }
        }
    }
    last_token = token;
    return token;
}

// Queues a line end and a NEXT, which the parser receives before any pending token or further
// source text. kw holds the negated token, as for a scanned keyword.
void Compiler::inject_next() {
    ParseValue eol, next;
    next.kw = -T_NEXT;
    injected.push_back({T_EOL, eol});
    injected.push_back({T_NEXT, next});
}

// Answers 0 on success, the error line (at least 1) after a compile error, and -1 if the library
// is not loaded or the compile broke down. A null source compiles as empty text.
int compile(HINSTANCE module, HWND owner, const char* source, tagMODULEREC* result,
            SCRIPTERRORPROC_T proc) {
    if (!library_loaded()) return -1;
    Library& lib = Library::get();
    ++lib.compiles_in_progress;
    int answer = -1;
    Compiler* outer = g_active;
    try {
        Compiler cc(owner, proc);
        // Identifier and constant numbers both start from the library's counters, because lookups
        // find the holding set by number alone.
        SymbolSet own(lib.next_identifier_id);
        own.consts().reset(lib.next_constant_id);
        cc.sets.push_back(&own);
        // List order is search order: own names hide those of the module's set, which hide the
        // library's. The library's set is not added twice, as it would then be locked twice.
        if (SymbolSet* named = lib.find_registered(module); named && named != lib.own_set)
            cc.sets.push_back(named);
        cc.sets.push_back(lib.own_set);
        // Index 0 is the set on this stack frame and needs no lock; the others stay locked until
        // the release loop below.
        for (size_t i = 1; i < cc.sets.size(); ++i) ++cc.sets[i]->lock_count;
        g_active = &cc;
        bool fatal = false;
        try {
            size_t length = source ? std::strlen(source) : 0;
            Scanner scanner(cc, source ? source : "", length);
            cc.scanner = &scanner;
            try {
                cc.parse();
                answer = 0;
            } catch (const CompileStop& stop) {
                if (stop.code == 1) fatal = true;
                // An error without a line gives 1, since 0 would read as success.
                answer = fatal ? -1 : (cc.error_line > 0 ? cc.error_line : 1);
            }
            cc.scanner = nullptr;
        } catch (const CompileStop&) {
            fatal = true;
        } catch (const std::bad_alloc&) {
            fatal = true;
        }
        if (fatal) {
            answer = -1;
        } else {
            // A failed compile hands out its blocks too, but with an empty entry
            // table, so nothing of it can be run.
            if (answer != 0)
                for (int i = 0; i < 20; ++i) cc.out.define_entry(i, 0);
            try {
                // The entry table belongs to the data block, so it goes in before finish_data;
                // likewise resolve patches the code before finish_code takes it.
                cc.out.append_entry_table();
                HGLOBAL debug = cc.out.finish_debug();
                HGLOBAL data = cc.out.finish_data();
                cc.out.resolve();
                HGLOBAL code = cc.out.finish_code();
                // Filled only once all three blocks are made, so a throw above leaves the caller's
                // record untouched.
                if (result) {
                    result->hCode = code;
                    result->hData = data;
                    result->hDebug = debug;
                }
            } catch (...) {
                answer = -1;
            }
        }
        for (size_t i = 1; i < cc.sets.size(); ++i) lib.release(cc.sets[i]);
    } catch (...) {
        answer = -1;
    }
    // cc is gone by now, so the pointer must go back to the enclosing compile, or to null, on the
    // failure paths too.
    g_active = outer;
    --lib.compiles_in_progress;
    return answer;
}

void math_error(int code) {
    // Only the first fault is kept until the field is set back to 0; outside a compile the call
    // does nothing.
    if (g_active && g_active->math_error == 0) g_active->math_error = code;
}

}  // namespace vekcom
