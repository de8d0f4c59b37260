// Preparing a job for a print run: the objects of every section in reading
// order and in device units, section roles and heights, group levels,
// subreports and built-in values; the data engine's relations, sorts and
// column bindings; and taking all of it down again at the end of the run.
#include <algorithm>
#include <cstring>

#include "print_to_file.h"
#include "reporting/modules.h"
#include "run.h"
#include "tpl/exports.h"
#include "win/window.h"

namespace lyt {
namespace {

using rpt::tagCALCFIELDREC;
using rpt::tagCONNECTREC;
using rpt::tagGROUPREC;
using rpt::tagRELATIONREC;
using rpt::tagTABLENODE;

// A table's connection is reached through its cursor, so a table without a cursor has none. The
// null goes on to callers, which test it before reading a field.
tagCONNECTREC* connection_of(tagTABLENODE* t) {
    return t && t->cursor ? at<tagCONNECTREC>(t->cursor->connection) : nullptr;
}

// Where tables are not fetched separately, this one connection stands for the whole relation:
// end_relations frees the relation and ends the SQL through it alone.
tagCONNECTREC* first_connection(tagJOBREC* job) {
    return connection_of(job->tables.get());
}

// Siblings are taken by the loop and children by recursion. Each node owns two blocks, itself and
// the cell that holds its first child's handle, and both have to be freed here.
void free_tree(FARPTR list) {
    while (list) {
        auto* n = at<RelTreeNode>(list);
        if (!n) break;
        // Read before the node is freed, since the link to the next sibling lies inside it.
        const FARPTR next = n->next;
        if (auto* cell = at<FARPTR>(n->childCell)) free_tree(*cell);
        rpt::far_free(n->childCell);
        rpt::far_free(list);
        list = next;
    }
}

// The id may be the handle of the table node itself or the id of its record; the first node that
// fits either way is taken. 0 means that no table has it.
FARPTR table_node_of_id(tagJOBREC* job, DWORD id) {
    for (FARPTR p = job->tables.v; p; p = at<tagTABLENODE>(p)->next.v)
        if (p == id || (at<tagTABLENODE>(p)->record && at<tagTABLENODE>(p)->record->id == id))
            return p;
    return 0;
}

// The child list hangs from a 4-byte cell of its own, large enough for one handle; add_children
// writes the first child into it and free_tree releases it with the node.
FARPTR make_tree_node(FARPTR table_node) {
    const FARPTR np = rpt::far_alloc(sizeof(RelTreeNode));
    auto* n = at<RelTreeNode>(np);
    auto* t = at<tagTABLENODE>(table_node);
    n->table = t ? t->record.v : 0;
    n->one = 1;
    n->childCell = rpt::far_alloc(4);
    n->mode = 2;
    n->tableNode = table_node;
    return np;
}

// Children of a node: one per relation out of its table. A table already on
// the path from the root is not entered again, so relations that lead in a
// circle end.
void add_children(tagJOBREC* job, FARPTR np, std::vector<FARPTR>& path) {
    auto* n = at<RelTreeNode>(np);
    // The link is the place where the next child's handle goes: first the node's cell, later the
    // next field of the child added last. The children thus stand in the order of the relations.
    rpt::FARSLOT* link = at<rpt::FARSLOT>(n->childCell);
    for (rpt::tagLISTELEM* e = job->relations.get(); e; e = e->next.get()) {
        auto* rel = at<tagRELATIONREC>(e->record);
        if (!rel || table_node_of_id(job, rel->table1) != n->tableNode) continue;
        const FARPTR second = table_node_of_id(job, rel->table2);
        // Only the path is searched, not the whole tree. With relations A to B, A to C, B to D and
        // C to D, table D gets a node under B and another under C, while a relation from D back to
        // A is passed over.
        if (!second || std::find(path.begin(), path.end(), second) != path.end()) continue;
        const FARPTR child = make_tree_node(second);
        *link = child;
        link = &at<RelTreeNode>(child)->next;
        // A relation without a first field still gives a child node, but leaves the cursor of the
        // second table as it is.
        if (rel->field1 && rel->field1 != kNone) {
            auto* cur = at<tagTABLENODE>(second)->cursor.get();
            // Only an empty slot is filled: when several relations lead into one table, the first
            // one met keeps the cursor.
            if (cur && !rpt::peek<FARPTR>(cur, rpt::kCursorRelation))
                rpt::poke<FARPTR>(cur, rpt::kCursorRelation, e->record);
            tagOBJNODE* from = object_by_id(job, rel->field1);
            if (cur && from && !rpt::peek<FARPTR>(cur, rpt::kCursorFromField))
                rpt::poke<FARPTR>(cur, rpt::kCursorFromField, from->record->node.v);
        }
        // Pushed for the recursion only and popped after it, so that the path holds just the
        // tables from the root down to the node in hand and brothers do not block each other.
        path.push_back(second);
        add_children(job, child, path);
        path.pop_back();
        n = at<RelTreeNode>(np);
    }
}

void build_tree(tagJOBREC* job) {
    // A tree left from an earlier call is released first, so the function may be called again for
    // the same job.
    free_tree(job->relationTree);
    job->relationTree = 0;
    if (!job->tables) return;
    // Without separate fetches the tree is a single node for the first table, the same table that
    // setup_engine alone binds in that case.
    if (!job->printer || job->printer->separateFetch == 0) {
        job->relationTree = make_tree_node(job->tables.v);
        return;
    }
    FARPTR last = 0;
    for (FARPTR p = job->tables.v; p; p = at<tagTABLENODE>(p)->next.v) {
        bool reached = false;
        // A table is a root when no relation leads into it. With relations A to B and B to C, only
        // A is a root; B and C are entered below it.
        for (rpt::tagLISTELEM* e = job->relations.get(); e; e = e->next.get())
            if (auto* rel = at<tagRELATIONREC>(e->record);
                rel && table_node_of_id(job, rel->table2) == p)
                reached = true;
        if (reached) continue;
        const FARPTR root = make_tree_node(p);
        // Roots are chained through next just as children are, so one call of free_tree on the
        // first root releases them all.
        if (last)
            at<RelTreeNode>(last)->next = root;
        else
            job->relationTree = root;
        last = root;
        std::vector<FARPTR> path{p};
        add_children(job, root, path);
    }
}

// Has to run before set_related_flags, which writes the slot at 328 that is cleared here;
// setup_engine keeps that order.
void reset_cursor(tagTABLENODE* t) {
    auto* cur = t->cursor.get();
    if (!cur) return;
    auto* b = reinterpret_cast<BYTE*>(cur);
    rpt::poke<SHORT>(b, 318, -1);
    for (std::size_t off : {320u, 322u, 324u, 326u, 48u}) rpt::poke<SHORT>(b, off, 0);
    std::memset(b + 334, 0, 12);
    rpt::poke<FARPTR>(b, 50, 0);
    rpt::poke<SHORT>(b, 328, 0);
}

// A server table is read by key when every key column of it is matched, by
// exact name, by the second field of a relation into it whose field flags
// have bit 0 set.
bool key_columns_matched(tagJOBREC* job, FARPTR table) {
    tagTABLENODE* t = at<tagTABLENODE>(table);
    auto* descs = at<FARPTR>(t->record->storedDesc);
    // The stored count is held to what the block can contain, at 4 bytes a handle: a count of 12
    // over a block of 40 bytes reads 10 descriptions. Without a block the count is 0 and the loop
    // does not run.
    const int count =
        descs ? std::min<int>(t->record->storedCount,
                              static_cast<int>(rpt::far_size(t->record->storedDesc) / 4))
              : 0;
    for (int i = 0; i < count; ++i) {
        auto* d = at<rpt::tagCOLDESCREC>(descs[i]);
        if (!d || d->keyPart > 0) continue;
        bool matched = false;
        for (rpt::tagLISTELEM* e = job->relations.get(); e && !matched; e = e->next.get()) {
            auto* rel = at<tagRELATIONREC>(e->record);
            if (!rel || table_node_of_id(job, rel->table2) != table) continue;
            tagOBJNODE* f = object_by_id(job, rel->field2);
            // The kind has to be tested before the cast below, because only a database field's
            // record has the flags and name that are read from it.
            if (!f || !f->record || f->record->kind != rpt::kKindDbField) continue;
            auto* db = reinterpret_cast<rpt::tagDBFIELDREC*>(f->record.get());
            matched = (db->flags & 1) &&
                      rpt::far_text(db->name.v) == std::string_view(d->name, strnlen(d->name, 51));
        }
        if (!matched) return false;
    }
    return true;
}

// A second field that is missing or is not a database field counts as position 0, so
// order_relations puts it behind the positive positions of the same table.
SHORT key_position(tagJOBREC* job, const tagRELATIONREC* rel) {
    tagOBJNODE* f = object_by_id(job, rel->field2);
    if (!f || !f->record || f->record->kind != rpt::kKindDbField) return 0;
    return reinterpret_cast<rpt::tagDBFIELDREC*>(f->record.get())->keyPart;
}

// Relations into the same table follow each other, by the key position of
// their second field, highest first.
void order_relations(tagJOBREC* job) {
    std::vector<FARPTR> taken;
    for (FARPTR e = job->relations.v; e; e = at<rpt::tagLISTELEM>(e)->next.v) {
        auto* rel = at<tagRELATIONREC>(at<rpt::tagLISTELEM>(e)->record);
        // The end of the list is the default place; a relation without a record stays there, as
        // the search below is skipped for it.
        std::size_t at_ = taken.size();
        for (std::size_t i = 0; rel && i < taken.size(); ++i) {
            auto* other = at<tagRELATIONREC>(at<rpt::tagLISTELEM>(taken[i])->record);
            // The relation goes in front of the first one into the same table with a lower
            // position. Three relations into one table with positions 1, 3 and 2 become 3, 1 and
            // then 3, 2, 1. Equal positions keep their order, since only a lower one is passed.
            if (other && other->table2 == rel->table2 &&
                key_position(job, other) < key_position(job, rel)) {
                at_ = i;
                break;
            }
        }
        taken.insert(taken.begin() + static_cast<std::ptrdiff_t>(at_), e);
        // Leaves before any link is rewritten, so the job's list stays as it was found.
        if (taken.size() > 10000) return;  // a list that does not end
    }
    // The links are rewritten only now, after the loop that follows them has ended.
    job->relations.v = taken.empty() ? 0 : taken.front();
    for (std::size_t i = 0; i < taken.size(); ++i)
        at<rpt::tagLISTELEM>(taken[i])->next.v = i + 1 < taken.size() ? taken[i + 1] : 0;
}

void set_related_flags(tagJOBREC* job) {
    for (FARPTR p = job->tables.v; p; p = at<tagTABLENODE>(p)->next.v) {
        tagTABLENODE* t = at<tagTABLENODE>(p);
        if (!t->record || !t->cursor) continue;
        const int kind = t->record->kind;
        bool into = false;
        for (rpt::tagLISTELEM* e = job->relations.get(); e; e = e->next.get())
            if (auto* rel = at<tagRELATIONREC>(e->record);
                rel && table_node_of_id(job, rel->table2) == p)
                into = true;
        // The data engine follows a relation only by key, so every table a
        // relation leads into is read by key, not only server tables.
        SHORT related = into ? 1 : 0;
        // For a table of kind 3 a relation into it is not enough: one key column left unmatched
        // turns the flag back to 0.
        if (kind == 3 && into) related = key_columns_matched(job, p) ? 1 : 0;
        rpt::poke<SHORT>(t->cursor.get(), 328, related);
    }
}

// Has to run before prepare_objects, which sorts the object lists made here. The lists are filled
// in the order of the job's objects.
void prepare_sections(tagJOBREC* job) {
    PrintState* st = state_of(job);
    const int ry = job->printer ? job->printer->logPixelsY : 0;
    for (tagSECNODE* s = job->sections.get(); s; s = s->next.get()) {
        // The old list is dropped and the count set to 0, so that a second preparation does not
        // append to the handles of the first.
        rpt::far_free(s->objects);
        s->objects = 0;
        s->objectCount = 0;
        s->grown = 0;
        s->printing = 0;
    }
    for (FARPTR np = job->objects.v; np; np = at<tagOBJNODE>(np)->next.v) {
        tagOBJNODE* n = at<tagOBJNODE>(np);
        if (!n->record) continue;
        const DWORD sp = n->record->section;
        tagSECNODE* s = sp && sp != kNone ? section_of(sp) : nullptr;
        if (!s) continue;
        // The list grows by one 4-byte handle for each object, and the count is raised only after
        // the handle is stored.
        s->objects = rpt::far_realloc(s->objects, static_cast<std::size_t>(s->objectCount + 1) * 4);
        at<FARPTR>(s->objects)[s->objectCount] = np;
        ++s->objectCount;
    }
    for (FARPTR p = job->sections.v; p; p = at<tagSECNODE>(p)->next.v) {
        tagSECNODE* s = at<tagSECNODE>(p);
        if (!s->record) continue;
        // The record's height times the dots per inch gives device units, with the fraction cut
        // off: 1.25 at 300 gives 375. Without a printer the resolution is 0, and so is each
        // height.
        s->height = static_cast<SHORT>(s->record->height * static_cast<float>(ry));
        const WORD role = s->record->role;
        using namespace rpt;
        // Roles are bits, and a header or footer needs two of them together. When several sections
        // have the same role, the last one in the list is kept.
        if ((role & kRoleReport) && (role & kRoleHeader)) st->reportHeader = p;
        if ((role & kRoleReport) && (role & kRoleFooter)) st->reportFooter = p;
        if (role & kRoleDetail) st->detail = p;
        if ((role & kRolePage) && (role & kRoleFooter)) st->pageFooter = p;
        if ((role & kRolePage) && (role & kRoleHeader)) st->pageHeader = p;
    }
    tagSECNODE* ph = at<tagSECNODE>(st->pageHeader);
    // A hidden page header takes up no room, so its height counts as 0.
    st->pageHeaderHeight = ph && ph->record && ph->record->visible ? ph->height : 0;
}

void clear_eval(tagTPLOBJREC* rec, tagEVALREC* ev) {
    ev->groupValue = ev->prevGroupValue = ev->value = ev->prevValue = 0;
    ev->work1 = ev->work2 = 0;
    ev->counter = 0;
    ev->loaded = ev->mark = ev->composite = ev->redNow = 0;
    // The text buffers keep their blocks and are only zeroed over their full size, while the group
    // texts below are freed and their handles set to 0.
    if (char* t = ev->text.get()) std::memset(t, 0, rpt::far_size(ev->text.v));
    if (auto* t = at<char>(ev->prevText)) std::memset(t, 0, rpt::far_size(ev->prevText));
    rpt::far_free(ev->groupText);
    rpt::far_free(ev->prevGroupText);
    ev->groupText = ev->prevGroupText = 0;
    // The picture is read for at most 64 characters and copied into a string, because strstr needs
    // a terminator that a full field may lack. A picture such as "0.00;[Red]-0.00" gives 1; the
    // match depends on case.
    if (rec->kind == rpt::kKindDbBox || rec->kind == rpt::kKindCalcBox)
        ev->redAllowed =
            std::strstr(std::string(rec->picture, strnlen(rec->picture, 64)).c_str(), "Red") ? 1
                                                                                             : 0;
}

void prepare_objects(tagJOBREC* job) {
    PrintState* st = state_of(job);
    const int rx = job->printer ? job->printer->logPixelsX : 0;
    const int ry = job->printer ? job->printer->logPixelsY : 0;
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
        tagTPLOBJREC* rec = n->record.get();
        tagEVALREC* ev = n->eval.get();
        if (!rec || !ev) continue;
        // Template coordinates are 1/72 inch. At 300 dots per inch, 36 becomes 150 and 5 becomes
        // 21, since mul_div rounds 20.83 up.
        ev->rect.left = static_cast<SHORT>(mul_div(rec->rect.left, rx, 72));
        ev->rect.right = static_cast<SHORT>(mul_div(rec->rect.right, rx, 72));
        ev->rect.top = static_cast<SHORT>(mul_div(rec->rect.top, ry, 72));
        ev->rect.bottom = static_cast<SHORT>(mul_div(rec->rect.bottom, ry, 72));
        // Both rectangles start out equal; whoever moves the prepared place, as open_subreport
        // does, has to copy it here again.
        ev->designRect = ev->rect;
        ev->resume = ev->remaining = 0;
        const DWORD kind = rec->kind;
        if (kind == rpt::kKindCrossTab) {
            convert_cells(job, n);
            st->crossTabPass = 1;
        }
        // The pass is asked for only by a report-wide aggregate; find_record_objects gathers
        // objects with this flag and kind as summary aggregates, whether report-wide or not.
        if (kind == rpt::kKindCalcField && ev->aggFlag == 0x8000 && ev->aggKind == 4 &&
            ev->reportWide == -1)
            st->summaryPass = 1;
        if (kind == rpt::kKindDbBox || kind == rpt::kKindDbField || kind == rpt::kKindCalcField ||
            kind == rpt::kKindSummary || kind == rpt::kKindCalcBox)
            clear_eval(rec, ev);
        if (kind == rpt::kKindBuiltIn) {
            auto* c = reinterpret_cast<tagCALCFIELDREC*>(rec);
            // The built-in with id -3 is not run here: its node is noted in the print state and
            // its value starts at 0. The other built-ins run once now and are marked as loaded.
            if (c->builtinId == -3) {
                st->pageField = rec->node.v;
                ev->value = 0;
            } else {
                rpt::VKBRUNSCRIPT(job, c->code.v, n);
                ev->loaded = 1;
            }
        }
    }
    // Reading order: top to bottom, then left to right.
    for (tagSECNODE* s = job->sections.get(); s; s = s->next.get()) {
        auto* arr = at<FARPTR>(s->objects);
        if (!arr) continue;
        // The top weighs 100000 times the left, more than a 16-bit left can reach, so left decides
        // only between equal tops: top 2, left 50 gives 200050 and comes before top 3, left 0 with
        // 300000.
        auto key = [](FARPTR p) {
            tagOBJNODE* n = at<tagOBJNODE>(p);
            return n && n->eval
                       ? static_cast<int32_t>(n->eval->rect.top * 100000 + n->eval->rect.left)
                       : 0;
        };
        // The sort is stable, so objects at the same place keep the order of the job's list.
        std::stable_sort(arr, arr + s->objectCount,
                         [&](FARPTR a, FARPTR b) { return key(a) < key(b); });
    }
}

void prepare_groups(tagJOBREC* job) {
    PrintState* st = state_of(job);
    // Groups and sort keys of an earlier run are cleared first, since the loop below writes only
    // the levels it finds.
    std::memset(st->group, 0, sizeof st->group);
    std::memset(st->sortKey, 0, sizeof st->sortKey);
    st->groupCount = 0;
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
        if (!n->record) continue;
        if (n->record->kind == rpt::kKindGroup) {
            const int level = reinterpret_cast<tagGROUPREC*>(n->record.get())->level;
            // There are ten levels, 0 to 9; a group outside them is neither stored nor counted.
            if (level < 0 || level > 9) continue;
            st->group[level] = n->record->node.v;
            ++st->groupCount;
            st->due[level][0] = 1;
        } else if (n->record->kind == rpt::kKindSortKey) {
            const int level = reinterpret_cast<rpt::tagSORTKEYREC*>(n->record.get())->position;
            if (level >= 0 && level <= 9) st->sortKey[level] = n->record->node.v;
        }
    }
}

}  // namespace

PrintRun the_print_run;
PrintState no_print_state{};

// Climbs through the parent ids that open_subreport sets, so that a subreport finds the print
// state of the run it belongs to. It stops at a job whose parent is 0 or not found, and after 16
// steps at the latest, so parents that lead in a circle end. A null job gives null.
tagJOBREC* top_job(tagJOBREC* job) {
    for (int depth = 0; job && depth < 16; ++depth) {
        const FARPTR id = state_of(job)->parent;
        tagJOBREC* parent = id ? GETJOB(id) : nullptr;
        if (!parent) return job;
        job = parent;
    }
    return job;
}

tagJOBREC* find_run_job() {
    PrintRun& r = run();
    // The job is kept with the id and the change count it was looked up under. With job id 0 a
    // null is kept, without calling GETJOB.
    r.keptJob = {r.jobId, rpt::far_changes(), r.jobId ? GETJOB(r.jobId) : nullptr};
    return r.keptJob.job;
}

tagOBJNODE* find_object_by_id(tagJOBREC* job, DWORD id) {
    if (!job || id == 0 || id == kNone) return nullptr;
    PrintRun& r = run();
    for (FARPTR p = job->objects.v; p;) {
        tagOBJNODE* n = at<tagOBJNODE>(p);
        if (!n) break;
        const tagTPLOBJREC* rec = n->record.get();
        if (rec && rec->id == id) {
            // The job id is part of the key, because the search covers one job's list only and a
            // subreport has a list of its own.
            if (r.job) r.objectsById.keep(job->jobId, id, p);
            return n;
        }
        p = n->next.v;
    }
    // A node kept for the id no longer has it.
    if (r.job) r.objectsById.keep(job->jobId, id, 0);
    return nullptr;
}

// Sorts the job's objects by the work they need and keeps the result for the job while a run is
// on. A kept result is handed out again as long as it is current; otherwise the whole list is
// walked anew.
RecordObjects& find_record_objects(tagJOBREC* job) {
    PrintRun& r = run();
    if (r.job)
        if (RecordObjects* kept = r.recordObjects.find(job->jobId); kept && kept->current())
            return *kept;
    RecordObjects found;
    found.scriptChanges = rpt::vkb_script_changes;
    for (FARPTR p = job->objects.v; p;) {
        tagOBJNODE* n = at<tagOBJNODE>(p);
        if (!n) break;
        tagTPLOBJREC* rec = n->record.get();
        tagEVALREC* ev = n->eval.get();
        if (rec && ev) {
            const DWORD kind = rec->kind;
            auto* c = reinterpret_cast<tagCALCFIELDREC*>(rec);
            if ((kind == rpt::kKindCalcField || kind == rpt::kKindSummary) && c->calcClass == 0) {
                // Flagged aggregates go by their kind: 4 to the summary list, the rest to the
                // printing list. Of the unflagged objects only calculated fields become scripts,
                // without the built-in -3, whose value prepare_objects does not compute by script
                // either.
                if (ev->aggFlag == 0x8000)
                    (ev->aggKind == 4 ? found.summaryAggregates : found.printingAggregates)
                        .push_back({n, c, ev});
                else if (kind == rpt::kKindCalcField && c->builtinId != -3)
                    found.scripts.push_back({n, c, ev});
            }
            // Apart from the lists above: a calculated field may stand both here and among the
            // scripts.
            if (kind == rpt::kKindDbField || kind == rpt::kKindCalcField)
                found.values.push_back({ev});
        }
        p = n->next.v;
    }
    // Without a running job the result lies in a single shared place, so the reference returned is
    // good only until the next such call.
    if (!r.job) return r.unkept = std::move(found);
    return r.recordObjects.keep(job->jobId, std::move(found));
}

tagSECNODE* section_of(FARPTR node) {
    return at<tagSECNODE>(node);
}

// Multiplies in 64 bits, so the product cannot overflow before the division, and gives -1 for a
// zero divisor.
int mul_div(int a, int b, int c) {
    if (c == 0) return -1;
    const long long p = static_cast<long long>(a) * b;
    // Adding half the divisor, with the sign of the product, rounds halves away from zero: 5 * 300
    // / 72 is (1500 + 36) / 72 = 21, and -5 gives -21.
    const long long half = (c > 0 ? c : -c) / 2;
    return static_cast<int>((p >= 0) == (c > 0) ? (p + (p >= 0 ? half : -half)) / c
                                                : (p + (p >= 0 ? half : -half)) / c);
}

// Pairs the node handle of a subreport object with the id of the job opened for it. open_subreport
// adds to the list; end_run closes the jobs and empties it.
std::vector<std::pair<FARPTR, DWORD>>& subreports() {
    static std::vector<std::pair<FARPTR, DWORD>> s;
    return s;
}

namespace {

// Opens and prepares the report a subreport object names; it is laid out
// nowhere, and closed at the end of the run.
void open_subreport(tagJOBREC* job, tagOBJNODE* n) {
    const std::size_t room = rpt::far_size(n->record.v);
    // The report's name starts at byte 179 of the record, so a record of 179 bytes or fewer has
    // none. The length left also bounds the search for the terminator.
    if (room <= 179) return;
    const char* p = reinterpret_cast<const char*>(n->record.get()) + 179;
    const std::string name(p, strnlen(p, room - 179));
    if (name.empty()) return;
    const DWORD id = DOOPENREPORT(name.c_str(), 0, 0, "", "", 0);
    tagJOBREC* sub = id ? GETJOB(id) : nullptr;
    if (!sub) return;
    const FARPTR self = n->record->node.v;
    // Listed as soon as it is open, so that end_run closes it.
    subreports().push_back({self, id});
    // The same three steps as for the main job, but subreports inside this one are not opened, as
    // only prepare_job looks for them.
    prepare_sections(sub);
    prepare_objects(sub);
    prepare_groups(sub);
    const SHORT left = n->eval ? n->eval->rect.left : 0;
    const SHORT right = n->eval ? n->eval->rect.right : 0;
    for (tagOBJNODE* o = sub->objects.get(); o; o = o->next.get()) {
        if (!o->eval) continue;
        // Moves the object to the right by the left edge of the subreport object, in device units:
        // 40 inside a subreport at 150 becomes 190.
        o->eval->rect.left = static_cast<SHORT>(o->eval->rect.left + left);
        o->eval->rect.right = static_cast<SHORT>(o->eval->rect.right + left);
        o->eval->designRect = o->eval->rect;
    }
    setup_engine(sub);
    PrintState* st = state_of(sub);
    // The parent job by its id: job records are TPL's, reached through GETJOB.
    st->parent = job->jobId;
    // Hides the subreport's own page header and footer by changing the records of the job just
    // opened.
    for (FARPTR f : {state_of(sub)->pageHeader, state_of(sub)->pageFooter})
        if (tagSECNODE* s = section_of(f); s && s->record) s->record->visible = 0;
    st->leftMargin = static_cast<SHORT>(st->leftMargin + left);
    st->right = static_cast<SHORT>(st->right + right);
}

}  // namespace

void prepare_job(tagJOBREC* job, DrawContext*, bool subreport) {
    // The sections' lists of objects are made and sorted again.
    run().sectionPlans.clear();
    prepare_sections(job);
    // Marks the whole active window as up to date, so that no repaint is pending for it.
    if (!subreport) win::ValidateRect(win::GetActiveWindow(), nullptr);
    prepare_objects(job);
    prepare_groups(job);
    if (subreport) return;
    // Comes after prepare_objects, because open_subreport reads the device rectangle of the
    // subreport object to shift what is inside it.
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get())
        if (n->record && n->record->kind == rpt::kKindSubReport) open_subreport(job, n);
}

void setup_engine(tagJOBREC* job) {
    if (!job->tables) return;
    tagCONNECTREC* first = first_connection(job);
    rpt::DQRELATEINIT(job, first, nullptr);
    bool lock = false;
    for (tagTABLENODE* t = job->tables.get(); t; t = t->next.get()) {
        // The cursor is cleared before its table gets a sort file and columns, and before
        // build_tree and set_related_flags write into it.
        reset_cursor(t);
        tagCONNECTREC* c = connection_of(t);
        rpt::DQCREATESORTTEMP(job, c, t, TPLGETIPCMSGID(), 0);
        send_status("Preview Initializing...");
        if (c && c->connClass == 3) lock = true;
    }
    // Locked once for the job, however many of its tables are on a connection of class 3;
    // end_relations unlocks once in the same way.
    if (lock) rpt::DQCONNECTLOCK(1);
    const bool separate = job->printer && job->printer->separateFetch;
    for (tagTABLENODE* t = job->tables.get(); t; t = t->next.get()) {
        rpt::DQBINDCOL(job, connection_of(t), t);
        if (!separate) break;
    }
    // The tree follows the relations in the order they had before order_relations rearranges them.
    build_tree(job);
    if (separate && job->relations) order_relations(job);
    if (separate) set_related_flags(job);
    run().dataEnded = false;
}

// Undoes setup_engine along the same split: with separate fetches the SQL of each table is ended,
// otherwise the one relation is freed and the SQL of the first connection ended.
void end_relations(tagJOBREC* job) {
    if (!job->tables) return;
    const bool separate = job->printer && job->printer->separateFetch;
    bool closed = false;
    for (tagTABLENODE* t = job->tables.get(); t; t = t->next.get()) {
        tagCONNECTREC* c = connection_of(t);
        if (c && c->connClass == 3) {
            rpt::DQCLOSEFILE(job, nullptr, t);
            closed = true;
        }
        if (separate) rpt::DQENDSQL(job, c);
    }
    if (closed) rpt::DQCONNECTLOCK(0);
    if (!separate) {
        rpt::DQRELATEFREE(job, first_connection(job), nullptr);
        rpt::DQENDSQL(job, first_connection(job));
    }
}

void end_run(tagJOBREC* job) {
    run().sectionPlans.clear();
    free_pages();
    end_relations(job);
    // Temporary relations of the run lead to no table.
    for (bool again = true; again;) {
        // A deletion changes the list being walked, so the search starts again at its head after
        // each one and stops when a full pass finds no such relation.
        again = false;
        for (rpt::tagLISTELEM* e = job->relations.get(); e; e = e->next.get()) {
            auto* rel = at<tagRELATIONREC>(e->record);
            if (rel && rel->table2 == kNone) {
                TPLDELETERELATION(job->jobId, rel->obj.id);
                again = true;
                break;
            }
        }
    }
    remove_cross_tab_files();
    for (const auto& [node, id] : subreports()) {
        // The subreport's relations are ended while its job is still open; closing the report
        // comes after.
        if (tagJOBREC* sub = GETJOB(id)) end_relations(sub);
        DOCLOSEREPORT(id, 0);
    }
    subreports().clear();
    // Closing also writes the texts still pending for the file, so it must not be left out at the
    // end of a run.
    if (state_of(job)->printToFile) close_output_file(job);
    free_tree(job->relationTree);
    // Without this, build_tree would free the same nodes again in the next run.
    job->relationTree = 0;
    for (tagSECNODE* s = job->sections.get(); s; s = s->next.get()) {
        s->grown = 0;
        s->printing = 0;
    }
}

}  // namespace lyt
