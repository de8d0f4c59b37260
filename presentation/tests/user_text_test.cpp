// Text a person typed, on its way to the engine: a mark byte in it would split
// the value it travels in, so such a text is refused with a message and
// nothing is sent; texts the engine put into the controls itself go back as
// they came.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_fixture.h"
#include "object_registry.h"
#include "qv/marks.h"
#include "qvtest/input.h"
#include "request_layer.h"
#include "system_methods.h"
#include "win/clipboard.h"
#include "win/controls.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/message_box.h"
#include "win/user.h"
#include "window_builder.h"

namespace quorvue::testing {
namespace {

constexpr char kRefused[] = "separates the values sent to the engine";

class UserText : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        eng().put_procedure("READ", "PROCEDURE READ(OBJ)\nRETURN $G(OBJ, \"TEXT\")");
        build_form(
            {"F||WINDOW||0|0|300|200|F|1|1|0|0|F||||0|||CLOSE*F_CLOSE|RP",
             "NAME||EDITFIELD|F|10|10|100|20||1|1|0|0|F|||0|0|||CHANGED*ON_NAME",
             "KIND||COMBOBOX|F|10|40|100|80||1|1|0|0|NAME|||0|0|||CHANGED*ON_KIND^DROPDOWN*ON_"
             "DROP",
             "PICK||LISTBOX|F|120|10|150|100||1|1|0x00A00008|0|KIND|||0|0|||CHANGED*ON_PICK"});
    }
    // Typed one character at a time, each change delivered before the next.
    static void type(win::HWND hwnd, const std::string& text) {
        for (const char c : text) {
            qvtest::type_text(std::string(1, c), hwnd);
            pump();
        }
    }
    // What the engine reads as the object's TEXT.
    std::string read_text(const char* object) {
        std::string name = object;
        return take_text(PM_SUBMITREQUEST(HSESSION, "RUN READ", name.data(), 9, 0));
    }
    // The engine sets the object's property to the value of an expression of
    // its procedure language.
    void engine_sets(const char* object, const char* property, const std::string& value) {
        eng().put_procedure("SET", std::string("PROCEDURE SET\nX = $S(\"") + object + "\", \"" +
                                       property + "\", " + value + ")\nRETURN \"1\"");
        win::GlobalFree(PM_SUBMITREQUEST(HSESSION, "RUN SET", nullptr, 9, 0));
    }
    std::vector<std::string> delivered_texts() const {
        std::vector<std::string> texts;
        for (const auto& args : delivered) texts.push_back(args.size() > 4 ? args[4] : "<none>");
        return texts;
    }
};

TEST_F(UserText, ATypedFieldWithAMarkIsRefusedAndNothingIsSent) {
    const win::HWND name = find_object("NAME");
    type(name, "Jo");
    EXPECT_EQ(delivered_texts(), (std::vector<std::string>{"J", "Jo"}));

    // The person types a byte that stands for FIELD_MARK: the change is not
    // sent, and the person is told.
    user().answer_message_box(kRefused, win::IDOK);
    type(name, "\xFE");
    EXPECT_EQ(delivered.size(), 2u);
    ASSERT_EQ(user().message_boxes().size(), 1u);
    EXPECT_NE(user().message_boxes()[0].text.find("NAME"), std::string::npos);
    EXPECT_NE(user().message_boxes()[0].text.find("254"), std::string::npos);

    // Nor does the text go out in a reply: the engine reads the empty text.
    user().answer_message_box(kRefused, win::IDOK);
    EXPECT_EQ(read_text("NAME"), "");
    EXPECT_EQ(user().message_boxes().size(), 2u);

    // With the mark gone the text goes again.
    type(name, "\b");
    EXPECT_EQ(delivered_texts().back(), "Jo");
    EXPECT_EQ(read_text("NAME"), "Jo");
}

TEST_F(UserText, EveryMarkIsRefusedAndAWaitingGetEventIsNotAnswered) {
    // Each mark pasted into the field (Ctrl+V) while the engine waits for the
    // next event: the change is refused, so the wait ends with nothing.
    const win::HWND name = find_object("NAME");
    eng().put_procedure("WAIT", "PROCEDURE WAIT\nE = GET_EVENT(\"\", 1)\nRETURN \"[\" : E : \"]\"");
    for (const char mark :
         {qv::FIELD_MARK, qv::VALUE_MARK, qv::SUBVALUE_MARK, qv::RECORD_MARK, qv::PART_MARK}) {
        win::SetWindowText(name, "a");
        pump();
        delivered.clear();
        ASSERT_TRUE(win::OpenClipboard(name));
        win::EmptyClipboard();
        win::SetClipboardData(win::CF_TEXT, win::new_text_block(std::string(1, mark)));
        win::CloseClipboard();
        user().answer_message_box(kRefused, win::IDOK);
        qvtest::type_text("\x16", name);  // posted: pasted and delivered in the wait
        EXPECT_EQ(take_text(PM_SUBMITREQUEST(HSESSION, "RUN WAIT", nullptr, 9, 0)), "[]")
            << static_cast<int>(static_cast<unsigned char>(mark));
        pump();
        EXPECT_TRUE(delivered.empty());
    }
    win::OpenClipboard(name);
    win::EmptyClipboard();
    win::CloseClipboard();
}

TEST_F(UserText, TextTheEngineSetGoesBackAsItCame) {
    // The engine's own multi-valued text in the field: read back unchanged,
    // and a change event it causes carries it too.
    const std::string own =
        "a\xFD"
        "b\xFC"
        "c";
    engine_sets("NAME", "TEXT", "\"" + own + "\"");
    pump();
    EXPECT_TRUE(user().message_boxes().empty());
    EXPECT_EQ(read_text("NAME"), own);
    EXPECT_EQ(delivered_texts(), (std::vector<std::string>{own}));
}

TEST_F(UserText, TheListRoadRefusesTypedTextAndKeepsTheEnginesItems) {
    // Items the engine gave, one of them multi-valued, chosen by the person:
    // they go as the engine gave them.
    const win::HWND kind = find_object("KIND");
    const win::HWND field = win::GetWindow(kind, win::GW_CHILD);
    engine_sets("KIND", "LIST", "\"a\" : FM : \"p\xFDq\"");  // "a" is selected
    qvtest::press_key(win::VK_DOWN, field);
    pump();
    EXPECT_EQ(delivered_texts(), (std::vector<std::string>{"p\xFDq"}));
    EXPECT_EQ(read_text("KIND"), "p\xFDq");

    const win::HWND pick = find_object("PICK");
    engine_sets("PICK", "LIST", "\"x\xFDy\" : FM : \"z\"");
    win::SendMessage(pick, win::LB_SETSEL, win::TRUE, win::MAKELPARAM(1, 0));
    qvtest::click(pick, 5, 2);  // the first item joins the selection
    pump();
    EXPECT_EQ(delivered.back(), (std::vector<std::string>{"RP", "PICK", "LISTBOX",
                                                          "CHANGED*ON_PICK", "x\xFDy", "z"}));

    // An item the person types with a mark in it is refused when the list
    // drops down and when the engine reads it.
    delivered.clear();
    win::SetWindowText(kind, "");
    type(field, "s\xFF");
    user().answer_message_box(kRefused, win::IDOK);
    qvtest::press_key(win::VK_F4, field);
    pump();
    EXPECT_TRUE(delivered.empty());
    user().answer_message_box(kRefused, win::IDOK);
    EXPECT_EQ(read_text("KIND"), "");
    EXPECT_EQ(user().message_boxes().size(), 2u);
    EXPECT_NE(user().message_boxes()[0].text.find("KIND"), std::string::npos);
}

}  // namespace
}  // namespace quorvue::testing
