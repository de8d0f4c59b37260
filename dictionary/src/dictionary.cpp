// Dictionary handles. Opening a dictionary for writing copies it into a
// temporary dictionary that the engine attaches; column changes go to the
// copy, saving copies it back, closing deletes it.
#include "dictionary.h"

#include <cstring>
#include <vector>

#include "attribute_list.h"
#include "blocks.h"
#include "columns.h"
#include "common/divirude.h"
#include "database.h"
#include "engine/hlvshell.h"
#include "engine_calls.h"
#include "key_parts.h"
#include "messages.h"
#include "module_state.h"
#include "qv/marks.h"
#include "win/global_lock.h"
#include "win/message_box.h"
#include "win/tasks.h"
#include "win/text.h"
#include "win/window.h"

namespace dictkit {

namespace {

// The values are bit sets that attach_table tests: 17 is 0x11, 33 is 0x21 and 49 is 0x31, which is
// the first two joined. get_dict gives 49 a meaning of its own; LoadDictionary answers it with
// kOutBadArgument.
constexpr win::WORD kModeReadOnly = 17, kModeReadWrite = 33, kModeEither = 49;
constexpr const char* kFieldsRow = "%FIELDS%";

// Answers of the common library, freed after use.
std::optional<std::string> run_common(const std::string& command, const char* row = nullptr,
                                      const char* field = nullptr) {
    // The answer is copied into a string before QVCFREE releases it. A null answer becomes
    // nullopt, so callers can tell a failed command from one that answered with empty text.
    win::WORD status = 0;
    char* answer = QVCRUNCOMMAND(command.c_str(), row, field, &status);
    if (!answer) return std::nullopt;
    std::string out(answer);
    QVCFREE(answer);
    return out;
}

std::string current_field_delimiter() {
    // The buffer starts zeroed and holds up to eight characters with their terminator, so the
    // conversion to a string stops in the right place.
    char d[9] = {};
    HSHELLGETFIELDDELIM(d);
    return d;
}

std::vector<std::string> split_at(std::string_view text, std::string_view delimiter) {
    std::vector<std::string> out;
    // An empty delimiter would be found at the start position again and again without advancing
    // the loop, so a single NUL character stands in for it. Text that came from a C string holds
    // no NUL and then stays one field.
    if (delimiter.empty()) delimiter = std::string_view("\0", 1);
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(delimiter, start);
        // The last field is added before the loop ends, so the result has at least one element,
        // even for empty text; callers rely on this when they read element 0. "a,b," split at ","
        // gives "a", "b" and "".
        out.emplace_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) break;
        start = at + delimiter.size();
    }
    return out;
}

// Decimal digits after leading blanks, up to the first other character.
win::WORD read_word(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    // The value is kept to its low 16 bits at each digit, so "65537" reads as 1. Text without
    // digits reads as 0, and " 12x" reads as 12.
    unsigned v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = (v * 10 + (s[i] - '0')) & 0xFFFF;
    return static_cast<win::WORD>(v);
}

std::string application() {
    // An empty result means that there is no application id; the locking functions then use the
    // %FIELDS% row instead of an entity.
    return run_common("RUN GETAPPID").value_or("");
}

std::string entity_key(std::string_view app, std::string_view table) {
    return std::string(app) + "*DBTABLE**DICT." + std::string(table);
}

// Whether a table (or its dictionary) is known to the engine.
bool TableExists(std::string_view location, std::string_view type, std::string_view name) {
    // The table counts as existing when the answer begins with anything but '0'. A failed command
    // or an empty answer counts as not existing.
    const auto answer = run_common("RUN ISTABLEEXIST [['" + quoted(location) + "'],'" +
                                   quoted(type) + "'], '" + quoted(name) + "', 0");
    return answer && !answer->empty() && (*answer)[0] != '0';
}

// Walks the database's linked list of open dictionaries. The name is compared exactly, so callers
// pass it in upper case, as table_name is stored. Any mode other than kModeReadWrite matches
// handles that have no writable copy attached.
HDICT find_open_dict(HDB h, std::string_view name, win::WORD mode) {
    win::GlobalLocked<DatabaseRec> db(h);
    if (!db) return 0;
    for (HDICT d = db->first_dict; d;) {
        win::GlobalLocked<DictionaryRec> rec(d);
        if (!rec) return 0;
        if (view(rec->table_name) == name && rec->rw_attached == (mode == kModeReadWrite ? 1 : 0))
            return d;
        d = rec->next;
    }
    return 0;
}

// Appends the handle to the end of its database's list and records the current task as its owner,
// which load_dict checks before it shares a writable handle.
void link_dict(HDICT h, DictionaryRec& dict) {
    dict.owner = win::GetCurrentTask();
    dict.next = 0;
    win::GlobalLocked<DatabaseRec> db(dict.db);
    if (!db) return;
    if (!db->first_dict) {
        db->first_dict = h;
        return;
    }
    for (HDICT d = db->first_dict; d;) {
        win::GlobalLocked<DictionaryRec> rec(d);
        if (!rec) return;
        if (!rec->next) {
            rec->next = h;
            return;
        }
        d = rec->next;
    }
}

// Takes the handle out of the list and returns false when it is not there. A primary that names
// this handle is cleared as well, so the database doesn't keep a handle that is about to be freed.
bool unlink_dict(HDICT h, DictionaryRec& dict) {
    win::GlobalLocked<DatabaseRec> db(dict.db);
    if (!db) return false;
    if (db->first_dict == h) {
        db->first_dict = dict.next;
        if (db->primary == h) db->primary = 0;
        return true;
    }
    for (HDICT d = db->first_dict; d;) {
        win::GlobalLocked<DictionaryRec> rec(d);
        if (!rec) return false;
        if (rec->next == h) {
            rec->next = dict.next;
            if (db->primary == h) db->primary = 0;
            return true;
        }
        d = rec->next;
    }
    return false;
}

void free_dict(HDICT h) {
    if (!h) return;
    {
        win::GlobalLocked<DictionaryRec> d(h);
        if (d) {
            // Columns and held texts are released while the record can still be read, since the
            // record has the only handles to them here. The scope then ends this lock before the
            // block itself is freed.
            close_columns(*d);
            for (HeldText* t : {&d->temp_name, &d->table_name, &d->database_name, &d->table_type,
                                &d->location, &d->foreign_name, &d->attributes})
                drop_text(*t);
        }
    }
    win::GlobalFree(h);
}

// A held text taken over from a request's block (the request's handle is
// zeroed).
bool take_over(HeldText& held, win::HGLOBAL& from) {
    // The text is copied out first because the request's block is freed before the new one is
    // made. If hold_text then fails, the request no longer has the text either.
    const std::string text = win::block_text(from);
    free_block(from);
    return hold_text(held, text);
}

// Rebuilds the attribute text: RTP57 tables from their sizing numbers, others
// keep theirs.
bool build_attributes(DictionaryRec& d) {
    if (win::text::equal_nocase(view(d.table_type), "RTP57"))
        return hold_text(d.attributes, rtp57_attributes(d));
    // Makes sure that other types have a text, if only an empty one, so later commands can quote
    // it.
    if (!d.attributes.text) return hold_text(d.attributes, "");
    return true;
}

// The name of a data table: a leading "DICT." kept, a volume prefix removed.
std::string data_table_name(std::string_view name) {
    // "DICT.VOL.CUST" becomes "DICT.CUST" and "VOL.CUST" becomes "CUST". The cut is at the first
    // dot after the optional "DICT.", so "A.B.C" becomes "B.C".
    std::string prefix;
    if (name.starts_with("DICT.")) {
        prefix = "DICT.";
        name.remove_prefix(5);
    }
    if (const auto dot = name.find('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
    return prefix + std::string(name);
}

std::optional<std::string> GetFullTableName(std::string_view name, int flag) {
    auto answer =
        run_common("RUN GETFULLTABLENAME '" + quoted(name) + "', " + std::to_string(flag));
    if (!answer) return std::nullopt;
    // The dictionary prefix is dropped, because callers add "DICT." themselves where a command
    // needs it, and the name is then cut to 127 characters.
    if (answer->starts_with("DICT.")) answer->erase(0, 5);
    if (answer->size() > 127) answer->resize(127);
    return answer;
}

int CreateEngineTable(std::string_view location, std::string_view type, std::string_view name,
                      int flag, std::string_view database, std::string_view attributes,
                      std::string& answer) {
    // Returns 0 with the full table name in answer, the engine's own nonzero status, or -1 when an
    // argument is missing, the attributes are refused or the full name can't be read. answer is
    // written on success alone.
    if (location.empty() || type.empty() || name.empty()) return -1;
    const std::string table = data_table_name(name);
    const auto attrs = attribute_argument(attributes);
    if (!attrs) return -1;
    exec_command("RUN CREATE_TABLE [['" + quoted(location) + "'],'" + quoted(type) + "'],'" +
                 quoted(table) + "'," + (flag ? "1" : "0") + ",'" + quoted(database) + "'," +
                 *attrs + ",''");
    // The command's answer is not used; success is judged by the module's last status, so this has
    // to be read before another command runs.
    const int status = module().last_status;
    if (status != 0) return status;
    const auto full = GetFullTableName(table, flag);
    if (!full) return -1;
    answer = *full;
    return 0;
}

// Repository access to the table: the state of its entity lock.
int QueryDictAccess(std::string_view table) {
    const std::string app = application();
    // Without an application there is no entity to ask about. For load_dict, 2 is neither "no
    // access" (0) nor "no write" (1), so the open goes ahead, and lock_step falls back to the row
    // lock.
    if (app.empty()) return 2;
    return QVCQUERYENTITYLOCK(entity_key(app, table).c_str());
}

}  // namespace

bool refused_read_only(const DictionaryRec& d) {
    if (!d.read_only) return false;
    // Setting the last status is a side effect on which callers depend: their own return code may
    // be a more general one, as in save_dict.
    module().last_status = static_cast<std::int16_t>(kOutNotAlterable);
    return true;
}

bool uses_row_lock(const DictionaryRec& d) {
    // This makes the same choice as lock_step and unlock_step: an entity lock is used when the
    // handle asks for one and an application id is available.
    return !d.entity_lock || application().empty();
}

namespace {

// Takes either the entity lock or the row lock and returns 0 or an out code. The entity states 0
// and -1 both count as success, 1 means checked out, 2 and 3 mean in use, and the rest become
// kOutLocking.
win::WORD lock_step(std::string_view table, bool entity_lock) {
    const std::string app = entity_lock ? application() : std::string();
    if (app.empty()) return LockDictRow(table);
    switch (QVCLOCKENTITY(entity_key(app, table).c_str())) {
        case 0:
        case -1:
            return 0;
        case 1:
            return kOutCheckedOut;
        case 2:
        case 3:
            return kOutInUse;
        default:
            return kOutLocking;
    }
}

// Must be given the same entity_lock value as lock_step, or it would release the other kind of
// lock. The return value is that of the unlock call used and is not one of the out codes.
win::WORD unlock_step(std::string_view table, bool entity_lock) {
    const std::string app = entity_lock ? application() : std::string();
    if (app.empty()) return UnlockDictRow(table);
    return static_cast<win::WORD>(QVCUNLOCKENTITY(entity_key(app, table).c_str()));
}

// The direction of the copy lies in the argument order: opening copies the table to its temporary
// name, while saving an existing table passes the two names the other way round.
std::string create_temp_dict_command(std::string_view from, std::string_view to) {
    return "RUN CREATETEMPDICT 'DICT." + quoted(from) + "','','','DICT." + quoted(to) + "',0,0,1,0";
}

// Builds a handle for an existing table: catalogue row, type, attributes, then, for read-write,
// the temporary copy, and last the columns. It doesn't take the opening lock; load_dict does so
// beforehand and releases it if this returns 0.
HDICT LoadDictionary(HDB db_handle, const std::string& name, win::WORD mode, bool entity_lock,
                     win::WORD* out) {
    HDICT h = win::GlobalAlloc(win::GHND, sizeof(DictionaryRec));
    if (!h) {
        *out = kOutMemory;
        return 0;
    }
    auto fail = [&](win::WORD code) -> HDICT {
        *out = code;
        free_dict(h);
        return 0;
    };
    {
        win::GlobalLocked<DictionaryRec> d(h);
        if (!d) return fail(kOutBadArgument);
        d->db = db_handle;
        d->entity_lock = entity_lock ? 1 : 0;
        d->existing = 1;
        // These are the RTP57 sizing defaults. They stay in force for each number that the table's
        // attribute text doesn't supply.
        d->rows = 1;
        d->average_row = 1;
        d->third = 1;
        d->frame = 1024;
        d->threshold = 80;
        if (!hold_text(d->table_name, win::text::upper(name))) return fail(kOutMemory);

        const std::string table(view(d->table_name));
        const auto row = exec_command("RUN READ_ROW 'SYSTABLES' , 'DICT." + quoted(table) + "'");
        if (!row) return fail(kOutAttach);
        const std::string delimiter = current_field_delimiter();
        const auto fields = split_at(*row, delimiter);
        // Field 0 holds the location after a '*', so "A*B" gives "B"; without a star the whole
        // field is used.
        std::string location = fields[0];
        if (const auto star = location.find('*'); star != std::string::npos)
            location.erase(0, star + 1);
        // Field 3 may hold several values; the part after the last value mark is taken as the type
        // and put in upper case, which the plain comparison with "RTP57" below relies on.
        std::string type = fields.size() > 3 ? fields[3] : std::string();
        if (const auto vm = type.rfind(qv::VALUE_MARK); vm != std::string::npos)
            type.erase(0, vm + 1);
        type = win::text::upper(type);
        if (!hold_text(d->location, location) || !hold_text(d->table_type, type))
            return fail(kOutMemory);
        // The type must be one that the database lists, or the open fails with kOutAttach. The
        // first match supplies the two flags, of which as_list decides how attach_table writes the
        // location.
        bool known = false;
        for (const TableType& t : table_types(db_handle)) {
            if (known || !win::text::equal_nocase(t.name, type)) continue;
            known = true;
            d->as_list = t.entry.as_list;
            d->attached_change = t.entry.attached_change;
        }
        if (!known) return fail(kOutAttach);
        const auto attrs = exec_command("RUN GET_TABLE_ATTRIBS '" + quoted(table) + "'");
        if (!attrs) return fail(kOutAttach);
        if (!hold_text(d->attributes, *attrs)) return fail(kOutMemory);
        if (type == "RTP57") {
            // The fields come in the order rows, average_row, third, frame, threshold. With just
            // "100" and "50" present, rows is 100 and average_row 50, while the others keep 1,
            // 1024 and 80. A row count that can't be parsed also keeps its default, but a present,
            // empty later field reads as 0.
            const auto a = split_at(*attrs, delimiter);
            win::DWORD rows = 0;
            if (ParseRowCount(a[0], rows)) d->rows = rows;
            if (a.size() > 1) d->average_row = read_word(a[1]);
            if (a.size() > 2) d->third = read_word(a[2]);
            if (a.size() > 3) d->frame = read_word(a[3]);
            if (a.size() > 4) d->threshold = read_word(a[4]);
        }
        const auto attached = exec_command("RUN ISTABLEATTACHED '" + quoted(table) + "'");
        d->table_attached = attached && attached->starts_with("1") ? 1 : 0;

        if (mode == kModeReadOnly) {
            d->read_only = 1;
        } else if (mode == kModeReadWrite) {
            if (!hold_text(d->temp_name, temp_name(table))) return fail(kOutMemory);
        } else {
            return fail(kOutBadArgument);
        }
        // For RTP57 this replaces the engine's attribute text with the quoted list form made from
        // the numbers just read, so it must come after them.
        if (!build_attributes(*d)) return fail(kOutMemory);
        // Here the row is asked for with commas between its fields, and the third one is the
        // database name. A missing row is no error; the name is then left unset.
        if (const auto dbrow =
                exec_command("RUN READ_ROW 'SYSTABLES', '" + quoted(table) + "', 0, 1", "", ",")) {
            const auto parts = split_at(*dbrow, ",");
            if (parts.size() > 2 && !hold_text(d->database_name, parts[2])) return fail(kOutMemory);
        }
        if (mode == kModeReadWrite) {
            // The %FIELDS% row lock is let go while the engine copies the dictionary. It is
            // requested again before the answer is tested, so the failure path passes through the
            // relock too.
            UnlockDictRow(table);
            const auto copied =
                run_common(create_temp_dict_command(table, std::string(view(d->temp_name))));
            LockDictRow(table);
            if (!copied) return fail(kOutReadWrite);
            // Mode 33 attaches the temporary dictionary and 34 the temporary data table. Without
            // the first there is nothing to write to, so the open fails; the second is merely
            // recorded, and close_dict closes that table if it was attached.
            d->rw_attached = attach_table(&*d, 33) ? 1 : 0;
            if (!d->rw_attached) return fail(kOutReadWrite);
            d->temp_data_attached = attach_table(&*d, 34) ? 1 : 0;
        }
        d->first_column = LoadColumns(h, *d);
        RecountColumnNumbers(*d);
        // Linking comes after the last step that can fail, because free_dict doesn't take a handle
        // out of the list.
        link_dict(h, *d);
        d->references = 1;
    }
    *out = kOutDone;
    return h;
}

}  // namespace

bool hold_text(HeldText& held, std::string_view text) {
    // The new block is made and locked before the old one is dropped. A failure therefore leaves
    // the held text as it was, and the new text may even be a view into the old one.
    win::HGLOBAL h = win::new_text_block(text);
    if (!h) return false;
    char* p = static_cast<char*>(win::GlobalLock(h));
    if (!p) {
        win::GlobalFree(h);
        return false;
    }
    drop_text(held);
    held.handle = h;
    held.text = p;
    return true;
}

void drop_text(HeldText& held) {
    // The block stays locked for as long as the text is held, so it is unlocked before it is
    // freed. Clearing both members makes a second call harmless.
    if (held.handle) {
        win::GlobalUnlock(held.handle);
        win::GlobalFree(held.handle);
    }
    held = {};
}

win::WORD LockDictRow(std::string_view table) {
    const std::string dict = "DICT." + std::string(table);
    // A nonzero status from the engine is reported as kOutInUse, whatever its value; 0 means that
    // the lock was obtained.
    return HSHELLLOCKROW(dict.c_str(), kFieldsRow, 0, 0) != 0 ? kOutInUse : 0;
}

win::WORD UnlockDictRow(std::string_view table) {
    const std::string dict = "DICT." + std::string(table);
    // The sense is the reverse of LockDictRow: here 1 stands for a zero status from the engine.
    return HSHELLUNLOCKROW(dict.c_str(), kFieldsRow, 0) == 0 ? 1 : 0;
}

bool ParseRowCount(std::string_view s, win::DWORD& value) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    // The limit is tested after each digit in 64 bits, so the sum itself can't overflow.
    // "4294967295" is accepted and "4294967296" is refused, and value is left untouched on
    // refusal.
    std::uint64_t v = 0;
    bool digits = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + static_cast<unsigned>(s[i] - '0');
        if (v > 0xFFFFFFFFull) return false;
        digits = true;
    }
    if (!digits) return false;
    value = static_cast<win::DWORD>(v);
    return true;
}

bool within_rtp57(std::string_view type) {
    // The type is looked for inside "RTP57", not the other way round, so "rtp" and "57" also pass,
    // while "RTP57X" doesn't.
    return std::string_view("RTP57").find(win::text::upper(type)) != std::string_view::npos;
}

std::string rtp57_attributes(const DictionaryRec& d) {
    // A zero is written as an empty item. Rows 100, average 50, third 1, frame 1024 and threshold
    // 0 give ['100','50','1','1024',''].
    auto num = [](unsigned long v) { return v ? std::to_string(v) : std::string(); };
    return "['" + num(d.rows) + "','" + num(d.average_row) + "','" + num(d.third) + "','" +
           num(d.frame) + "','" + num(d.threshold) + "']";
}

// Creates the temporary table for a new dictionary; the table under its own name is attached
// later, by save_dict. The request's texts are moved into the handle only after the checks on
// arguments and existing names, so a request refused by those still has its blocks. The request
// block itself stays with the caller.
HDICT create_dict(win::HGLOBAL request, win::WORD* out) {
    win::WORD ignored = 0;
    if (!out) out = &ignored;
    if (!request) return 0;
    win::GlobalLocked<tagNEWTBLREC> req(request);
    if (!req) {
        *out = kOutBadArgument;
        return 0;
    }
    // These copies are needed further down, after take_over has freed the request's blocks.
    const std::string name = win::block_text(req->name), type = win::block_text(req->type);
    std::string location = win::block_text(req->location);
    // Every text of the request goes into a command; the free attribute text
    // of a type other than RTP57 is the command's list argument.
    const std::string attributes = win::block_text(req->attributes);
    const bool marked = holds_marks(name) || holds_marks(type) || holds_marks(location) ||
                        holds_marks(attributes) || holds_marks(win::block_text(req->foreign_name));
    // RTP57 is exempt because build_attributes replaces its attribute text with one made from the
    // sizing numbers.
    const bool unlisted =
        !win::text::equal_nocase(type, "RTP57") && !attribute_argument(attributes);
    if (name.empty() || marked || unlisted) {
        *out = kOutBadArgument;
        return 0;
    }
    // The name is taken if the table exists, if a table with its TEMP_ name exists, or if the
    // current database has a writable handle open for it, which covers new tables that are not
    // saved yet.
    if (TableExists(location, type, name) || TableExists(location, type, "TEMP_" + name) ||
        find_open_dict(current_database(), win::text::upper(name), kModeReadWrite)) {
        *out = kOutExists;
        return 0;
    }
    HDICT h = win::GlobalAlloc(win::GHND, sizeof(DictionaryRec));
    if (!h) {
        *out = kOutMemory;
        return 0;
    }
    auto fail = [&](win::WORD code) -> HDICT {
        *out = code;
        free_dict(h);
        return 0;
    };
    win::GlobalLocked<DictionaryRec> d(h);
    if (!d) return fail(kOutBadArgument);
    d->db = req->db;
    if (!d->db) return fail(kOutBadArgument);
    // GHND zeroes the record, so existing remains 0. That is what lets rename_dict change the name
    // and makes save_dict take its path for a new table.
    d->references = 1;
    d->rw_attached = 1;
    d->next_position = 1;
    d->next_key_part = 1;
    d->as_list = req->as_list;
    d->attached_change = req->attached_change;
    // A zero in the request means "not given" and is replaced by the same defaults that
    // LoadDictionary uses.
    d->rows = req->rows ? req->rows : 1;
    d->average_row = req->average_row ? req->average_row : 1;
    d->third = req->third ? req->third : 1;
    d->frame = req->frame ? req->frame : 1024;
    d->threshold = req->threshold ? req->threshold : 80;
    // Name, type and location are required here; attributes and foreign name are skipped when
    // their handles are zero. The chain stops at the first failure and leaves the remaining blocks
    // in the request.
    const bool taken = take_over(d->table_name, req->name) && take_over(d->table_type, req->type) &&
                       take_over(d->location, req->location) &&
                       (!req->attributes || take_over(d->attributes, req->attributes)) &&
                       (!req->foreign_name || take_over(d->foreign_name, req->foreign_name));
    if (!taken) return fail(kOutMemory);
    if (!hold_text(d->table_name, win::text::upper(name)) ||
        !hold_text(d->temp_name, temp_name(name)))
        return fail(kOutMemory);
    const std::string boot = module().boot_directory;
    // A location equal to the boot directory, compared without regard to case, is replaced by the
    // name HLVBOOT before any command uses it.
    if (!boot.empty() && win::text::equal_nocase(location, boot)) {
        location = "HLVBOOT";
        if (!hold_text(d->location, location)) return fail(kOutMemory);
    }
    {
        // The database name comes from the database record, not from the request's db_name.
        win::GlobalLocked<DatabaseRec> db(d->db);
        if (!db || !hold_text(d->database_name, db->name ? db->name : ""))
            return fail(kOutBadArgument);
    }
    if (!build_attributes(*d)) return fail(kOutMemory);
    std::string full;
    if (CreateEngineTable(location, view(d->table_type), view(d->temp_name), 1,
                          view(d->database_name), view(d->attributes), full) != 0)
        return fail(kOutTempDict);
    // The engine's full name of the temporary table also yields the final one: "TEMP_CUST" becomes
    // "CUST", and "VOL.TEMP_CUST" becomes "VOL.CUST", where erasing from at + 1 keeps the dot.
    std::string table = full;
    if (table.starts_with("TEMP_"))
        table.erase(0, 5);
    else if (const auto at = table.find(".TEMP_"); at != std::string::npos)
        table.erase(at + 1, 5);
    if (!hold_text(d->temp_name, full) || !hold_text(d->table_name, table)) return fail(kOutMemory);
    link_dict(h, *d);
    *out = kOutDone;
    return h;
}

// Opens a table's dictionary or shares a handle that is already open in the same mode. Each
// successful call adds one reference that close_dict has to give back.
HDICT load_dict(HDB db, const char* name, win::WORD mode, win::WORD* out) {
    win::WORD ignored = 0;
    if (!out) out = &ignored;
    *out = kOutDone;
    if (!db || !name || !*name || holds_marks(name)) {
        *out = kOutBadArgument;
        return 0;
    }
    const std::string table = win::text::upper(name);
    if (mode == kModeReadWrite || mode == kModeReadOnly) {
        if (HDICT found = find_open_dict(db, table, mode)) {
            win::GlobalLocked<DictionaryRec> d(found);
            if (!d) {
                *out = kOutBadArgument;
                return 0;
            }
            // A writable copy belongs to the task that opened it, so another task is refused with
            // kOutReadWrite. Read-only handles are shared between tasks.
            if (mode == kModeReadWrite && d->owner != win::GetCurrentTask()) {
                *out = kOutReadWrite;
                return 0;
            }
            ++d->references;
            return found;
        }
    }
    const int state = QueryDictAccess(table);
    if (state == 0) {
        *out = kOutNoAccess;
        return 0;
    }
    if (state == 1 && mode == kModeReadWrite) {
        *out = kOutNoWrite;
        return 0;
    }
    // State 10 selects the row lock in place of the entity lock. The choice is stored in the
    // handle, so later unlocking uses the same kind.
    const bool entity_lock = state != 10;
    if (mode == kModeReadWrite) {
        // The lock is taken before the dictionary is copied, and is released below if loading
        // fails, since no handle then exists through which it could be released.
        if (const win::WORD locked = lock_step(table, entity_lock)) {
            *out = locked;
            return 0;
        }
    }
    HDICT h = LoadDictionary(db, table, mode, entity_lock, out);
    if (!h && mode == kModeReadWrite) unlock_step(table, entity_lock);
    return h;
}

// Looks up an open handle without adding a reference, so a caller must not pair it with
// close_dict. For kModeEither the writable handle is preferred to the read-only one.
HDICT get_dict(const char* name, win::WORD mode) {
    if (!name) return 0;
    const HDB db = current_database();
    const std::string table = win::text::upper(name);
    if (mode == kModeEither) {
        if (HDICT d = find_open_dict(db, table, kModeReadWrite)) return d;
        return find_open_dict(db, table, kModeReadOnly);
    }
    return find_open_dict(db, table, mode);
}

win::WORD lock_dict(HDICT h) {
    win::GlobalLocked<DictionaryRec> d(h);
    if (!d) return kOutLocking;
    return lock_step(view(d->table_name), d->entity_lock != 0);
}

win::WORD unlock_dict(HDICT h) {
    win::GlobalLocked<DictionaryRec> d(h);
    if (!d) return 0;
    return unlock_step(view(d->table_name), d->entity_lock != 0);
}

// Bit 0x20 chooses the temporary name and bit 0x01 adds "DICT.": 17 attaches the table's own
// dictionary, 33 the temporary dictionary and 34 the temporary data table. Returns 1 when
// attached, otherwise 0.
win::WORD attach_table(DictionaryRec* d, win::WORD mode) {
    if (!d) return 0;
    const HeldText& name = (mode & 0x20) ? d->temp_name : d->table_name;
    if (!name.handle) return 0;
    // A type with as_list takes the location as a list of its own, ['X'], others as plain 'X'. An
    // empty location leaves its place before the comma blank.
    const std::string location = d->location.text && *d->location.text
                                     ? (d->as_list ? "['" + quoted(view(d->location)) + "']"
                                                   : "'" + quoted(view(d->location)) + "'")
                                     : std::string();
    const std::string command = "RUN ATTACH_TABLE [" + location + ",'" +
                                quoted(view(d->table_type)) + "'],'" +
                                ((mode & 0x01) ? "DICT." : "") + quoted(view(name)) + "','" +
                                quoted(view(d->database_name)) + "'";
    HSESSION session = 0;
    HSHELLGETSESSION(&session);
    char* answer = nullptr;
    const win::WORD status = QVCSESSIONCOMMAND(session, command.c_str(), &answer);
    // The status text is set before the answer is freed. Status 3 alone counts as attached.
    set_status_text(answer);
    if (answer) QVCFREE(answer);
    return status == 3 ? 1 : 0;
}

// Flag 1 writes the temporary copy back, flag 2 reloads the columns, and 0x100, which matters only
// with flag 1 on a new table, also updates the database. Returns 0 on success, otherwise an out
// code.
win::WORD save_dict(HDICT h, win::WORD flags) {
    if (!h) return kOutBadArgument;
    win::GlobalLocked<DictionaryRec> d(h);
    if (!d || refused_read_only(*d)) return kOutBadArgument;
    if (!d->temp_name.text && !d->rw_attached) return kOutBadArgument;
    const std::string table(view(d->table_name));
    bool ok = true;
    if (flags & 1) {
        // Key parts are normalised before the copy, so that the stored dictionary receives the
        // result.
        NormaliseKeyParts(h);
        if (d->existing) {
            // As on opening, the row lock is let go for the copy and requested again before the
            // outcome is tested.
            UnlockDictRow(table);
            exec_command(create_temp_dict_command(view(d->temp_name), table));
            LockDictRow(table);
            if (module().last_status != 0) return kOutCopyBack;
        } else {
            // A new table is attached under its own name first. A name without a dot is then
            // replaced by the engine's full name, which the lock and the attribute command below
            // use.
            if (!attach_table(&*d, 17)) return kOutAttach;
            if (table.find('.') == std::string::npos) {
                const auto full = GetFullTableName(table, 1);
                if (!full || !hold_text(d->table_name, *full)) return kOutMemory;
            }
            if (flags & 0x100) {
                update_database(h);
                // Set before lock_step, so that the first lock on the new table is already the
                // entity lock if there is an application.
                d->entity_lock = 1;
            }
            lock_step(view(d->table_name), d->entity_lock != 0);
        }
        // From here on the table counts as stored: the next save copies over it, and rename_dict
        // refuses it.
        d->existing = 1;
        if (!d->table_attached) {
            if (!build_attributes(*d)) return kOutMemory;
            // The RTP57 text is already a list and goes into the command as it is; other types'
            // text is sent as one quoted string.
            const std::string attrs = win::text::equal_nocase(view(d->table_type), "RTP57")
                                          ? std::string(view(d->attributes))
                                          : "'" + quoted(view(d->attributes)) + "'";
            ok = run_common("RUN SET_TABLE_ATTRIBS '" + quoted(view(d->table_name)) + "'," + attrs +
                            ",'" + quoted(view(d->foreign_name)) + "'")
                     .has_value();
        }
    }
    if (flags & 2) {
        close_columns(*d);
        d->first_column = LoadColumns(h, *d);
        RecountColumnNumbers(*d);
        // A reload without writing back marks the dictionary as changed, and one together with
        // writing back clears the mark. Flag 1 alone leaves it as it was.
        d->changed = (flags & 1) ? 0 : 1;
        ok = true;
    }
    if (ok) run_common("RUN DICT_CLEANUP '" + quoted(view(d->table_name)) + "'");
    return 0;
}

// Gives back one reference, and the last one discards the handle with its temporary dictionary, so
// changes not saved by then are lost. Returns 1 both when the handle is gone and when others still
// use it.
win::WORD close_dict(HDICT h) {
    {
        win::GlobalLocked<DictionaryRec> d(h);
        if (!d) return 0;
        if (d->references == 0) {
            win::HWND owner = win::GetFocus();
            win::MessageBox(owner,
                            "CloseDict reference count is invalid!!!\r\nA previuos CloseDict() "
                            "must have failed.",
                            "DICTKIT Algorithm Error Detector", win::MB_ICONSTOP);
            return 0;
        }
        if (--d->references > 0) return 1;
        // A handle that isn't in its database's list is not freed.
        if (!unlink_dict(h, *d)) return 0;
        // The engine's side is cleaned up while the record still holds the names that the commands
        // need; free_dict follows once the record's lock has ended.
        if (d->rw_attached && d->temp_name.text) {
            unlock_step(view(d->table_name), d->entity_lock != 0);
            run_common("RUN DELETETEMPDICT 'DICT." + quoted(view(d->temp_name)) + "'");
        }
        if (d->temp_data_attached && d->temp_name.text) HSHELLCLOSETABLE(d->temp_name.text);
    }
    free_dict(h);
    return 1;
}

win::WORD rename_dict(HDICT h, const char* name) {
    if (!h || !name || !*name || holds_marks(name)) return kOutBadArgument;
    win::GlobalLocked<DictionaryRec> d(h);
    if (!d) return kOutBadArgument;
    if (refused_read_only(*d)) return kOutExists;
    // Only a table that has not been saved yet can be renamed. Just table_name changes; the
    // temporary table keeps the name it was created with.
    if (d->existing || TableExists(view(d->location), view(d->table_type), name)) return kOutExists;
    return hold_text(d->table_name, win::text::upper(name)) ? kOutDone : kOutMemory;
}

win::WORD set_foreign_name(HDICT h, const char* name) {
    if (!h || !name || !*name || holds_marks(name)) return kOutBadArgument;
    win::GlobalLocked<DictionaryRec> d(h);
    if (!d) return kOutBadArgument;
    if (refused_read_only(*d)) return kOutNotAlterable;
    // The name is kept in the handle and reaches the engine when save_dict sets the table's
    // attributes.
    return hold_text(d->foreign_name, name) ? kOutDone : kOutMemory;
}

win::WORD is_changed(HDICT h) {
    win::GlobalLocked<DictionaryRec> d(h);
    return d ? d->changed : 0;
}

win::WORD is_non_modifiable(HDICT h) {
    win::GlobalLocked<DictionaryRec> d(h);
    // A handle that can't be locked is reported as not modifiable.
    return !d || d->rw_attached == 0 ? 1 : 0;
}

void close_new_table(win::HGLOBAL request) {
    if (!request) return;
    {
        win::GlobalLocked<tagNEWTBLREC> req(request);
        if (req) {
            // Handles that create_dict took over are zero by now, so what is released here is what
            // the request still owns. The db member is not among them, as the database outlives
            // the request.
            for (win::HGLOBAL* h : {&req->name, &req->type, &req->location, &req->db_name,
                                    &req->attributes, &req->foreign_name})
                free_block(*h);
        }
    }
    win::GlobalFree(request);
}

}  // namespace dictkit
