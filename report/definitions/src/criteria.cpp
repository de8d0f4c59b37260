// Criteria (report filter and SQL criteria) and the script tests.
#include "internal.h"

namespace tpl {

// Returns the first criteria of the kind, or null. put_criteria reuses that record, which keeps
// the list to one entry per kind.
tagCRITERIAREC* find_criteria(tagJOBREC* job, int kind) {
    for (tagLISTELEM* e = job->criteria.get(); e; e = e->next.get()) {
        auto* c = at<tagCRITERIAREC>(e->record);
        if (c && c->kind == kind) return c;
    }
    return nullptr;
}

namespace {

// Walks the links themselves, so removing the head needs no special case. It frees the text, the
// compiled script, the record and the list element; c is invalid afterwards.
void remove_criteria(tagJOBREC* job, tagCRITERIAREC* c) {
    rpt::FARSLOT* link = &job->criteria.v;
    while (*link) {
        auto* e = at<tagLISTELEM>(*link);
        if (at<tagCRITERIAREC>(e->record) == c) {
            // The element's handle is kept because the next line overwrites the link that held it.
            const FARPTR ep = *link;
            *link = e->next.v;
            far_free(c->text.v);
            rpt::VKBFREESCRIPT(c->compiled.v);
            far_free(e->record);
            far_free(ep);
            return;
        }
        link = &e->next.v;
    }
}

}  // namespace

// Adds or replaces the criteria of one kind; empty text deletes them. If the script does not
// compile, the entry is removed, so the previous criteria of that kind are gone as well. The SQL
// statement is rebuilt after each change.
int put_criteria(tagJOBREC* job, int kind, std::string_view text) {
    tagCRITERIAREC* c = find_criteria(job, kind);
    if (!c) {
        if (text.empty()) return 1;
        const FARPTR ep = far_alloc(sizeof(tagLISTELEM));
        const FARPTR rp = far_alloc(sizeof(tagCRITERIAREC));
        at<tagLISTELEM>(ep)->record = rp;
        rpt::FARSLOT* link = &job->criteria.v;
        while (*link) link = &at<tagLISTELEM>(*link)->next.v;
        *link = ep;
        c = at<tagCRITERIAREC>(rp);
    }
    far_free(c->text.v);
    // Zeroed so that remove_criteria does not free the old text a second time.
    c->text.v = 0;
    if (text.empty()) {
        remove_criteria(job, c);
        rebuild_sql(job);
        return 1;
    }
    c->text.v = far_strdup(text);
    c->kind = static_cast<SHORT>(kind);
    if (kind == 2) scan_references(job, text);
    if (!rpt::DQCOMPILEFILTERSCRIPT(job, c)) {
        remove_criteria(job, c);
        rebuild_sql(job);
        return 0;
    }
    rebuild_sql(job);
    return 1;
}

// The compile result is ignored: unlike in put_criteria, a filter that fails stays in the list.
void compile_filter_criteria(tagJOBREC* job) {
    if (tagCRITERIAREC* c = find_criteria(job, 0)) rpt::DQCOMPILEFILTERSCRIPT(job, c);
}

void free_criteria(tagJOBREC* job) {
    while (job->criteria) remove_criteria(job, at<tagCRITERIAREC>(job->criteria->record));
}

int TPLPUTCRITERIA(DWORD id, tagCRITERIAREC* record) {
    tagJOBREC* job = job_of(id);
    if (!job || !record) return 0;
    return put_criteria(job, record->kind, far_text(record->text.v));
}

// The kind in the caller's record selects what is fetched, then the whole record is overwritten.
// The text handle is copied, not the text, so it still belongs to the job.
int TPLGETCRITERIA(DWORD id, tagCRITERIAREC* record) {
    tagJOBREC* job = job_of(id);
    if (!job || !record) return 0;
    tagCRITERIAREC* c = find_criteria(job, record->kind);
    if (!c) return 0;
    *record = *c;
    return 1;
}

// Empty text is an error here, with a message, whereas BASTESTFILTERSCRIPT accepts it. Only mode 0
// scans the references and rebuilds the calculated fields before the test.
int BASTESTFIELDSCRIPT(DWORD id, const char* text, SHORT mode) {
    tagJOBREC* job = job_of(id);
    if (!job) return 0;
    if (!text || !*text) {
        load_message(job, 260);
        return 0;
    }
    if (mode == 0) {
        scan_references(job, text);
        rpt::VKBSELECTJOB(job);
        REBUILDCALCFIELDS(job);
    }
    return rpt::DQTESTCALCFIELDSCRIPT(job, text, mode);
}

int BASTESTFILTERSCRIPT(DWORD id, const char* text, SHORT kind) {
    tagJOBREC* job = job_of(id);
    if (!job) return 0;
    // This comes before the table check, so empty text passes even in a job without tables.
    if (!text || !*text) return 1;
    if (!job->tables) {
        load_message(job, 259);
        return 0;
    }
    if (kind == 0) {
        scan_references(job, text);
        rpt::VKBSELECTJOB(job);
        REBUILDCALCFIELDS(job);
    }
    tagCONNECTREC* first = connection_of(job->tables.get());
    if (kind != 1) return rpt::DQTESTFILTERSCRIPT(job, text, kind, first);
    // SQL criteria are tried in place, then the job's own are put back.
    std::string saved;
    bool had = false;
    if (tagCRITERIAREC* c = find_criteria(job, 1)) {
        // A real copy is needed because put_criteria frees the stored text. With own criteria
        // "A=1" and trial "B=2", the job goes from "A=1" to "B=2", to none, and back to "A=1".
        saved = std::string(far_text(c->text.v));
        had = true;
    }
    int verdict = 0;
    if (put_criteria(job, 1, text)) verdict = rpt::DQTESTFILTERSCRIPT(job, text, kind, first);
    put_criteria(job, 1, "");
    if (had) put_criteria(job, 1, saved);
    return verdict;
}

}  // namespace tpl
