// During a run the print library keeps where it found each object by id: an
// object deleted, added or looked for in another job is answered as a walk of
// the job's objects answers it.
#include <vector>

#include "report_fixture.h"

namespace {

using namespace lyt_test;

// The object of the job with the id, walking the job's objects.
tagOBJNODE* walked(tagJOBREC* job, DWORD id) {
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get())
        if (n->record && n->record->id == id) return n;
    return nullptr;
}

TEST_F(PrintFixture, ObjectsAreFoundByIdAsTheyComeAndGoDuringARun) {
    const DWORD detail = section(kRoleDetail);
    const DWORD amount = field("AMOUNT");
    box(amount, detail, {0, 0, 72, 12});
    std::vector<DWORD> calcs;
    // More objects than the kept table first has room for.
    for (int i = 0; i < 100; ++i) calcs.push_back(calc(("C" + std::to_string(i)).c_str(), "1"));
    ASSERT_EQ(prepare_printing(), 1);
    tagJOBREC* job = GETJOB(job_);
    ASSERT_NE(job, nullptr);
    ASSERT_NE(lyt::run().job, nullptr);

    for (int round = 0; round < 2; ++round)
        for (DWORD id : calcs) {
            ASSERT_NE(walked(job, id), nullptr);
            EXPECT_EQ(lyt::object_by_id(job, id), walked(job, id));
        }
    EXPECT_EQ(lyt::object_by_id(job, amount), walked(job, amount));

    // A deleted object is not found again, nor one its id never named.
    ASSERT_EQ(TPLDELETEOBJECT(job_, calcs[7]), 1);
    EXPECT_EQ(walked(job, calcs[7]), nullptr);
    EXPECT_EQ(lyt::object_by_id(job, calcs[7]), nullptr);
    EXPECT_EQ(lyt::object_by_id(job, calcs[7]), nullptr);
    EXPECT_EQ(lyt::object_by_id(job, 0), nullptr);
    EXPECT_EQ(lyt::object_by_id(job, kNone), nullptr);

    // A record given another id is found by that one only.
    tagOBJNODE* renamed = walked(job, calcs[8]);
    ASSERT_NE(renamed, nullptr);
    const DWORD new_id = calcs[8] + 4;
    renamed->record->id = new_id;
    EXPECT_EQ(lyt::object_by_id(job, calcs[8]), nullptr);
    EXPECT_EQ(lyt::object_by_id(job, new_id), renamed);
    renamed->record->id = calcs[8];
    EXPECT_EQ(lyt::object_by_id(job, calcs[8]), renamed);

    // An object added during the run is found, and so are the others still.
    const DWORD added = calc("ADDED", "2");
    EXPECT_NE(lyt::object_by_id(job, added), nullptr);
    EXPECT_EQ(lyt::object_by_id(job, added), walked(job, added));
    for (DWORD id : calcs) EXPECT_EQ(lyt::object_by_id(job, id), walked(job, id));

    // Another job's objects are its own, though asked for with this job's ids.
    const DWORD other_id = TPLNEWREPORT((dir_ / "other.rpt").string().c_str());
    tagJOBREC* other = GETJOB(other_id);
    ASSERT_NE(other, nullptr);
    for (DWORD id : calcs) EXPECT_EQ(lyt::object_by_id(other, id), walked(other, id));
    DOCLOSEREPORT(other_id, 0);
    end();
}

// A source box's field is read again once the box names another field.
TEST_F(PrintFixture, ABoxsFieldIsTheOneItNamesNow) {
    const DWORD detail = section(kRoleDetail);
    const DWORD amount = field("AMOUNT"), note = field("NOTE");
    const DWORD b = box(amount, detail, {0, 0, 72, 12});
    ASSERT_EQ(prepare_printing(), 1);
    tagJOBREC* job = GETJOB(job_);
    tagOBJNODE* node = walked(job, b);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(lyt::source_of(job, node), walked(job, amount));
    reinterpret_cast<tagBOXREC*>(node->record.get())->fieldId = note;
    EXPECT_EQ(lyt::source_of(job, node), walked(job, note));
    end();
}

}  // namespace
