// The pieces the library's dialog templates are written from: buttons, labels,
// edit fields, check boxes, radio buttons, group boxes and list boxes, each
// with the styles its kind of control has in every template.
#pragma once

#include <utility>
#include <vector>

#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/types.h"
#include "win/window_constants.h"

namespace entboxes::templates {

using win::dialogs::Item;

inline constexpr win::DWORD kDialogStyle =
    win::DS_MODALFRAME | win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU;
inline constexpr win::DWORD kEdit = win::ES_AUTOHSCROLL | win::WS_BORDER | win::WS_TABSTOP;

inline Item button(int id, const char* text, short x, short y, bool default_button = false) {
    return Item{"Button",
                text,
                static_cast<win::WORD>(id),
                (default_button ? win::BS_DEFPUSHBUTTON : win::BS_PUSHBUTTON) | win::WS_TABSTOP,
                x,
                y,
                50,
                14};
}
inline Item label(const char* text, short x, short y, short cx = 60) {
    return Item{"Static", text, 0xFFFF, 0, x, y, cx, 10};
}
// A label the dialog addresses by id.
inline Item named_label(int id, const char* text, short x, short y, short cx = 60) {
    return Item{"Static", text, static_cast<win::WORD>(id), win::SS_LEFT, x, y, cx, 10};
}
inline Item shown(int id, short x, short y, short cx) {
    return Item{"Static", "", static_cast<win::WORD>(id), win::SS_LEFT, x, y, cx, 10};
}
inline Item edit(int id, short x, short y, short cx, win::DWORD extra = 0) {
    return Item{"Edit", "", static_cast<win::WORD>(id), kEdit | extra, x, y, cx, 12};
}
// A multi-line edit field.
inline Item text_box(int id, short x, short y, short cx, short cy, win::DWORD extra = 0) {
    return Item{"Edit",
                "",
                static_cast<win::WORD>(id),
                win::ES_MULTILINE | win::ES_AUTOVSCROLL | win::ES_WANTRETURN | win::WS_VSCROLL |
                    win::WS_BORDER | win::WS_TABSTOP | extra,
                x,
                y,
                cx,
                cy};
}
inline Item check(int id, const char* text, short x, short y, short cx = 70) {
    return Item{
        "Button", text, static_cast<win::WORD>(id), win::BS_AUTOCHECKBOX | win::WS_TABSTOP, x, y,
        cx,       10};
}
// A radio button; the first of a group carries WS_GROUP.
inline Item radio(int id, const char* text, short x, short y, bool first = false, short cx = 80) {
    return Item{"Button",
                text,
                static_cast<win::WORD>(id),
                win::BS_AUTORADIOBUTTON | win::WS_TABSTOP | (first ? win::WS_GROUP : 0),
                x,
                y,
                cx,
                10};
}
inline Item group(int id, const char* text, short x, short y, short cx, short cy) {
    return Item{"Button", text, static_cast<win::WORD>(id), win::BS_GROUPBOX, x, y, cx, cy};
}
// A list box; multiple selection with `multiple`.
inline Item list(int id, short x, short y, short cx, short cy, bool multiple = false,
                 win::DWORD extra = 0) {
    return Item{"ListBox",
                "",
                static_cast<win::WORD>(id),
                win::LBS_NOTIFY | win::WS_BORDER | win::WS_VSCROLL | win::WS_TABSTOP |
                    (multiple ? win::LBS_EXTENDEDSEL : 0) | extra,
                x,
                y,
                cx,
                cy};
}
inline Item combo(int id, short x, short y, short cx, short cy, win::DWORD kind) {
    return Item{"ComboBox",
                "",
                static_cast<win::WORD>(id),
                kind | win::CBS_AUTOHSCROLL | win::WS_VSCROLL | win::WS_TABSTOP,
                x,
                y,
                cx,
                cy};
}

// The bytes of a modal dialog of the library with its caption, place, size and
// items.
inline std::vector<win::BYTE> modal_dialog(const char* caption, short x, short y, short cx,
                                           short cy, std::vector<Item> items) {
    return win::dialogs::dialog_template_bytes(
        {kDialogStyle, x, y, cx, cy, caption, std::move(items)});
}

}  // namespace entboxes::templates
