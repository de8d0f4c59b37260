/*
 * Tests property requests from their text form to their effect on windows. The first tests split a
 * marked request into single calls and join the replies again without any window. The later ones
 * use the request fixture: an engine procedure reads and sets properties of a real form, and
 * object names are looked up and read back from a window.
 */
#include "property_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object_registry.h"
#include "request_fixture.h"
#include "request_layer.h"
#include "startup.h"
#include "system_methods.h"
#include "win/atoms.h"
#include "win/user.h"
#include "window_builder.h"

namespace quorvue::testing {
namespace {

// "|" stands for PART_MARK and "^" for RECORD_MARK.
std::string marked(const std::string& text) {
    std::string out;
    // All other characters pass through, so a test text can be read apart from its marks.
    for (char c : text) out += c == '|' ? '\x04' : c == '^' ? '\xFF' : c;
    return out;
}

TEST(PropertyRequestSplit, ObjectsPropertiesAndValuesAsTheRulesTake) {
    using Calls = std::vector<PropertyCall>;
    struct Case {
        const char* text;
        Calls calls;
    };
    // The call flag PR_MORE is on every call but the last. When objects outnumber the values, the
    // last value repeats, so C also gets "2". When properties outnumber the objects, the last
    // object takes all that remain, "Q^R". An empty value after a closing mark counts as a value,
    // and a request without its leading mark or its property gives no calls.
    const Case cases[] = {
        {"|W.C|TEXT", {{"W.C", "TEXT", "", PR_GET}}},
        {"|W.C^W.D|TEXT", {{"W.C", "TEXT", "", PR_GET | PR_MORE}, {"W.D", "TEXT", "", PR_GET}}},
        {"|A^B^C|V|1^2",
         {{"A", "V", "1", PR_GET | PR_MORE},
          {"B", "V", "2", PR_GET | PR_MORE},
          {"C", "V", "2", PR_GET}}},
        {"|A^B|P^Q^R", {{"A", "P", "", PR_GET | PR_MORE}, {"B", marked("Q^R"), "", PR_GET}}},
        {"|A^B|V|1^", {{"A", "V", "1", PR_GET | PR_MORE}, {"B", "V", "", PR_GET}}},
        {"|W|TEXT|a|b", {{"W", "TEXT", marked("a|b"), PR_GET}}},
        {"W|TEXT", {}},
        {"|W", {}},
        {"|W|", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        Calls expected = c.calls;
        for (PropertyCall& call : expected) call.object = marked(call.object);
        EXPECT_EQ(split_property_request(marked(c.text), PR_GET), expected) << c.text;
    }
}

TEST(PropertyRequestSplit, TheJoinedReplyHasALimit) {
    // An empty reply keeps its place between two marks. The literal is split because "b" would
    // otherwise be read as a further digit of the hex escape.
    EXPECT_EQ(join_property_replies({"a", "", "b"}), std::string("a\xFF\xFF"
                                                                 "b"));
    // With the mark between them, 32639 + 1 + 32640 bytes come to 65280, exactly the limit. One
    // byte more gives no reply at all, not a shortened one.
    const std::string half(32639, 'x');
    EXPECT_EQ(join_property_replies({half, std::string(32640, 'y')})->size(), kMaxPropertyReply);
    EXPECT_FALSE(join_property_replies({half, std::string(32641, 'y')}).has_value());
}

using PropertyRequests = RequestTest;

TEST_F(PropertyRequests, HandlersReadAndSetControlsThroughTheEngine) {
    // Has to come before the request runs, because a property callback without an answerer gets an
    // empty reply.
    install_callback_answerers();
    // \xFD parts the fields and \xFE the definitions. The literals are broken after the marks so
    // that a digit or a letter such as F is not taken into the hex escape.
    const std::string list = std::string(
                                 "F\xFD\xFDWINDOW\xFD\xFD"
                                 "0\xFD"
                                 "0\xFD"
                                 "200\xFD"
                                 "100\xFD"
                                 "Form\xFD"
                                 "1\xFD"
                                 "1") +
                             "\xFE"
                             "F.NAME\xFD\xFD"
                             "EDITFIELD\xFD"
                             "F\xFD"
                             "0\xFD"
                             "0\xFD"
                             "50\xFD"
                             "20\xFD"
                             "Ann\xFD"
                             "1\xFD"
                             "1";
    const win::HWND form = PM_CREATEFROMDEFINITIONS(list, 0);
    ASSERT_NE(form, 0);
    // N asks for two objects in one call and gets "Ann" and "Form" with a mark between them. OLD
    // sets the caption from the first of these and answers the former caption. X asks for an
    // object that does not exist and gets an empty text.
    eng().put_procedure("H",
                        "PROCEDURE H\nN = $G(\"F.NAME\" : RM : \"F\", \"TEXT\")\n"
                        "OLD = $S(\"F\", \"TEXT\", \"Hello \" : FIELD(N, RM, 1))\n"
                        "X = $G(\"NOBODY\", \"TEXT\")\nRETURN N : \"/\" : OLD : \"/\" : X");
    EXPECT_EQ(take_text(PM_SUBMITREQUEST(HSESSION, "RUN H", nullptr, 9, 0)),
              "Ann\xFF"
              "Form/Form/");
    char caption[32] = {};
    win::GetWindowText(form, caption, sizeof caption);
    EXPECT_STREQ(caption, "Hello Ann");
    win::DestroyWindow(form);
}

TEST_F(PropertyRequests, NamesAndTheReservedObjects) {
    // The reserved names answer fixed values with no window behind them, and they must be written
    // in capitals.
    EXPECT_EQ(PM_FINDOBJECT("SYSTEM"), 0xFF000000u);
    EXPECT_EQ(PM_FINDOBJECT("CLIPBOARD"), 0xFE000000u);
    EXPECT_EQ(PM_FINDOBJECT("system"), 0u);
    EXPECT_EQ(PM_FINDOBJECT("W.FILE"), 0u);

    // A bare window is enough, since the object's name is read from a window property and not from
    // its class.
    win::WNDCLASS wc{};
    wc.lpfnWndProc = win::DefWindowProc;
    wc.hInstance = hInstQuorvue;
    wc.lpszClassName = "TestObject";
    ASSERT_TRUE(win::RegisterClass(&wc));
    const win::HWND hwnd =
        win::CreateWindow("TestObject", "", 0, 0, 0, 1, 1, 0, 0, hInstQuorvue, nullptr);
    struct Case {
        const char* name;
        const char* stripped;
    };
    // The "*2" is removed only from the window's part of the name, before the dot; after the dot
    // it belongs to the control's name and stays.
    const Case cases[] = {{"W*2.C", "W.C"}, {"W*2", "W"}, {"W.C*2", "W.C*2"}, {"W", "W"}};
    for (const Case& c : cases) {
        // The NAME property holds an atom, which must live as long as the property does; so the
        // property is removed first and the atom deleted after it.
        const win::ATOM atom = win::AddAtom(c.name);
        win::SetProp(hwnd, "NAME", atom);
        EXPECT_EQ(PM_GETOBJECTNAME(hwnd, true), c.stripped);
        EXPECT_EQ(PM_GETOBJECTNAME(hwnd, false), c.name);
        win::RemoveProp(hwnd, "NAME");
        win::DeleteAtom(atom);
    }
    // A class can be unregistered only once its last window is gone.
    win::DestroyWindow(hwnd);
    win::UnregisterClass("TestObject", hInstQuorvue);
}

}  // namespace
}  // namespace quorvue::testing
