// Relations: joins of two tables on one field each.
#include "internal.h"

namespace tpl {

// Adds at the tail, so enumeration follows insertion order. The returned address serves as the
// relation's id: TPLPUTRELATION stores it in obj.id and link_of compares against it.
FARPTR append_relation(tagJOBREC* job, const tagRELATIONREC* record) {
    const FARPTR ep = far_alloc(sizeof(tagLISTELEM));
    const FARPTR rp = far_alloc(sizeof(tagRELATIONREC));
    if (record) *at<tagRELATIONREC>(rp) = *record;
    at<tagLISTELEM>(ep)->record = rp;
    // The walk stops at a zero next, which is not set for the new element here, so it depends on
    // far_alloc returning zeroed memory.
    rpt::FARSLOT* link = &job->relations.v;
    while (*link) link = &at<tagLISTELEM>(*link)->next.v;
    *link = ep;
    return rp;
}

namespace {

// Yields the slot that points at the element rather than the element, so unlink can splice out the
// head the same way as a later one.
rpt::FARSLOT* link_of(tagJOBREC* job, DWORD id) {
    if (id == 0 || id == kNone) return nullptr;
    rpt::FARSLOT* link = &job->relations.v;
    while (*link) {
        if (at<tagLISTELEM>(*link)->record == id) return link;
        link = &at<tagLISTELEM>(*link)->next.v;
    }
    return nullptr;
}

void unlink(rpt::FARSLOT* link) {
    auto* e = at<tagLISTELEM>(*link);
    // Saved first because the next line overwrites the slot, and ep is still needed for the final
    // free.
    const FARPTR ep = *link;
    *link = e->next.v;
    far_free(e->record);
    far_free(ep);
}

}  // namespace

void delete_relations_of_table(tagJOBREC* job, DWORD table) {
    rpt::FARSLOT* link = &job->relations.v;
    while (*link) {
        auto* r = at<tagRELATIONREC>(at<tagLISTELEM>(*link)->record);
        // After unlink the slot already holds the successor, so advancing as well would skip it.
        if (r && (r->table1 == table || r->table2 == table))
            unlink(link);
        else
            link = &at<tagLISTELEM>(*link)->next.v;
    }
}

void free_relations(tagJOBREC* job) {
    while (job->relations) unlink(&job->relations.v);
}

int TPLPUTRELATION(DWORD id, tagRELATIONREC* record) {
    tagJOBREC* job = job_of(id);
    if (!job || !record) return 0;
    // kNone asks for a new relation; its id goes back into the caller's record, so a second call
    // updates it instead of appending again.
    if (record->obj.id == kNone) {
        const FARPTR rp = append_relation(job, record);
        at<tagRELATIONREC>(rp)->obj.id = rp;
        record->obj.id = rp;
    } else {
        rpt::FARSLOT* link = link_of(job, record->obj.id);
        if (!link) return 0;
        *at<tagRELATIONREC>(at<tagLISTELEM>(*link)->record) = *record;
    }
    rebuild_sql(job);
    return 1;
}

int TPLGETRELATION(DWORD id, DWORD relation, tagRELATIONREC* buffer) {
    tagJOBREC* job = job_of(id);
    if (!job || !buffer) return 0;
    rpt::FARSLOT* link = link_of(job, relation);
    if (!link) return 0;
    *buffer = *at<tagRELATIONREC>(at<tagLISTELEM>(*link)->record);
    return 1;
}

int TPLENUMRELATIONS(DWORD id, RELENUMPROC proc, DWORD user) {
    tagJOBREC* job = job_of(id);
    if (!job) return 0;
    for (FARPTR p = job->relations.v; p;) {
        auto* e = at<tagLISTELEM>(p);
        // Read before the callback, which may therefore delete the relation it is handed.
        const FARPTR next = e->next.v;
        if (proc) proc(at<tagRELATIONREC>(e->record), user);
        p = next;
    }
    return 1;
}

int TPLDELETERELATION(DWORD id, DWORD relation) {
    tagJOBREC* job = job_of(id);
    if (!job) return 0;
    rpt::FARSLOT* link = link_of(job, relation);
    if (!link) return 0;
    unlink(link);
    return 1;
}

}  // namespace tpl
