// Column descriptors: the stored descriptors of server tables, rebuilt to the
// columns a report uses, and the reference check through scripts.
#include <cctype>
#include <vector>

#include "internal.h"
#include "win/text.h"

namespace tpl {
namespace {

// Takes what follows the first tab, so "x\tORDERS" gives "ORDERS"; a name without a tab goes
// through file_part instead.
std::string table_part(std::string_view name) {
    if (auto tab = name.find('\t'); tab != std::string_view::npos)
        return std::string(name.substr(tab + 1));
    return file_part(name);
}

// Decides whether rebuild_descriptors keeps a column. Calculated fields pass without a search.
// Another object needs a database box or group with its id, a relation that has it on either side,
// or an entry in the job's script names.
bool referenced(tagJOBREC* job, const tagOBJNODE* node, FARPTR nodep, const tagTABLENODE* table) {
    const tagTPLOBJREC* r = node->record.get();
    const DWORD id = r->id;
    if (r->kind == rpt::kKindCalcField) return true;
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
        const tagTPLOBJREC* o = n->record.get();
        if ((o->kind == rpt::kKindDbBox &&
             reinterpret_cast<const rpt::tagBOXREC*>(o)->fieldId == id) ||
            (o->kind == rpt::kKindGroup && reinterpret_cast<const tagGROUPREC*>(o)->fieldId == id))
            return true;
    }
    for (tagLISTELEM* e = job->relations.get(); e; e = e->next.get()) {
        const auto* rel = at<tagRELATIONREC>(e->record);
        if (rel && (rel->field1 == id || rel->field2 == id)) return true;
    }
    const auto* f = reinterpret_cast<const tagDBFIELDREC*>(r);
    // Script names are looked up as table!field: field CITY of table ORDERS is sought as
    // "ORDERS!CITY".
    const std::string key =
        table_part(far_text(table->record->name.v)) + "!" + std::string(far_text(f->name.v));
    (void)nodep;
    return name_refs(job).count(key) != 0;
}

// Searches the cursor's live descriptors by name, ignoring case, and returns a fresh copy that the
// caller owns, or 0 when no name matches. The length is capped at 51 because the name array may be
// full and have no terminator.
FARPTR copy_live(const tagTABLENODE* t, std::string_view name) {
    const tagCURSORREC* cur = t->cursor.get();
    auto* list = at<FARPTR>(cur->liveDesc);
    for (int i = 0; list && i < cur->liveCount; ++i) {
        const auto* d = at<tagCOLDESCREC>(list[i]);
        if (d && win::text::equal_nocase(std::string_view(d->name, strnlen(d->name, 51)), name)) {
            const FARPTR p = far_alloc(sizeof(tagCOLDESCREC));
            *at<tagCOLDESCREC>(p) = *d;
            return p;
        }
    }
    return 0;
}

}  // namespace

// Replaces the stored descriptors of each server table that has live ones; the other tables keep
// what they have. Returns 0 while rebuilding is suspended, and 1 otherwise, even when there is no
// server table. With one boxed field, one unused field and one calculated field, the new array
// holds two entries.
int rebuild_descriptors(tagJOBREC* job) {
    if (lib().rebuild_switch != 0) return 0;
    bool any = false;
    for (tagTABLENODE* t = job->tables.get(); t; t = t->next.get())
        any = any || rpt::is_server_kind(t->record->kind);
    if (!any) return 1;
    for (tagTABLENODE* t = job->tables.get(); t; t = t->next.get()) {
        tagTABLEREC* tr = t->record.get();
        if (!rpt::is_server_kind(tr->kind) || !t->cursor->liveDesc) continue;
        // The old array can go first because the new entries come from the live descriptors and
        // the object records, not from the stored ones.
        free_descriptor_array(tr->storedDesc, tr->storedCount);
        std::vector<FARPTR> stored;
        auto* objs = at<FARPTR>(tr->objects);
        for (int i = 0; objs && i < tr->objectCount; ++i) {
            const FARPTR np = objs[i];
            auto* n = at<tagOBJNODE>(np);
            if (!n || !referenced(job, n, np, t)) continue;
            tagTPLOBJREC* r = n->record.get();
            if (r->kind == rpt::kKindDbField) {
                const FARPTR d =
                    copy_live(t, far_text(reinterpret_cast<tagDBFIELDREC*>(r)->name.v));
                // A used field that the live cursor no longer offers gets no descriptor.
                if (!d) continue;
                at<tagCOLDESCREC>(d)->node.v = np;
                stored.push_back(d);
            } else {
                auto* c = reinterpret_cast<tagCALCFIELDREC*>(r);
                // A calculated field may have no live column, so its descriptor is built here from
                // the field record.
                const FARPTR d = far_alloc(sizeof(tagCOLDESCREC));
                auto* desc = at<tagCOLDESCREC>(d);
                const std::string_view name = far_text(c->name.v);
                std::memcpy(desc->name, name.data(), std::min<std::size_t>(name.size(), 50));
                desc->type = c->dataType;
                desc->classLetter = 'S';
                desc->length = 15;
                desc->madeHere = 'L';
                // Only the definition is taken from the live column of the same name; the
                // temporary copy is then freed.
                if (const FARPTR live = copy_live(t, name)) {
                    std::memcpy(desc->definition, at<tagCOLDESCREC>(live)->definition, 50);
                    far_free(live);
                }
                desc->node.v = np;
                stored.push_back(d);
            }
        }
        // Handles take 4 bytes each, so three descriptors need 12. With none left, the array
        // handle is 0 and the count below becomes 0 too.
        tr->storedDesc = stored.empty() ? 0 : far_alloc(stored.size() * 4);
        if (!stored.empty())
            std::memcpy(at<FARPTR>(tr->storedDesc), stored.data(), stored.size() * 4);
        tr->storedCount = static_cast<SHORT>(stored.size());
    }
    return 1;
}

// Points stored descriptors back at their object nodes, matching on table id and on name without
// regard to case. The first match wins; a descriptor without a match keeps its node value.
// Calculated fields are not looked for here.
void link_stored_descriptors(tagJOBREC* job) {
    for (tagTABLENODE* t = job->tables.get(); t; t = t->next.get()) {
        tagTABLEREC* tr = t->record.get();
        if (!rpt::is_server_kind(tr->kind)) continue;
        auto* list = at<FARPTR>(tr->storedDesc);
        for (int i = 0; list && i < tr->storedCount; ++i) {
            auto* d = at<tagCOLDESCREC>(list[i]);
            if (!d) continue;
            for (FARPTR p = job->objects.v; p; p = at<tagOBJNODE>(p)->next.v) {
                auto* f = reinterpret_cast<tagDBFIELDREC*>(at<tagOBJNODE>(p)->record.get());
                // The kind test has to come first: tableId and name have meaning only in a
                // database field record.
                if (f->obj.kind == rpt::kKindDbField && f->tableId == tr->id &&
                    win::text::equal_nocase(far_text(f->name.v),
                                            std::string_view(d->name, strnlen(d->name, 51)))) {
                    d->node.v = p;
                    break;
                }
            }
        }
    }
}

// The switch belongs to the library, not to the job, and is set before the job is looked up. A
// call with suspend 1 therefore returns 0 yet stops rebuilding for other jobs too, until a call
// with 0 lifts it.
int TPLQREBUILDCOLDESCARRAY(DWORD id, SHORT suspend) {
    lib().rebuild_switch = suspend;
    tagJOBREC* job = job_of(id);
    if (!job || suspend != 0) return 0;
    return rebuild_descriptors(job);
}

// Copies the descriptor into the first allocated entry whose name is still empty. The result is 1
// on each path, also for null arguments or when no entry is free.
int LOADCOLUMNDESCARRAY(WORD, WORD, WORD, WORD, tagCOLDESCREC* desc, WORD, tagTABLENODE* table) {
    if (!desc || !table || !table->record) return 1;
    tagTABLEREC* tr = table->record.get();
    if (!tr->storedDesc)
        tr->storedDesc = far_alloc(static_cast<std::size_t>(std::max<int>(tr->storedCount, 1)) * 4);
    auto* list = at<FARPTR>(tr->storedDesc);
    // The scan is bounded by both the block size and the count: a 12-byte block with a count of 5
    // is read for 3 entries only.
    const std::size_t room = far_size(tr->storedDesc) / 4;
    for (std::size_t i = 0;
         i < room && i < static_cast<std::size_t>(std::max<int>(tr->storedCount, 0)); ++i) {
        auto* d = at<tagCOLDESCREC>(list[i]);
        if (d && d->name[0] == 0) {
            *d = *desc;
            break;
        }
    }
    return 1;
}

}  // namespace tpl
