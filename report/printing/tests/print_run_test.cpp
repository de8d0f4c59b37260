// A report over a small table printed through the print exports: the texts
// and positions of every page's items, groups with their sums, the report
// total, page breaks, page footers, growing text, and pages drawn again.
#include "report_fixture.h"

namespace lyt_test {
namespace {

TEST_F(PrintFixture, GroupsWithTheirSumsAndTheReportTotalOnOnePage) {
    build_grouped(*this);
    // Columns are page, text, left, top and bottom, in 300ths of an inch. A default section is 75
    // units high, so tops run 0, 75, 150 up to 825. A text 12 points high takes 12 * 300 / 72 = 50
    // units, hence bottom = top + 50. Sums follow their group: 50 + 20 = 70, then 70, then 5, and
    // 145 for the report.
    const std::vector<Item> expected = {
        {1, "Orders", 0, 0, 50},     {1, "Adams", 0, 75, 125},    {1, "50.00", 625, 150, 200},
        {1, "20.00", 625, 225, 275}, {1, "70.00", 625, 300, 350}, {1, "Baker", 0, 375, 425},
        {1, "70.00", 625, 450, 500}, {1, "70.00", 625, 525, 575}, {1, "Clark", 0, 600, 650},
        {1, "5.00", 625, 675, 725},  {1, "5.00", 625, 750, 800},  {1, "145.00", 625, 825, 875},
    };
    EXPECT_EQ(print(), expected);
    // Written to a Report Template file and opened again, it prints the same.
    ASSERT_EQ(TPLWRITEREPORT(job_, (dir_ / "grouped.rpt").string().c_str()), 1);
    // The job that wrote the file is closed first, so the second print can take its layout only
    // from the file. The new handle goes into job_ because print() works on that member.
    DOCLOSEREPORT(job_, 0);
    job_ = DOOPENREPORT((dir_ / "grouped.rpt").string().c_str(), 0, 0, "", "", 0);
    ASSERT_NE(job_, 0u);
    EXPECT_EQ(print(), expected);
    // The run is over: its pages are gone, and the PDF has one page.
    EXPECT_EQ(page_count(), 0u);
    const auto docs = win::diag::take_printed_documents();
    // One document for each of the two print() calls above. The list outlives a single run, which
    // is why other tests here take their documents at the end even when they don't look at them.
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].pages, 1);
}

// The heading is a page header here and comes back on every page. The other 11 sections, four to a
// page, fill pages as 4 + 4 + 3, which gives the three pages checked below.
TEST_F(PrintFixture, PagesBreakWithTheirHeadersAndFootersAndPrintTheSameTwice) {
    const Grouped g = build_grouped(*this);
    const DWORD footer = section(kRolePage | kRoleFooter);
    text_block(footer, {0, 0, 100, 12}, "foot");
    (void)g;
    // Room for four sections of 75 between the header and the footer.
    const std::vector<Item> items = print(75 * 6);
    // The second run starts from the same job with nothing reset in between, so a sum or a record
    // position carried over from the first would show up as a different item.
    const std::vector<Item> again = print(75 * 6);
    EXPECT_EQ(items, again);
    std::vector<std::string> page1, page3;
    int pages = 0;
    for (const Item& i : items) {
        pages = std::max(pages, i.page);
        if (i.page == 1) page1.push_back(i.text);
        if (i.page == 3) page3.push_back(i.text);
        // Page footers stand at the bottom limit.
        if (i.text == "foot") {
            // The page is 75 * 6 = 450 units high and the footer section takes the last 75, so its
            // text starts at 375. This holds on the last page too, although that page is not full.
            EXPECT_EQ(i.top, 75 * 5) << i;
        } else {
            // Nothing else passes the bottom limit.
            EXPECT_LE(i.bottom, 75 * 5) << i;
        }
    }
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(page1,
              (std::vector<std::string>{"Orders", "Adams", "50.00", "20.00", "70.00", "foot"}));
    EXPECT_EQ(page3.front(), "Orders");
    EXPECT_EQ(page3.back(), "foot");
    EXPECT_EQ(std::count(page3.begin(), page3.end(), "145.00"), 1);
}

TEST_F(PrintFixture, ClosedJobsAnswerZeroOrMinusOneAndChangeNothing) {
    lyt::CPrintInfo info;
    lyt::tagPRINTREQREC request{};
    lyt::CDC dc;
    // The two calls that start a run report failure with 0, the three that follow with -1. A
    // caller can't use one test for both kinds: -1 counts as true in a plain condition.
    EXPECT_EQ(lyt::LYTONPREPAREPRINTING(9999, &info, &request), 0);
    EXPECT_EQ(lyt::LYTONBEGINPRINTING(9999, &dc, &info), 0);
    EXPECT_EQ(lyt::LYTONPREPAREDC(9999, &dc, &info), -1);
    EXPECT_EQ(lyt::LYTONPRINT(9999, &dc, &info), -1);
    EXPECT_EQ(lyt::LYTONENDPRINTING(9999, &dc, &info), -1);
}

TEST_F(PrintFixture, PreviewDrawsAStoredPageAgainWithoutReadingRecords) {
    build_grouped(*this);
    const DWORD footer = section(kRolePage | kRoleFooter);
    text_block(footer, {0, 0, 100, 12}, "foot");
    // The second argument asks for a preview, the third leaves the run open. Without the third the
    // pages would be freed by the time print() returns, and page_count() would be 0 as in the
    // first test. A run left open has to be closed with end().
    print(75 * 6, true, true);
    const std::size_t built = page_count();
    EXPECT_EQ(built, 3u);
    EXPECT_EQ(info_.m_nMaxPage, 3u);
    // A preview keeps going after the records end, whatever the page.
    info_.m_nCurPage = 7;
    EXPECT_EQ(lyt::LYTONPREPAREDC(job_, &dc_, &info_), 1);
    EXPECT_EQ(info_.m_bContinuePrinting, 1);
    // Draws one stored page and returns the calls it made. The record is cleared before and after,
    // so two results can be compared without calls from elsewhere in them. The drawing rectangle
    // is set afresh for each call, so both draws start from equal input.
    auto draw_page = [&](unsigned page) {
        info_.m_nCurPage = page;
        info_.m_rectDraw = {0, 0, 2550, 75 * 6};
        win::diag::clear_drawing_record();
        win::diag::start_drawing_record();
        EXPECT_EQ(lyt::LYTONPRINT(job_, &dc_, &info_), 1);
        win::diag::stop_drawing_record();
        auto calls = win::diag::drawing_record();
        win::diag::clear_drawing_record();
        return calls;
    };
    const auto first = draw_page(2);
    // Equal calls for the same page, with the page count unchanged below, show that drawing a page
    // again neither alters its items nor appends another page.
    const auto second = draw_page(2);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    EXPECT_EQ(page_count(), built);
    // The page's texts are drawn where they were laid out.
    bool baker = false;
    // The quotes are part of the search, so a longer text that merely contains the name does not
    // match. Baker's group header is the fifth section after the page header and so opens page 2.
    for (const auto& c : first) baker = baker || c.find("\"Baker\"") != std::string::npos;
    EXPECT_TRUE(baker);
    end();
    win::diag::take_printed_documents();
}

TEST_F(PrintFixture, PrintingStopsAfterTheLastPage) {
    build_grouped(*this);
    print(75 * 6, false, true);
    // Three pages were built, so page 4 is the first one past the end. The call still answers 1;
    // the end is told through m_bContinuePrinting alone, unlike in a preview, where the flag stays
    // 1.
    info_.m_nCurPage = static_cast<unsigned>(page_count()) + 1;
    EXPECT_EQ(lyt::LYTONPREPAREDC(job_, &dc_, &info_), 1);
    EXPECT_EQ(info_.m_bContinuePrinting, 0);
    end();
    win::diag::take_printed_documents();
}

TEST_F(PrintFixture, GrowingTextMovesTheObjectsBelowItAndGrowsItsSection) {
    const DWORD detail = section(kRoleDetail, 0.5f);
    exec(
        "UPDATE ORDERS SET NOTE = 'one two three four five six seven eight nine ten' "
        "WHERE AMOUNT = 70");
    const DWORD note = field("NOTE"), amount = field("AMOUNT");
    box(note, detail, {0, 0, 60, 12}, "", kKindDbBox, 1);
    box(amount, detail, {0, 14, 60, 26}, "#,##0.00");
    const std::vector<Item> items = print();
    // Rows: a, 50.00, b, 20.00, then the long note of several lines, its
    // amount below the wrapped text, then d and 5.00 below the grown row.
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0].text, "a");
    // The amount starts 14 points down, 14 * 300 / 72 = 58 units after rounding down. The section
    // of half an inch is 150 units, so the second row starts at 150 and the third at 300.
    EXPECT_EQ(items[1].top, 58);
    EXPECT_EQ(items[2].top, 150);
    const Item& long_note = items[4];
    const Item& its_amount = items[5];
    EXPECT_EQ(long_note.top, 300);
    EXPECT_GT(long_note.bottom - long_note.top, 100);  // several lines
    EXPECT_EQ(its_amount.text, "70.00");
    EXPECT_GE(its_amount.top, long_note.bottom);
    EXPECT_EQ(items[6].text, "d");
    EXPECT_GT(items[6].top, its_amount.bottom);
    // The grown row is as much taller as the note grew.
    const int growth = its_amount.top - (300 + 58);
    EXPECT_EQ(items[6].top, 300 + 150 + growth);
    win::diag::take_printed_documents();
}

TEST_F(PrintFixture, TheReportFilterKeepsTheRecordsItHoldsFor) {
    const DWORD detail = section(kRoleDetail);
    box(field("CUST"), detail, {0, 0, 60, 12});
    tagCRITERIAREC c{};
    c.kind = 0;
    c.text.v = far_strdup("AMOUNT < 10");
    EXPECT_EQ(TPLPUTCRITERIA(job_, &c), 1);
    // The string belongs to the caller and is freed before printing, so the filter that print()
    // applies can't depend on this pointer. Of the amounts 50, 20, 70 and 5, the last alone is
    // below 10.
    far_free(c.text.v);
    const std::vector<Item> items = print();
    std::vector<std::string> names;
    for (const Item& i : items) names.push_back(i.text);
    EXPECT_EQ(names, (std::vector<std::string>{"Clark"}));
    win::diag::take_printed_documents();
}

}  // namespace
}  // namespace lyt_test

namespace lyt_test {
namespace {

TEST_F(PrintFixture, APageBreakInTheDetailEndsThePageWithTheFooterBelowIt) {
    const DWORD detail = section(kRoleDetail);
    const DWORD footer = section(kRolePage | kRoleFooter);
    text_block(footer, {0, 0, 100, 12}, "foot");
    box(field("CUST"), detail, {0, 0, 60, 12});
    object(kKindPageBreak, detail, {0, 12, 60, 13});
    const std::vector<Item> items = print();
    std::vector<std::string> seen;
    for (const Item& i : items) {
        seen.push_back(std::to_string(i.page) + " " + i.text + " " + std::to_string(i.top));
    }
    // The break stands 12 points down, at 50 units, and the footer follows right there, neither at
    // the section's full 75 nor at the bottom limit. Four records make four pages, and the break
    // after the last record adds no empty fifth one.
    EXPECT_EQ(seen, (std::vector<std::string>{"1 Adams 0", "1 foot 50", "2 Adams 0", "2 foot 50",
                                              "3 Baker 0", "3 foot 50", "4 Clark 0", "4 foot 50"}));
    win::diag::take_printed_documents();
}

}  // namespace
}  // namespace lyt_test

namespace lyt_test {
namespace {

TEST_F(PrintFixture, TextFieldsLoseTrailingBlanksAndTakeNumberPictures) {
    exec(
        "UPDATE ORDERS SET NOTE = '12345' WHERE AMOUNT = 50;"
        "UPDATE ORDERS SET NOTE = 'plain   ' WHERE AMOUNT <> 50;");
    const DWORD detail = section(kRoleDetail);
    box(field("NOTE"), detail, {0, 0, 100, 12}, "#,##0");
    box(field("NOTE"), detail, {150, 0, 250, 12});
    std::vector<std::string> seen;
    for (const Item& i : print()) seen.push_back(i.text);
    ASSERT_GE(seen.size(), 2u);
    // The first record gives two texts from one field: the box with a picture formats the digits
    // as a number, the box without one shows them as stored. The last text comes from the box
    // without a picture, its three trailing blanks gone.
    EXPECT_EQ(seen[0], "12,345");
    EXPECT_EQ(seen[1], "12345");
    EXPECT_EQ(seen.back(), "plain");
    win::diag::take_printed_documents();
}

}  // namespace
}  // namespace lyt_test

namespace lyt_test {
namespace {

TEST_F(PrintFixture, AReportTotalInTheReportHeaderShowsTheGrandTotal) {
    const DWORD header = section(kRoleReport | kRoleHeader);
    const DWORD detail = section(kRoleDetail);
    box(calc("GRAND", "SumReport(AMOUNT)"), header, {0, 0, 100, 12}, "0", kKindCalcBox);
    box(field("AMOUNT"), detail, {0, 0, 100, 12}, "0");
    std::vector<std::string> seen;
    for (const Item& i : print()) seen.push_back(i.text);
    // The header is printed before the detail rows, yet shows 50 + 20 + 70 + 5 = 145, so the total
    // has to be known before the first row is placed.
    EXPECT_EQ(seen, (std::vector<std::string>{"145", "50", "20", "70", "5"}));
    win::diag::take_printed_documents();
}

}  // namespace
}  // namespace lyt_test

namespace lyt_test {
namespace {

// The texts of a page are kept with it byte for byte, short and long ones
// alike, however many the page holds.
TEST_F(PrintFixture, EveryTextOfAPageIsKeptWhole) {
    // The seed shifts where the alphabet starts, so texts of equal length still differ: amounts 50
    // and 5 both get 200 characters, but start with M and J. A text swapped with another or cut
    // short fails the comparison.
    const auto text_of = [](std::size_t length, int seed) {
        std::string t(length, ' ');
        for (std::size_t k = 0; k < length; ++k)
            t[k] = static_cast<char>('A' + (seed * 7 + static_cast<int>(k)) % 26);
        return t;
    };
    const std::string heading = text_of(3000, 1);
    text_block(section(kRolePage | kRoleHeader), {0, 0, 500, 12}, heading.c_str());
    std::vector<std::string> expected{heading};
    // Rows of two inches take 600 units, so four of them and the header's 75 come to 2475 and
    // share one page. That is why the heading is expected once.
    const DWORD detail = section(kRoleDetail, 2.0f);
    constexpr int kBoxes = 6;
    for (SHORT top = 0; top < 20 * kBoxes; top = static_cast<SHORT>(top + 20))
        box(field("NOTE"), detail, {0, top, 500, static_cast<SHORT>(top + 12)});
    // Listed in the order the records print, since the expected texts are appended in this same
    // loop. Six boxes show the note of each record, so 1 + 4 * 6 = 25 texts are compared.
    const std::pair<int, std::size_t> notes[] = {{50, 200}, {20, 180}, {70, 150}, {5, 200}};
    for (const auto& [amount, length] : notes) {
        const std::string note = text_of(length, amount);
        const std::string sql = "UPDATE ORDERS SET NOTE = '" + note +
                                "' WHERE AMOUNT = " + std::to_string(amount) + ";";
        exec(sql.c_str());
        expected.insert(expected.end(), kBoxes, note);
    }
    std::vector<std::string> seen;
    for (const Item& i : print()) seen.push_back(i.text);
    EXPECT_EQ(seen, expected);
    win::diag::take_printed_documents();
}

}  // namespace
}  // namespace lyt_test
