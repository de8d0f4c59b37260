// What placing a section reads of it and of its objects for every record,
// found once during a print run and taken again while it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "reporting/far_pointer.h"
#include "reporting/records.h"

namespace lyt {

struct PrintState;

// A section of a job as placing finds it: the section's record, its address
// in the job's list of sections (0 when it is not one of them), the job's
// print state, and for each entry of the section's list of objects the node
// with its evaluation block and record, each null where the one before it is
// or where its address names no block.
//
// The pointers are far addresses resolved. While no far block is allocated
// or freed every address resolves as it did (far_changes), and the slots they
// were read from are written only as their blocks are made: a node's record
// and evaluation block, a section's record, a job's print state and the
// membership of its list of sections. A section's list of objects and its
// count are made, and the list sorted in place, where a run is prepared;
// deleting an object or a section during a run frees its blocks. So a plan
// stands while the far blocks' count of changes, the section's list and its
// count are as they were when it was found. What the records hold (kinds,
// layout flags, rectangles) is read from them each time.
struct SectionPlan {
    struct Object {
        rpt::tagOBJNODE* node = nullptr;
        rpt::tagEVALREC* eval = nullptr;
        const rpt::tagTPLOBJREC* record = nullptr;  // none: the object is not placed
    };

    SectionPlan(rpt::tagJOBREC* j, rpt::tagSECNODE* s) : job(j), section(s) { find(); }

    bool current() const {
        return changes == rpt::far_changes() && section->objects == objectsAt &&
               section->objectCount == objectCount;
    }
    // Finds all of it again.
    void find();
    // Finds it again when a far block was allocated or freed since: while
    // the section is placed, other code runs between its objects.
    void refresh() {
        if (changes != rpt::far_changes()) find();
    }
    // The entry `i` of the objects, refreshed first; null past the last.
    const Object* object(std::size_t i) {
        refresh();
        return i < count ? &objects[i] : nullptr;
    }
    // Whether `role` (a section address the print state holds) names the
    // section. An address names one byte, and a byte has one address, so for
    // a section of the job's list that is its address.
    bool is(rpt::FARPTR role) const {
        return address && record ? role == address : names_section(role);
    }

    rpt::tagJOBREC* const job;
    rpt::tagSECNODE* const section;
    // What the plan was found with.
    std::uint64_t changes = 0;
    rpt::FARPTR objectsAt = 0;
    rpt::SHORT objectCount = 0;
    // What was found.
    const rpt::tagTPLSECREC* record = nullptr;
    rpt::FARPTR address = 0;
    PrintState* state = nullptr;
    std::vector<Object> objects;
    std::size_t count = 0;  // of objects

  private:
    bool names_section(rpt::FARPTR role) const;
};

// The plans of the sections placed during a run. A plan stays where it was
// made until the run's plans are forgotten, so that a section placed while
// another is (a page's header and footer, group headers on a new page) finds
// its own plan without moving the other's; a plan that no longer stands is
// found again in place, by its own section's placing only (a section is not
// placed again while it is being placed).
class SectionPlans {
  public:
    // The plan of section `s` of `job`; the one asked for last (most often
    // the detail) without a search.
    SectionPlan& of(rpt::tagJOBREC* job, rpt::tagSECNODE* s) {
        SectionPlan* p = last_;
        if (!p || p->section != s || p->job != job) p = last_ = &look_up(job, s);
        if (!p->current()) p->find();
        return *p;
    }
    // Where a run is prepared and where it ends.
    void clear() {
        plans_.clear();
        last_ = nullptr;
    }

  private:
    SectionPlan& look_up(rpt::tagJOBREC* job, rpt::tagSECNODE* s) {
        for (const std::unique_ptr<SectionPlan>& p : plans_)
            if (p->section == s && p->job == job) return *p;
        return *plans_.emplace_back(std::make_unique<SectionPlan>(job, s));
    }
    std::vector<std::unique_ptr<SectionPlan>> plans_;
    SectionPlan* last_ = nullptr;
};

}  // namespace lyt
