// Database handles: opening a database on a session, its table types, the
// current database of each task, the table list and the primary table.
#include "database.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "blocks.h"
#include "engine/hlvshell.h"
#include "engine_calls.h"
#include "module_state.h"
#include "qv/marks.h"
#include "records.h"
#include "win/files.h"
#include "win/global_lock.h"
#include "win/tasks.h"
#include "win/text.h"

namespace dictkit {

namespace {

// Opens and closes database handles on an engine session and remembers one current handle per task
// in the module state. load_database gets the session first, then fills the record with the name
// and table types and makes the handle current; a failure on the way frees what was made and ends
// the session. close_database takes the same things down again. The table list is also kept in
// module state between a call that asks for its size and the call that copies it.
constexpr std::size_t kMaxTableTypes = 20;

void free_types(win::HGLOBAL& types) {
    if (!types) return;
    {
        win::GlobalLocked<tagTBLTYPEREC> t(types);
        // The count comes from the block's size, so a partly filled array can be freed too;
        // entries not reached are still zero from GHND.
        const std::size_t n = t.size() / sizeof(tagTBLTYPEREC);
        for (std::size_t i = 0; i < n; ++i) {
            free_block(t[i].name);
            free_block(t[i].description);
        }
    }
    free_block(types);
}

// Reads the table types into a new array; false when there is no answer or
// no memory.
bool load_table_types(DatabaseRec& db) {
    const auto answer = exec_command("RUN GET_TABLE_TYPES", qv::kFieldMarkText, ",");
    if (!answer) return false;
    const auto items = qv::split(*answer, qv::FIELD_MARK);
    // The count is stored in a 16-bit member.
    if (items.size() > 0xFFFF) return false;
    win::HGLOBAL h = win::GlobalAlloc(win::GHND, items.size() * sizeof(tagTBLTYPEREC));
    if (!h) return false;
    win::GlobalLocked<tagTBLTYPEREC> t(h);
    if (!t) {
        win::GlobalFree(h);
        return false;
    }
    bool ok = true;
    // At most kMaxTableTypes entries are filled, though the array and type_count cover all items.
    // The rest keep null names, which table_types skips.
    for (std::size_t i = 0; i < items.size() && i < kMaxTableTypes && ok; ++i) {
        const auto fields = qv::split(items[i], ',');
        // A missing or empty field reads as 0, and so does one beginning with '0'; other text
        // reads as 1.
        auto flag = [&](std::size_t n) -> win::WORD {
            return n < fields.size() && !fields[n].empty() && fields[n][0] != '0' ? 1 : 0;
        };
        t[i].name = win::new_text_block(fields[0]);
        t[i].description = win::new_text_block(fields.size() > 1 ? fields[1] : std::string_view());
        t[i].as_list = flag(2);
        t[i].attached_change = flag(3);
        ok = t[i].name && t[i].description;
    }
    // The lock ends here because free_types below may free the block.
    t.release();
    db.types = h;
    db.type_count = static_cast<win::WORD>(items.size());
    if (!ok) free_types(db.types);
    return ok;
}

}  // namespace

// Returns the types with their texts copied out of the blocks, or an empty list when the handle or
// its type array cannot be used.
std::vector<TableType> table_types(HDB h) {
    std::vector<TableType> out;
    win::GlobalLocked<DatabaseRec> db(h);
    if (!db || !db->types) return out;
    win::GlobalLocked<tagTBLTYPEREC> types(db->types);
    if (!types) return out;
    // The smaller of the stored count and what the block can hold bounds the loop.
    const std::size_t n =
        std::min<std::size_t>(db->type_count, types.size() / sizeof(tagTBLTYPEREC));
    for (std::size_t i = 0; i < n; ++i)
        if (types[i].name)
            out.push_back(
                {win::block_text(types[i].name), win::block_text(types[i].description), types[i]});
    return out;
}

namespace {

// A session the caller gave is only detached; one opened here is closed. The result replaces the
// last status.
void end_session(bool given) {
    module().last_status =
        static_cast<std::int16_t>(given ? HSHELLDETACHSESSION() : HSHELLCLOSESESSION());
}

// Fills a new database handle (on the caller's session when one is given):
// its name, checked against the session's own database, and its table types.
// The name's block stays locked while the handle lives.
bool open_database(DatabaseRec& db, const char* database, const HSESSION* session) {
    db.session = session ? *session : 0;
    db.session_given = session ? 1 : 0;
    const auto info = exec_command("RUN GET_SYSINFO", "", "");
    if (!info) return false;
    const std::string on(info->c_str());  // up to the first zero byte
    std::string name;
    // An empty name accepts whatever database the session is on. Otherwise the names must match
    // without regard to case, and the upper-cased form is kept: "sales" on SALES gives "SALES".
    if (*database == '\0')
        name = on;
    else if (!win::text::equal_nocase(database, on))
        return false;
    else
        name = win::text::upper(database);
    if (!load_table_types(db)) return false;
    db.name_handle = win::new_text_block(name);
    if (!db.name_handle) return false;
    db.name = static_cast<char*>(win::GlobalLock(db.name_handle));
    return true;
}

// Asking for task 0 finds an unused entry, since cleared entries have task 0.
CurrentDatabase* entry_of(win::HTASK task) {
    for (auto& e : module().current)
        if (e.task == task) return &e;
    return nullptr;
}

}  // namespace

HDB load_database(const char* database, const char* user, const char* password, HSESSION* session) {
    ModuleState& m = module();
    if (!database) return 0;
    const bool given = session != nullptr;
    // A given session is attached, and the user and password are then not used; without one a new
    // session is opened.
    const win::WORD status =
        given ? HSHELLATTACHSESSION(*session)
              : HSHELLOPENSESSION("", database, "", user ? user : "", password ? password : "");
    m.last_status = static_cast<std::int16_t>(status);
    if (status != 0) return 0;

    HDB h = win::GlobalAlloc(win::GHND, sizeof(DatabaseRec));
    bool opened = false;
    if (h) {
        win::GlobalLocked<DatabaseRec> db(h);
        opened = db && open_database(*db, database, session);
        // Making the name block is the last step that can fail, so the table types are all there
        // is to free.
        if (db && !opened) free_types(db->types);
    }
    if (!opened) {
        if (h) win::GlobalFree(h);
        end_session(given);
        return 0;
    }
    set_current_database(h);
    // Looked up while it is still empty, so a directory once found is kept.
    if (m.boot_directory.empty()) m.boot_directory = FindBootDirectory();
    return h;
}

void close_database(HDB h) {
    if (h) {
        {
            win::GlobalLocked<DatabaseRec> db(h);
            if (!db) return;
            free_types(db->types);
            // Done while the record is still locked, because session_given decides how the session
            // ends.
            end_session(db->session_given != 0);
            if (db->name_handle) {
                // Undoes the lock that open_database left on the name, so that the block can be
                // freed.
                win::GlobalUnlock(db->name_handle);
                free_block(db->name_handle);
            }
            db->name = nullptr;
        }
        win::GlobalFree(h);
    }
    // Runs for a zero handle as well, and clears the calling task's entry whichever database it
    // holds.
    clear_current_database();
}

HDB current_database() {
    const CurrentDatabase* e = entry_of(win::GetCurrentTask());
    return e ? e->db : 0;
}

void set_current_database(HDB db) {
    const win::HTASK task = win::GetCurrentTask();
    CurrentDatabase* e = entry_of(task);
    // A task without an entry takes an unused one. When none is left, the current database is not
    // recorded.
    if (!e) e = entry_of(0);
    if (!e) return;
    e->task = task;
    e->db = db;
}

void clear_current_database() {
    if (CurrentDatabase* e = entry_of(win::GetCurrentTask())) *e = {};
}

// Removes the first item equal to the given text, in place, and zeroes the bytes that become
// spare. Whole items are compared, so "COL" does not match "COLUMNS".
void RemoveListItem(char* list, win::DWORD size, const char* item, char delimiter) {
    if (!list || !item) return;
    // The list's extent: up to the zero byte, or up to two zero bytes for a
    // zero-separated list; never past the block.
    win::DWORD end = 0;
    if (delimiter != '\0') {
        end = static_cast<win::DWORD>(strnlen(list, size));
    } else {
        while (end < size && !(list[end] == '\0' && (end + 1 >= size || list[end + 1] == '\0')))
            ++end;
    }
    const std::string_view wanted(item);
    win::DWORD start = 0;
    // start may equal end, so an empty last item is examined too.
    while (start <= end) {
        win::DWORD stop = start;
        while (stop < end && list[stop] != delimiter) ++stop;
        if (std::string_view(list + start, stop - start) == wanted) {
            if (stop >= end) {
                // The last item: the list ends where it began (without the
                // delimiter before it).
                win::DWORD cut = start > 0 ? start - 1 : 0;
                // Removing C from "A,B,C" has start 4 and end 5; cut is 3, and clearing two bytes
                // leaves "A,B". For a sole item cut is 0 and the list becomes empty.
                std::memset(list + cut, 0, end - cut);
            } else {
                const win::DWORD rest = end - (stop + 1);
                // Removing B from "A,B,C" moves one byte from offset 4 to 2 and clears the two
                // from offset 3, leaving "A,C". The ranges can overlap, hence memmove.
                std::memmove(list + start, list + stop + 1, rest);
                std::memset(list + start + rest, 0, end - (start + rest));
            }
            return;
        }
        if (stop >= end) break;
        start = stop + 1;
    }
}

// Works in two calls: a null buffer fetches the list, stores it and returns its size, and the next
// call with a buffer copies and frees it. That second call uses neither db nor delimiter.
win::DWORD table_names(HDB db, char* buffer, win::DWORD size, const char* delimiter) {
    ModuleState& m = module();
    if (!buffer) free_block(m.table_names);
    if (buffer && m.table_names) {
        // Too small a buffer gets 0 and the list stays stored, so the caller can try again with a
        // larger one.
        if (size < m.table_names_size) return 0;
        const win::DWORD n = m.table_names_size;
        if (win::GlobalLocked<char> p(m.table_names); p)
            std::memcpy(buffer, p.get(), std::min<win::DWORD>(n, p.size()));
        free_block(m.table_names);
        m.table_names_size = 0;
        return n;
    }
    if (!db) return 0;
    win::DWORD length = 0;
    win::HGLOBAL h =
        ExecEngineCommand("RUN LIST_TABLES 'TABLE_NAME', '', 0", delimiter, nullptr, &length);
    if (!h) return 0;
    // One more than the length, for the closing zero. The size is not reduced by the removal
    // below, which leaves zero bytes at the end.
    win::DWORD list_size = length + 1;
    const bool zero_separated = delimiter && *delimiter == '\0';
    if (zero_separated) {
        // The block already has a spare zero byte after the closing one.
        ++list_size;
    }
    if (win::GlobalLocked<char> p(h); p)
        RemoveListItem(p.get(), p.size(), "ACCESSIBLE_COLUMNS",
                       delimiter ? *delimiter : qv::FIELD_MARK);
    m.table_names = h;
    m.table_names_size = list_size;
    // The list is stored by now, so this call takes the copying branch above and goes no deeper.
    if (buffer) return table_names(db, buffer, size, delimiter);
    return list_size;
}

win::WORD set_primary_table(HDB h, HDICT dict) {
    win::GlobalLocked<DatabaseRec> db(h);
    if (!db) return 0;
    db->primary = dict;
    return 1;
}

// Returns the length with the closing zero, so "ORDERS" gives 7. A null buffer just asks for the
// size.
win::DWORD primary_table(HDB h, char* buffer, win::DWORD) {
    win::GlobalLocked<DatabaseRec> db(h);
    if (!db || !db->primary) return 0;
    win::GlobalLocked<DictionaryRec> dict(db->primary);
    if (!dict || !dict->table_name.text) return 0;
    const win::DWORD n = static_cast<win::DWORD>(std::strlen(dict->table_name.text)) + 1;
    if (buffer) std::memcpy(buffer, dict->table_name.text, n);
    return n;
}

win::WORD update_database(HDICT h) {
    win::GlobalLocked<DictionaryRec> dict(h);
    if (!dict || !dict->table_name.text) return 0;
    win::GlobalLocked<DatabaseRec> db(dict->db);
    if (!db || !db->name) return 0;
    const std::string name = quoted(db->name), table = quoted(dict->table_name.text);
    // With the data table attached, both names are passed, as in ['ORDERS','DICT.ORDERS'];
    // otherwise only 'DICT.ORDERS'.
    const std::string command =
        dict->table_attached
            ? "RUN DEFINE_DATABASE '" + name + "', 1, ['" + table + "','DICT." + table + "']"
            : "RUN DEFINE_DATABASE '" + name + "', 1, 'DICT." + table + "'";
    exec_command(command);
    return module().last_status == 0 ? 1 : 0;
}

std::string FindBootDirectory() {
    win::OFSTRUCT of{};
    // OF_PARSE only fills in the full path and opens nothing, so there is no file to close.
    if (win::OpenFile("HLVBOOT", &of, win::OF_PARSE) == win::HFILE_ERROR) return {};
    std::string path(of.szPathName, strnlen(of.szPathName, sizeof(of.szPathName)));
    const auto cut = path.rfind('\\');
    if (cut == std::string::npos) return {};
    // Cuts the last backslash as well: "C:\APP\HLVBOOT" gives "C:\APP".
    path.resize(cut);
    return path;
}

}  // namespace dictkit
