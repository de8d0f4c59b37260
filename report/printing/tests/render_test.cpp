// Drawing a printed page: shapes, three-dimensional frames and red values,
// as the desktop's drawing record lists the calls.
#include <algorithm>

#include "report_fixture.h"

namespace lyt_test {
namespace {

class Render : public PrintFixture {
  public:
    std::vector<std::string> recorded_print() {
        win::diag::clear_drawing_record();
        win::diag::start_drawing_record();
        print();
        win::diag::stop_drawing_record();
        auto calls = win::diag::drawing_record();
        win::diag::clear_drawing_record();
        win::diag::take_printed_documents();
        return calls;
    }
    static int count(const std::vector<std::string>& calls, const std::string& a,
                     const std::string& b = "") {
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
                return c.find(a) != std::string::npos && c.find(b) != std::string::npos;
            }));
    }
};

TEST_F(Render, ShapesAreDrawnInTheirRectangles) {
    const DWORD header = section(kRolePage | kRoleHeader, 0.5f);
    object(kKindShape, header, {0, 0, 24, 12}, 6);   // rounded rectangle 100 by 50
    object(kKindShape, header, {30, 0, 30, 12}, 0);  // arc without width
    object(kKindShape, header, {36, 0, 48, 12}, 3);  // quarter pie
    object(kKindShape, header, {60, 0, 72, 12}, 2);  // line
    const auto calls = recorded_print();
    EXPECT_EQ(count(calls, "RoundRect(0,0,100,50,25,12)"), 1);
    EXPECT_EQ(count(calls, "Arc("), 0);
    EXPECT_EQ(count(calls, "Pie(150,0,249,99,199,0,150,49)"), 1);
    EXPECT_EQ(count(calls, "LineTo(250,0,300,50)"), 1);
}

TEST_F(Render, ARaisedFrameOfOnePointIsFourUnitsWide) {
    const DWORD header = section(kRolePage | kRoleHeader, 0.5f);
    const DWORD id = text_block(header, {0, 0, 24, 12}, "framed");
    tagTEXTBLOCKREC t{};
    defaults(t.obj, kKindTextBlock, sizeof t);
    t.obj.id = id;
    t.obj.section = header;
    t.obj.rect = {0, 0, 24, 12};
    t.obj.borderValue93 = 1;  // raised
    t.obj.borderValue95 = 1;  // one point
    t.text.v = far_strdup("framed");
    ASSERT_EQ(TPLPUTOBJECT(job_, &t.obj), 1);
    far_free(t.text.v);
    const auto calls = recorded_print();
    // One inner line light grey and black, three outer lines light and dark grey.
    EXPECT_EQ(count(calls, "LineTo(", "#000000"), 2);
    EXPECT_EQ(count(calls, "LineTo(", "#808080"), 6);
    EXPECT_EQ(count(calls, "LineTo(", "#C0C0C0"), 8);
    // The outermost line lies three units outside the object.
    EXPECT_EQ(count(calls, "LineTo(102,-3,-3,-3)"), 1);
}

TEST_F(Render, NegativeValuesWithARedPictureAreDrawnInRed) {
    const DWORD detail = section(kRoleDetail);
    const DWORD diff = calc("DIFF", "AMOUNT - 60");
    box(diff, detail, {0, 0, 100, 12}, "0.00;-0.00[Red]", kKindCalcBox);
    const auto calls = recorded_print();
    EXPECT_EQ(count(calls, "ExtTextOut(", "color=#FF0000"), 3);  // -10, -40, -55
    EXPECT_EQ(count(calls, "ExtTextOut(", "color=#000000"), 1);  // 10
}

}  // namespace
}  // namespace lyt_test
