// The entity dialogs over engine answers of the wrong shape: short records,
// history entries without tabs, type and class lists without values. Each
// dialog shows what it can and writes nothing half.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dynamic_array.h"
#include "entboxes_fixture.h"
#include "outline_user.h"
#include "qvtest/dialog_script.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/window.h"

namespace {

using entboxes_test::control_text;
using entboxes_test::EntboxesTest;
using entboxes_test::list_items;
using qvtest::DialogUser;

constexpr char kOrders[] = "SALESAPP*QVWINEXE**ORDERS";

class WrongAnswers : public EntboxesTest {};

TEST_F(WrongAnswers, AShortRecordIsShownAndWrittenBackWithItsValuesKept) {
    // Values past the end of a record read as empty. Writing value 27 then has to lengthen this
    // one-value record, and the author in value 1 must survive that.
    eng.row("SYSREPOS", kOrders, "ANN");  // the author and nothing else
    qvtest::when_dialog("Entity Properties", [&](DialogUser& d) {
        EXPECT_EQ(control_text(d, 8804), "ANN");
        EXPECT_EQ(control_text(d, 8568), "");
        EXPECT_EQ(control_text(d, 8806), "");  // no time to format
        d.type(8568, "Named now");
        d.press("OK");
    });
    EXPECT_EQ(ENTPROPDLG(0, "SALESAPP", "SALES", "ANN", kOrders, 1, 0, 1, nullptr, nullptr, nullptr,
                         nullptr),
              1);
    const std::string record = *eng->store().read_row("SYSREPOS", kOrders);
    EXPECT_EQ(engine::field(record, '\xFE', 1), "ANN");
    EXPECT_EQ(engine::field(record, '\xFE', 27), "Named now");
    EXPECT_EQ(engine::field(record, '\xFE', 20), "0");
}

TEST_F(WrongAnswers, HistoryEntriesWithoutTabsAndEmptyEntries) {
    // Three entries separated by FE: one without a tab, one empty, and one of five tabs. In the
    // last, three tabs end the first three columns and two are left over as the description.
    eng.row("SYSREPOSHIST", kOrders, "no tabs at all\xFE\xFE\t\t\t\t\t");
    qvtest::when_dialog("Entity History Log", [&](DialogUser& d) { d.press("OK"); });
    EXPECT_EQ(HISTENTITYDLG(0, kOrders), 1);
}

TEST_F(WrongAnswers, TypeAndClassListsOfOddShapes) {
    struct Case {
        const char* types;    // GET_ALL_TYPES
        const char* classes;  // GET_ALL_CLASSES
    };
    // The literals are cut after FD and FE where a hex digit follows, since "\xFDB" would be read
    // as one escape. The rows give empty lists, bare marks, a type without a display name, and a
    // type with one value too many.
    const Case cases[] = {
        {"", ""},
        {"\xFE\xFE", "\xFE"},
        {"QVWINEXE",
         "A\xFD"
         "B\xFE\xFE"},
        {"QVWINEXE\xFDWindow\xFD"
         "extra\xFE"
         "DBTABLE\xFDTable",
         "\xFD"},
    };
    // Each pair of answers is put in front of three dialogs that build lists from types or
    // classes. The lambdas capture copies of the texts because the engine calls them later, inside
    // the dialogs.
    for (const Case& c : cases) {
        const std::string types = c.types, classes = c.classes;
        eng.native("GET_ALL_TYPES", [types](engine::NativeCall& n) { n.results.push_back(types); });
        eng.native("GET_ALL_CLASSES",
                   [classes](engine::NativeCall& n) { n.results.push_back(classes); });
        qvtest::when_dialog("New Entity", [&](DialogUser& d) {
            // Whatever the outline shows, nothing can be accepted without a name.
            EXPECT_FALSE(entboxes_test::enabled(d, win::IDOK));
            d.press("Close");
        });
        char* key = nullptr;
        EXPECT_EQ(NEWENTDLG(0, "SALESAPP", "SALES", "ANN", &key), 0);
        EXPECT_EQ(key, nullptr);

        // The two texts come from the common library's allocator and are freed through the
        // structure after the call, so whatever pointers it holds by then are the ones released.
        tagAPPSETTINGREC settings{1, 0x104, QVCDUPSTRING("QVWINEXE"), QVCDUPSTRING("1"), 1, 1,
                                  1, 1};
        qvtest::when_dialog("Preferences", [&](DialogUser& d) { d.press("OK"); });
        EXPECT_EQ(APPSETTINGDLG(0, "SALESAPP", "ANN", &settings), 1);
        QVCFREE(settings.outline_types);
        QVCFREE(settings.side_bar_tools);

        qvtest::when_dialog("New Image Entity", [&](DialogUser& d) { d.press("Close"); });
        EXPECT_EQ(DOCENTDLG(0, 1, "SALESAPP", "ANN", &key), 0);
    }
}

}  // namespace
