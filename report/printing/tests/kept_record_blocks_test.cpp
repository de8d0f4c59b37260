// The record loop keeps where a field's text, previous text and group text
// blocks are while nothing is allocated or freed in the far heap: a block
// written in place is read again, and one freed, whose slot still names it,
// is seen as gone at the next record.
#include "report_fixture.h"

namespace lyt_test {
namespace {

class KeptRecordBlocks : public PrintFixture {
  protected:
    // A run prepared and begun, as the framework begins one, before any
    // record is fetched.
    tagJOBREC* start() {
        dc_.m_hDC = win::CreateDC("PSCRIPT", "PDF", "FILE:", nullptr);
        dc_.m_hAttribDC = dc_.m_hDC;
        info_ = lyt::CPrintInfo{};
        EXPECT_EQ(prepare_printing(), 1);
        EXPECT_EQ(lyt::LYTONBEGINPRINTING(job_, &dc_, &info_), 1);
        return GETJOB(job_);
    }
    tagEVALREC* eval_of(DWORD id) { return lyt::object_by_id(GETJOB(job_), id)->eval.get(); }
    static void set_text(tagEVALREC* ev, const char* text) {
        far_free(ev->text.v);
        ev->text.v = text ? far_strdup(text) : 0;
    }
    static void write_in_place(tagEVALREC* ev, const char* text) {
        std::memcpy(far_resolve(ev->text.v), text, std::strlen(text) + 1);
    }
};

TEST_F(KeptRecordBlocks, PreviousTextsFollowTheTextBlocks) {
    const DWORD cust = field("CUST");
    tagJOBREC* job = start();
    tagEVALREC* ev = eval_of(cust);
    set_text(ev, "Adams");
    lyt::save_previous_values(job);
    EXPECT_EQ(far_text(ev->prevText), "Adams");
    write_in_place(ev, "Baker");
    lyt::save_previous_values(job);
    EXPECT_EQ(far_text(ev->prevText), "Baker");
    // The text's block freed: the field has no text, nor a previous one.
    far_free(ev->text.v);
    lyt::save_previous_values(job);
    EXPECT_EQ(FARPTR{ev->prevText}, 0u);
    ev->text.v = far_strdup("Clark");
    lyt::save_previous_values(job);
    lyt::save_previous_values(job);
    EXPECT_EQ(far_text(ev->prevText), "Clark");
    // The previous text's block freed: the text goes into a new one.
    const FARPTR prev = ev->prevText;
    far_free(prev);
    write_in_place(ev, "Dixon");
    lyt::save_previous_values(job);
    EXPECT_NE(FARPTR{ev->prevText}, prev);
    EXPECT_EQ(far_text(ev->prevText), "Dixon");
    set_text(ev, nullptr);
    lyt::save_previous_values(job);
    EXPECT_EQ(FARPTR{ev->prevText}, 0u);
    end();
}

// Texts of every length up to their block's room are copied whole into the
// previous text's block, and only they and their zero are written there; a
// longer one goes into a new block, as does one that fills its own block.
TEST_F(KeptRecordBlocks, PreviousTextsOfEveryLengthAreCopiedWhole) {
    const DWORD cust = field("CUST");
    tagJOBREC* job = start();
    tagEVALREC* ev = eval_of(cust);
    far_free(ev->text.v);
    ev->text.v = far_strdup_in(std::string(40, 'x'), 64);
    lyt::save_previous_values(job);
    const FARPTR prev = ev->prevText;
    ASSERT_EQ(far_size(prev), 41u);
    for (std::size_t n : {0, 1, 6, 7, 8, 9, 15, 16, 17, 24, 31, 33, 40, 0}) {
        const std::string text(n, static_cast<char>('a' + n % 26));
        SCOPED_TRACE(n);
        write_in_place(ev, text.c_str());
        lyt::save_previous_values(job);
        EXPECT_EQ(FARPTR{ev->prevText}, prev);
        EXPECT_EQ(far_text(ev->prevText), text);
    }
    // What stood after the zero stays.
    write_in_place(ev, std::string(40, 'y').c_str());
    lyt::save_previous_values(job);
    write_in_place(ev, std::string(40, 'w').c_str());
    write_in_place(ev, "abc");
    lyt::save_previous_values(job);
    const auto* bytes = static_cast<const char*>(far_resolve(prev));
    EXPECT_EQ(std::string(bytes, 41), std::string("abc") + '\0' + std::string(36, 'y') + '\0');
    // Longer than the previous text's block: a new block.
    write_in_place(ev, std::string(50, 'z').c_str());
    lyt::save_previous_values(job);
    EXPECT_EQ(far_text(ev->prevText), std::string(50, 'z'));
    // A text that fills its block without a zero.
    const FARPTR full = far_alloc(12);
    std::memset(far_resolve(full), 'q', 12);
    far_free(ev->text.v);
    ev->text.v = full;
    lyt::save_previous_values(job);
    std::memset(far_resolve(full), 'r', 12);
    lyt::save_previous_values(job);
    EXPECT_EQ(far_text(ev->prevText), std::string(12, 'r'));
    set_text(ev, nullptr);
    lyt::save_previous_values(job);
    end();
}

TEST_F(KeptRecordBlocks, TextGroupsFollowTheTextBlocks) {
    const DWORD cust = field("CUST");
    group(cust, 0, section(kRoleGroup | kRoleHeader), kNone);
    tagJOBREC* job = start();
    lyt::prepare_job(job, nullptr);
    ASSERT_NE(FARPTR{lyt::state_of(job)->group[0]}, 0u);
    tagEVALREC* ev = eval_of(cust);
    set_text(ev, "Adams");
    EXPECT_FALSE(lyt::group_test(job));  // the first record
    EXPECT_FALSE(lyt::group_test(job));
    write_in_place(ev, "Baker");
    EXPECT_TRUE(lyt::group_test(job));
    EXPECT_FALSE(lyt::group_test(job));
    // The text's block freed: the field's text is empty, a new group.
    far_free(ev->text.v);
    EXPECT_TRUE(lyt::group_test(job));
    EXPECT_FALSE(lyt::group_test(job));
    ev->text.v = far_strdup("Baker");
    EXPECT_TRUE(lyt::group_test(job));
    EXPECT_FALSE(lyt::group_test(job));
    set_text(ev, nullptr);
    end();
}

// The run's job by its id is kept while the far heap stands: a job closed
// or opened is seen at once.
TEST_F(KeptRecordBlocks, TheRunsJobIsFoundAgainOnceJobsChange) {
    tagJOBREC* job = start();
    EXPECT_EQ(lyt::run_job(), job);
    EXPECT_EQ(lyt::run_job(), job);
    const DWORD other = TPLNEWREPORT((dir_ / "other.rpt").string().c_str());
    EXPECT_EQ(lyt::run_job(), job);
    DOCLOSEREPORT(other, 0);
    EXPECT_EQ(lyt::run_job(), job);
    // The run's own job closed before its run ends.
    DOCLOSEREPORT(job_, 0);
    EXPECT_EQ(lyt::run_job(), nullptr);
    EXPECT_EQ(lyt::LYTONENDPRINTING(job_, &dc_, &info_), -1);
    lyt::run() = lyt::PrintRun{};
    win::DeleteDC(dc_.m_hDC);
    job_ = 0;
}

}  // namespace
}  // namespace lyt_test
