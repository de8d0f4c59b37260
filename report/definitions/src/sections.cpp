// Sections: the job's section list in role order.
#include <algorithm>
#include <vector>

#include "internal.h"

namespace tpl {
namespace {

// Lower ranks come first, so a finished report reads report header 1, page header 2, group headers
// 3, detail 4, group footers 5, page footer 6, report footer 7. The detail bit is tested first and
// wins over the others; a section with none of these bits goes last with 8.
int rank(const tagTPLSECREC* s) {
    const WORD r = s->role;
    if (r & rpt::kRoleDetail) return 4;
    if (r & rpt::kRoleReport) return (r & rpt::kRoleHeader) ? 1 : 7;
    if (r & rpt::kRolePage) return (r & rpt::kRoleHeader) ? 2 : 6;
    if (r & rpt::kRoleGroup) return (r & rpt::kRoleHeader) ? 3 : 5;
    return 8;
}

}  // namespace

// The node's handle doubles as the section's id, and the node is linked in at the tail; putting it
// into role order is left to sort_sections.
FARPTR add_section(tagJOBREC* job) {
    const FARPTR np = far_alloc(sizeof(tagSECNODE));
    auto* node = at<tagSECNODE>(np);
    node->record.v = far_alloc(sizeof(tagTPLSECREC));
    node->record->id = np;
    rpt::FARSLOT* link = &job->sections.v;
    while (*link) link = &at<tagSECNODE>(*link)->next.v;
    *link = np;
    return np;
}

// The id is compared with the handles in the list before it is used as one, so the id of a deleted
// section gives null instead of a read of freed memory.
tagSECNODE* find_section(tagJOBREC* job, DWORD id) {
    if (id == 0 || id == kNone) return nullptr;
    for (FARPTR p = job->sections.v; p; p = at<tagSECNODE>(p)->next.v)
        if (p == id) return at<tagSECNODE>(p);
    return nullptr;
}

void sort_sections(tagJOBREC* job) {
    std::vector<FARPTR> nodes;
    for (FARPTR p = job->sections.v; p; p = at<tagSECNODE>(p)->next.v) nodes.push_back(p);
    if (nodes.size() < 2) return;
    std::stable_sort(nodes.begin(), nodes.end(), [](FARPTR a, FARPTR b) {
        const tagTPLSECREC* x = at<tagSECNODE>(a)->record.get();
        const tagTPLSECREC* y = at<tagSECNODE>(b)->record.get();
        const int rx = rank(x), ry = rank(y);
        if (rx != ry) return rx < ry;
        // Group headers open from the lowest level inward and footers close in reverse, so levels
        // 1 and 2 give header 1, header 2, detail, footer 2, footer 1. Equal sections keep their
        // present order through the stable sort.
        if (rx == 3) return x->level < y->level;
        if (rx == 5) return x->level > y->level;
        return false;
    });
    job->sections.v = nodes.front();
    for (std::size_t i = 0; i < nodes.size(); ++i)
        at<tagSECNODE>(nodes[i])->next.v = i + 1 < nodes.size() ? nodes[i + 1] : 0;
}

void free_sections(tagJOBREC* job) {
    for (FARPTR p = job->sections.v; p;) {
        auto* n = at<tagSECNODE>(p);
        const FARPTR next = n->next.v;
        far_free(n->record.v);
        far_free(n->objects);
        far_free(p);
        p = next;
    }
    job->sections.v = 0;
}

int TPLENUMSECTIONS(DWORD id, SECENUMPROC proc, DWORD user) {
    tagJOBREC* job = job_of(id);
    if (!job) return 0;
    for (FARPTR p = job->sections.v; p;) {
        auto* n = at<tagSECNODE>(p);
        // Read before the callback runs, so that the callback may delete the section it is given.
        const FARPTR next = n->next.v;
        if (proc) proc(n->record.get(), user);
        p = next;
    }
    return 1;
}

int TPLPUTSECTION(DWORD id, tagTPLSECREC* record) {
    tagJOBREC* job = job_of(id);
    if (!job || !record) return 0;
    if (record->id == kNone) {
        const FARPTR np = add_section(job);
        tagTPLSECREC* own = at<tagSECNODE>(np)->record.get();
        *own = *record;
        // The copy above has overwritten the id with the caller's kNone. Both records get the new
        // handle, by which the caller's next put finds this section.
        own->id = np;
        record->id = np;
        return 1;
    }
    tagSECNODE* node = find_section(job, record->id);
    if (!node) return 0;
    *node->record.get() = *record;
    make_section_resources(job, node);
    sort_sections(job);
    return 1;
}

int TPLDELETESECTION(DWORD id, DWORD section) {
    tagJOBREC* job = job_of(id);
    if (!job) return 0;
    rpt::FARSLOT* link = &job->sections.v;
    while (*link && *link != section) link = &at<tagSECNODE>(*link)->next.v;
    if (!*link || section == 0) return 0;
    auto* n = at<tagSECNODE>(section);
    *link = n->next.v;
    far_free(n->record.v);
    far_free(n->objects);
    far_free(section);
    // Objects and groups that named the section name none now.
    for (tagOBJNODE* o = job->objects.get(); o; o = o->next.get()) {
        tagTPLOBJREC* r = o->record.get();
        if (r->section == section) r->section = kNone;
        if (r->kind == rpt::kKindGroup) {
            auto* g = reinterpret_cast<tagGROUPREC*>(r);
            if (g->headerId == section) g->headerId = kNone;
            if (g->footerId == section) g->footerId = kNone;
        }
    }
    return 1;
}

}  // namespace tpl
