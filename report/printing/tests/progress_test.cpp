// What the host's status window is told during a run, the Escape key ending
// the records, and detail rows laid out in columns.
#include "report_fixture.h"
#include "win/messages.h"
#include "win/window.h"

namespace lyt_test {
namespace {

// The window procedure is a plain function without access to the fixture, so the texts it receives
// are kept in a static. They outlive a test, and SetUp has to clear them.
std::vector<std::string>& texts() {
    static std::vector<std::string> t;
    return t;
}
win::UINT& set_message() {
    static win::UINT id = 0;
    return id;
}

win::LRESULT status_proc(win::HWND hwnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
    // The id is 0 until SetUp registers the message, and 0 is itself a valid message number
    // (WM_NULL), so the second test keeps such a message from being read as a text. The characters
    // are copied at once into a string, so the sender's buffer isn't needed afterwards.
    if (msg == set_message() && set_message() != 0) {
        texts().push_back(reinterpret_cast<const char*>(lp));
        return 0;
    }
    return win::DefWindowProc(hwnd, msg, wp, lp);
}

class Progress : public PrintFixture {
  public:
    void SetUp() override {
        PrintFixture::SetUp();
        TPLENABLE();
        // Registering the same name gives the same id, so this string has to match the sender's
        // exactly. It is done before the window exists, so the procedure knows the id from the
        // start.
        set_message() = win::RegisterWindowMessage("reporter_SetMessage");
        win::WNDCLASS wc{};
        wc.lpfnWndProc = status_proc;
        wc.lpszClassName = "LytStatus";
        win::RegisterClass(&wc);
        window_ = win::CreateWindow("LytStatus", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
        ASSERT_NE(window_, 0);
        status_window_ = window_;
        texts().clear();
    }
    void TearDown() override {
        // The window goes first: a class can't be unregistered while a window of it still exists.
        // The base fixture is torn down last, the reverse of SetUp.
        win::DestroyWindow(window_);
        win::UnregisterClass("LytStatus", 0);
        PrintFixture::TearDown();
    }
    win::HWND window_ = 0;
};

TEST_F(Progress, TheStatusWindowHearsEveryStepOfTheRun) {
    build_grouped(*this);
    print();
    // The comparison is exact, so an additional, missing or reordered text fails. Four records
    // give the numbers 0 to 4 in both passes, one more than there are records. Building Page comes
    // once, after the first record of the second pass.
    const std::vector<std::string> expected = {
        "Preview Initializing...",
        // The pass for the report total reads every record first.
        "Preview Initializing...",
        "Processing Record 0 (<esc> to quit)",
        "Processing Record 1 (<esc> to quit)",
        "Processing Record 2 (<esc> to quit)",
        "Processing Record 3 (<esc> to quit)",
        "Processing Record 4 (<esc> to quit)",
        // Then the records again, for the pages.
        "Preview Initializing...",
        "Processing Record 0 (<esc> to quit)",
        "Building Page...",
        "Processing Record 1 (<esc> to quit)",
        "Processing Record 2 (<esc> to quit)",
        "Processing Record 3 (<esc> to quit)",
        "Processing Record 4 (<esc> to quit)",
        "Displaying Page...",
        "",
    };
    EXPECT_EQ(texts(), expected);
    win::diag::take_printed_documents();
}

TEST_F(Progress, EscapeEndsTheRecordsAndTheClosingSectionsArePlaced) {
    const DWORD detail = section(kRoleDetail);
    const DWORD footer = section(kRoleReport | kRoleFooter);
    box(field("CUST"), detail, {0, 0, 60, 12});
    text_block(footer, {0, 0, 60, 12}, "end");
    // One key is taken per record: another key before the first record,
    // Escape before the second. Messages that are not keys stay queued.
    win::PostMessage(window_, win::WM_USER, 7, 0);
    // This key is used up before the first record, which lets Adams print. Posted alone, Escape
    // would be the first key taken.
    win::PostMessage(window_, win::WM_KEYDOWN, 'A', 0);
    win::PostMessage(window_, win::WM_KEYDOWN, 27, 0);
    std::vector<std::string> names;
    for (const Item& i : print()) names.push_back(i.text);
    EXPECT_EQ(names, (std::vector<std::string>{"Adams", "end"}));
    win::MSG m{};
    // The user message is still waiting and nothing follows it, so both keys were removed from the
    // queue and the message was left there.
    ASSERT_TRUE(win::PeekMessage(&m, 0, 0, 0, win::PM_REMOVE));
    EXPECT_EQ(m.message, win::WM_USER);
    EXPECT_FALSE(win::PeekMessage(&m, 0, 0, 0, win::PM_REMOVE));
    win::diag::take_printed_documents();
}

TEST_F(PrintFixture, DetailRowsAcrossThreeColumnsThenDown) {
    const DWORD detail = section(kRoleDetail);
    box(field("CUST"), detail, {0, 0, 60, 12});
    // The layout is read first, so the fields not set here are written back as the job had them.
    tagINFOREC layout{};
    TPLGETINFO(job_, &layout);
    layout.columns = 3;
    layout.columnWidth = 2.0f;  // 600 units
    layout.gap = 0.5f;          // 150 units
    ASSERT_EQ(TPLPUTINFO(job_, &layout), 1);
    std::vector<std::string> seen;
    for (const Item& i : print())
        seen.push_back(i.text + " " + std::to_string(i.left) + "," + std::to_string(i.top));
    // Columns start 600 + 150 = 750 units apart, at 0, 750 and 1500. The fourth record finds no
    // column left and starts a new row, 75 units down at the left edge.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Adams 0,0", "Adams 750,0", "Baker 1500,0", "Clark 0,75"}));
    win::diag::take_printed_documents();
}

TEST_F(PrintFixture, DetailRowsDownTwoColumnsThenAcross) {
    const DWORD header = section(kRolePage | kRoleHeader);
    const DWORD detail = section(kRoleDetail);
    text_block(header, {0, 0, 60, 12}, "head");
    box(field("CUST"), detail, {0, 0, 60, 12});
    tagINFOREC layout{};
    TPLGETINFO(job_, &layout);
    layout.columns = 2;
    layout.columnWidth = 2.0f;
    layout.gap = 0.5f;
    layout.downThenAcross = 1;
    ASSERT_EQ(TPLPUTINFO(job_, &layout), 1);
    std::vector<std::string> seen;
    // Room for the header and two rows.
    for (const Item& i : print(75 * 3))
        seen.push_back(std::to_string(i.page) + " " + i.text + " " + std::to_string(i.left) + "," +
                       std::to_string(i.top));
    // The page is 225 units high and the header takes 75, which leaves rows at 75 and 150. The
    // third record moves to the second column at 750 and starts at 75 again, below the header,
    // instead of opening a new page.
    EXPECT_EQ(seen, (std::vector<std::string>{"1 head 0,0", "1 Adams 0,75", "1 Adams 0,150",
                                              "1 Baker 750,75", "1 Clark 750,150"}));
    win::diag::take_printed_documents();
}

}  // namespace
}  // namespace lyt_test
