// Section placement: nested groups, the report footer that moves to a page
// of its own, new page before, keep with next and the page number reset.
#include <map>

#include "report_fixture.h"

namespace lyt_test {
namespace {

std::vector<std::string> texts_of(const std::vector<Item>& items) {
    std::vector<std::string> t;
    for (const Item& i : items) t.push_back(std::to_string(i.page) + " " + i.text);
    return t;
}

TEST_F(PrintFixture, AnOuterGroupChangeClosesInnerThenOuterAndOpensOuterThenInner) {
    const DWORD h0 = section(kRoleGroup | kRoleHeader, 0.25f);
    const DWORD h1 = section(kRoleGroup | kRoleHeader, 0.25f);
    const DWORD detail = section(kRoleDetail);
    const DWORD f1 = section(kRoleGroup | kRoleFooter, 0.25f);
    const DWORD f0 = section(kRoleGroup | kRoleFooter, 0.25f);
    group(field("CUST"), 0, h0, f0);
    group(field("AMOUNT"), 1, h1, f1);
    box(field("CUST"), h0, {0, 0, 60, 12});
    text_block(h1, {0, 0, 60, 12}, "h1");
    box(field("AMOUNT"), detail, {0, 0, 60, 12}, "0");
    text_block(f1, {0, 0, 60, 12}, "f1");
    text_block(f0, {0, 0, 60, 12}, "f0");
    // The groups sort the records: Adams 20 comes before Adams 50.
    EXPECT_EQ(texts_of(print()),
              (std::vector<std::string>{"1 Adams", "1 h1", "1 20", "1 f1", "1 h1", "1 50", "1 f1",
                                        "1 f0", "1 Baker", "1 h1", "1 70", "1 f1", "1 f0",
                                        "1 Clark", "1 h1", "1 5", "1 f1", "1 f0"}));
    win::diag::take_printed_documents();
}

TEST_F(PrintFixture, GroupsAndFootersKeepEachTextWholeAfterALongerOne) {
    exec(
        "DELETE FROM ORDERS; INSERT INTO ORDERS VALUES ('Alexandria', 1, 'a long note on it'), "
        "('Bo', 2, 'b'), ('Bo', 3, 'b'), ('Carl', 4, 'cc');");
    const DWORD header = section(kRoleGroup | kRoleHeader, 0.25f);
    const DWORD detail = section(kRoleDetail);
    const DWORD footer = section(kRoleGroup | kRoleFooter, 0.25f);
    group(field("CUST"), 0, header, footer);
    box(field("CUST"), header, {0, 0, 60, 12});
    box(field("NOTE"), detail, {0, 0, 200, 12});
    box(field("CUST"), footer, {0, 0, 60, 12});
    box(field("NOTE"), footer, {100, 0, 300, 12});
    // A footer shows the group's last record.
    EXPECT_EQ(texts_of(print()),
              (std::vector<std::string>{"1 Alexandria", "1 a long note on it", "1 Alexandria",
                                        "1 a long note on it", "1 Bo", "1 b", "1 b", "1 Bo", "1 b",
                                        "1 Carl", "1 cc", "1 Carl", "1 cc"}));
    win::diag::take_printed_documents();
}

TEST_F(PrintFixture, AReportFooterThatDoesNotFitGoesAloneOnOneMorePage) {
    const DWORD header = section(kRolePage | kRoleHeader);
    const DWORD detail = section(kRoleDetail);
    const DWORD footer = section(kRoleReport | kRoleFooter);
    text_block(header, {0, 0, 60, 12}, "head");
    box(field("CUST"), detail, {0, 0, 60, 12});
    text_block(footer, {0, 0, 60, 12}, "end");
    // The header and four rows fill the page exactly.
    EXPECT_EQ(texts_of(print(75 * 5)),
              (std::vector<std::string>{"1 head", "1 Adams", "1 Adams", "1 Baker", "1 Clark",
                                        "2 head", "2 end"}));
    win::diag::take_printed_documents();
}

TEST_F(PrintFixture, NewPageBeforeAndThePageNumberReset) {
    const DWORD header = section(kRolePage | kRoleHeader);
    const DWORD detail = section(kRoleDetail, 0.25f, 0x1 | 0x4);
    box(field("CUST"), detail, {0, 0, 60, 12});
    // The page number, shown in the page header.
    DWORD page = 0;
    for (tagOBJNODE* n = GETJOB(job_)->objects.get(); n; n = n->next.get())
        if (n->record && n->record->kind == kKindBuiltIn &&
            reinterpret_cast<tagCALCFIELDREC*>(n->record.get())->builtinId == -3)
            page = n->record->id;
    ASSERT_NE(page, 0u);
    box(page, header, {0, 0, 60, 12}, "0", kKindCalcBox);
    // Every detail starts a page; the numbering starts again after each, so
    // the page opened for the first detail is still page 2.
    EXPECT_EQ(texts_of(print()),
              (std::vector<std::string>{"1 1", "2 2", "2 Adams", "3 1", "3 Adams", "4 1", "4 Baker",
                                        "5 1", "5 Clark"}));
    win::diag::take_printed_documents();
}

TEST_F(PrintFixture, KeepWithNextMovesASectionToTheNextPageWithTheOneAfterIt) {
    const DWORD h0 = section(kRoleGroup | kRoleHeader, 0.25f, 0x10);
    const DWORD detail = section(kRoleDetail);
    group(field("CUST"), 0, h0, kNone);
    box(field("CUST"), h0, {0, 0, 60, 12});
    text_block(detail, {0, 0, 60, 12}, "row");
    // Three sections fit a page: a header with no room for its row below it
    // moves with the row to the next page.
    EXPECT_EQ(texts_of(print(75 * 3)),
              (std::vector<std::string>{"1 Adams", "1 row", "1 row", "2 Baker", "2 row", "3 Clark",
                                        "3 row"}));
    win::diag::take_printed_documents();
}

}  // namespace
}  // namespace lyt_test

namespace lyt_test {
namespace {

TEST_F(PrintFixture, TextTallerThanTheRestOfThePageContinuesOnTheNextPage) {
    const DWORD detail = section(kRoleDetail, 0.5f);
    exec(
        "UPDATE ORDERS SET NOTE = 'one two three four five six seven eight nine ten eleven "
        "twelve thirteen fourteen' WHERE AMOUNT = 20");
    box(field("NOTE"), detail, {0, 0, 40, 12}, "", kKindDbBox, 1);
    print(300, false, true);
    // The long note: its first lines at the foot of page 1, the rest from
    // where it stopped at the top of the next pages.
    struct Piece {
        int page, start, limit, top;
    };
    std::vector<Piece> parts;
    for (const lyt::PageEntry& e : *lyt::run().pages)
        for (const auto& i : e.items)
            if (i->kind == lyt::kItemObject && i->text.size() > 10)
                parts.push_back({e.number, i->textStart, i->textLimit, i->rect.top});
    // Each page continues from where the one before stopped; the last part
    // runs to the end of the text.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].top, 150);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        EXPECT_EQ(parts[k].page, static_cast<int>(k) + 1);
        EXPECT_EQ(parts[k].start, k == 0 ? 0 : parts[k - 1].limit);
        if (k > 0) {
            EXPECT_EQ(parts[k].top, 0);
        }
    }
    EXPECT_GT(parts[1].limit, parts[0].limit);
    EXPECT_EQ(parts[2].limit, 0);
    // The next record follows below the grown row on the last page.
    std::vector<std::string> after;
    for (const Item& i : collect())
        if (i.page == 3 && i.text.size() == 1) after.push_back(i.text);
    EXPECT_EQ(after, (std::vector<std::string>{"c"}));
    end();
    win::diag::take_printed_documents();
}

TEST_F(PrintFixture, PagesBeforeThePrintRangeAreBuiltButNotDrawn) {
    const DWORD detail = section(kRoleDetail);
    box(field("CUST"), detail, {0, 0, 60, 12});
    win::diag::clear_drawing_record();
    win::diag::start_drawing_record();
    dc_.m_hDC = win::CreateDC("PSCRIPT", "PDF", "FILE:", nullptr);
    dc_.m_hAttribDC = dc_.m_hDC;
    const unsigned from = 3;
    info_ = lyt::CPrintInfo{};
    info_.m_nFromPage = from;
    EXPECT_EQ(prepare_printing(), 1);
    EXPECT_EQ(lyt::LYTONBEGINPRINTING(job_, &dc_, &info_), 1);
    std::vector<std::string> drawn;
    for (unsigned page = 1; page <= 4; ++page) {
        info_.m_nCurPage = page;
        lyt::LYTONPREPAREDC(job_, &dc_, &info_);
        if (!info_.m_bContinuePrinting) break;
        info_.m_rectDraw = {0, 0, 2550, 75};
        win::diag::clear_drawing_record();
        lyt::LYTONPRINT(job_, &dc_, &info_);
        for (const auto& c : win::diag::drawing_record())
            if (c.find("ExtTextOut") != std::string::npos)
                drawn.push_back(std::to_string(page) + c.substr(c.find('"'), 7));
    }
    win::diag::stop_drawing_record();
    win::diag::clear_drawing_record();
    // One record a page: only pages 3 and 4 reach the printer.
    EXPECT_EQ(drawn, (std::vector<std::string>{"3\"Baker\"", "4\"Clark\""}));
    end();
}

}  // namespace
}  // namespace lyt_test

namespace lyt_test {
namespace {

TEST_F(PrintFixture, TextPastTheRightEdgeContinuesOnTheNextPageOfTheRow) {
    const DWORD detail = section(kRoleDetail);
    // 2450 to 2750 device units: 100 units on the page, 200 past its edge.
    box(field("CUST"), detail, {588, 0, 660, 12});
    const std::vector<Item> items = print();
    // Rows by their top: what is on the page and what continues.
    std::map<int, std::string> heads, tails;
    for (const Item& i : items) {
        if (i.page == 1) {
            heads[i.top] = i.text;
            EXPECT_EQ(i.left, 2450) << i;
        } else {
            EXPECT_EQ(i.page, 2) << i;
            EXPECT_EQ(i.left, 0) << i;
            tails[i.top] = i.text;
        }
    }
    // Every name is cut at the edge and continues at the same height on the
    // one continuation page; a name that fits in what is left stays whole.
    const std::vector<std::string> names = {"Adams", "Adams", "Baker", "Clark"};
    ASSERT_EQ(heads.size(), names.size());
    int row = 0;
    for (const auto& [top, head] : heads) {
        EXPECT_EQ(top, 75 * row);
        EXPECT_EQ(head + tails[top], names[static_cast<std::size_t>(row)]);
        ++row;
    }
    EXPECT_FALSE(tails[0].empty());
    EXPECT_EQ(info_.m_nMaxPage, 2u);
    win::diag::take_printed_documents();
}

}  // namespace
}  // namespace lyt_test

namespace lyt_test {
namespace {

DWORD put_subreport(PrintFixture& f, DWORD section, const std::string& file) {
    std::vector<BYTE> rec(179 + 260);
    auto* r = reinterpret_cast<tagTPLOBJREC*>(rec.data());
    defaults(*r, kKindSubReport, rec.size());
    r->section = section;
    r->rect = {72, 0, 144, 12};
    std::memcpy(rec.data() + 179, file.c_str(), file.size() + 1);
    EXPECT_EQ(TPLPUTOBJECT(f.job_, r), 1);
    return r->id;
}

TEST_F(PrintFixture, SubreportsAreOpenedForTheRunAndClosedAtItsEnd) {
    // The subreport: a report of its own with a page header.
    const std::string sub_file = (dir_ / "sub.rpt").string();
    const DWORD sub = TPLNEWREPORT(sub_file.c_str());
    tagTPLSECREC s{};
    s.id = kNone;
    s.role = kRolePage | kRoleHeader;
    s.visible = 1;
    s.height = 0.25f;
    ASSERT_EQ(TPLPUTSECTION(sub, &s), 1);
    ASSERT_EQ(TPLWRITEREPORT(sub, sub_file.c_str()), 1);
    DOCLOSEREPORT(sub, 0);

    const DWORD detail = section(kRoleDetail);
    box(field("CUST"), detail, {0, 0, 60, 12});
    put_subreport(*this, detail, sub_file);
    put_subreport(*this, detail, (dir_ / "missing.rpt").string());
    const std::vector<Item> items = print(3300, false, true);
    EXPECT_EQ(items.size(), 4u);  // the subreport lays nothing out
    ASSERT_EQ(lyt::subreports().size(), 1u);
    const DWORD id = lyt::subreports()[0].second;
    tagJOBREC* job = GETJOB(id);
    ASSERT_NE(job, nullptr);
    lyt::PrintState* st = lyt::state_of(job);
    const DWORD parent = st->parent;
    EXPECT_EQ(parent, job_);
    auto* header = lyt::section_of(st->pageHeader);
    ASSERT_NE(header, nullptr);
    const SHORT visible = header->record->visible;
    EXPECT_EQ(visible, 0);
    end();
    EXPECT_EQ(GETJOB(id), nullptr);
    EXPECT_TRUE(lyt::subreports().empty());
    win::diag::take_printed_documents();
}

}  // namespace
}  // namespace lyt_test
