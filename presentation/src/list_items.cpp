/*
 * Reads, inserts and deletes items with the messages the caller names, and gathers the selected
 * texts. Callers count from 1 and the messages from 0, so the routines check an index against
 * item_count and then take 1 off. item_text fetches a single text and serves the whole-list,
 * single-item and selection answers alike. Inserting and deleting hand an outline list to its own
 * routines before any plain list message is sent.
 */
#include "list_items.h"

#include <algorithm>
#include <vector>

#include "picture_controls.h"
#include "outline_list.h"
#include "qv/marks.h"
#include "win/control_constants.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/user.h"

namespace quorvue {

namespace {

// Error answers are negative and count as an empty control, so the range checks then refuse every
// index.
long item_count(win::HWND control, win::UINT countMessage) {
    const win::LRESULT count = win::SendMessage(control, countMessage, 0, 0);
    return count > 0 ? static_cast<long>(count) : 0;
}

// The text of the item at a position from 0; false when its length is the
// control's error answer.
bool item_text(win::HWND control, win::UINT lengthMessage, win::UINT textMessage,
               win::LRESULT errorLength, long position, std::string& text) {
    const win::LRESULT length =
        win::SendMessage(control, lengthMessage, static_cast<win::WPARAM>(position), 0);
    if (length == errorLength || length < 0) return false;
    // The extra byte holds the final zero, which is set again after the call so that reading the
    // text stops inside the buffer.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
    win::SendMessage(control, textMessage, static_cast<win::WPARAM>(position),
                     reinterpret_cast<win::LPARAM>(buffer.data()));
    buffer.back() = '\0';
    text = buffer.data();
    return true;
}

}  // namespace

// With 5 items, -1 gives 5 - 1 + 1 = 5 and -5 gives 1; -6 gives 0, which is out of range. With no
// items the answer is 0 for any index.
win::WORD PM_LISTINDEX(long index, long count) {
    if (index < 0) index = count + index + 1;
    return index >= 1 && index <= count ? static_cast<win::WORD>(index) : 0;
}

win::HGLOBAL PM_GETITEMTEXT(win::HWND control, win::UINT countMessage, win::UINT lengthMessage,
                            win::UINT textMessage, win::LRESULT errorLength, long index) {
    const long count = item_count(control, countMessage);
    if (index == 0) {
        std::string all;
        for (long i = 0; i < count; ++i) {
            std::string text;
            // The mark goes in even when the text cannot be read, so the number of a part still
            // equals the item's index.
            if (i) all += qv::FIELD_MARK;
            if (item_text(control, lengthMessage, textMessage, errorLength, i, text)) all += text;
        }
        return win::new_text_block(all);
    }
    if (index < 1 || index > count) return 0;
    std::string text;
    if (!item_text(control, lengthMessage, textMessage, errorLength, index - 1, text)) return 0;
    return win::new_text_block(text);
}

void PM_DELETEITEM(win::HWND control, win::UINT countMessage, win::UINT deleteMessage, long index) {
    if (index < 1 || index > item_count(control, countMessage)) return;
    // An outline list loses the item's whole branch.
    if (is_outline_list(control)) {
        PM_DELETEOUTLINE(control, index, 0);
        return;
    }
    win::SendMessage(control, deleteMessage, static_cast<win::WPARAM>(index - 1), 0);
}

// The next position follows from the answer of PM_ADDPICTUREITEM, not from a count kept here. Two
// parts at index 3 ask for position 2, then, after the answer 2, for position 3; the result is
// "4".
std::string PM_INSERTITEMS(win::HWND control, win::UINT countMessage, win::UINT insertMessage,
                           const std::string& list, long index) {
    const long count = item_count(control, countMessage);
    if (index < 1 || index > count + 1) return "0";
    if (is_outline_list(control)) return PM_INSERTOUTLINESHOWN(control, list, index);
    const std::vector<std::string_view> parts = qv::split(list, qv::FIELD_MARK);
    const bool many = parts.size() > 1;
    if (many) win::SendMessage(control, win::WM_SETREDRAW, win::FALSE, 0);
    long at = index - 1;
    long last = 0;
    for (const std::string_view part : parts) {
        const win::LRESULT placed =
            PM_ADDPICTUREITEM(control, insertMessage, static_cast<win::WPARAM>(at), part);
        // A negative answer ends the run; parts already placed stay, and last still names the
        // latest of them.
        if (placed < 0) break;
        last = static_cast<long>(placed) + 1;
        at = static_cast<long>(placed) + 1;
    }
    if (many) {
        // This is reached after a break as well, since the control would otherwise stay without
        // drawing. What changed while drawing was off has not been painted, hence the
        // InvalidateRect.
        win::SendMessage(control, win::WM_SETREDRAW, win::TRUE, 0);
        win::InvalidateRect(control, nullptr, win::TRUE);
    }
    return std::to_string(last);
}

// The style decides the messages: LB_GETSELCOUNT and LB_GETSELITEMS are for multiple selection and
// fail on a single-selection box, where LB_GETCURSEL gives the position.
std::string PM_SELECTEDITEMS(win::HWND listBox) {
    const auto style = static_cast<win::DWORD>(win::GetWindowLong(listBox, win::GWL_STYLE));
    std::vector<int> positions;
    if (style & (win::LBS_MULTIPLESEL | win::LBS_EXTENDEDSEL)) {
        const win::LRESULT count = win::SendMessage(listBox, win::LB_GETSELCOUNT, 0, 0);
        if (count <= 0) return {};
        positions.resize(static_cast<std::size_t>(count));
        const win::LRESULT got =
            win::SendMessage(listBox, win::LB_GETSELITEMS, static_cast<win::WPARAM>(count),
                             reinterpret_cast<win::LPARAM>(positions.data()));
        // Shrinks the list to the positions really filled in; an error answer of -1 becomes 0 and
        // leaves it empty.
        positions.resize(static_cast<std::size_t>(std::clamp<win::LRESULT>(got, 0, count)));
    } else if (const win::LRESULT at = win::SendMessage(listBox, win::LB_GETCURSEL, 0, 0);
               at >= 0) {
        positions.push_back(static_cast<int>(at));
    }
    std::string selected;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        std::string text;
        if (i) selected += qv::FIELD_MARK;
        if (item_text(listBox, win::LB_GETTEXTLEN, win::LB_GETTEXT, win::LB_ERR, positions[i],
                      text))
            selected += text;
    }
    return selected;
}

}  // namespace quorvue
