// The measures of fonts kept while a page is printed belong to that page's
// device context: prints on differently mapped device contexts, one after the
// other, wrap their texts as each would alone.
#include "report_fixture.h"

namespace lyt_test {
namespace {

class KeptFontMeasures : public PrintFixture {
  public:
    // Prints every page on a printer device context whose logical units are
    // `window` to `viewport` of its device units; the pages' text items.
    std::vector<Item> print_mapped(int window, int viewport) {
        dc_.m_hDC = win::CreateDC("PSCRIPT", "PDF", "FILE:", nullptr);
        dc_.m_hAttribDC = dc_.m_hDC;
        if (window != viewport) {
            win::SetMapMode(dc_.m_hDC, win::MM_ANISOTROPIC);
            win::SetWindowExt(dc_.m_hDC, window, window);
            win::SetViewportExt(dc_.m_hDC, viewport, viewport);
        }
        info_ = lyt::CPrintInfo{};
        info_.m_bPreview = 1;
        EXPECT_EQ(prepare_printing(), 1);
        EXPECT_EQ(lyt::LYTONBEGINPRINTING(job_, &dc_, &info_), 1);
        for (unsigned page = 1; page < 50; ++page) {
            info_.m_nCurPage = page;
            EXPECT_EQ(lyt::LYTONPREPAREDC(job_, &dc_, &info_), 1);
            if (!info_.m_bContinuePrinting || page > info_.m_nMaxPage) break;
            info_.m_rectDraw = {0, 0, 2550, 3300};
            EXPECT_EQ(lyt::LYTONPRINT(job_, &dc_, &info_), 1);
        }
        std::vector<Item> items = collect();
        end();
        return items;
    }
};

TEST_F(KeptFontMeasures, EachPrintWrapsWithItsOwnMapping) {
    // Every order's note grows its box over several lines.
    const std::string note(12, 'w');
    exec(
        ("UPDATE ORDERS SET NOTE = '" + note + " " + note + " " + note + " " + note + "'").c_str());
    const DWORD detail = section(kRoleDetail, 0.25f);
    box(field("CUST"), detail, {100, 0, 200, 12});
    box(field("NOTE"), detail, {0, 0, 90, 12}, "", kKindDbBox, 1);
    const std::vector<Item> plain = print_mapped(1, 1);
    const std::vector<Item> halved = print_mapped(2, 1);
    // The texts wrap differently at the two scales...
    ASSERT_FALSE(plain.empty());
    EXPECT_NE(plain, halved);
    // ...and again as they did, whichever was printed before.
    EXPECT_EQ(print_mapped(1, 1), plain);
    EXPECT_EQ(print_mapped(2, 1), halved);
    EXPECT_EQ(print_mapped(1, 1), plain);
    EXPECT_TRUE(lyt::run().fonts.empty());
}

}  // namespace
}  // namespace lyt_test
