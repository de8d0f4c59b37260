// Exported functions of DICTKIT. None lets an exception out.
#include "column_dialogs.h"
#include "column_items.h"
#include "column_small_dialogs.h"
#include "data_tables.h"
#include "database.h"
#include "dialog_templates.h"
#include "dictionary.h"
#include "dictionary_lists.h"
#include "dictkit/dictkit.h"
#include "key_parts.h"
#include "messages.h"
#include "module_state.h"
#include "new_table.h"
#include "open_table.h"
#include "qv/barrier.h"
#include "qv/export.h"
#include "small_dialogs.h"
#include "string_table.h"
#include "table_attributes.h"
#include "table_tool.h"
#include "valid_conv.h"
#include "win/global_lock.h"
#include "win/kernel.h"

using win::DWORD;
using win::HGLOBAL;
using win::WORD;

namespace {

// Both calls of the two-call protocol into a new block.
template <typename F>
HGLOBAL into_block(F&& fill) {
    // The first call passes no buffer and only measures. A size of 0 means there is nothing to
    // hand out, and a size at the block limit or above is refused before anything is allocated.
    const DWORD size = fill(nullptr, 0);
    if (size == 0 || size >= win::kGlobalMaxBlock) return 0;
    HGLOBAL h = win::GlobalAlloc(win::GHND, size);
    if (!h) return 0;
    DWORD copied = 0;
    // The lock lives only as long as this if statement, so the block is unlocked before it is
    // freed or returned. A failed lock leaves copied at 0 and takes the same path as a fill that
    // gave nothing.
    if (win::GlobalLocked<char> p(h); p) copied = fill(p.get(), size);
    if (copied == 0) {
        win::GlobalFree(h);
        return 0;
    }
    // From here the block belongs to the caller, who has to free it.
    return h;
}

}  // namespace

// The first argument of guarded is the answer given when an exception is caught. Here it is 1, the
// success value of a library's entry point, so a failed registration does not stop the library
// from loading. A null instance is stored but registers nothing.
QV_EXPORT win::BOOL LIBMAIN(win::HINSTANCE instance, WORD, WORD, const char*) {
    return qv::guarded<win::BOOL>(1, [&] {
        dictkit::module().instance = instance;
        if (instance) {
            dictkit::register_string_table(instance);
            dictkit::register_dialog_templates(instance);
        }
        return 1;
    });
}

// Windows calls this when it unloads the library. Nothing is released here, so whatever callers
// still hold must be closed before that.
QV_EXPORT int WEP(WORD) {
    return 1;
}

// A counter rather than a flag, so checks can nest. Each call needs a matching
// DICTKIT_MC_ENDCHECK, or the nesting never returns to where it was.
QV_EXPORT void DICTKIT_MC_STARTCHECK() {
    ++dictkit::module().check_nesting;
}

QV_EXPORT void DICTKIT_MC_ENDCHECK() {
    --dictkit::module().check_nesting;
}

// The status is kept signed and handed out as an unsigned word, so the -2 of a busy engine arrives
// as 0xFFFE. ExecEngineCommand overwrites it on each run, so read it straight after the call it
// belongs to.
QV_EXPORT WORD GETLASTAPIERROR() {
    return static_cast<WORD>(dictkit::module().last_status);
}

QV_EXPORT HDB LOADDATABASE(const char* database, const char* user, const char* password,
                           HSESSION* session) {
    return qv::guarded<HDB>(
        0, [&] { return dictkit::load_database(database, user, password, session); });
}

// This form of guarded has no fallback value. An exception is swallowed and the caller is not told
// that the close failed.
QV_EXPORT void CLOSEDATABASE(HDB db) {
    qv::guarded([&] { dictkit::close_database(db); });
}

QV_EXPORT HDB GETCURRENTDATABASE() {
    return qv::guarded<HDB>(0, [] { return dictkit::current_database(); });
}

QV_EXPORT void SETCURRENTDATABASE(HDB db) {
    qv::guarded([&] { dictkit::set_current_database(db); });
}

QV_EXPORT void CLEARCURRENTDATABASE() {
    qv::guarded([] { dictkit::clear_current_database(); });
}

// The same table_names serves this export and WINGETTBLNAMES, which first calls it with a null
// buffer and size 0 to learn the size.
QV_EXPORT DWORD GETTBLNAMES(HDB db, char* buffer, DWORD size, const char* delimiter) {
    return qv::guarded<DWORD>(0, [&] { return dictkit::table_names(db, buffer, size, delimiter); });
}

// The lambda hands the same delimiter to the measuring and the filling call. Both must build the
// same list, or the measured size would not fit it.
QV_EXPORT HGLOBAL WINGETTBLNAMES(HDB db, const char* delimiter) {
    return qv::guarded<HGLOBAL>(0, [&] {
        return into_block(
            [&](char* b, DWORD n) { return dictkit::table_names(db, b, n, delimiter); });
    });
}

QV_EXPORT WORD SETPRIMARYTABLE(HDB db, HDICT dict) {
    return qv::guarded<WORD>(0, [&] { return dictkit::set_primary_table(db, dict); });
}

QV_EXPORT DWORD GETPRIMARYTABLE(HDB db, char* buffer, DWORD size) {
    return qv::guarded<DWORD>(0, [&] { return dictkit::primary_table(db, buffer, size); });
}

// A primary table that measures as 0 gives a null handle, not an empty block.
QV_EXPORT HGLOBAL WINGETPRIMARYTABLE(HDB db) {
    return qv::guarded<HGLOBAL>(0, [&] {
        return into_block([&](char* b, DWORD n) { return dictkit::primary_table(db, b, n); });
    });
}

QV_EXPORT WORD UPDATEDATABASE(HDICT dict) {
    return qv::guarded<WORD>(0, [&] { return dictkit::update_database(dict); });
}

QV_EXPORT HGLOBAL CREATETEMPNAME(HGLOBAL name) {
    return qv::guarded<HGLOBAL>(0, [&] { return dictkit::create_temp_name(name); });
}

// No size is passed along, so the buffer must already have room for the whole status text.
QV_EXPORT WORD GETTBLAPISTATUS(char* buffer) {
    return qv::guarded<WORD>(0, [&] { return dictkit::get_status_text(buffer); });
}

QV_EXPORT WORD SETTBLAPISTATUS(const char* text) {
    return qv::guarded<WORD>(0, [&] { return dictkit::set_status_text(text); });
}

QV_EXPORT WORD TBLAPIERRMSG(win::HWND owner, const char* caption, const char* detail, WORD code,
                            WORD kind) {
    return qv::guarded<WORD>(
        0, [&] { return dictkit::show_error_message(owner, caption, detail, code, kind); });
}

// An exception is reported as kToolNoServer instead of 0. The unnamed DWORD is part of the
// exported signature but is not passed on.
QV_EXPORT WORD RUNTBLMGMTWINDOW(win::HWND owner, HDICT dict, const char* user, const char* password,
                                DWORD, WORD caller_word, DWORD caller_long) {
    return qv::guarded<WORD>(dictkit::kToolNoServer, [&] {
        return dictkit::run_table_tool(owner, dict, user, password, caller_word, caller_long);
    });
}

// The eight arguments have the shape of a DDEML callback, with handles carried as plain DWORDs. An
// exception answers 0, which DDEML takes as a transaction that was not processed.
QV_EXPORT DWORD SRVDDECALLBACK(win::UINT type, win::UINT format, DWORD conversation, DWORD hsz1,
                               DWORD hsz2, DWORD data, DWORD data1, DWORD data2) {
    return qv::guarded<DWORD>(0, [&] {
        return dictkit::tool_server_callback(type, format, conversation, hsz1, hsz2, data, data1,
                                             data2);
    });
}

// Shares the kToolNoServer fallback with RUNTBLMGMTWINDOW. The first word is ignored, and only the
// two caller values reach start_test_server.
QV_EXPORT WORD TESTSERVER(WORD, WORD caller_word, DWORD caller_long) {
    return qv::guarded<WORD>(dictkit::kToolNoServer,
                             [&] { return dictkit::start_test_server(caller_word, caller_long); });
}

// end_test_server's outcome is not passed on, so 0 comes back in every case and tells the caller
// nothing about success.
QV_EXPORT WORD ENDTESTSERVER() {
    return qv::guarded<WORD>(0, [&] {
        dictkit::end_test_server();
        return WORD{0};
    });
}

// This wrapper does not write *out itself. After an exception it holds whatever create_dict had
// stored by then, so set it to a known value before the call.
QV_EXPORT HDICT CREATEDICT(HGLOBAL request, WORD* out) {
    return qv::guarded<HDICT>(0, [&] { return dictkit::create_dict(request, out); });
}

QV_EXPORT HDICT LOADDICT(HDB db, const char* table, WORD mode, WORD* out) {
    return qv::guarded<HDICT>(0, [&] { return dictkit::load_dict(db, table, mode, out); });
}

QV_EXPORT HDICT GETDICT(const char* table, WORD mode) {
    return qv::guarded<HDICT>(0, [&] { return dictkit::get_dict(table, mode); });
}

// The fallback is kOutLocking, so an exception while locking arrives as an outcome code of its own
// kind. UNLOCKDICT falls back to 0 instead.
QV_EXPORT WORD LOCKDICT(HDICT dict) {
    return qv::guarded<WORD>(dictkit::kOutLocking, [&] { return dictkit::lock_dict(dict); });
}

QV_EXPORT WORD UNLOCKDICT(HDICT dict) {
    return qv::guarded<WORD>(0, [&] { return dictkit::unlock_dict(dict); });
}

// The untyped pointer is cast straight to a DictionaryRec. Callers must pass the address of the
// record itself, not an HDICT, and keep it valid during the call. The compiler can't catch a
// mix-up here.
QV_EXPORT WORD RUNATTACHTABLE(void* dict, WORD mode) {
    return qv::guarded<WORD>(
        0, [&] { return dictkit::attach_table(static_cast<dictkit::DictionaryRec*>(dict), mode); });
}

// Saving, renaming and setting the foreign name share kOutBadArgument as their fallback, so that
// code can also stand for an exception and not just for a wrong argument.
QV_EXPORT WORD SAVEDICT(HDICT dict, WORD flags) {
    return qv::guarded<WORD>(dictkit::kOutBadArgument,
                             [&] { return dictkit::save_dict(dict, flags); });
}

QV_EXPORT WORD CLOSEDICT(HDICT dict) {
    return qv::guarded<WORD>(0, [&] { return dictkit::close_dict(dict); });
}

QV_EXPORT WORD RENAMEDICT(HDICT dict, const char* table) {
    return qv::guarded<WORD>(dictkit::kOutBadArgument,
                             [&] { return dictkit::rename_dict(dict, table); });
}

QV_EXPORT WORD SETDICTFOREIGNNAME(HDICT dict, const char* name) {
    return qv::guarded<WORD>(dictkit::kOutBadArgument,
                             [&] { return dictkit::set_foreign_name(dict, name); });
}

QV_EXPORT WORD ISDICTCHANGED(HDICT dict) {
    return qv::guarded<WORD>(0, [&] { return dictkit::is_changed(dict); });
}

// The fallback is 1, so when the check itself fails the dictionary counts as not modifiable.
QV_EXPORT WORD ISNONMODIFIABLE(HDICT dict) {
    return qv::guarded<WORD>(1, [&] { return dictkit::is_non_modifiable(dict); });
}

// The inverse of ISNONMODIFIABLE, reduced to 0 or 1: any nonzero answer becomes 0. The fallback is
// turned round as well, so both exports call the dictionary non-modifiable after an exception.
QV_EXPORT WORD ISDICTMODIFIABLE(HDICT dict) {
    return qv::guarded<WORD>(0,
                             [&] { return dictkit::is_non_modifiable(dict) ? WORD(0) : WORD(1); });
}

QV_EXPORT void CLOSENEWTBL(HGLOBAL request) {
    qv::guarded([&] { dictkit::close_new_table(request); });
}

QV_EXPORT WORD CREATEDATATBL(HDICT dict, DWORD kind) {
    return qv::guarded<WORD>(0, [&] { return dictkit::create_data_table(dict, kind); });
}

QV_EXPORT WORD OPENDATATBL(WORD, WORD, WORD) {
    return 0;
}

QV_EXPORT WORD CLOSEDATATBL(HDICT dict, DWORD kind) {
    return qv::guarded<WORD>(0, [&] { return dictkit::close_data_table(dict, kind); });
}

QV_EXPORT WORD TRANSFERTEMPDATA(HDICT dict, WORD replace) {
    return qv::guarded<WORD>(0, [&] { return dictkit::transfer_temp_data(dict, replace); });
}

QV_EXPORT WORD DESTROYDATATBL(HDICT dict, DWORD kind) {
    return qv::guarded<WORD>(0, [&] { return dictkit::destroy_data_table(dict, kind); });
}

QV_EXPORT WORD DOESDATATBLEXIST(HDICT dict, DWORD kind) {
    return qv::guarded<WORD>(0, [&] { return dictkit::data_table_exists(dict, kind); });
}

QV_EXPORT WORD ALIASTEMPTBL(HDICT dict) {
    return qv::guarded<WORD>(0, [&] { return dictkit::alias_temp_table(dict); });
}

QV_EXPORT WORD UNALIASTEMPTBL(HDICT dict) {
    return qv::guarded<WORD>(0, [&] { return dictkit::unalias_temp_table(dict); });
}

QV_EXPORT HDICTITEM CREATEDICTITEM(HDICT dict, const char* name, const char* type, WORD key,
                                   WORD number, WORD values) {
    return qv::guarded<HDICTITEM>(
        0, [&] { return dictkit::create_item(dict, name, type, key, number, values); });
}

QV_EXPORT WORD UPDATEDICTITEM(HDICTITEM item, const char* type) {
    return qv::guarded<WORD>(0, [&] { return dictkit::update_item(item, type); });
}

QV_EXPORT HDICTITEM LOADDICTITEM(HDICT dict, const char* name) {
    return qv::guarded<HDICTITEM>(0, [&] { return dictkit::load_item(dict, name); });
}

// The copy is an item of its own and needs its own close. write_key_part in key_parts.cpp shows
// the order: copy, change, save, close.
QV_EXPORT HDICTITEM COPYDICTITEM(HDICTITEM item) {
    return qv::guarded<HDICTITEM>(0, [&] { return dictkit::copy_item(item); });
}

// The value is untyped and goes on unchecked, so it must point to what the chosen attribute
// expects.
QV_EXPORT WORD SETDICTITEMATTR(HDICTITEM item, WORD attribute, const void* value) {
    return qv::guarded<WORD>(0,
                             [&] { return dictkit::set_item_attribute(item, attribute, value); });
}

QV_EXPORT DWORD GETDICTITEMATTR(HDICTITEM item, WORD attribute, void* buffer, DWORD size) {
    return qv::guarded<DWORD>(
        0, [&] { return dictkit::get_item_attribute(item, attribute, buffer, size); });
}

QV_EXPORT DWORD WINGETDICTITEMATTR(HDICTITEM item, WORD attribute, WORD* done) {
    return qv::guarded<DWORD>(
        0, [&] { return dictkit::win_get_item_attribute(item, attribute, done); });
}

// Saving does not take the place of closing. write_key_part saves its copy with mode 1 and still
// calls close_item afterwards.
QV_EXPORT WORD SAVEDICTITEM(HDICTITEM item, WORD mode) {
    return qv::guarded<WORD>(0, [&] { return dictkit::save_item(item, mode); });
}

QV_EXPORT WORD CLOSEDICTITEM(HDICTITEM item) {
    return qv::guarded<WORD>(0, [&] { return dictkit::close_item(item); });
}

// This export and DESTROYDICTITEMNOCLOSE differ only in the flag given to destroy_item. Both fall
// back to 1, whereas saving and closing an item fall back to 0.
QV_EXPORT WORD DESTROYDICTITEM(HDICTITEM item) {
    return qv::guarded<WORD>(1, [&] { return dictkit::destroy_item(item, true); });
}

QV_EXPORT WORD DESTROYDICTITEMNOCLOSE(HDICTITEM item) {
    return qv::guarded<WORD>(1, [&] { return dictkit::destroy_item(item, false); });
}

QV_EXPORT WORD ISDICTITEMCHANGED(HDICTITEM item) {
    return qv::guarded<WORD>(0, [&] { return dictkit::item_changed(item); });
}

QV_EXPORT WORD ISDICTITEMMODIFIABLE(HDICTITEM item) {
    return qv::guarded<WORD>(0, [&] { return dictkit::item_modifiable(item); });
}

// Answers 1 at the first column in position 0, whatever its type. GETNUMKEYPARTS counts only those
// of type 'F', so a dictionary whose position 0 holds nothing but other types gives 1 here and 0
// there.
QV_EXPORT WORD ISKEYDEFINED(HDICT dict) {
    return qv::guarded<WORD>(0, [&] { return dictkit::key_defined(dict); });
}

// -1 stands for an exception, a dictionary that can't be locked or one without columns, while 0 is
// a real count. The names come in key-part order: LINE with part 2 and ORDER with part 1 give
// "ORDER,LINE" and the answer 2. A null names pointer asks for the count alone. When the
// dictionary can't be locked or has no columns, *names is left unwritten.
QV_EXPORT int GETNUMKEYPARTS(HDICT dict, HGLOBAL* names) {
    return qv::guarded<int>(-1, [&] { return dictkit::key_parts(dict, names); });
}

// An answer larger than size means the list did not fit and the buffer, if it had any room, holds
// an empty string. A dictionary whose columns are all filtered out still answers 2, for the two
// closing zeros.
QV_EXPORT DWORD GETCOLNAMES(HDICT dict, char* buffer, DWORD size, const char* delimiter, WORD all) {
    return qv::guarded<DWORD>(
        0, [&] { return dictkit::column_names(dict, buffer, size, delimiter, all); });
}

// When no column passes the filter the caller gets a block with two zero bytes. A null handle
// therefore means that there was no column chain to read or that something failed, not that the
// list was empty.
QV_EXPORT HGLOBAL WINGETCOLNAMES(HDICT dict, const char* delimiter, WORD all) {
    return qv::guarded<HGLOBAL>(0, [&] {
        return into_block(
            [&](char* b, DWORD n) { return dictkit::column_names(dict, b, n, delimiter, all); });
    });
}

// An answer of 1 is not a size but the sign of a dictionary that couldn't be locked. Measuring
// first and then filling runs the engine command twice, and the two answers may differ in length.
QV_EXPORT DWORD GETDATATYPES(HDICT dict, char* buffer, DWORD size, const char* row,
                             const char* field) {
    return qv::guarded<DWORD>(0,
                              [&] { return dictkit::data_types(dict, buffer, size, row, field); });
}

QV_EXPORT HGLOBAL WINGETDATATYPES(HDICT dict, const char* row, const char* field) {
    // into_block is not used here because it would take the 1 of an unlockable dictionary for a
    // size and would not notice an answer that had grown between the two calls.
    return qv::guarded<HGLOBAL>(0, [&]() -> HGLOBAL {
        const DWORD size = dictkit::data_types(dict, nullptr, 0, row, field);
        // A real answer needs at least 2 bytes for its closing zeros, so both 0 and 1 mean that
        // there is nothing to allocate for.
        if (size <= 1 || size >= win::kGlobalMaxBlock) return 0;
        // The extra byte leaves a little room for growth. If the first call measured 12, the block
        // has 13 bytes: a second answer needing 13 still fits, but one needing 14 is not written.
        HGLOBAL h = win::GlobalAlloc(win::GHND, size + 1);
        if (!h) return 0;
        // The second call asks the engine again: it may answer more now.
        DWORD copied = 0;
        if (win::GlobalLocked<char> p(h); p)
            copied = dictkit::data_types(dict, p.get(), size + 1, row, field);
        // data_types reports the size it needs even when it copied nothing, so a result above the
        // block's size marks a block that was left unfilled. It is freed rather than handed out
        // empty.
        if (copied == 0 || copied > size + 1) {
            win::GlobalFree(h);
            return 0;
        }
        return h;
    });
}

// Unlike GETCOLNAMES, a buffer that is too short gives 0 and not the size needed. Only a null
// buffer measures: the name ORDERS then answers 7.
QV_EXPORT DWORD GETTBLNAME(HDICT dict, char* buffer, DWORD size) {
    return qv::guarded<DWORD>(0, [&] { return dictkit::table_name(dict, buffer, size); });
}

// An empty table name measures as 0, so it gives a null handle just as a dictionary that can't be
// locked does.
QV_EXPORT HGLOBAL WINGETTBLNAME(HDICT dict) {
    return qv::guarded<HGLOBAL>(0, [&] {
        return into_block([&](char* b, DWORD n) { return dictkit::table_name(dict, b, n); });
    });
}

// The count includes the closing zero, so an empty text answers 1 and stays distinct from the 0 of
// a failure. There is no measuring call, because a null buffer also answers 0.
QV_EXPORT WORD GETDICTATTR(HDICT dict, WORD which, char* buffer, WORD size) {
    return qv::guarded<WORD>(0, [&] { return dictkit::dict_attribute(dict, which, buffer, size); });
}

QV_EXPORT WORD XTURUNOPENTBLDLGBOX(WORD, WORD, WORD, WORD) {
    return 0;
}

// The fallback 6 is also dictionary_delta's answer for a dictionary that isn't attached, so the
// caller can't tell these two apart. A missing analyzer gives 99.
QV_EXPORT int RUNNCADICTDELTA(win::HWND owner, HDICT dict, WORD flags) {
    return qv::guarded<int>(6, [&] { return dictkit::dictionary_delta(owner, dict, flags); });
}

QV_EXPORT HDICT RUNOPENTBLDLGBOX(win::HWND owner, HDB db, WORD mode, WORD* out) {
    return qv::guarded<HDICT>(0, [&] { return dictkit::run_open_table(owner, db, mode, out); });
}

// For a dialog procedure 0 means that the message was not handled, so after an exception the
// dialog manager goes on with its default handling. The other dialog procedures below use the same
// fallback for the same reason.
QV_EXPORT win::BOOL OPENTBLDLGPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                   win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        0, [&] { return dictkit::open_table_proc(dialog, msg, wParam, lParam); });
}

// The text is passed by the address of its pointer, so run_heading can put another pointer in its
// place. Callers should read the pointer again after the call.
QV_EXPORT WORD RUNHEADINGDLGBOX(win::HWND owner, char** text) {
    return qv::guarded<WORD>(0, [&] { return dictkit::run_heading(owner, text); });
}

QV_EXPORT win::BOOL SETHEADINGPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                   win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        0, [&] { return dictkit::heading_proc(dialog, msg, wParam, lParam); });
}

QV_EXPORT win::BOOL REMRELINDXDLGPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                      win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        0, [&] { return dictkit::remove_indexes_proc(dialog, msg, wParam, lParam); });
}

QV_EXPORT WORD VALIDDATATYPEBONDSUBS(win::HWND owner, HSESSION session, const char* column,
                                     const char* table_type, const char* data_type) {
    return qv::guarded<WORD>(
        0, [&] { return dictkit::valid_data_type(owner, session, column, table_type, data_type); });
}

QV_EXPORT WORD WINLOADSTRINGSINTOHANDLE(win::HWND* window, WORD mode, WORD first, WORD last) {
    return qv::guarded<WORD>(0,
                             [&] { return dictkit::load_strings_into(window, mode, first, last); });
}

// As with RUNATTACHTABLE, the untyped pointer must be the address of a DictionaryRec and not an
// HDICT.
QV_EXPORT int RUNTBATTRLDLGBOX(win::HWND owner, void* dict) {
    return qv::guarded<int>(0, [&] {
        return dictkit::run_table_attributes(owner, static_cast<dictkit::DictionaryRec*>(dict));
    });
}

QV_EXPORT win::BOOL TBLATTRDLGPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                   win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        0, [&] { return dictkit::table_attributes_proc(dialog, msg, wParam, lParam); });
}

QV_EXPORT win::BOOL GENTBLATTDLGPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                     win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        0, [&] { return dictkit::attribute_text_proc(dialog, msg, wParam, lParam); });
}

// Takes the address of the request record, whereas COPYNEWTBLSTRUCT and CLOSENEWTBL take its
// memory handle. A caller who holds the handle has to lock it first and keep it locked during this
// call.
QV_EXPORT int RUNTBLATTRLDLGBOX_NEW(win::HWND owner, void* request, const char* type) {
    return qv::guarded<int>(0, [&] {
        return dictkit::run_new_table_attributes(
            owner, static_cast<dictkit::tagNEWTBLREC*>(request), type);
    });
}

QV_EXPORT win::BOOL GENTBLATTDLGPROC_NEW(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                         win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        0, [&] { return dictkit::new_attribute_text_proc(dialog, msg, wParam, lParam); });
}

QV_EXPORT HGLOBAL COPYNEWTBLSTRUCT(HGLOBAL request) {
    return qv::guarded<HGLOBAL>(0, [&] { return dictkit::copy_new_table(request); });
}

QV_EXPORT WORD RUNVALIDCONVDLGBOX(win::HWND owner, char** texts) {
    return qv::guarded<WORD>(0, [&] { return dictkit::run_valid_conv(owner, texts); });
}

QV_EXPORT win::BOOL VALIDCONVPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                  win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        0, [&] { return dictkit::valid_conv_proc(dialog, msg, wParam, lParam); });
}

// The unnamed DWORD is ignored, and only the last one, caller_value, is passed on. A null handle
// is also what an exception gives.
QV_EXPORT HGLOBAL RUNNEWTBLDLGBOX(win::HWND owner, HDB db, const char* app_user, DWORD,
                                  const char* type, const char* location, const char* name,
                                  DWORD caller_value) {
    return qv::guarded<HGLOBAL>(0, [&] {
        return dictkit::run_new_table(owner, db, app_user, type, location, name, caller_value);
    });
}

QV_EXPORT win::UINT FILEHOOKNEWNEW(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                   win::LPARAM lParam) {
    return qv::guarded<win::UINT>(
        0, [&] { return dictkit::new_table_hook(dialog, msg, wParam, lParam); });
}

QV_EXPORT win::BOOL ISSERVERLOGINDLGPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                         win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        0, [&] { return dictkit::server_login_proc(dialog, msg, wParam, lParam); });
}

// Exported under its type-decorated name, as the system's callers bind it.
__attribute__((visibility("default"))) int REPLACECHARWITHNULL(char* text, int character) {
    // The text is passed as writable memory, so a string literal must not be given here. An
    // exception is answered with -1 instead of the 0 that many exports use.
    return qv::guarded<int>(-1, [&] { return dictkit::ReplaceCharWithNull(text, character); });
}

QV_EXPORT int RUNCOLATTRIBDLGBOX(win::HWND owner, HDICTITEM item, DWORD) {
    return qv::guarded<int>(0, [&] { return dictkit::run_column_attributes(owner, item); });
}

// The wrapper keeps no state between messages. All four arguments and the answer pass through
// unchanged, so the dialog's behaviour is to be changed in column_attributes_proc.
QV_EXPORT win::BOOL COLATTDLGPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                  win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        0, [&] { return dictkit::column_attributes_proc(dialog, msg, wParam, lParam); });
}

QV_EXPORT win::BOOL SYMBATTRDLGDLGPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                       win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        0, [&] { return dictkit::calculated_column_proc(dialog, msg, wParam, lParam); });
}

// The signature is that of a callback for enumerating child windows, where a nonzero answer asks
// for the next child. With 1 as the fallback, an exception on one child does not end the walk over
// the rest.
QV_EXPORT win::BOOL DISABLECOLATTRPROC(win::HWND child, win::LPARAM keep) {
    return qv::guarded<win::BOOL>(1, [&] { return dictkit::disable_other_child(child, keep); });
}

QV_EXPORT WORD RUNSETDATATYPEDLGBOX(win::HWND owner, HDICTITEM item, const char* current) {
    return qv::guarded<WORD>(0, [&] { return dictkit::run_set_data_type(owner, item, current); });
}

QV_EXPORT win::BOOL SETDATATYPEPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                    win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        0, [&] { return dictkit::set_data_type_proc(dialog, msg, wParam, lParam); });
}

QV_EXPORT WORD RUNDESCRIPTIONDLGBOX(win::HWND owner, char** text) {
    return qv::guarded<WORD>(0, [&] { return dictkit::run_description(owner, text); });
}

QV_EXPORT win::BOOL SETDESCRIPTIONPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                       win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        0, [&] { return dictkit::description_proc(dialog, msg, wParam, lParam); });
}

// The record is handed on by pointer and not copied here, so it must stay valid until the call
// returns.
QV_EXPORT WORD RUNNATIVENAMEDLGBOX(win::HWND owner, tagSETFOREIGNCOLAME* name) {
    return qv::guarded<WORD>(0, [&] { return dictkit::run_native_name(owner, name); });
}

QV_EXPORT win::BOOL SETNATIVENAMEPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                      win::LPARAM lParam) {
    return qv::guarded<win::BOOL>(
        0, [&] { return dictkit::native_name_proc(dialog, msg, wParam, lParam); });
}
