// A job changed between the pages of one print run, as a host may change it
// while a preview is open: from the next record on, the record loop runs the
// scripts, aggregates and groups the changed job has, and nothing it kept
// from before the change is used.
#include "report_fixture.h"

namespace lyt_test {
namespace {

class ChangesDuringRun : public PrintFixture {
  protected:
    // Prints the pages in turn, one detail record a page, calling `between`
    // with the number of each page printed; returns the pages' texts.
    std::vector<std::string> print_changing(int page_height,
                                            const std::function<void(unsigned)>& between) {
        dc_.m_hDC = win::CreateDC("PSCRIPT", "PDF", "FILE:", nullptr);
        dc_.m_hAttribDC = dc_.m_hDC;
        info_ = lyt::CPrintInfo{};
        info_.m_bPreview = true;
        EXPECT_EQ(prepare_printing(), 1);
        EXPECT_EQ(lyt::LYTONBEGINPRINTING(job_, &dc_, &info_), 1);
        for (unsigned page = 1; page < 20; ++page) {
            info_.m_nCurPage = page;
            EXPECT_EQ(lyt::LYTONPREPAREDC(job_, &dc_, &info_), 1);
            if (page > page_count() && lyt::state_of(GETJOB(job_))->recordsEnded) break;
            info_.m_rectDraw = {0, 0, 2550, page_height};
            EXPECT_EQ(lyt::LYTONPRINT(job_, &dc_, &info_), 1);
            between(page);
        }
        std::vector<std::string> texts;
        for (const Item& i : collect()) texts.push_back(std::to_string(i.page) + " " + i.text);
        end();
        return texts;
    }
    // Gives a calculated field a new script in its own record, put again.
    void change_script(DWORD id, const char* script) {
        auto* c = reinterpret_cast<tagCALCFIELDREC*>(TPLGETOBJECT(job_, id));
        far_free(c->script.v);
        c->script.v = far_strdup(script);
        EXPECT_EQ(TPLPUTOBJECT(job_, &c->obj), 1);
    }
};

// An aggregate whose script becomes report-wide is run in the summary pass
// only, which is over: it stays as it was. A script that becomes an
// aggregate accumulates from the next record on.
TEST_F(ChangesDuringRun, ChangedScriptsMoveBetweenTheRecordLoopsSteps) {
    const DWORD detail = section(kRoleDetail);
    const DWORD sum = calc("RUNNING", "Sum(AMOUNT)");
    const DWORD plain = calc("PLAIN", "AMOUNT + 1");
    box(sum, detail, {0, 0, 100, 12}, "0", kKindCalcBox);
    box(plain, detail, {150, 0, 250, 12}, "0", kKindCalcBox);
    const std::vector<std::string> texts = print_changing(75, [&](unsigned page) {
        if (page != 1) return;
        change_script(sum, "SumReport(AMOUNT)");
        change_script(plain, "Sum(AMOUNT)");
    });
    EXPECT_EQ(texts, (std::vector<std::string>{"1 50", "1 51", "2 70", "2 21", "3 70", "3 70",
                                               "4 70", "4 75"}));
}

// A summary deleted while the run goes on is run no more, and the box that
// showed it shows nothing; the blocks it had are not touched again.
TEST_F(ChangesDuringRun, ADeletedSummaryIsRunNoMore) {
    const DWORD detail = section(kRoleDetail);
    tagCALCFIELDREC c{};
    defaults(c.obj, kKindSummary, sizeof c);
    c.name.v = far_strdup("TOTAL");
    c.script.v = far_strdup("Sum(AMOUNT)");
    ASSERT_EQ(TPLPUTOBJECT(job_, &c.obj), 1);
    far_free(c.name.v);
    far_free(c.script.v);
    const DWORD doubled = calc("DOUBLED", "AMOUNT * 2");
    box(c.obj.id, detail, {0, 0, 100, 12}, "0", kKindCalcBox);
    box(doubled, detail, {150, 0, 250, 12}, "0", kKindCalcBox);
    const std::vector<std::string> texts = print_changing(75, [&](unsigned page) {
        if (page == 2) {
            EXPECT_EQ(TPLDELETEOBJECT(job_, c.obj.id), 1);
        }
    });
    EXPECT_EQ(texts, (std::vector<std::string>{"1 50", "1 100", "2 70", "2 40", "3 140", "3 140",
                                               "4 10"}));
}

// An object deleted while the run goes on is placed no more, from the page
// after the one already begun: its section does not reach its freed blocks.
TEST_F(ChangesDuringRun, ADeletedObjectIsPlacedNoMore) {
    const DWORD detail = section(kRoleDetail);
    box(field("AMOUNT"), detail, {0, 0, 100, 12}, "0");
    const DWORD note = box(field("NOTE"), detail, {150, 0, 250, 12});
    const std::vector<std::string> texts = print_changing(75, [&](unsigned page) {
        if (page == 1) {
            EXPECT_EQ(TPLDELETEOBJECT(job_, note), 1);
        }
    });
    EXPECT_EQ(texts, (std::vector<std::string>{"1 50", "1 a", "2 20", "2 b", "3 70", "4 5"}));
}

// A section whose count of objects is changed in place, with no block
// allocated or freed, places the objects the count then takes in, from the
// page after the one already begun.
TEST_F(ChangesDuringRun, ASectionsCountChangedInPlaceIsFollowed) {
    const DWORD detail = section(kRoleDetail);
    box(field("AMOUNT"), detail, {0, 0, 100, 12}, "0");
    box(field("NOTE"), detail, {150, 0, 250, 12});
    const std::vector<std::string> texts = print_changing(75, [&](unsigned page) {
        auto* s = lyt::at<tagSECNODE>(lyt::state_of(GETJOB(job_))->detail);
        if (page <= 2) s->objectCount = page == 1 ? 1 : 2;
    });
    EXPECT_EQ(texts,
              (std::vector<std::string>{"1 50", "1 a", "2 20", "2 b", "3 70", "4 5", "4 d"}));
}

// A group that comes to name another field groups on that field from the
// next record on.
TEST_F(ChangesDuringRun, AGroupChangedToAnotherFieldTestsThatField) {
    const DWORD detail = section(kRoleDetail);
    const DWORD header = section(kRoleGroup | kRoleHeader);
    const DWORD cust = field("CUST"), note = field("NOTE");
    const DWORD g = group(cust, 0, header, kNone);
    text_block(header, {0, 0, 100, 12}, "new group");
    box(field("AMOUNT"), detail, {150, 0, 250, 12}, "0");
    const std::vector<std::string> texts = print_changing(75 * 2, [&](unsigned page) {
        if (page != 1) return;
        tagGROUPREC r = *reinterpret_cast<tagGROUPREC*>(TPLGETOBJECT(job_, g));
        r.fieldId = note;
        EXPECT_EQ(TPLPUTOBJECT(job_, &r.obj), 1);
    });
    EXPECT_EQ(texts, (std::vector<std::string>{"1 new group", "1 50", "2 20", "2 new group", "3 70",
                                               "3 new group", "4 5"}));
}

// A box given another field in its own record, or whose field is given
// another id in its own, shows what it names then from the next page laid
// out on: the other field, or nothing while no field has the id.
TEST_F(ChangesDuringRun, ABoxShowsTheFieldItNamesNow) {
    const DWORD detail = section(kRoleDetail);
    const DWORD amount = field("AMOUNT"), note = field("NOTE");
    const DWORD b = box(amount, detail, {0, 0, 100, 12});
    const std::vector<std::string> texts = print_changing(75, [&](unsigned page) {
        auto* shows = reinterpret_cast<tagBOXREC*>(TPLGETOBJECT(job_, b));
        ASSERT_NE(shows, nullptr);
        if (page == 1) shows->fieldId = note;
        if (page == 2) {
            shows->fieldId = amount;
            TPLGETOBJECT(job_, amount)->id = amount + 4;
        }
    });
    // Each page is laid out while the one before it is printed.
    EXPECT_EQ(texts, (std::vector<std::string>{"1 50.00", "2 20.00", "3 c"}));
}

}  // namespace
}  // namespace lyt_test
