/*
 * Checks the two texts made from one EventNames, the GET_EVENT record and the RUN_EVENT command,
 * and the tables that turn numbers into names and back. The record keeps its values raw between
 * \xFE marks, while the command quotes them. In both, the event and its handler are joined by a
 * star into one value.
 */
#include "event_text.h"

#include <gtest/gtest.h>

#include "engine_command.h"
#include "name_tables.h"

namespace quorvue {
namespace {

TEST(EventText, TheGetEventRecordClosesEachValueWithAFieldMark) {
    const EventNames names{"RP", "FORM", "WINDOW", "BUTTONDOWN", "ON_DOWN"};
    EXPECT_EQ(event_record(names, true),
              "RP\xFE"
              "FORM\xFEWINDOW\xFE"
              "BUTTONDOWN*ON_DOWN\xFE");
    EXPECT_EQ(event_record(names, false),
              "RP\xFE"
              "FORM\xFEWINDOW\xFE"
              "BUTTONDOWN*ON_DOWN");
    // An empty name still keeps its place as a leading mark, and without a handler the star is
    // left out too.
    const EventNames unnamed{"", "FORM.OK", "PUSHBUTTON", "CLICK", ""};
    EXPECT_EQ(event_record(unnamed, false),
              "\xFE"
              "FORM.OK\xFEPUSHBUTTON\xFE"
              "CLICK");
}

TEST(EventText, TheRunEventCommandQuotesItsValuesAndTakesTheParameters) {
    const EventNames names{"R'P", "FORM.OK", "PUSHBUTTON", "CLICK", "OK_CLICK"};
    EXPECT_EQ(run_event_command(names, false),
              "RUN RUN_EVENT 'R''P', 'FORM.OK', 'PUSHBUTTON', 'CLICK*OK_CLICK'");
    // With true the command is made ready for more arguments, which build_engine_command then
    // quotes and appends.
    EXPECT_EQ(build_engine_command(run_event_command(names, true),
                                   "10\xFE"
                                   "20"),
              "RUN RUN_EVENT 'R''P', 'FORM.OK', 'PUSHBUTTON', 'CLICK*OK_CLICK', '10','20'");
    // Every one of the four values has its quotes doubled, the handler's too.
    const EventNames quoted{"'", "F.O'K", "TY'PE", "CLICK", "H''X"};
    // A lone quote becomes four: the doubled one and the pair around it.
    EXPECT_EQ(run_event_command(quoted, false),
              "RUN RUN_EVENT '''', 'F.O''K', 'TY''PE', 'CLICK*H''''X'");
}

TEST(NameTables, NumbersAndNamesAsTheEngineSeesThem) {
    // A number without a name, such as 12 between named ones, gives an empty string.
    EXPECT_EQ(object_type_name(1), "WINDOW");
    EXPECT_EQ(object_type_name(12), "");
    EXPECT_EQ(object_type_name(25), "VBCONTROL");
    EXPECT_EQ(object_type_name(26), "");
    EXPECT_EQ(event_name(EV_CLICK), "CLICK");
    EXPECT_EQ(event_name(22), "");
    EXPECT_EQ(event_name(EV_DDEADVISE), "DDEADVISE");
    EXPECT_EQ(event_name(36), "");
    EXPECT_EQ(property_key(30), "SKIP");
    EXPECT_EQ(property_key(40), "@PS_LIST");
    EXPECT_EQ(property_key(41), "");
    // Lookup by name ignores case and gives 0 for an unknown name.
    EXPECT_EQ(event_number("click"), EV_CLICK);
    EXPECT_EQ(event_number("SELECT"), EV_SELECT);
    EXPECT_EQ(event_number(""), 0);
    EXPECT_EQ(event_number("PRESS"), 0);
}

}  // namespace
}  // namespace quorvue
