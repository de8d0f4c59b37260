// Dialog templates of entity selection, check-out and check-in, as tables.
#include "checkout_templates.h"

#include <vector>

#include "dialog_templates.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/resources.h"
#include "win/window_constants.h"

namespace entboxes {

namespace {

using win::dialogs::Item;
using win::dialogs::Template;

// Builds the templates of eight dialogs in memory and registers them as dialog resources under the
// names the dialogs are opened by. Each builder starts a Template with style, position, size and
// caption, adds its controls through the small helpers, and has dialog_template_bytes turn the
// result into bytes. Two builders share chooser, and closing adds the bottom row everywhere. The
// order in which items are pushed matters, because Windows uses the order of a template as the tab
// order. Positions and sizes are dialog units, so they scale with the dialog font.
constexpr win::DWORD kFrame =
    win::DS_MODALFRAME | win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU;
constexpr win::DWORD kPush = win::BS_PUSHBUTTON | win::WS_TABSTOP;
// LBS_MULTIPLESEL lets each click toggle one line, so code reading these lists must ask for the
// set of selected lines, not for a single current one.
constexpr win::DWORD kList =
    win::LBS_NOTIFY | win::LBS_MULTIPLESEL | win::WS_BORDER | win::WS_VSCROLL | win::WS_TABSTOP;
// For captions and frames that no code addresses. Several items of one dialog share it, so
// GetDlgItem cannot tell them apart; a control that code must reach needs an id of its own.
constexpr win::WORD kNoId = 0xFFFF;

// The id is narrowed to 16 bits here and in the other helpers, so ids must fit in a WORD.
Item push(int id, const char* text, short x, short y, short cx = 50) {
    return {"Button", text, static_cast<win::WORD>(id), kPush, x, y, cx, 14};
}
// One line high: SS_LEFT wraps text wider than cx, and at height 10 the wrapped part is cut off.
Item text_at(int id, const char* text, short x, short y, short cx) {
    return {"Static", text, static_cast<win::WORD>(id), win::SS_LEFT, x, y, cx, 10};
}
// The width is fixed at 60; a caller with a longer caption widens the item after pushing it, as
// check_entity does.
Item radio(int id, const char* text, short x, short y) {
    return {
        "Button", text, static_cast<win::WORD>(id), win::BS_AUTORADIOBUTTON | win::WS_TABSTOP, x, y,
        60,       10};
}
// A group box only draws its frame and caption. The controls inside it are siblings placed by
// their own coordinates, so moving the frame does not move them.
Item framed(int id, const char* text, short x, short y, short cx, short cy) {
    return {"Button", text, static_cast<win::WORD>(id), win::BS_GROUPBOX, x, y, cx, cy};
}
// With extra 0 this is a single-line field. With ES_MULTILINE the ES_AUTOHSCROLL set here makes
// long lines scroll sideways instead of wrapping.
Item typed(int id, short x, short y, short cx, short cy, win::DWORD extra) {
    return {"Edit",
            "",
            static_cast<win::WORD>(id),
            win::ES_AUTOHSCROLL | win::WS_BORDER | win::WS_TABSTOP | extra,
            x,
            y,
            cx,
            cy};
}
// OK, Cancel and Help along the bottom.
void closing(std::vector<Item>& items, short y, const char* ok = "OK") {
    // The default button, so Enter presses it. A caller's other caption, such as "Close", changes
    // only the text; the command is still IDOK.
    items.push_back({"Button", ok, static_cast<win::WORD>(win::IDOK),
                     win::BS_DEFPUSHBUTTON | win::WS_TABSTOP, 8, y, 50, 14});
    // IDCANCEL is also what Escape sends. The buttons are 50 wide with gaps of 6: 8 + 50 + 6 = 64,
    // then 64 + 50 + 6 = 120.
    items.push_back(push(win::IDCANCEL, "Cancel", 64, y));
    items.push_back(push(kHelpButton, "&Help", 120, y));
}

// The outline of types and classes, the names and the buttons that move them.
void chooser(std::vector<Item>& items) {
    // The two labels start empty but carry ids, so that their text can be set while the dialog
    // runs.
    items.push_back(text_at(8804, "", 8, 4, 215));
    items.push_back(text_at(8805, "", 8, 16, 215));
    // The window class "Trv" must be registered before a dialog with this item is created, or
    // Windows fails to create the dialog.
    items.push_back(
        {"Trv", "", 8501, win::WS_BORDER | win::WS_VSCROLL | win::WS_TABSTOP, 8, 28, 100, 90});
    items.push_back({"ListBox", "", 8540, kList, 112, 28, 60, 90});
    // The buttons stand 18 units apart from the top of the lists, which leaves y = 100 as the next
    // place in the column; select_entity uses it for its fifth button.
    items.push_back(push(8610, "Properties...", 176, 28, 54));
    items.push_back(push(8597, "Add", 176, 46, 54));
    items.push_back(push(8598, "Remove", 176, 64, 54));
    items.push_back(push(8599, "All", 176, 82, 54));
}

// The frame runs from 119 to 119 + 71 = 190, which leaves 4 units above the bottom row at 194.
std::vector<win::BYTE> select_entity() {
    Template t{kFrame, 20, 20, 236, 214, "Select Entity", {}};
    chooser(t.items);
    t.items.push_back(push(8611, "Uses...", 176, 100, 54));
    t.items.push_back(framed(kNoId, "Selected Entities", 4, 119, 226, 71));
    closing(t.items, 194);
    return win::dialogs::dialog_template_bytes(t);
}

// The upper half has the same ids as in select_entity because both come from chooser, so a change
// there alters both dialogs. The extra list 8550 is multiple-selection too and ends at 134 + 54 =
// 188.
std::vector<win::BYTE> select_sub_entity() {
    Template t{kFrame, 24, 24, 236, 214, "Check Out Uses Entity", {}};
    chooser(t.items);
    t.items.push_back(text_at(kNoId, "Selected Entities:", 8, 122, 100));
    t.items.push_back({"ListBox", "", 8550, kList, 8, 134, 222, 54});
    closing(t.items, 194);
    return win::dialogs::dialog_template_bytes(t);
}

std::vector<win::BYTE> check_entity() {
    Template t{kFrame, 40, 40, 170, 70, "Check Out", {}};
    t.items.push_back(radio(8640, "New Check Out", 10, 8));
    t.items.push_back(radio(8641, "Edit/Retry Check Out", 10, 22));
    // This caption needs more than the 60 units radio gives. back() is the item just pushed, so
    // nothing may be pushed between the two lines.
    t.items.back().cx = 100;
    closing(t.items, 48);
    return win::dialogs::dialog_template_bytes(t);
}

std::vector<win::BYTE> new_checkout() {
    Template t{kFrame, 20, 20, 206, 190, "Check Out Entity", {}};
    t.items.push_back(text_at(kNoId, "Heading:", 4, 4, 60));
    t.items.push_back(typed(8571, 4, 14, 195, 24, win::ES_MULTILINE | win::WS_VSCROLL));
    // The frame covers y 40 to 64 and x 4 to 199; the three buttons, 60 wide and 64 apart, end at
    // 136 + 60 = 196 and so stay inside.
    t.items.push_back(framed(kNoId, "Copy Type", 4, 40, 195, 24));
    t.items.push_back(radio(8646, "Copy To", 8, 50));
    t.items.push_back(radio(8647, "Copy From", 72, 50));
    t.items.push_back(radio(8648, "No Copy", 136, 50));
    // Ids count only within one dialog: 8804 is this caption here, a value label in
    // entity_checkout_info and an edit field in check_error.
    t.items.push_back(text_at(8804, "Location:", 4, 70, 40));
    t.items.push_back(typed(8572, 46, 68, 100, 12, 0));
    // One unit above the field so that the centres line up: 67 + 14 / 2 = 68 + 12 / 2 = 74.
    t.items.push_back(push(8609, "Location...", 150, 67, 50));
    t.items.push_back(push(8608, "Description...", 4, 84, 64));
    t.items.push_back(push(8607, "Select Entity...", 72, 84, 64));
    t.items.push_back(
        {"Button", "Lock Entities", 8518, win::BS_AUTOCHECKBOX | win::WS_TABSTOP, 140, 86, 62, 10});
    closing(t.items, 168);
    return win::dialogs::dialog_template_bytes(t);
}

// Captions share kNoId while each value label has its own id. The ids do not follow the rows: 8806
// is "By" and 8805 is "Date".
std::vector<win::BYTE> entity_checkout_info() {
    Template t{kFrame, 40, 40, 220, 80, "Entity Check Out Information", {}};
    t.items.push_back(text_at(kNoId, "Name:", 6, 8, 30));
    t.items.push_back(text_at(8804, "", 40, 8, 174));
    t.items.push_back(text_at(kNoId, "By:", 6, 22, 30));
    t.items.push_back(text_at(8806, "", 40, 22, 174));
    t.items.push_back(text_at(kNoId, "Date:", 6, 36, 30));
    t.items.push_back(text_at(8805, "", 40, 36, 174));
    closing(t.items, 58, "Close");
    return win::dialogs::dialog_template_bytes(t);
}

std::vector<win::BYTE> checkin() {
    Template t{kFrame, 20, 20, 254, 118, "Check In Entity", {}};
    t.items.push_back(text_at(kNoId, "Check-Outs:", 4, 2, 100));
    closing(t.items, 98);
    // Continues the bottom row at 120 + 50 + 6 = 176 and, pushed after closing, comes last in the
    // tab order.
    t.items.push_back(push(8612, "Detail...", 176, 98));
    return win::dialogs::dialog_template_bytes(t);
}

std::vector<win::BYTE> checkin_detail() {
    Template t{kFrame, 20, 20, 216, 206, "Check In Detail", {}};
    t.items.push_back(text_at(kNoId, "Heading:", 4, 4, 40));
    t.items.push_back(typed(8571, 48, 2, 163, 20, win::ES_MULTILINE | win::WS_VSCROLL));
    t.items.push_back(text_at(kNoId, "Description:", 4, 26, 44));
    t.items.push_back(typed(8573, 48, 24, 163, 20, win::ES_MULTILINE | win::WS_VSCROLL));
    t.items.push_back(text_at(kNoId, "By:", 4, 48, 20));
    t.items.push_back(text_at(8804, "", 26, 48, 60));
    t.items.push_back(text_at(kNoId, "Status:", 90, 48, 28));
    t.items.push_back(text_at(8805, "", 120, 48, 90));
    t.items.push_back(text_at(kNoId, "Date/Time:", 4, 60, 40));
    t.items.push_back(text_at(8806, "", 46, 60, 120));
    // Unlike the other frames this one has an id of its own, so code can address it.
    t.items.push_back(framed(8834, "Type", 4, 72, 207, 22));
    // The ids keep the meaning they have in new_checkout, but the first two buttons change places,
    // so go by id and not by position.
    t.items.push_back(radio(8647, "Copy From", 8, 81));
    t.items.push_back(radio(8646, "Copy To", 72, 81));
    t.items.push_back(radio(8648, "No Copy", 136, 81));
    t.items.push_back(text_at(kNoId, "Location:", 4, 96, 36));
    t.items.push_back(typed(8572, 42, 94, 100, 12, 0));
    t.items.push_back(push(8609, "Location...", 146, 93));
    t.items.push_back(
        {"Button", "Lock Entity", 8518, win::BS_AUTOCHECKBOX | win::WS_TABSTOP, 4, 184, 56, 10});
    closing(t.items, 188);
    // Narrowed to 36 so that it ends at 176 + 36 = 212, inside the dialog width of 216.
    t.items.push_back(push(8613, "Remove", 176, 188, 36));
    return win::dialogs::dialog_template_bytes(t);
}

std::vector<win::BYTE> check_error() {
    Template t{kFrame, 30, 30, 202, 140, "Check-In Error", {}};
    t.items.push_back(text_at(kNoId, "Synopsis:", 4, 2, 60));
    // ES_READONLY blocks typing but still lets the user scroll, select and copy the text.
    t.items.push_back(
        typed(8804, 4, 12, 194, 20, win::ES_MULTILINE | win::ES_READONLY | win::WS_VSCROLL));
    closing(t.items, 122, "Continue");
    return win::dialogs::dialog_template_bytes(t);
}

}  // namespace

void register_checkout_templates(win::HINSTANCE instance) {
    // Static, so the templates are built on the first call only and their bytes outlive this
    // function; a later call registers the same bytes for the instance it is given.
    static const std::pair<const char*, std::vector<win::BYTE>> templates[] = {
        {"SELECT_ENTITY", select_entity()},
        {"SELECT_SUB_ENTITY", select_sub_entity()},
        {"CHECKENTITY", check_entity()},
        {"NEW_CHECKOUT", new_checkout()},
        {"ENT_CHKOUT_INFO", entity_checkout_info()},
        {"CHECKIN", checkin()},
        {"CHECKIN_DETAIL", checkin_detail()},
        {"CHK_ERR", check_error()},
    };
    for (const auto& [name, bytes] : templates)
        win::resources::register_resource(instance, win::RT_DIALOG, name, bytes);
}

}  // namespace entboxes
