// Finding what placing a section reads.
#include "section_plan.h"

#include "run.h"

namespace lyt {
namespace {

// The address of a section in the job's list of sections, 0 when it is not
// one of them.
FARPTR section_address(tagJOBREC* job, tagSECNODE* s) {
    // A node stands once in a list that ends, so the first it is found is
    // the only one.
    for (FARPTR p = job->sections.v; p; p = at<tagSECNODE>(p)->next.v)
        if (at<tagSECNODE>(p) == s) return p;
    return 0;
}

}  // namespace

void SectionPlan::find() {
    changes = rpt::far_changes();
    objectsAt = section->objects;
    objectCount = section->objectCount;
    record = section->record.get();
    address = section_address(job, section);
    state = state_of(job);
    objects.clear();
    const SectionObjects list(section);
    objects.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        Object o;
        o.node = list[i];
        o.eval = o.node ? o.node->eval.get() : nullptr;
        o.record = o.eval ? o.node->record.get() : nullptr;
        objects.push_back(o);
    }
    count = objects.size();
}

bool SectionPlan::names_section(FARPTR role) const {
    return role && section->record.v && at<tagSECNODE>(role) == section;
}

}  // namespace lyt
