// The page store: items and the copies of their texts kept with a page, in
// the order recorded, whatever the texts' lengths and however many items a
// page takes, and again for pages made after others were freed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run.h"

namespace {

using lyt::DisplayItem;
using lyt::PageEntry;

// The text of the n-th item: lengths around the ones the store treats apart
// (none, short, just short of and past the long ones, very long).
std::string text_of(int n) {
    static const std::size_t lengths[] = {0, 1, 7, 8, 21, 40, 1022, 1023, 1024, 1025, 5000};
    const std::size_t length = lengths[static_cast<std::size_t>(n) % std::size(lengths)];
    std::string t(length, static_cast<char>('a' + n % 26));
    if (!t.empty()) t.front() = static_cast<char>('A' + n % 26);
    return t;
}

void fill(PageEntry& page, int count) {
    for (int n = 0; n < count; ++n) {
        DisplayItem* item = page.new_item(text_of(n));
        item->node = static_cast<lyt::FARPTR>(n);
        item->rect = {n, n + 1, n + 2, n + 3};
        item->textStart = n;
        item->textLimit = -n;
        item->kind = static_cast<std::uint8_t>(n % 2 ? lyt::kItemObject : lyt::kItemSection);
        item->red = static_cast<rpt::SHORT>(n % 3 == 0 ? 256 : 0);
    }
}

void expect_filled(const PageEntry& page, int count) {
    ASSERT_EQ(page.items.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(page.items.empty(), count == 0);
    int n = 0;
    for (const DisplayItem* item : page.items) {
        SCOPED_TRACE(n);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(item) % alignof(DisplayItem), 0u);
        const std::string want = text_of(n);
        EXPECT_EQ(item->text.view(), want);
        EXPECT_EQ(item->text.size(), want.size());
        EXPECT_EQ(item->text.c_str()[want.size()], '\0');
        EXPECT_EQ(item->node, static_cast<lyt::FARPTR>(n));
        EXPECT_EQ(item->rect.bottom, n + 3);
        EXPECT_EQ(item->textStart, n);
        EXPECT_EQ(item->textLimit, -n);
        EXPECT_EQ(item->kind, n % 2 ? lyt::kItemObject : lyt::kItemSection);
        EXPECT_EQ(item->red, n % 3 == 0 ? 256 : 0);
        ++n;
    }
    EXPECT_EQ(n, count);
}

TEST(PageStore, ItemsKeepTheirTextsAndPlacesWhateverTheirLengthsAndNumber) {
    for (const int count : {0, 1, 11, 200, 5000}) {
        SCOPED_TRACE(count);
        {
            PageEntry page;
            fill(page, count);
            expect_filled(page, count);
            // Moved with the page table, the items stay where they are, and
            // the page moved from has none and takes new ones.
            std::vector<PageEntry> table;
            table.push_back(std::move(page));
            expect_filled(table.front(), count);
            expect_filled(page, 0);
            fill(page, 3);
            expect_filled(page, 3);
            expect_filled(table.front(), count);
        }
        // A page made after one was freed takes its blocks, not its items.
        PageEntry next;
        EXPECT_TRUE(next.items.empty());
        fill(next, count);
        expect_filled(next, count);
    }
}

// Items are recorded on the page the run has made current, whichever that
// is: the last one appended while the table grows (and moves its entries),
// one looked up again, none once the pages are freed.
TEST(PageStore, ItemsGoToTheCurrentPageAsTheTableGrowsAndIsLookedUp) {
    lyt::run() = lyt::PrintRun{};
    auto record = [](int node) {
        return lyt::record_item(nullptr, lyt::kItemSection, static_cast<lyt::FARPTR>(node),
                                {0, 0, 1, 1});
    };
    EXPECT_EQ(record(0), nullptr);
    constexpr int kPages = 70;
    for (int n = 1; n <= kPages; ++n) {
        lyt::append_page();
        ASSERT_NE(record(n), nullptr);
    }
    ASSERT_TRUE(lyt::look_up_page(3));
    ASSERT_NE(record(1000), nullptr);
    EXPECT_FALSE(lyt::look_up_page(kPages + 1));
    ASSERT_NE(record(1001), nullptr);  // still on page 3
    const std::vector<PageEntry>& pages = *lyt::run().pages;
    ASSERT_EQ(pages.size(), static_cast<std::size_t>(kPages));
    for (int n = 1; n <= kPages; ++n) {
        SCOPED_TRACE(n);
        std::vector<lyt::FARPTR> nodes;
        for (const DisplayItem* item : pages[static_cast<std::size_t>(n - 1)].items)
            nodes.push_back(item->node);
        const std::vector<lyt::FARPTR> want =
            n == 3 ? std::vector<lyt::FARPTR>{3, 1000, 1001}
                   : std::vector<lyt::FARPTR>{static_cast<lyt::FARPTR>(n)};
        EXPECT_EQ(nodes, want);
    }
    lyt::free_pages();
    EXPECT_EQ(record(2000), nullptr);
    lyt::append_page();
    ASSERT_NE(record(2001), nullptr);
    ASSERT_EQ(lyt::run().pages->size(), 1u);
    EXPECT_EQ(lyt::run().pages->front().items.size(), 1u);
    lyt::free_pages();
}

}  // namespace
