// The SQL statement of a job, rebuilt after every change of its tables,
// relations, criteria and sort order; or the job is marked for fetching
// table by table. Names that are not plain identifiers are written quoted,
// with embedded double quotes doubled, wherever they stand.
#include <algorithm>
#include <cctype>
#include <vector>

#include "internal.h"
#include "reporting/sql_names.h"
#include "win/text.h"

namespace tpl {
namespace {

using win::text::upper;

std::string ident(std::string_view name) {
    return rpt::sql_name(name);
}

// A table's name in the table list: as stored (a path, as the data engine
// reads it), but quoted like any other name when it holds a double quote or
// a comma, which would otherwise end the name or the list item early.
std::string table_name(std::string_view name) {
    return name.find_first_of("\",") == std::string_view::npos ? std::string(name)
                                                               : rpt::sql_name(name);
}

// The name by which columns and conditions refer to a table: the file part of its stored path,
// with "ESP" in front for a query result. The FROM list, the SELECT list and the conditions must
// agree on it.
std::string alias_of(const tagTABLENODE* t) {
    const std::string base = file_part(far_text(t->record->name.v));
    return t->record->kind == rpt::kKindQueryResult ? "ESP" + base : base;
}

// A table without a connection answers -1, which matches none of the classes tested below, so it
// stays out of FROM and its fields are not marked as columns.
SHORT conn_class(const tagTABLENODE* t) {
    const tagCONNECTREC* c = connection_of(t);
    return c ? c->connClass : -1;
}

// Replaces the object's value text with a zero-length-proof area sized by its type: a field of
// length 10 gets 11 bytes for type 1 and 30 for type 12, a calculated field 21. Other kinds and
// data types return before the free and keep the area they have.
void new_value_buffer(tagOBJNODE* n) {
    tagTPLOBJREC* r = n->record.get();
    std::size_t size = 0;
    if (r->kind == rpt::kKindCalcField) {
        size = 21;
    } else if (r->kind == rpt::kKindDbField) {
        auto* f = reinterpret_cast<tagDBFIELDREC*>(r);
        const std::size_t len = static_cast<std::size_t>(std::max<int>(f->length, 0));
        switch (f->dataType) {
            case 1:
            case 2:
            case 10:
            case 16:
                size = len + 1;
                break;
            case 12:
            case 14:
                size = 3 * len;
                break;
            default:
                return;
        }
    } else {
        return;
    }
    tagEVALREC* ev = n->eval.get();
    far_free(ev->text.v);
    ev->text.v = far_alloc(std::max<std::size_t>(size, 1));
}

std::string field_name(const tagDBFIELDREC* f) {
    return std::string(far_text(f->name.v));
}

struct Builder {
    tagJOBREC* job;
    // Set when the tables are fetched one by one: FROM then stops at the first table and no WHERE
    // is written.
    bool separate;
    std::string sql;
    std::vector<FARPTR> columns;
};

// Writes the statement for the marked objects and stores it, with the list of its columns, in the
// first table's connection. It relies on rebuild_sql having freed the old statement and column
// list and set the marks, because it overwrites all three.
void build_statement(Builder& b) {
    tagJOBREC* job = b.job;
    tagTABLENODE* first = job->tables.get();
    tagCONNECTREC* conn = connection_of(first);
    if (!first || !conn) return;
    // Without a marked column there is nothing to select, and the connection keeps the empty
    // statement rebuild_sql left. The class of a calculated field is tested again because
    // rebuild_sql does not reset the column of those in other classes.
    int marked = 0;
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get())
        marked += n->eval->column != 0 &&
                  (n->record->kind == rpt::kKindDbField ||
                   (n->record->kind == rpt::kKindCalcField &&
                    reinterpret_cast<tagCALCFIELDREC*>(n->record.get())->calcClass == 1));
    if (marked == 0) return;
    // Sort keys are gathered during the pass over the columns and put in order by their position,
    // since the object list need not hold them in that order. Positions outside 0 to 9 are
    // ignored.
    tagSORTKEYREC* slots[10] = {};
    std::string s = "SELECT ";
    std::vector<FARPTR> columns;
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
        tagTPLOBJREC* r = n->record.get();
        if (r->kind == rpt::kKindSortKey) {
            auto* k = reinterpret_cast<tagSORTKEYREC*>(r);
            if (k->position >= 0 && k->position < 10) slots[k->position] = k;
            continue;
        }
        if (!n->eval->column) continue;
        if (r->kind == rpt::kKindDbField) {
            auto* f = reinterpret_cast<tagDBFIELDREC*>(r);
            tagTABLENODE* t = find_table(job, f->tableId);
            if (!t) continue;
            if (!columns.empty()) s += ", ";
            // The second name may fill all 64 characters without a closing zero, hence the bounded
            // length. When it is empty, the field's own name is selected.
            const std::string second(f->secondName, strnlen(f->secondName, 64));
            s += ident(alias_of(t)) + "." + ident(second.empty() ? field_name(f) : second);
        } else if (r->kind == rpt::kKindCalcField &&
                   reinterpret_cast<tagCALCFIELDREC*>(r)->calcClass == 1) {
            if (!columns.empty()) s += ", ";
            s += far_text(reinterpret_cast<tagCALCFIELDREC*>(r)->script.v);
        } else {
            continue;
        }
        columns.push_back(static_cast<FARPTR>(r->node.v));
        // The mark becomes the column's number in the SELECT list. The handle is already in the
        // list, so numbering starts at 1 and 0 still means that the object is not fetched.
        n->eval->column = static_cast<SHORT>(columns.size());
        new_value_buffer(n);
    }
    s += " FROM ";
    bool any = false;
    for (tagTABLENODE* t = first; t; t = t->next.get()) {
        const SHORT cls = conn_class(t);
        if (cls != 0 && cls != 1) continue;
        if (any) s += ", ";
        any = true;
        const std::string name(far_text(t->record->name.v));
        const std::string u = upper(name);
        // A table whose stored name contains ".QRY" or ".~RY", in either case, is listed by its
        // alias; the others go in as stored.
        s += (u.find(".~RY") != std::string::npos || u.find(".QRY") != std::string::npos)
                 ? ident(alias_of(t))
                 : table_name(name);
        if (b.separate) break;
    }
    // With a single table in FROM, a relation would refer to a table the statement does not list,
    // so the whole WHERE part is left out, the criteria too.
    if (!b.separate) {
        bool first_condition = true;
        // Called once a condition is certain to follow, so a skipped relation leaves no stray
        // WHERE or AND behind.
        auto condition = [&] {
            s += first_condition ? " WHERE " : " AND ";
            first_condition = false;
        };
        for (tagLISTELEM* e = job->relations.get(); e; e = e->next.get()) {
            auto* rel = at<tagRELATIONREC>(e->record);
            if (!rel || rel->table2 == kNone) continue;
            tagTABLENODE* t1 = find_table(job, rel->table1);
            tagTABLENODE* t2 = find_table(job, rel->table2);
            tagOBJNODE* f1 = find_object(job, rel->field1);
            tagOBJNODE* f2 = find_object(job, rel->field2);
            if (!t1 || !t2 || !f1 || !f2) continue;
            condition();
            static const char* const kCmp[] = {" = ", " < ", " <= ", " > ", " >= "};
            std::string cmp;
            // The lowest bit set decides: 1 gives " = ", 2 gives " < ", and 6, with bits 1 and 2
            // set, also gives " < ".
            for (int bit = 0; bit < 5; ++bit)
                if (rel->comparison & (1 << bit)) {
                    cmp = kCmp[bit];
                    break;
                }
            s += "(" + ident(alias_of(t1)) + "." +
                 ident(field_name(reinterpret_cast<tagDBFIELDREC*>(f1->record.get()))) + cmp +
                 ident(alias_of(t2)) + "." +
                 ident(field_name(reinterpret_cast<tagDBFIELDREC*>(f2->record.get()))) + ")";
        }
        if (tagCRITERIAREC* c = find_criteria(job, 1)) {
            condition();
            // The parentheses keep an OR inside the criteria text from binding more loosely than
            // the AND that joins it to the relations.
            s += "(" + std::string(far_text(c->text.v)) + ")";
        }
    }
    bool any_key = false;
    // The first empty slot ends the list: with keys at positions 0, 1 and 3, only 0 and 1 are
    // sorted on.
    for (int slot = 0; slot < 10 && slots[slot]; ++slot) {
        tagSORTKEYREC* k = slots[slot];
        tagOBJNODE* f = find_object(job, k->fieldId);
        if (!f) continue;
        std::string key;
        tagTPLOBJREC* fr = f->record.get();
        if (fr->kind == rpt::kKindCalcField) {
            auto* c = reinterpret_cast<tagCALCFIELDREC*>(fr);
            if (c->calcClass != 1) continue;
            key = far_text(c->script.v);
        } else if (fr->kind == rpt::kKindDbField) {
            auto* df = reinterpret_cast<tagDBFIELDREC*>(fr);
            tagTABLENODE* t = find_table(job, df->tableId);
            if (!t) continue;
            key = ident(alias_of(t)) + "." + ident(field_name(df));
        } else {
            continue;
        }
        // Written only after the key has proved usable, so skipped keys leave neither an empty
        // ORDER BY nor an extra comma.
        s += any_key ? ", " : " ORDER BY ";
        any_key = true;
        s += key;
        if (k->ascending == 0) s += " DESC ";
    }
    conn->statement.v = rpt::far_strdup_in(s, std::max<std::size_t>(60000, s.size() + 1));
    conn->columns = columns.empty() ? 0 : far_alloc(columns.size() * 4);
    if (!columns.empty())
        std::memcpy(at<FARPTR>(conn->columns), columns.data(), columns.size() * 4);
    conn->columnCount = static_cast<SHORT>(columns.size());
}

// Numbers a table's objects by their place in its own list, starting at 1. An empty entry still
// uses up its number, so objects at places 0 and 2 become columns 1 and 3.
void number_table_objects(tagTABLENODE* t) {
    auto* list = at<FARPTR>(t->record->objects);
    for (int i = 0; list && i < t->record->objectCount; ++i) {
        auto* n = at<tagOBJNODE>(list[i]);
        if (!n) continue;
        new_value_buffer(n);
        n->eval->column = static_cast<SHORT>(i + 1);
    }
}

bool is_second_table(tagJOBREC* job, DWORD table) {
    for (tagLISTELEM* e = job->relations.get(); e; e = e->next.get())
        if (auto* rel = at<tagRELATIONREC>(e->record); rel && rel->table2 == table) return true;
    return false;
}

}  // namespace

// Works in a fixed order: choose between one statement and separate fetching, set up the query
// results' connections, clear the old statements, move the root table to the front, mark the
// columns, then build. The later steps depend on the flag and on which table is first, so neither
// may change after the marking.
void rebuild_sql(tagJOBREC* job) {
    tagTABLENODE* first = job->tables.get();
    if (!first) return;
    // 1 means fetching table by table. It is set when the tables do not all share the first one's
    // connection, or when a connection's class is 3, 5, 6 or 7.
    SHORT flag = 0;
    const FARPTR first_conn = first->cursor->connection;
    for (tagTABLENODE* t = first; t; t = t->next.get()) {
        if (t->cursor->connection != first_conn) flag = 1;
        const SHORT cls = conn_class(t);
        if (cls == 3 || cls == 5 || cls == 6 || cls == 7) flag = 1;
    }
    const bool has_relations = job->relations.v != 0;
    bool has_crosstab = false;
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get())
        has_crosstab = has_crosstab || n->record->kind == rpt::kKindCrossTab;
    for (tagTABLENODE* t = first; t; t = t->next.get()) {
        if (t->record->kind != rpt::kKindQueryResult) continue;
        tagCONNECTREC* c = connection_of(t);
        if (!c) continue;
        c->kind = 14;
        // A query result starts as class 5 and becomes class 0, which can take part in a
        // statement, only if the job has relations or a cross-tab, or sorts on one of the result's
        // fields by a key whose queryPlaced is 0.
        c->connClass = 5;
        bool sorted = false;
        auto* list = at<FARPTR>(t->record->objects);
        for (tagOBJNODE* n = job->objects.get(); n && !sorted; n = n->next.get()) {
            if (n->record->kind != rpt::kKindSortKey) continue;
            auto* k = reinterpret_cast<tagSORTKEYREC*>(n->record.get());
            if (k->queryPlaced != 0) continue;
            for (int i = 0; list && i < t->record->objectCount; ++i)
                if (auto* o = at<tagOBJNODE>(list[i]); o && o->record->id == k->fieldId)
                    sorted = true;
        }
        if (has_relations || sorted || has_crosstab) {
            c->connClass = 0;
            // Takes over the handles of the first connection of class 0 and kind 14. As c has just
            // become one itself, the search may end at c; nothing is copied then, and DQCONNECT
            // opens it if it has no environment yet.
            for (FARPTR p = lib().connections; p; p = at<tagCONNECTREC>(p)->next) {
                tagCONNECTREC* o = at<tagCONNECTREC>(p);
                if (o->connClass == 0 && o->kind == 14) {
                    if (o != c) {
                        c->environment = o->environment;
                        c->connection = o->connection;
                    }
                    break;
                }
            }
            if (!c->environment) rpt::DQCONNECT(job, c);
            t->cursor->reread = 1;
            number_table_objects(t);
            // With relations, the result is joined in one statement, which overrides the flag
            // found above.
            if (has_relations) flag = 0;
        } else {
            t->cursor->reread = 0;
        }
    }
    // Tables can share a connection, so the pointers are zeroed as soon as they are freed; the
    // next table would otherwise free them a second time.
    for (tagTABLENODE* t = first; t; t = t->next.get()) {
        if (tagCONNECTREC* c = connection_of(t)) {
            far_free(c->statement.v);
            c->statement.v = 0;
            far_free(c->columns);
            c->columns = 0;
            c->columnCount = 0;
        }
    }
    if (job->printer) job->printer->separateFetch = flag;
    if (flag == 1 && has_relations && first->next) {
        // The root table of the relations leads the list.
        FARPTR root = 0;
        // The root is the first table that is not the second table of any relation. With relations
        // A to B and B to C and the list B, C, A, it is A, and the list becomes A, B, C. If the
        // relations form a circle there may be no root, and the order stays.
        for (FARPTR p = job->tables.v; p; p = at<tagTABLENODE>(p)->next.v)
            if (!is_second_table(job, p)) {
                root = p;
                break;
            }
        if (root && root != job->tables.v) {
            rpt::FARSLOT* link = &job->tables.v;
            while (*link != root) link = &at<tagTABLENODE>(*link)->next.v;
            *link = at<tagTABLENODE>(root)->next.v;
            at<tagTABLENODE>(root)->next.v = job->tables.v;
            job->tables.v = root;
        }
        // The head of the list may have changed, and both the marking and the statement go by the
        // first table.
        first = job->tables.get();
    }
    // Mark the columns.
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
        tagTPLOBJREC* r = n->record.get();
        if (r->kind == rpt::kKindDbField) {
            tagTABLENODE* t = find_table(job, reinterpret_cast<tagDBFIELDREC*>(r)->tableId);
            const SHORT cls = t ? conn_class(t) : -1;
            // Here 1 is only a mark, which build_statement replaces with the column number. When
            // fetching separately, only the first table's fields are marked, because its statement
            // names no other table.
            n->eval->column = (cls == 0 || cls == 1) && (!flag || t == first) ? 1 : 0;
        } else if (r->kind == rpt::kKindCalcField) {
            if (reinterpret_cast<tagCALCFIELDREC*>(r)->calcClass == 1) n->eval->column = 1;
        } else {
            n->eval->column = 0;
        }
    }
    Builder b{job, flag == 1, {}, {}};
    if (flag == 0) {
        build_statement(b);
        return;
    }
    const SHORT first_cls = conn_class(first);
    for (tagTABLENODE* t = first; t; t = t->next.get()) {
        if (t == first && (first_cls == 0 || first_cls == 1)) {
            build_statement(b);
            continue;
        }
        tagCONNECTREC* c = connection_of(t);
        if (!c) continue;
        // An earlier table in this loop may have filled the same connection, so its list is freed
        // again before being replaced.
        far_free(c->columns);
        const int count = std::max<int>(0, t->record->objectCount);
        c->columns = count ? far_alloc(static_cast<std::size_t>(count) * 4) : 0;
        if (count)
            std::memcpy(at<FARPTR>(c->columns), at<FARPTR>(t->record->objects),
                        static_cast<std::size_t>(count) * 4);
        c->columnCount = static_cast<SHORT>(count);
    }
    // Must come after the marking, which set the columns of these tables' fields to 0.
    if (first_cls == 0 || first_cls == 1)
        for (tagTABLENODE* t = first->next.get(); t; t = t->next.get()) number_table_objects(t);
}

// Does nothing when some key already sorts on the group's field. Otherwise the new key goes after
// the existing ones: with two keys present it gets position 2, that is, third in ORDER BY if they
// hold 0 and 1.
void add_group_sort_key(tagJOBREC* job, const tagGROUPREC* group) {
    int keys = 0;
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
        if (n->record->kind != rpt::kKindSortKey) continue;
        ++keys;
        if (reinterpret_cast<tagSORTKEYREC*>(n->record.get())->fieldId == group->fieldId) return;
    }
    tagSORTKEYREC k{};
    new_object_defaults(&k.obj);
    k.obj.kind = rpt::kKindSortKey;
    k.obj.size = sizeof k;
    k.fieldId = group->fieldId;
    k.position = static_cast<SHORT>(keys);
    k.ascending = 1;
    k.w195 = 1;
    k.queryPlaced = 0;
    put_object(job, &k.obj);
}

// The text belongs to the first table's connection and is freed by the next rebuild_sql, so a
// caller must not keep the pointer across changes to the job. Null means that there is no job,
// table, connection or statement.
const char* TPLGETSQLQUERY(DWORD id) {
    tagJOBREC* job = job_of(id);
    if (!job || !job->tables) return nullptr;
    tagCONNECTREC* c = connection_of(job->tables.get());
    return c && c->statement ? c->statement.get() : nullptr;
}

int TPLPUTSQLQUERY(DWORD, DWORD) {
    return 0;
}

}  // namespace tpl
