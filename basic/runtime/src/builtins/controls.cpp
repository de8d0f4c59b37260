// Control automation: buttons, check boxes, option buttons, edit fields, list
// and combo boxes of the active application's main window, named by caption,
// by the label in front of them or by control id. Besides the standard
// classes the Bor and Thunder control families count, and the host may
// classify other classes through its CONTROLKINDPROC.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "automation_windows.h"
#include "event_queue.h"
#include "run.h"
#include "run_resources.h"
#include "tables.h"
#include "win/control_constants.h"
#include "win/messages.h"
#include "win/text.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace vekrun::builtins {
namespace {

using namespace win;

// Finds a control in the active main window and then reads or drives it with window messages. Most
// handlers go through find_control, which takes the main window and lets Finder walk its children,
// testing them with is_kind; those that change a control's state or content then require it to be
// enabled. Template flags give each handler a variant for text and one for an id, and list and
// combo boxes share code through tables of message numbers. Functions read their arguments from
// slot 1 on, statements from slot 0. No control is remembered between calls, so each call searches
// again.
constexpr int kCaptionLength = 79;
// A control's text is read up to this length, whatever length it claims.
constexpr LRESULT kLongestText = 0x7FF0;

enum class Kind { PushButton, CheckBox, Option, ListBox, ComboBox, Label, Edit, AnyButton };

// Maps a kind to the number the host's CONTROLKINDPROC is asked with. The numbers are a contract
// with the host and not the enumerators' values: PushButton is 0 in the enum and 8 here.
// AnyButton's 0 is not sent, because is_kind splits it into three kinds first.
int host_kind(Kind k) {
    switch (k) {
        case Kind::PushButton:
            return 8;
        case Kind::CheckBox:
            return 2;
        case Kind::Option:
            return 1;
        case Kind::ListBox:
            return 3;
        case Kind::ComboBox:
            return 4;
        case Kind::Label:
            return 5;
        case Kind::Edit:
            return 6;
        case Kind::AnyButton:
            return 0;
    }
    return 0;
}

int button_style(HWND hwnd) {
    return static_cast<int>(GetWindowLong(hwnd, GWL_STYLE) & 0xF);
}

bool class_is(std::string_view cls, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](const char* n) { return text::equal_nocase(cls, n); });
}

bool class_test(HWND hwnd, Kind k) {
    const std::string cls = window_class(hwnd);
    const bool button = text::equal_nocase(cls, "BUTTON");
    // -1 matches none of the style lists below, so another class counts only by its name. A group
    // box, style 7, is in no list either and is thus no button of any kind here.
    const int style = button ? button_style(hwnd) : -1;
    switch (k) {
        case Kind::PushButton:
            return class_is(cls, {"BorBtn", "ThunderCommandButton"}) ||
                   (button && (style == 0 || style == 1 || style == 11));
        case Kind::CheckBox:
            return class_is(cls, {"BorCheck", "ThunderCheckBox"}) ||
                   (button && (style == 2 || style == 3 || style == 5 || style == 6));
        case Kind::Option:
            return class_is(cls, {"BorRadio", "ThunderOptionButton"}) ||
                   (button && (style == 4 || style == 9));
        case Kind::ListBox:
            return class_is(cls, {"LISTBOX"});
        case Kind::ComboBox:
            return class_is(cls, {"COMBOBOX"});
        case Kind::Label:
            return class_is(cls, {"STATIC", "BorStatic", "ThunderLabel"});
        case Kind::Edit:
            return class_is(cls, {"EDIT", "ThunderTextBox"});
        case Kind::AnyButton:
            return false;
    }
    return false;
}

struct Finder {
    tagRUNCONTEXT& ctx;

    // The host is asked only when the built-in class test fails, so it can add controls to a kind
    // but not take them away.
    bool is_kind(HWND hwnd, Kind k) const {
        if (k == Kind::AnyButton)
            return is_kind(hwnd, Kind::CheckBox) || is_kind(hwnd, Kind::Option) ||
                   is_kind(hwnd, Kind::PushButton);
        if (class_test(hwnd, k)) return true;
        const CONTROLKINDPROC host = ctx.pRunRes->dwUser2;
        return host != nullptr && host(hwnd, host_kind(k)) != 0;
    }

    // Searches depth first in window order and answers the first match. A window of the wanted
    // kind is compared but not entered; other windows are entered, so controls inside a nested
    // dialog are found. Case and the title's ampersands do not count: "&Save" matches "save". The
    // wanted text must already be stripped, as wanted_text does.
    HWND by_text(HWND parent, std::string_view wanted, Kind k, int depth = 0) const {
        if (depth > 64) return 0;
        for (HWND c = GetWindow(parent, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) {
            if (is_kind(c, k)) {
                if (text::equal_nocase(strip_ampersands(window_title(c, kCaptionLength)), wanted))
                    return c;
            } else if (const HWND found = by_text(c, wanted, k, depth + 1)) {
                return found;
            }
        }
        return 0;
    }

    // kind nullopt: any window with the id.
    HWND by_id(HWND parent, int id, const Kind* k, int depth = 0) const {
        if (depth > 64) return 0;
        for (HWND c = GetWindow(parent, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) {
            if (k == nullptr || is_kind(c, *k)) {
                if (GetDlgCtrlID(c) == id) return c;
                if (k == nullptr)
                    if (const HWND found = by_id(c, id, k, depth + 1)) return found;
            } else if (const HWND found = by_id(c, id, k, depth + 1)) {
                return found;
            }
        }
        return 0;
    }

    // The control after the label with the text; with a kind, it must be one.
    HWND after_label(HWND main, std::string_view wanted, const Kind* k) const {
        const HWND label = by_text(main, wanted, Kind::Label);
        if (label == 0) return 0;
        const HWND next = GetNextWindow(label, GW_HWNDNEXT);
        if (next == 0 || (k != nullptr && !is_kind(next, *k))) return 0;
        return next;
    }
};

// Cut first and then stripped, the same order by_text uses on a title, so captions longer than 79
// characters still compare equal: with one ampersand among the first 79, both sides keep the same
// 78.
std::string wanted_text(std::string_view text) {
    return strip_ampersands(text.substr(0, std::min<std::size_t>(text.size(), kCaptionLength)));
}

bool by_caption(Kind k) {
    return k == Kind::PushButton || k == Kind::CheckBox || k == Kind::Option;
}

// The control of the call's argument in `slot`: its text (caption or label
// by kind) or its id. Nothing found raises 318 or 320, or answers 0 when
// `quiet`.
HWND find_control(tagRUNCONTEXT& ctx, bool by_id, int slot, Kind k, bool quiet = false) {
    const HWND main = find_main_window(0);
    if (main == 0) {
        if (quiet) return 0;
        raise_error(ctx, 318);
    }
    const Finder f{ctx};
    HWND found = 0;
    if (by_id)
        found = f.by_id(main, arg_int(ctx, slot), &k);
    else if (by_caption(k))
        found = f.by_text(main, wanted_text(arg_ztext(ctx, slot)), k);
    else
        found = f.after_label(main, wanted_text(arg_ztext(ctx, slot)), &k);
    if (found == 0 && !quiet) raise_error(ctx, 320);
    return found;
}

void must_be_enabled(tagRUNCONTEXT& ctx, HWND hwnd) {
    if (!IsWindowEnabled(hwnd)) raise_error(ctx, 352);
}

// A text a control answers, read within a bound.
std::string control_text(HWND hwnd, UINT length_message, UINT text_message, WPARAM index) {
    const LRESULT claimed = SendMessage(hwnd, length_message, index, 0);
    if (claimed <= 0) return {};
    const std::size_t room = static_cast<std::size_t>(std::min(claimed, kLongestText));
    std::vector<char> buffer(room + 1, '\0');
    // WM_GETTEXT is told the buffer size and cuts a long text to fit. The list and combo messages
    // take no size, so an item is fetched only when its claimed length fits the buffer; a longer
    // one answers empty text.
    if (text_message == WM_GETTEXT)
        SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(room + 1),
                    reinterpret_cast<LPARAM>(buffer.data()));
    else if (static_cast<std::size_t>(claimed) <= room)
        SendMessage(hwnd, text_message, index, reinterpret_cast<LPARAM>(buffer.data()));
    buffer[room] = '\0';
    return std::string(buffer.data());
}

// ---- questions every kind answers ----

template <Kind K, bool ById>
void exists(tagRUNCONTEXT* ctx) {
    result_int(*ctx, find_control(*ctx, ById, 1, K, true) != 0 ? -1 : 0);
}

template <Kind K, bool ById>
void enabled(tagRUNCONTEXT* ctx) {
    result_int(*ctx, IsWindowEnabled(find_control(*ctx, ById, 1, K)) ? -1 : 0);
}

// ---- buttons, check boxes and options ----

template <bool ById>
void select_button(tagRUNCONTEXT* ctx) {
    const HWND button = find_control(*ctx, ById, 0, Kind::PushButton);
    must_be_enabled(*ctx, button);
    if (const WORD e = press_keys_in_window(button)) raise_error(*ctx, e);
}

// The text is tried as a button caption first, then as a label whose following window gets the
// focus, whatever its kind. By id, any window counts.
template <bool ById>
void activate_control(tagRUNCONTEXT* ctx) {
    const HWND main = find_main_window(0);
    if (main == 0) raise_error(*ctx, 318);
    const Finder f{*ctx};
    HWND found = 0;
    if (ById) {
        found = f.by_id(main, arg_int(*ctx, 0), nullptr);
    } else {
        const std::string wanted = wanted_text(arg_ztext(*ctx, 0));
        found = f.by_text(main, wanted, Kind::AnyButton);
        if (found == 0) found = f.after_label(main, wanted, nullptr);
    }
    if (found == 0) raise_error(*ctx, 320);
    SetFocus(found);
}

template <bool ById>
void set_checkbox(tagRUNCONTEXT* ctx) {
    const HWND box = find_control(*ctx, ById, 0, Kind::CheckBox);
    must_be_enabled(*ctx, box);
    const int state = arg_int(*ctx, 1);
    const int style = button_style(box);
    // State 2, the grayed one, is accepted only for the three-state styles 5 and 6; on an ordinary
    // check box, style 3, it raises 310. The test comes before the focus moves, so a refused call
    // changes nothing.
    if (state < 0 || state > 2 || (state == 2 && style != 5 && style != 6)) raise_error(*ctx, 310);
    SetFocus(box);
    SendMessage(box, BM_SETCHECK, static_cast<WPARAM>(state), 0);
    dispatch_pending();
}

template <bool ById>
void get_checkbox(tagRUNCONTEXT* ctx) {
    const HWND box = find_control(*ctx, ById, 1, Kind::CheckBox);
    // Answers the state itself, 0, 1 or 2, not a truth value of -1 or 0 as get_option does.
    result_int(*ctx, static_cast<int>(SendMessage(box, BM_GETCHECK, 0, 0)));
}

template <bool ById>
void set_option(tagRUNCONTEXT* ctx) {
    const HWND option = find_control(*ctx, ById, 0, Kind::Option);
    must_be_enabled(*ctx, option);
    SetFocus(option);
    press_keys_in_window(option);
    dispatch_pending();
}

template <bool ById>
void get_option(tagRUNCONTEXT* ctx) {
    const HWND option = find_control(*ctx, ById, 1, Kind::Option);
    result_int(*ctx, SendMessage(option, BM_GETCHECK, 0, 0) != 0 ? -1 : 0);
}

// ---- edit fields ----

template <bool ById>
void set_edit_text(tagRUNCONTEXT* ctx) {
    const HWND edit = find_control(*ctx, ById, 0, Kind::Edit);
    must_be_enabled(*ctx, edit);
    const std::string text(arg_ztext(*ctx, 1));
    SendMessage(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SetFocus(edit);
}

template <bool ById>
void get_edit_text(tagRUNCONTEXT* ctx) {
    const HWND edit = find_control(*ctx, ById, 1, Kind::Edit);
    result_text(*ctx, control_text(edit, WM_GETTEXTLENGTH, WM_GETTEXT, 0));
}

// ---- list and combo boxes ----

struct ListMessages {
    UINT count, find, text_length, text, set_current;
};
// The fields are filled by position, so the messages must stand in the order count, find, text
// length, text, set current in both tables.
constexpr ListMessages kList{LB_GETCOUNT, LB_FINDSTRING, LB_GETTEXTLEN, LB_GETTEXT, LB_SETCURSEL};
constexpr ListMessages kComboMessages{CB_GETCOUNT, CB_FINDSTRING, CB_GETLBTEXTLEN, CB_GETLBTEXT,
                                      CB_SETCURSEL};

HWND find_combo_edit(const Finder& f, HWND combo) {
    const HWND first = GetWindow(combo, GW_CHILD);
    if (first == 0) return 0;
    if (f.is_kind(first, Kind::Edit)) return first;
    const HWND second = GetWindow(first, GW_HWNDNEXT);
    return second != 0 && f.is_kind(second, Kind::Edit) ? second : HWND{0};
}

// index counts from 0, and -1 stands for no selection, which empty text or position 0 asks for.
// Positions count from 1, so 3 becomes index 2, and the count itself is still a valid position.
template <Kind K, bool ById, bool ByText>
void select_item(tagRUNCONTEXT* ctx) {
    constexpr const ListMessages& m = K == Kind::ListBox ? kList : kComboMessages;
    const HWND control = find_control(*ctx, ById, 0, K);
    must_be_enabled(*ctx, control);
    int index = -1;
    if (ByText) {
        const std::string text(arg_ztext(*ctx, 1));
        if (!text.empty()) {
            // Starting at -1 searches from the first item. The find messages match the beginning
            // of an item, so "Ap" can select "Apple".
            index = static_cast<int>(SendMessage(control, m.find, static_cast<WPARAM>(-1),
                                                 reinterpret_cast<LPARAM>(text.c_str())));
            if (index < 0) {
                const Finder f{*ctx};
                const HWND edit = K == Kind::ComboBox ? find_combo_edit(f, control) : HWND{0};
                const DWORD style = static_cast<DWORD>(GetWindowLong(control, GWL_STYLE)) & 3;
                // Styles 1 and 2 are combo boxes whose text can be typed, so unlisted text goes
                // into the edit field and no selection follows. A drop-down list, style 3, raises
                // 351 as a list box does.
                if (edit != 0 && (style == 1 || style == 2)) {
                    SendMessage(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
                    return;
                }
                raise_error(*ctx, 351);
            }
        }
    } else {
        const int n = arg_int(*ctx, 1);
        const int count = static_cast<int>(SendMessage(control, m.count, 0, 0));
        if (n < 0 || n > count) raise_error(*ctx, 351);
        index = n - 1;
    }
    LRESULT r = 0;
    const DWORD style = static_cast<DWORD>(GetWindowLong(control, GWL_STYLE));
    // Boxes with multiple or extended selection take LB_SETSEL, which adds the item to those
    // already selected. With FALSE and -1 it clears every item.
    if (K == Kind::ListBox && (style & (0x0008 | 0x0800)))
        r = index >= 0 ? SendMessage(control, LB_SETSEL, TRUE, index)
                       : SendMessage(control, LB_SETSEL, FALSE, -1);
    else
        r = SendMessage(control, m.set_current, static_cast<WPARAM>(index), 0);
    // Clearing a selection with -1 answers LB_ERR even when it works, so the answer counts only
    // for a real index. CB_ERR has the same value, which lets one test serve both kinds.
    if (index >= 0 && r == LB_ERR) raise_error(*ctx, 344, 1);
    const WORD id = static_cast<WORD>(GetDlgCtrlID(control));
    const HWND parent = GetParent(control);
    // Selecting by message does not notify the parent, so the selection-change code 1 is sent
    // here, with the control's handle in the low word and the code in the high word.
    SendMessage(parent, WM_COMMAND, id, MAKELPARAM(control, 1));
    dispatch_pending();
    // The count is tested before slot 2 is read, because the third argument is optional. A
    // non-zero value adds a double-click, code 2, which is posted and so passes through the
    // parent's message queue.
    if (arg_count(*ctx) >= 3 && arg_int(*ctx, 2) != 0) {
        PostMessage(parent, WM_COMMAND, id, MAKELPARAM(control, 2));
        dispatch_pending();
    }
}

template <Kind K, bool ById>
void get_item(tagRUNCONTEXT* ctx) {
    constexpr const ListMessages& m = K == Kind::ListBox ? kList : kComboMessages;
    const HWND control = find_control(*ctx, ById, 1, K);
    const int n = arg_int(*ctx, 2);
    const int count = static_cast<int>(SendMessage(control, m.count, 0, 0));
    // Positions run from 1 to the count, item 1 being index 0; outside them the answer is empty
    // text, not an error.
    if (n < 1 || n > count) {
        result_text(*ctx, "");
        return;
    }
    result_text(*ctx, control_text(control, m.text_length, m.text, static_cast<WPARAM>(n - 1)));
}

template <Kind K, bool ById>
void item_count(tagRUNCONTEXT* ctx) {
    constexpr const ListMessages& m = K == Kind::ListBox ? kList : kComboMessages;
    result_int(*ctx, static_cast<int>(SendMessage(find_control(*ctx, ById, 1, K), m.count, 0, 0)));
}

constexpr Kind kPush = Kind::PushButton, kCheck = Kind::CheckBox, kOption = Kind::Option,
               kEdit = Kind::Edit, kListBox = Kind::ListBox, kComboBox = Kind::ComboBox;

// The flag after the kind, or the only flag, is false for a control named by text and true for one
// named by id. The last flag of select_item tells whether the item is given by text or by
// position.
constexpr Entry kEntries[] = {
    {27, select_button<false>},
    {28, select_button<true>},
    {198, enabled<kPush, false>},
    {197, enabled<kPush, true>},
    {200, exists<kPush, false>},
    {199, exists<kPush, true>},
    {29, activate_control<false>},
    {30, activate_control<true>},
    {31, set_checkbox<false>},
    {32, set_checkbox<true>},
    {76, get_checkbox<false>},
    {187, get_checkbox<true>},
    {202, enabled<kCheck, false>},
    {201, enabled<kCheck, true>},
    {204, exists<kCheck, false>},
    {203, exists<kCheck, true>},
    {33, set_option<false>},
    {34, set_option<true>},
    {210, get_option<false>},
    {209, get_option<true>},
    {206, enabled<kOption, false>},
    {205, enabled<kOption, true>},
    {208, exists<kOption, false>},
    {207, exists<kOption, true>},
    {35, set_edit_text<false>},
    {36, set_edit_text<true>},
    {168, get_edit_text<false>},
    {169, get_edit_text<true>},
    {212, enabled<kEdit, false>},
    {211, enabled<kEdit, true>},
    {183, exists<kEdit, false>},
    {184, exists<kEdit, true>},
    {38, select_item<kListBox, false, false>},
    {40, select_item<kListBox, false, true>},
    {37, select_item<kListBox, true, false>},
    {39, select_item<kListBox, true, true>},
    {188, get_item<kListBox, false>},
    {189, get_item<kListBox, true>},
    {190, item_count<kListBox, false>},
    {191, item_count<kListBox, true>},
    {214, enabled<kListBox, false>},
    {213, enabled<kListBox, true>},
    {185, exists<kListBox, false>},
    {186, exists<kListBox, true>},
    {42, select_item<kComboBox, false, false>},
    {215, select_item<kComboBox, false, true>},
    {41, select_item<kComboBox, true, false>},
    {43, select_item<kComboBox, true, true>},
    {223, get_item<kComboBox, false>},
    {222, get_item<kComboBox, true>},
    {217, item_count<kComboBox, false>},
    {216, item_count<kComboBox, true>},
    {219, enabled<kComboBox, false>},
    {218, enabled<kComboBox, true>},
    {221, exists<kComboBox, false>},
    {220, exists<kComboBox, true>},
};

}  // namespace

std::span<const Entry> control_builtins() {
    return kEntries;
}

}  // namespace vekrun::builtins
