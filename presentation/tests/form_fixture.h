// A form the engine built, on the desktop of RequestTest: the callbacks are
// answered, and every RUN_EVENT the engine gets is kept and answered "1".
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "request_fixture.h"
#include "win/types.h"

namespace quorvue::testing {

// A text of property values or method arguments: '^' stands for FIELD_MARK
// and '|' for PART_MARK.
std::string with_marks(const std::string& text);

class FormTest : public RequestTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A definition list: one text per definition, '|' standing for VALUE_MARK
    // and '^' for SUBVALUE_MARK.
    static std::string definitions(std::initializer_list<const char*> list);
    // Builds the form from such a list; what its start raised is delivered
    // and forgotten, and the engine's log cleared.
    void build_form(std::initializer_list<const char*> list);
    // Dispatches every queued message.
    static void pump();

    win::HWND form = 0;
    // The arguments of each RUN_EVENT, in order.
    std::vector<std::vector<std::string>> delivered;
};

}  // namespace quorvue::testing
