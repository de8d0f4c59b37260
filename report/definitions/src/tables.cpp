// Tables and connections: the job's table list, the process-wide connection
// list, table kinds and their connection classes.
#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "internal.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/text.h"

namespace tpl {
namespace {

using win::text::upper;

// Tells a path with a drive from a bare table name, so "C:\CUST.DBF" passes and "CUST" does not.
// The cast is needed because isalpha is undefined for negative char values.
bool has_drive(std::string_view name) {
    return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

// Server kinds are tested first, then the kinds with a fixed class. The remaining kinds take the
// job's default class, or the library's when the job has no settings record.
SHORT class_for(tagJOBREC* job, int kind) {
    if (rpt::is_server_kind(kind)) return 3;
    switch (kind) {
        case 13:
            return 2;
        case 14:
            return 5;
        case 16:
            return 7;
        case 17:
            return 6;
        default:
            return job->settings ? job->settings->defaultClass : lib().defaults.defaultClass;
    }
}

// file.ext of a path.
std::string file_and_ext(std::string_view path) {
    // The colon counts as a separator too, so "C:A.DBF" gives "A.DBF".
    auto slash = path.find_last_of("\\/:");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A links-database name "dir\file.ext[dir\inner.ext]" as "file.ext[inner.ext]".
std::string bracket_form(std::string_view name) {
    const auto open = name.find('[');
    if (open == std::string_view::npos) return std::string(name);
    const auto close = name.find(']', open);
    // Without a closing bracket the inner name runs to the end of the text: in "a[b" open is 1 and
    // the length is 3 - 1 - 1 = 1. Text after a closing bracket is dropped.
    const std::string_view inner =
        name.substr(open + 1, (close == std::string_view::npos ? name.size() : close) - open - 1);
    return file_and_ext(name.substr(0, open)) + "[" + file_and_ext(inner) + "]";
}

// The old text is freed before the new one is copied, so name must not point into the record's own
// name. The cut at 259 leaves room for the terminator in 260 bytes.
void set_name(tagTABLEREC* tr, std::string_view name) {
    far_free(tr->name.v);
    tr->name.v = rpt::far_strdup_in(name.substr(0, 259), 260);
}

// Clearing the field first removes a longer earlier name and leaves a zero after the at most 63
// characters copied.
void set_short(tagTABLEREC* tr, std::string_view s) {
    std::memset(tr->shortName, 0, sizeof tr->shortName);
    std::memcpy(tr->shortName, s.data(), std::min<std::size_t>(s.size(), 63));
}

}  // namespace

// The extension is looked for anywhere in the name, in either case, and wins over the kind passed
// in: "sales.csv" gives 6 whatever the caller said. With several matches the order of the tests
// decides.
SHORT kind_by_name(std::string_view name, int kind) {
    const std::string u = upper(name);
    if (u.find(".XLS") != std::string::npos) return 2;
    if (u.find(".DBF") != std::string::npos) return 1;
    if (u.find(".TXT") != std::string::npos || u.find(".CSV") != std::string::npos) return 6;
    return static_cast<SHORT>(kind);
}

// The directory is cut off before the last dot is searched, so a dot in a directory name does no
// harm: "C:\MY.DIR\CUST" gives "CUST", and "A.B.DBF" gives "A.B".
std::string file_part(std::string_view name) {
    auto slash = name.find_last_of("\\/:");
    std::string_view f = slash == std::string_view::npos ? name : name.substr(slash + 1);
    if (auto dot = f.rfind('.'); dot != std::string_view::npos) f = f.substr(0, dot);
    return std::string(f);
}

// A tab marks a name that PARSENOTESNAME has to take apart; other names give their file part, cut
// to 63 characters to fit the record's short name.
std::string short_name(std::string_view name) {
    if (name.find('\t') != std::string_view::npos) {
        char parsed[64] = {};
        // A string_view need not end in a zero, so the name is copied before its C string is
        // passed on.
        const std::string n(name);
        rpt::PARSENOTESNAME(n.c_str(), nullptr, parsed, nullptr, nullptr);
        return parsed;
    }
    return file_part(name).substr(0, 63);
}

// A table id is the far address of its node. It is compared with the nodes in the list before it
// is used as an address, so the id of a deleted table gives null unless its address is in use
// again.
tagTABLENODE* find_table(tagJOBREC* job, DWORD id) {
    if (id == 0 || id == kNone) return nullptr;
    for (FARPTR p = job->tables.v; p; p = at<tagTABLENODE>(p)->next.v)
        if (p == id) return at<tagTABLENODE>(p);
    return nullptr;
}

tagCONNECTREC* connection_of(const tagTABLENODE* table) {
    if (!table || !table->cursor) return nullptr;
    return at<tagCONNECTREC>(table->cursor->connection);
}

// The node's own address becomes its id, which find_table relies on. The node goes to the end of
// the list, so tables stay in the order they were added.
FARPTR add_table_node(tagJOBREC* job) {
    const FARPTR np = far_alloc(sizeof(tagTABLENODE));
    auto* n = at<tagTABLENODE>(np);
    n->record.v = far_alloc(sizeof(tagTABLEREC));
    n->cursor.v = far_alloc(sizeof(tagCURSORREC));
    n->record->id = np;
    n->record->jobId = job->jobId;
    // Walking the link slots rather than the nodes makes an empty list no special case: the slot
    // written is then the job's list head.
    rpt::FARSLOT* link = &job->tables.v;
    while (*link) link = &at<tagTABLENODE>(*link)->next.v;
    *link = np;
    return np;
}

// Frees the descriptors and then the array holding them. The count is limited to what the block
// can hold, at 4 bytes per far pointer: a count of 10 on a 24-byte block frees 6 entries. A
// negative count frees none.
void free_descriptor_array(FARPTR array, int count) {
    auto* list = at<FARPTR>(array);
    const std::size_t room = far_size(array) / 4;
    for (std::size_t i = 0; list && i < room && i < static_cast<std::size_t>(std::max(count, 0));
         ++i)
        far_free(list[i]);
    far_free(array);
}

// Takes the node out of the list and frees what it owns. The connection is left alone because
// other tables may share it, and fields or relations naming the table are the caller's business,
// as in delete_table. An address not in the list changes nothing.
void unlink_table(tagJOBREC* job, FARPTR np) {
    rpt::FARSLOT* link = &job->tables.v;
    while (*link && *link != np) link = &at<tagTABLENODE>(*link)->next.v;
    if (!*link) return;
    auto* n = at<tagTABLENODE>(np);
    *link = n->next.v;
    // The blocks hanging from the record and the cursor go first, since their addresses are read
    // from those two.
    tagTABLEREC* tr = n->record.get();
    far_free(tr->name.v);
    far_free(tr->objects);
    free_descriptor_array(tr->storedDesc, tr->storedCount);
    if (tagCURSORREC* cur = n->cursor.get()) free_descriptor_array(cur->liveDesc, cur->liveCount);
    far_free(n->record.v);
    far_free(n->cursor.v);
    far_free(np);
}

// Builds a connection record and links it into the process-wide list before any connecting is
// done; a caller whose connect fails has to take it out with remove_connection.
FARPTR new_connection(tagJOBREC* job, int kind, std::string_view table_name) {
    Library& l = lib();
    const FARPTR p = far_alloc(sizeof(tagCONNECTREC));
    auto* c = at<tagCONNECTREC>(p);
    c->connClass = -1;
    c->w18 = -1;
    // The job's settings are overwritten with the library defaults, so class_for below gets the
    // library's default class with or without a settings record.
    if (job->settings) *job->settings.get() = l.defaults;
    std::memcpy(c->text292, l.defaults.text264, sizeof c->text292);
    std::memcpy(c->text552, l.defaults.text524, sizeof c->text552);
    c->kind = static_cast<SHORT>(kind);
    if (l.defaults.defaultClass == 0 && job->printer && job->printer->text[0])
        std::memcpy(c->database, job->printer->text,
                    std::min(sizeof c->database, sizeof job->printer->text));
    c->connClass = class_for(job, kind);
    // For these two kinds the database is the table's own name. The field is cleared first so that
    // no end of the longer text copied above stays behind a short name.
    if (kind == 14 || kind == 16) {
        std::memset(c->database, 0, sizeof c->database);
        std::memcpy(c->database, table_name.data(), std::min<std::size_t>(table_name.size(), 259));
    }
    rpt::FARSLOT* link = &l.connections;
    while (*link) link = &at<tagCONNECTREC>(*link)->next;
    *link = p;
    return p;
}

// Unlinks and frees the record without looking for tables that still hold its address, so a caller
// that keeps such a table must clear or replace the cursor's connection. An address not in the
// list is ignored.
void remove_connection(FARPTR conn) {
    Library& l = lib();
    rpt::FARSLOT* link = &l.connections;
    while (*link && *link != conn) link = &at<tagCONNECTREC>(*link)->next;
    if (!*link) return;
    auto* c = at<tagCONNECTREC>(conn);
    *link = c->next;
    far_free(c->statement.v);
    far_free(c->columns);
    far_free(conn);
}

// Gives the table's cursor a connection: the first one in the process-wide list that fits,
// whichever job made it, or else a new one. On failure the cursor's connection is 0 and the list
// is as before.
bool connect_table(tagJOBREC* job, tagTABLENODE* table, bool from_query_part) {
    const int kind = table->record->kind;
    Library& l = lib();
    const SHORT def = job->settings ? job->settings->defaultClass : l.defaults.defaultClass;
    for (FARPTR p = l.connections; p; p = at<tagCONNECTREC>(p)->next) {
        const tagCONNECTREC* c = at<tagCONNECTREC>(p);
        bool share;
        // For a table from a query part an equal kind is enough, whatever the connection class.
        // Kinds 14, 16 and 17 are kept out of this shortcut and go through the tests below.
        if (from_query_part && kind != 14 && kind != 16 && kind != 17)
            share = c->kind == kind;
        else if (rpt::is_server_kind(kind))
            share = c->connClass == 3 && c->kind == 3;
        else if (kind == 14 || kind == 16 || kind == 17)
            share = false;
        else
            share = c->connClass == def && c->kind == kind;
        if (share) {
            table->cursor->connection = p;
            return true;
        }
    }
    const FARPTR p = new_connection(job, kind, far_text(table->record->name.v));
    if (!rpt::DQCONNECT(job, at<tagCONNECTREC>(p))) {
        // new_connection has already linked the record, so it must leave the list again or a later
        // table could share a connection that was not made.
        remove_connection(p);
        table->cursor->connection = 0;
        return false;
    }
    table->cursor->connection = p;
    return true;
}

// Adds the node, connects it, loads its column descriptors and then brings calculated fields and
// SQL up to date. A step that fails takes the node out again and gives 0. On success *id gets the
// node's address.
int add_table(tagJOBREC* job, std::string_view given, int kind, DWORD* id) {
    // A query file makes no node here, so *id stays untouched and the result is that of
    // QRYREADQUERY.
    if (kind == rpt::kKindQueryFile) {
        const std::string path(given);
        return QRYREADQUERY(job->jobId, path.c_str());
    }
    const FARPTR np = add_table_node(job);
    auto* node = at<tagTABLENODE>(np);
    tagTABLEREC* tr = node->record.get();
    tr->kind = kind_by_name(given, kind);
    if (tr->kind == rpt::kKindLinks) {
        std::string name(given);
        // "IDX=n" picks a table by its place, counted from 0, in the comma-separated list of
        // names. With the list "A,B,C", IDX=1 passes over "A", moves start to 2 and takes "B". A
        // place outside the list leaves the name empty.
        if (auto idx = name.find("IDX="); idx != std::string::npos) {
            const long n = std::strtol(name.c_str() + idx + 4, nullptr, 10);
            name.clear();
            if (win::HGLOBAL h = rpt::DQGETTABLENAMES(job, 1, 7, 0)) {
                // The text is copied out first, because the global block is freed right after.
                const std::string list = win::block_text(h);
                win::GlobalFree(h);
                std::size_t start = 0;
                for (long i = 0; start <= list.size(); ++i) {
                    std::size_t comma = list.find(',', start);
                    // The last name has no comma behind it, so it ends at the end of the list;
                    // start then passes list.size() and the loop stops.
                    if (comma == std::string::npos) comma = list.size();
                    if (i == n) {
                        name = list.substr(start, comma - start);
                        break;
                    }
                    start = comma + 1;
                }
            }
        }
        set_name(tr, name);
        set_short(tr, bracket_form(name));
    } else {
        set_name(tr, given);
        set_short(tr, short_name(given));
    }
    if (!connect_table(job, node, false)) {
        // Nothing refers to the new node yet, so unlinking it is enough.
        unlink_table(job, np);
        return 0;
    }
    SHORT count = 0;
    const FARPTR descs =
        rpt::DQLOADCOLDESCARRAY(CBPROCESSCOLDESC, job, node, connection_of(node), &count);
    node->cursor->liveDesc = descs;
    node->cursor->liveCount = count;
    if (!descs) {
        // The full delete also removes relations and database fields that carry this table's id.
        delete_table(job, np);
        return 0;
    }
    // The freshly loaded descriptors replace the stored ones. Pointer and count are reset together
    // so that unlink_table does not free the old array a second time.
    free_descriptor_array(tr->storedDesc, tr->storedCount);
    tr->storedDesc = 0;
    tr->storedCount = 0;
    // A name given without a drive is replaced by the path the cursor holds, if there is one; the
    // short name stays as set above. TPLTABLEEXIST later compares against this longer name.
    if (!has_drive(given) && node->cursor->path[0]) {
        // One byte more than is copied, so the path ends in a zero even when the cursor's field is
        // full.
        char path[261] = {};
        std::memcpy(path, node->cursor->path, 260);
        set_name(tr, path);
    }
    rpt::VKBSELECTJOB(job);
    recompile_calc_fields(job);
    rebuild_sql(job);
    if (id) *id = np;
    return 1;
}

// Relations and fields go while the table is still in the list, then the node itself, and last
// what is built from the tables. An unknown id gives 0 and changes nothing.
int delete_table(tagJOBREC* job, DWORD id) {
    tagTABLENODE* t = find_table(job, id);
    if (!t) return 0;
    delete_relations_of_table(job, id);
    // Deleting an object changes the list being walked, so the scan starts again from the head
    // after each deletion and ends with a pass that finds no field of this table.
    for (bool again = true; again;) {
        again = false;
        for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
            tagTPLOBJREC* r = n->record.get();
            if (r->kind == rpt::kKindDbField &&
                reinterpret_cast<tagDBFIELDREC*>(r)->tableId == id) {
                // TPLREPLACETABLE leaves old fields with the id kNone. The record's address serves
                // as a distinct id, so that delete_object gets this one field.
                if (r->id == kNone) r->id = n->record.v;
                delete_object(job, r->id);
                again = true;
                break;
            }
        }
    }
    unlink_table(job, id);
    rebuild_table_objects(job);
    rpt::VKBSELECTJOB(job);
    recompile_calc_fields(job);
    // The statement and column lists named the table and its fields.
    rebuild_sql(job);
    return 1;
}

// Removes the head until the list is empty. Connections of kinds 14, 16 and 17 go with their
// table; others stay in the process-wide list for further use.
void free_tables(tagJOBREC* job) {
    while (job->tables) {
        const FARPTR np = job->tables.v;
        tagTABLENODE* t = job->tables.get();
        // Read now, because unlink_table frees the cursor that holds it.
        const FARPTR conn = t->cursor ? t->cursor->connection : 0;
        if (tagCONNECTREC* c = at<tagCONNECTREC>(conn)) {
            // Has to come before the file is closed and the connection record freed, as it works
            // with both the connection and the table.
            if (c->kind == 14 && c->connClass != 5) rpt::DQDROPSORTTEMP(job, c, t);
            const int kind = t->record->kind;
            if (kind == 14 || kind == 16 || kind == 17) {
                rpt::DQCLOSEFILE(job, nullptr, t);
                remove_connection(conn);
            }
        }
        unlink_table(job, np);
    }
}

// The block must have kTableInfoSize bytes. It holds two object records with two SHORTs behind
// each: the first pair is at 503 and 505, the second at 507 + 503 = 1010 and 507 + 505 = 1012.
void clear_table_info(BYTE* info) {
    std::memset(info, 0, kTableInfoSize);
    for (std::size_t half : {std::size_t{0}, std::size_t{507}}) {
        new_object_defaults(reinterpret_cast<tagTPLOBJREC*>(info + half));
        rpt::poke<SHORT>(info, half + 503, -1);
        rpt::poke<SHORT>(info, half + 505, -1);
    }
    rpt::poke<SHORT>(info, 1022, -1);
    rpt::poke<SHORT>(info, kTableInfoKind, -1);
}

void fill_table_info(const tagTABLENODE* table, BYTE* info) {
    clear_table_info(info);
    const tagTABLEREC* tr = table->record.get();
    rpt::poke<DWORD>(info, kTableInfoId, tr->id);
    const std::string_view name = far_text(tr->name.v);
    // Both copies stop one character short of 260 and 64, leaving the zero from the clearing as
    // terminator.
    std::memcpy(info + kTableInfoName, name.data(), std::min<std::size_t>(name.size(), 259));
    std::memcpy(info + kTableInfoShortName, tr->shortName, 63);
    rpt::poke<SHORT>(info, kTableInfoKind, tr->kind);
}

// ---- exported functions -------------------------------------------------------

DWORD TPLADDTABLE(DWORD id, void* info) {
    tagJOBREC* job = job_of(id);
    if (!job || !info) return 0;
    auto* b = static_cast<const BYTE*>(info);
    const char* name = reinterpret_cast<const char*>(b + kTableInfoName);
    // The length is bounded at 260, so a name that fills its field without a terminator is not
    // read past its end.
    const std::string n(name, strnlen(name, 260));
    DWORD table = 0;
    const int kind = rpt::peek<SHORT>(b, kTableInfoKind);
    const int ok = add_table(job, n, kind, &table);
    if (!ok) return 0;
    // A query file yields no single table id, so plain 1 reports success.
    return kind == rpt::kKindQueryFile ? 1 : table;
}

int TPLDELETETABLE(DWORD id, DWORD table, WORD) {
    tagJOBREC* job = job_of(id);
    return job ? delete_table(job, table) : 0;
}

// The new table is added before the old one goes, so a failed add leaves the old table in place.
// Objects that refer to fields by id keep working because same-named fields of the new table
// inherit the old ids.
int TPLREPLACETABLE(DWORD id, DWORD table, const char* name, SHORT kind) {
    tagJOBREC* job = job_of(id);
    if (!job || !name || !find_table(job, table)) return 0;
    if (kind == rpt::kKindQueryFile) {
        delete_table(job, table);
        QRYREADQUERY(id, name);
        return 1;
    }
    DWORD fresh = 0;
    if (!add_table(job, name, kind, &fresh)) return 0;
    // Fields of the new table take over the ids of same-named old fields.
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
        auto* nf = reinterpret_cast<tagDBFIELDREC*>(n->record.get());
        if (nf->obj.kind != rpt::kKindDbField || nf->tableId != fresh) continue;
        for (tagOBJNODE* o = job->objects.get(); o; o = o->next.get()) {
            auto* of = reinterpret_cast<tagDBFIELDREC*>(o->record.get());
            // An id of kNone means another new field has already taken this one over.
            if (of->obj.kind != rpt::kKindDbField || of->tableId != table || of->obj.id == kNone)
                continue;
            if (far_text(of->name.v) != far_text(nf->name.v)) continue;
            // The copy below replaces the whole object header, including the reference to the
            // record's own node, which must still point to the new field's node afterwards.
            const FARPTR node_ref = nf->obj.node.v;
            std::memcpy(&nf->obj, &of->obj, sizeof(tagTPLOBJREC));
            nf->obj.node.v = node_ref;
            // The copied pointer still belongs to the old field, so it is cleared here to keep two
            // records from owning one block.
            nf->obj.text2.v = 0;
            std::swap(*n->eval.get(), *o->eval.get());
            nf->tableId = fresh;
            // With old field NAME at id 100 and new NAME at 200, the new one now has 100 and the
            // old one kNone, so id 100 names one field again before the old table is deleted.
            of->obj.id = kNone;
            break;
        }
    }
    resolve_objects(job);
    delete_table(job, table);
    resolve_tables(job);
    rebuild_table_objects(job);
    rpt::VKBSELECTJOB(job);
    recompile_calc_fields(job);
    rebuild_sql(job);
    return 1;
}

int TPLGETTABLE(DWORD id, DWORD table, void* info) {
    tagJOBREC* job = job_of(id);
    if (!job || !info) return 0;
    tagTABLENODE* t = find_table(job, table);
    if (!t) return 0;
    fill_table_info(t, static_cast<BYTE*>(info));
    return 1;
}

// The callback gets one buffer that is refilled for the next table, so it must copy what it wants
// to keep.
int TPLENUMTABLES(DWORD id, INFOENUMPROC proc, DWORD user, SHORT filter) {
    tagJOBREC* job = job_of(id);
    if (!job) return 0;
    std::vector<BYTE> info(kTableInfoSize);
    for (FARPTR p = job->tables.v; p;) {
        auto* t = at<tagTABLENODE>(p);
        // Taken before the callback runs, so the walk can go on even if the callback deletes the
        // table it was shown.
        const FARPTR next = t->next.v;
        const int kind = t->record->kind;
        bool pass = true;
        // The filter affects kind 3 and kinds 18 to 21; other kinds pass with any value. Filter 2
        // drops 18 to 21, filter 3 drops kind 3, and 0 or -1 lets them through.
        if (filter != 0 && filter != -1) {
            if (kind == 3)
                pass = filter == 2;
            else if (kind >= 18 && kind <= 21)
                pass = filter == 3;
        }
        if (pass && proc) {
            fill_table_info(t, info.data());
            proc(info.data(), user);
        }
        p = next;
    }
    return 1;
}

int TPLTABLECOUNT(DWORD id) {
    tagJOBREC* job = job_of(id);
    if (!job) return 0;
    int n = 0;
    for (tagTABLENODE* t = job->tables.get(); t; t = t->next.get()) ++n;
    return n;
}

// Compares the exact stored name, case included. A table added without a drive may be stored under
// its cursor's path and is then not found by the short form.
int TPLTABLEEXIST(DWORD id, const void* info) {
    tagJOBREC* job = job_of(id);
    if (!job || !info) return 0;
    const char* name = static_cast<const char*>(info) + kTableInfoName;
    const std::string_view n(name, strnlen(name, 260));
    for (tagTABLENODE* t = job->tables.get(); t; t = t->next.get())
        if (far_text(t->record->name.v) == n) return 1;
    return 0;
}

}  // namespace tpl
