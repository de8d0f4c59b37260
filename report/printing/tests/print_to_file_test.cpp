// Print to file: the texts of a run written to a text file, TAB after every
// text and CR LF after the last object of a section, in place of drawing.
#include <fstream>
#include <iterator>

#include "report_fixture.h"

namespace lyt_test {
namespace {

class PrintToFile : public PrintFixture {
  public:
    std::string read_output() const {
        std::ifstream in(output_path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool output_exists() const { return std::filesystem::exists(output_path_); }
    // Prints with print to file on, recording the drawing calls; the calls.
    std::vector<std::string> print_recorded(bool preview = false) {
        win::diag::clear_drawing_record();
        win::diag::start_drawing_record();
        print(3300, preview);
        win::diag::stop_drawing_record();
        auto calls = win::diag::drawing_record();
        win::diag::clear_drawing_record();
        win::diag::take_printed_documents();
        return calls;
    }
    static bool drew_text(const std::vector<std::string>& calls, const std::string& text) {
        for (const std::string& c : calls)
            if (c.find("TextOut") != std::string::npos &&
                c.find("\"" + text + "\"") != std::string::npos)
                return true;
        return false;
    }
};

// One line a section, every text closed by a TAB, every line by CR LF.
constexpr char kGroupedText[] =
    "Orders\t\r\n"
    "Adams\t\r\n"
    "50.00\t\r\n"
    "20.00\t\r\n"
    "70.00\t\r\n"
    "Baker\t\r\n"
    "70.00\t\r\n"
    "70.00\t\r\n"
    "Clark\t\r\n"
    "5.00\t\r\n"
    "5.00\t\r\n"
    "145.00\t\r\n";

TEST_F(PrintToFile, AGroupedReportWritesOneLineASectionWithTheValuesItPrints) {
    build_grouped(*this);
    // Printed on paper first: the values a person sees.
    std::vector<std::string> printed;
    for (const Item& i : print()) printed.push_back(i.text);
    win::diag::take_printed_documents();

    print_to_file_ = 1;
    output_path_ = (dir_ / "grouped.txt").string();
    const std::vector<std::string> calls = print_recorded();
    EXPECT_EQ(read_output(), kGroupedText);
    // The same values, in the same order.
    std::string expected;
    for (const std::string& t : printed) expected += t + "\t\r\n";
    EXPECT_EQ(read_output(), expected);
    // The texts went to the file instead of the page.
    EXPECT_FALSE(drew_text(calls, "Adams"));
    // A second run empties the file first.
    print_recorded();
    EXPECT_EQ(read_output(), kGroupedText);
}

TEST_F(PrintToFile, TextsOfALineAndTheLineEndsFollowTheSectionsLastObject) {
    exec("UPDATE ORDERS SET NOTE = '' WHERE AMOUNT = 20");
    const DWORD header = section(kRoleReport | kRoleHeader);
    const DWORD detail = section(kRoleDetail);
    const DWORD footer = section(kRoleReport | kRoleFooter);
    // The header's last object is a shape: its line has no end.
    text_block(header, {0, 0, 40, 12}, "h1");
    object(kKindShape, header, {300, 0, 340, 12}, 5);
    // Three fields on a line; the note, last, is empty for one record.
    box(field("CUST"), detail, {0, 0, 60, 12});
    box(field("AMOUNT"), detail, {100, 0, 160, 12}, "0");
    box(field("NOTE"), detail, {200, 0, 260, 12});
    text_block(footer, {0, 0, 40, 12}, "end");
    print_to_file_ = 1;
    output_path_ = (dir_ / "lines.txt").string();
    const std::vector<std::string> calls = print_recorded();
    EXPECT_EQ(read_output(),
              "h1\tAdams\t50\ta\t\r\n"
              "Adams\t20\tBaker\t70\tc\t\r\n"
              "Clark\t5\td\t\r\n"
              "end\t\r\n");
    // Shapes are still drawn.
    bool rectangle = false;
    for (const std::string& c : calls) rectangle = rectangle || c.find("Rectangle(") != c.npos;
    EXPECT_TRUE(rectangle);
}

// A page written to a file sets its sections' background colour as drawing
// it does, also after an object drawn between them set another.
TEST_F(PrintToFile, SectionsSetTheirBackgroundColourAgainAfterAnObjectSetAnother) {
    const DWORD header = section(kRoleReport | kRoleHeader);
    const DWORD detail = section(kRoleDetail);
    // Written again, the sections take their brushes (hollow, white).
    const std::pair<DWORD, WORD> sections[] = {
        {header, static_cast<WORD>(kRoleReport | kRoleHeader)}, {detail, kRoleDetail}};
    for (const auto& [id, role] : sections) {
        tagTPLSECREC s = report_records::section_record(role, 0.25f);
        s.id = id;
        ASSERT_EQ(TPLPUTSECTION(job_, &s), 1);
    }
    text_block(header, {0, 0, 40, 12}, "h1");
    std::vector<BYTE> shape(200);
    auto* r = reinterpret_cast<tagTPLOBJREC*>(shape.data());
    defaults(*r, kKindShape, shape.size());
    r->section = header;
    r->rect = {300, 0, 340, 12};
    r->brushColor = 0x00123456;
    poke<SHORT>(shape.data(), 179, 5);
    ASSERT_EQ(TPLPUTOBJECT(job_, r), 1);
    box(field("CUST"), detail, {0, 0, 60, 12});
    print_to_file_ = 1;
    output_path_ = (dir_ / "colours.txt").string();
    print(3300, false, true);
    // The last section drawn set its own colour after the shape set its.
    EXPECT_EQ(win::GetBkColor(dc_.m_hDC), win::COLORREF{0x00FFFFFF});
    end();
    win::diag::take_printed_documents();
    EXPECT_EQ(read_output(), "h1\tAdams\t\r\nAdams\t\r\nBaker\t\r\nClark\t\r\n");
}

TEST_F(PrintToFile, APageDrawnTwiceIsWrittenTwice) {
    const DWORD detail = section(kRoleDetail);
    box(field("CUST"), detail, {0, 0, 60, 12});
    print_to_file_ = 1;
    output_path_ = (dir_ / "twice.txt").string();
    print(3300, false, true);
    info_.m_nCurPage = 1;
    EXPECT_EQ(lyt::LYTONPRINT(job_, &dc_, &info_), 1);
    end();
    win::diag::take_printed_documents();
    const std::string once = "Adams\t\r\nAdams\t\r\nBaker\t\r\nClark\t\r\n";
    EXPECT_EQ(read_output(), once + once);
}

TEST_F(PrintToFile, PreviewsEmptyPathsAndFilesThatCannotBeOpenedDrawTheTexts) {
    const DWORD detail = section(kRoleDetail);
    box(field("CUST"), detail, {0, 0, 60, 12});
    print_to_file_ = 1;
    struct Case {
        const char* what;
        std::string path;
        bool preview;
        bool drawn;
    };
    const std::filesystem::path missing = dir_ / "no such folder" / "out.txt";
    const Case cases[] = {
        {"a preview writes no file", (dir_ / "preview.txt").string(), true, true},
        {"an empty path prints normally", "", false, true},
        // The run goes on; nothing is written, nothing drawn.
        {"a folder that is missing", missing.string(), false, false},
        {"a drive that is not mapped", "Q:\\OUT.TXT", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        output_path_ = c.path;
        const std::vector<std::string> calls = print_recorded(c.preview);
        EXPECT_EQ(drew_text(calls, "Baker"), c.drawn);
        if (!c.path.empty()) {
            EXPECT_FALSE(output_exists());
        }
    }
    // A path on a mapped drive is a file there.
    output_path_ = "C:\\OUT.TXT";
    print_recorded();
    std::ifstream in(dir_ / "OUT.TXT", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text, "Adams\t\r\nAdams\t\r\nBaker\t\r\nClark\t\r\n");
}

}  // namespace
}  // namespace lyt_test
