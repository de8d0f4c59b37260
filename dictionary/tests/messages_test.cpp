// The error texts of the out codes, the status text, and the definition of a
// database's table.
#include "messages.h"

#include <string>

#include "dictionary.h"
#include "dictkit_fixture.h"
#include "win/message_box.h"

namespace dictkit_test {
namespace {

// Checks how out codes turn into message numbers and boxes, how the library's one status text is
// set and read, and how a database's primary table is written to the engine. The status text is
// shared by all calls, so opening a dictionary overwrites it. Boxes are answered from a queue that
// a test fills before the call that shows them.
class Messages : public DictkitTest {};

TEST_F(Messages, CodesChooseTheirMessage) {
    struct Case {
        win::WORD code, kind, number;
    };
    // The kind decides how a code is read: 0x2000 gives 382 under kind 1 and 390 under kind 2,
    // while kind 0 adds 400, so 5 gives 405. Codes with several bits pin down which one wins:
    // 0x6000 gives 382 like 0x2000, not the 383 of 0x4000.
    const Case cases[] = {
        {0x2000, 1, 382}, {0x6000, 1, 382}, {0x4000, 1, 383}, {0x8000, 1, 384}, {0x0100, 1, 0},
        {0x0100, 2, 385}, {0x0300, 2, 385}, {0x0200, 2, 386}, {0x0400, 2, 387}, {0x0900, 2, 388},
        {0x1100, 2, 389}, {0x2000, 2, 390}, {0x4900, 2, 391}, {0x0000, 2, 0},   {5, 0, 405},
        {1, 0, 401},      {0, 0, 400},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dictkit::error_message_number(c.code, c.kind), c.number)
            << c.code << " kind " << c.kind;
}

TEST_F(Messages, DetailGoesIntoTheText) {
    user().answer_message_box(win::IDOK);
    user().answer_message_box(win::IDOK);
    user().answer_message_box(win::IDOK);
    // The percent signs in the detail must come out as typed, which shows that the detail is not
    // used as a format string.
    EXPECT_EQ(TBLAPIERRMSG(0, "Tables", "ORDERS %s %d", 5, 0), 405);
    EXPECT_EQ(TBLAPIERRMSG(0, "Tables", nullptr, 0x0900, 2), 388);
    EXPECT_EQ(TBLAPIERRMSG(0, "Tables", "x", 7, 0), 407);
    const auto& boxes = user().message_boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "The table already exists. ORDERS %s %d");
    EXPECT_EQ(boxes[0].caption, "Tables");
    EXPECT_EQ(boxes[0].style & win::MB_ICONMASK, win::MB_ICONINFORMATION);
    EXPECT_EQ(boxes[1].text,
              "Access permission privileges are not sufficient for read/write mode.");
    // Number 407 has no text here, and the detail "x" is then not shown either.
    EXPECT_EQ(boxes[2].text, "");
}

TEST_F(Messages, StatusTextKeeps255) {
    EXPECT_EQ(SETTBLAPISTATUS(std::string(300, 'a').c_str()), 255);
    // 255 characters and the closing zero byte; GETTBLAPISTATUS takes no size, so the caller must
    // provide the room.
    char buffer[256];
    EXPECT_EQ(GETTBLAPISTATUS(buffer), 255);
    EXPECT_EQ(std::string(buffer), std::string(255, 'a'));
    // Null empties the text instead of leaving the old one.
    EXPECT_EQ(SETTBLAPISTATUS(nullptr), 0);
    EXPECT_EQ(GETTBLAPISTATUS(buffer), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(Messages, AttachAnswerBecomesTheStatusText) {
    HDB db = LOADDATABASE("", "TUVENK", "", nullptr);
    win::WORD out = 0;
    HDICT h = LOADDICT(db, "ORDERS", 33, &out);
    char buffer[256];
    GETTBLAPISTATUS(buffer);
    EXPECT_STREQ(buffer, "Table TEMP_ORDERS attached");
    CLOSEDICT(h);
    CLOSEDATABASE(db);
}

TEST_F(Messages, DefinitionOfTheDatabaseQuotesItsValues) {
    table("O'HARA", "C:\\DATA", "RTP57");
    HDB db = LOADDATABASE("", "TUVENK", "", nullptr);
    win::WORD out = 0;
    HDICT h = LOADDICT(db, "O'HARA", 17, &out);
    ASSERT_NE(h, 0);
    EXPECT_EQ(SETPRIMARYTABLE(db, h), 1);
    // Six characters and the zero byte make 7.
    EXPECT_EQ(GETPRIMARYTABLE(db, nullptr, 0), 7u);
    char name[7];
    EXPECT_EQ(GETPRIMARYTABLE(db, name, sizeof name), 7u);
    EXPECT_STREQ(name, "O'HARA");
    // Opening the dictionary has logged commands of its own; the comparison below expects exactly
    // one.
    eng->clear_log();
    EXPECT_EQ(UPDATEDATABASE(h), 1);
    EXPECT_EQ(eng.logged("shell"),
              std::vector<std::string>{"RUN DEFINE_DATABASE 'SYSPROG', 1, 'DICT.O''HARA'"});
    // The quote is doubled in the command text only; the stored key has it once.
    EXPECT_TRUE(eng->store().read_row("SYSDBDEFS", "SYSPROG*DICT.O'HARA").has_value());
    CLOSEDICT(h);
    // Closing the primary dictionary leaves no primary table behind.
    EXPECT_EQ(GETPRIMARYTABLE(db, nullptr, 0), 0u);
    CLOSEDATABASE(db);
}

}  // namespace
}  // namespace dictkit_test
