#include "user_text.h"

#include "object_registry.h"
#include "qv/marks.h"
#include "request_layer.h"
#include "startup.h"
#include "win/control_constants.h"
#include "win/message_box.h"
#include "win/text.h"
#include "win/user.h"

namespace quorvue {

namespace {

constexpr char kMarks[] = {qv::FIELD_MARK, qv::VALUE_MARK, qv::SUBVALUE_MARK, qv::RECORD_MARK,
                           qv::PART_MARK};

bool is_class(win::HWND hwnd, const char* name) {
    char text[16] = {};
    win::GetClassName(hwnd, text, sizeof text);
    return win::text::equal_nocase(text, name);
}

// The edit that holds the person's text: the control itself, or the edit
// part of a combo box; 0 for anything else (a drop-down list has none).
win::HWND edit_of(win::HWND control) {
    if (is_class(control, "Edit")) return control;
    if (!is_class(control, "ComboBox")) return 0;
    for (win::HWND child = win::GetWindow(control, win::GW_CHILD); child;
         child = win::GetWindow(child, win::GW_HWNDNEXT))
        if (is_class(child, "Edit")) return child;
    return 0;
}

// Tells the person which object's text holds which mark. No event is raised
// while the box is up, and the focus comes back where it was.
void tell_refused(win::HWND control, char mark) {
    const std::string text =
        "The text of " + object_name(control) + " holds the character " +
        std::to_string(static_cast<unsigned char>(mark)) +
        ", which separates the values sent to the engine.\r\nRemove it and try again.";
    const win::HWND focus = win::GetFocus();
    const win::WORD blocked = PM_BLOCKEVENTS(win::TRUE);
    win::MessageBox(0, text.c_str(), kManagerCaption,
                    win::MB_OK | win::MB_ICONEXCLAMATION | win::MB_TASKMODAL);
    if (focus && win::IsWindow(focus)) win::SetFocus(focus);
    PM_BLOCKEVENTS(blocked ? win::TRUE : win::FALSE);
}

}  // namespace

std::size_t find_mark(std::string_view text) {
    return text.find_first_of(std::string_view(kMarks, sizeof kMarks));
}

bool typed_by_person(win::HWND control) {
    const win::HWND edit = edit_of(control);
    return edit && win::SendMessage(edit, win::EM_GETMODIFY, 0, 0) != 0;
}

std::optional<std::string> text_for_engine(win::HWND control, std::string text) {
    const std::size_t at = find_mark(text);
    if (at == std::string::npos || !typed_by_person(control)) return text;
    tell_refused(control, text[at]);
    return std::nullopt;
}

}  // namespace quorvue
