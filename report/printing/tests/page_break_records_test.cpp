// Every record prints exactly once, in order, whatever section a page break
// falls on: a grouped report of a few dozen orders printed at many page
// heights, its detail lines and group counts and totals checked against the
// data.
#include <map>

#include "report_fixture.h"

namespace lyt_test {
namespace {

struct Order {
    std::string cust, number;
    double amount;
};

// Eight customers with one to eight orders each, thirty-six orders in all,
// in the order the groups sort them.
std::vector<Order> orders() {
    const int counts[] = {3, 7, 1, 5, 6, 2, 8, 4};
    std::vector<Order> all;
    int number = 101;
    for (int c = 0; c < 8; ++c)
        for (int k = 0; k < counts[c]; ++k, ++number)
            all.push_back(
                {"C0" + std::to_string(c + 1), "N" + std::to_string(number), number * 1.25});
    return all;
}

std::string money(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

class PageBreakRecords : public PrintFixture {
  protected:
    void build() {
        exec("DELETE FROM ORDERS");
        std::string sql;
        for (const Order& o : orders())
            sql += "INSERT INTO ORDERS VALUES ('" + o.cust + "', " + money(o.amount) + ", '" +
                   o.number + "');";
        exec(sql.c_str());
        const DWORD header = section(kRolePage | kRoleHeader);
        const DWORD group_header = section(kRoleGroup | kRoleHeader);
        const DWORD detail = section(kRoleDetail);
        const DWORD group_footer = section(kRoleGroup | kRoleFooter);
        const DWORD cust = field("CUST"), amount = field("AMOUNT"), note = field("NOTE");
        text_block(header, {0, 0, 100, 12}, "Orders");
        group(cust, 0, group_header, group_footer);
        // The inner group only sorts the orders of a customer by number.
        group(note, 1, kNone, kNone);
        box(cust, group_header, {0, 0, 60, 12});
        box(note, detail, {100, 0, 160, 12});
        box(amount, detail, {200, 0, 260, 12}, "0.00");
        box(calc("N", "Count(NOTE)"), group_footer, {300, 0, 360, 12}, "0", kKindCalcBox);
        box(calc("T", "Sum(AMOUNT)"), group_footer, {400, 0, 460, 12}, "0.00", kKindCalcBox);
    }
};

// The column an item stands in: its left edge in points, to the nearest 50.
int column_of(const Item& i) {
    return (i.left * 72 / 300 + 25) / 50 * 50;
}

TEST_F(PageBreakRecords, EveryRecordPrintsOnceInOrderWhereverThePagesBreak) {
    build();
    const std::vector<Order> data = orders();
    std::map<std::string, std::pair<int, double>> per_customer;
    for (const Order& o : data) {
        per_customer[o.cust].first += 1;
        per_customer[o.cust].second += o.amount;
    }
    bool broke_on_a_header = false;
    // Page heights of six to fifteen sections, and some between.
    for (int height = 75 * 6; height <= 75 * 15; height += 25) {
        SCOPED_TRACE("page height " + std::to_string(height));
        const std::vector<Item> items = print(height);
        std::vector<std::string> lines, footers;
        std::string group_of_line;
        std::vector<std::string> line_groups;
        int page = 0;
        for (std::size_t k = 0; k < items.size(); ++k) {
            const Item& i = items[k];
            // A page whose first item below the page header is a group header.
            if (i.page != page) {
                page = i.page;
                if (k + 1 < items.size() && items[k + 1].page == page &&
                    column_of(items[k + 1]) == 0 && items[k + 1].text != "Orders")
                    broke_on_a_header = broke_on_a_header || page > 1;
            }
            const int column = column_of(i);
            if (column == 0 && i.text != "Orders") group_of_line = i.text;
            if (column == 100) {
                lines.push_back(i.text);
                line_groups.push_back(group_of_line);
            } else if (column == 200) {
                ASSERT_FALSE(lines.empty()) << i;
                lines.back() += " " + i.text;
            } else if (column == 300) {
                footers.push_back(group_of_line + " " + i.text);
            } else if (column == 400) {
                ASSERT_FALSE(footers.empty()) << i;
                footers.back() += " " + i.text;
            }
        }
        std::vector<std::string> want_lines, want_groups, want_footers;
        for (const Order& o : data) {
            want_lines.push_back(o.number + " " + money(o.amount));
            want_groups.push_back(o.cust);
        }
        for (const auto& [cust, sum] : per_customer)
            want_footers.push_back(cust + " " + std::to_string(sum.first) + " " +
                                   money(sum.second));
        EXPECT_EQ(lines, want_lines);
        EXPECT_EQ(line_groups, want_groups);
        EXPECT_EQ(footers, want_footers);
        win::diag::take_printed_documents();
    }
    // The heights tried put a page break on a group header.
    EXPECT_TRUE(broke_on_a_header);
}

}  // namespace
}  // namespace lyt_test
