// The dialogs still to come say so and answer failure.
#include <gtest/gtest.h>

#include <functional>

#include "entboxes/entboxes.h"
#include "qvtest/desktop_test.h"
#include "win/message_box.h"

namespace {

// Calls APPPROPDLG and checks that it shows the "not available yet" message under its own caption
// and answers 0.
class PendingDialogs : public qvtest::DesktopTest {};

TEST_F(PendingDialogs, EachSaysItIsNotThereYetAndAnswersZero) {
    char* text = nullptr;
    const std::pair<const char*, std::function<int()>> cases[] = {
        {"Application Properties", [&] { return APPPROPDLG(0, "A", &text, "U", "", 0); }},
    };
    for (const auto& [name, call] : cases) {
        // The answer is queued before the call, because the message box opens inside it.
        user().answer_message_box(name, win::IDOK, "Application Manager");
        EXPECT_EQ(call(), 0) << name;
        EXPECT_EQ(user().message_boxes().back().text,
                  std::string("The ") + name + " dialog box is not available yet.");
    }
    // The caller's text pointer must come back as null as it went in.
    EXPECT_EQ(text, nullptr);
}

}  // namespace
