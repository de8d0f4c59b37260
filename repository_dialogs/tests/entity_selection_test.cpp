// Gathering entities for a check-out: the selection dialog, its grid and the
// uses chooser.
#include <gtest/gtest.h>

#include <cstring>

#include "selection_fixture.h"
#include "win/input.h"
#include "win/message_box.h"

namespace {

using namespace entboxes_test;
using namespace selection_test;

// The same ids serve both dialogs: the heading, the type path and the name list are read from the
// selection dialog and from the uses chooser alike. The grid is looked up only in the first, the
// collected list only in the second.
constexpr int kTypeClass = 8805, kHeading = 8804, kNames = 8540, kGrid = 8632, kCollected = 8550,
              kAdd = 8597, kAll = 8599, kProperties = 8610;
const char kUses[] = "Check Out Uses Entity";

class EntitySelection : public EntboxesTest {
  protected:
    void SetUp() override {
        EntboxesTest::SetUp();
        // ORDERS uses four keys, one of them in STOCK. The chooser is expected to drop that one
        // and to list the types of the rest in the order they first occur here: STPROC, DOC,
        // QVWINEXE. Reordering this list changes the expected outline.
        eng.row("SYSREPOSUSES", "SALESAPP*QVWINEXE**ORDERS",
                fm({"SALESAPP*STPROC**ADD_ORDER", "SALESAPP*DOC*TXT*README",
                    "STOCK*QVWINEXE**ITEMS", "SALESAPP*QVWINEXE**CUSTOMERS"}));
    }
    // The caller's slot block of the keys and texts.
    static char* slots_of(std::initializer_list<std::pair<const char*, const char*>> rows) {
        // A slot takes 256 bytes: the key at 0 and the text at 130, which leaves room for 129 and
        // 125 characters plus their terminators. Nothing checks the lengths here, so callers must
        // keep within them. The tests release such a block with QVCFREE, hence QVCALLOC.
        auto* block = static_cast<char*>(QVCALLOC(static_cast<win::DWORD>(rows.size() * 256)));
        std::size_t at = 0;
        for (const auto& [key, text] : rows) {
            std::memset(block + at, 0, 256);
            std::strcpy(block + at, key);
            std::strcpy(block + at + 130, text);
            at += 256;
        }
        return block;
    }
    // Gives slots the same "key|text" form as grid_rows, so the grid and the returned block can be
    // held against like lists. An empty text leaves a bare bar at the end, and a count of 0 never
    // touches the block.
    static std::vector<std::string> slot_rows(const char* block, int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i)
            out.push_back(std::string(block + i * 256) + "|" + std::string(block + i * 256 + 130));
        return out;
    }
};

TEST_F(EntitySelection, CollectsNamesAndTheirUsesInTheGrid) {
    char* slots = slots_of({{"SALESAPP*QVWINEXE**ORDERS", "fix totals"}});
    win::WORD count = 1;
    // The script has to be in place before SELENTDLG is called, since it runs while that call is
    // under way. This is also why it can capture the locals by reference.
    qvtest::when_dialog("Select Entity", [&](qvtest::DialogUser& d) {
        const win::HWND grid = d.item(kGrid);
        EXPECT_EQ(window_text(d.item(kHeading)), "Month end");
        // Tables are not offered; the first type is open.
        EXPECT_EQ(outline_items(d),
                  (std::vector<std::string>{"DOC", "BMP", "TXT", "QVWINEXE", "STPROC"}));
        EXPECT_FALSE(win::IsWindowEnabled(d.item(kAdd)));
        EXPECT_EQ(grid_rows(grid),
                  (std::vector<std::string>{"SALESAPP*QVWINEXE**ORDERS|fix totals"}));
        open_item(d, "QVWINEXE");
        // The path reads type/class. QVWINEXE has no class, so it ends in the slash, while a text
        // document gives DOC/TXT.
        EXPECT_EQ(window_text(d.item(kTypeClass)), "QVWINEXE/");
        EXPECT_EQ(list_items(d.item(kNames)), (std::vector<std::string>{"CUSTOMERS", "ORDERS"}));
        EXPECT_TRUE(win::IsWindowEnabled(d.item(kAdd)));
        EXPECT_TRUE(win::IsWindowEnabled(d.item(kAll)));
        EXPECT_TRUE(win::IsWindowEnabled(d.item(kProperties)));
        // ORDERS is collected already: only CUSTOMERS is added, at the end.
        select_all(d.item(kNames));
        d.press("Add");
        // Add clears the selection but leaves the names listed, so the All that follows offers
        // both again and must not double either row.
        EXPECT_EQ(win::SendMessage(d.item(kNames), win::LB_GETSELCOUNT, 0, 0), 0);
        d.press("All");
        // The Insert key adds no row.
        win::SendMessage(grid, win::WM_KEYDOWN, win::VK_INSERT, 0);
        EXPECT_EQ(grid_rows(grid), (std::vector<std::string>{"SALESAPP*QVWINEXE**ORDERS|fix totals",
                                                             "SALESAPP*QVWINEXE**CUSTOMERS|"}));
        // The uses of ORDERS go right under it, in the order chosen.
        pick_row(grid, 0);
        // Set before "Uses..." is pressed, because the chooser opens and closes within that press.
        qvtest::when_dialog(kUses, [&](qvtest::DialogUser& u) {
            EXPECT_EQ(window_text(u.item(kHeading)), "SALESAPP*QVWINEXE**ORDERS");
            EXPECT_EQ(outline_items(u), (std::vector<std::string>{"STPROC", "DOC", "QVWINEXE"}));
            EXPECT_EQ(window_text(u.item(kTypeClass)), "STPROC/");
            u.press("All");
            open_item(u, "DOC");
            open_item(u, "TXT");
            EXPECT_EQ(window_text(u.item(kTypeClass)), "DOC/TXT");
            u.press("Add");  // README, selected on opening
            open_item(u, "QVWINEXE");
            // Only the application's own keys are listed.
            EXPECT_EQ(list_items(u.item(kNames)), (std::vector<std::string>{"CUSTOMERS"}));
            u.press("All");
            EXPECT_EQ(
                list_items(u.item(kCollected)),
                (std::vector<std::string>{"SALESAPP*STPROC**ADD_ORDER", "SALESAPP*DOC*TXT*README",
                                          "SALESAPP*QVWINEXE**CUSTOMERS"}));
            u.press("OK");
        });
        d.press("Uses...");
        // CUSTOMERS was in the grid already and is chosen again among the uses, yet it appears
        // once. The three picks therefore add two rows to the two present, which makes the count
        // of 4 checked after the call.
        EXPECT_EQ(grid_rows(grid),
                  (std::vector<std::string>{
                      "SALESAPP*QVWINEXE**ORDERS|fix totals", "SALESAPP*STPROC**ADD_ORDER|",
                      "SALESAPP*DOC*TXT*README|", "SALESAPP*QVWINEXE**CUSTOMERS|"}));
        d.press("OK");
    });
    // Slots and count go in and come out: one row is passed, four return. The pointer may differ
    // afterwards, so the block to free is the one slots holds after the call.
    EXPECT_EQ(SELENTDLG(0, "SALESAPP", "SALES", "ANN", "Month end", &slots, &count, 0), 1);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(slot_rows(slots, count),
              (std::vector<std::string>{"SALESAPP*QVWINEXE**ORDERS|fix totals",
                                        "SALESAPP*STPROC**ADD_ORDER|", "SALESAPP*DOC*TXT*README|",
                                        "SALESAPP*QVWINEXE**CUSTOMERS|"}));
    QVCFREE(slots);
}

TEST_F(EntitySelection, RemoveAndOkWithAnEmptyGridGiveNoSlots) {
    char* slots = slots_of({{"SALESAPP*QVWINEXE**ORDERS", ""}, {"SALESAPP*STPROC**ADD_ORDER", ""}});
    win::WORD count = 2;
    qvtest::when_dialog("Select Entity", [&](qvtest::DialogUser& d) {
        d.press("Remove");  // nothing selected: a beep
        // Rows 0 and 1 are both selected so that a single Remove has to take out both.
        win::SendMessage(d.item(kGrid), datatbl::DT_SETROWSEL, 1, 0);
        win::SendMessage(d.item(kGrid), datatbl::DT_SETROWSEL, 1, 1);
        d.press("Remove");
        EXPECT_TRUE(grid_rows(d.item(kGrid)).empty());
        d.press("Uses...");  // no row: a beep
        d.press("OK");
    });
    // OK on an empty grid still counts as success and returns 1. Slots comes back null, so nothing
    // is left here to free.
    EXPECT_EQ(SELENTDLG(0, "SALESAPP", "SALES", "ANN", "", &slots, &count, 0), 1);
    EXPECT_EQ(slots, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(user().beeps().size(), 2u);
}

TEST_F(EntitySelection, CancelKeepsTheCallersSlots) {
    char* slots = slots_of({{"SALESAPP*QVWINEXE**ORDERS", "x"}});
    // Kept to compare the address itself: after Cancel the caller must hold the very same block,
    // not an equal copy.
    char* const before = slots;
    win::WORD count = 1;
    qvtest::when_dialog("Select Entity", [&](qvtest::DialogUser& d) {
        open_item(d, "STPROC");
        // Collects ADD_ORDER first, so that Cancel really has a change to throw away.
        d.press("All");
        d.press("Cancel");
    });
    EXPECT_EQ(SELENTDLG(0, "SALESAPP", "SALES", "ANN", "", &slots, &count, 0), 0);
    EXPECT_EQ(slots, before);
    EXPECT_EQ(count, 1);
    QVCFREE(slots);
}

TEST_F(EntitySelection, NothingToOfferEndsTheDialogsWithTheirMessages) {
    char* slots = nullptr;
    win::WORD count = 0;
    // No dialog script is set, only the answer to the message: the call must end with 0 without
    // anyone pressing a button in the dialog.
    user().answer_message_box(
        "No entity types belong to the current ( top ) application for check-out.\r\n( EMPTYAPP )",
        win::IDOK);
    EXPECT_EQ(SELENTDLG(0, "EMPTYAPP", "SALES", "ANN", "", &slots, &count, 0), 0);
    char* result = nullptr;
    user().answer_message_box(
        "No entity is used by the selected entity.\r\n( SALESAPP*STPROC**ADD_ORDER )", win::IDOK);
    // SetUp adds a uses row for ORDERS alone, so ADD_ORDER has nothing to offer and the result
    // stays null.
    EXPECT_EQ(SELSUBDLG(0, "SALESAPP", "SALES", "ANN", "SALESAPP*STPROC**ADD_ORDER", &result, 0),
              0);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(user().message_boxes().size(), 2u);
}

// A key that does not fit a slot's 129 characters is not collected (cut, it
// would name another entity); names with quotes are collected as they are.
TEST_F(EntitySelection, KeysTooLongForASlotAreRefused) {
    // The prefix "SALESAPP*STPROC**" has 17 characters, so the whole key has 137, which is 8 more
    // than a slot holds.
    const std::string long_name(120, 'L');
    eng.row("SYSREPOS", "SALESAPP*STPROC**" + long_name, entity("ANN"));
    eng.row("SYSREPOS", "SALESAPP*STPROC**O'BRIEN", entity("ANN"));
    char* slots = nullptr;
    win::WORD count = 0;
    qvtest::when_dialog("Select Entity", [&](qvtest::DialogUser& d) {
        open_item(d, "STPROC");
        d.press("All");
        d.press("OK");
    });
    EXPECT_EQ(SELENTDLG(0, "SALESAPP", "SALES", "ANN", "", &slots, &count, 0), 1);
    EXPECT_EQ(slot_rows(slots, count), (std::vector<std::string>{"SALESAPP*STPROC**ADD_ORDER|",
                                                                 "SALESAPP*STPROC**O'BRIEN|"}));
    // The one beep stands for the refused key. The refusal does not stop All, as the other two
    // names are collected by the same press.
    EXPECT_EQ(user().beeps().size(), 1u);
    QVCFREE(slots);
}

}  // namespace
