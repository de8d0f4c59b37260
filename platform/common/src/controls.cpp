// List box, combo box and control-text helpers over the standard controls.
#include <string>
#include <vector>

#include "common/divirude.h"
#include "common/engine_text.h"
#include "engine/dynamic_array.h"
#include "win/user.h"

using namespace win;

namespace {

// The control with the id among the window's children; the window itself for id 0.
HWND control(HWND window, int id) {
    // A dead or null window gives 0, which the callers below take as failure.
    if (!IsWindow(window)) return 0;
    if (id == 0) return window;
    // Only direct children are searched, and the first match in window order wins if an id occurs
    // twice.
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetDlgCtrlID(c) == id) return c;
    return 0;
}

LPARAM text_param(const char* s) {
    return reinterpret_cast<LPARAM>(s);
}

// The message numbers of one control kind, so that the same helpers serve list boxes and combo
// boxes. Both tables below fill it by position, so their order must follow the order of these
// fields.
struct ListMessages {
    UINT reset, add, count, text, text_len, cursel, setcursel, find_exact;
};
constexpr ListMessages kList{LB_RESETCONTENT, LB_ADDSTRING, LB_GETCOUNT,  LB_GETTEXT,
                             LB_GETTEXTLEN,   LB_GETCURSEL, LB_SETCURSEL, LB_FINDSTRINGEXACT};
constexpr ListMessages kCombo{CB_RESETCONTENT, CB_ADDSTRING, CB_GETCOUNT,  CB_GETLBTEXT,
                              CB_GETLBTEXTLEN, CB_GETCURSEL, CB_SETCURSEL, CB_FINDSTRINGEXACT};

// Reads one item by asking for its length first and then for the text. On failure it returns false
// and leaves out as it was.
bool item_text(HWND c, const ListMessages& m, int index, std::string& out) {
    // Also catches the -1 that a list without a selection reports as its current item.
    if (index < 0) return false;
    const LRESULT len = SendMessage(c, m.text_len, static_cast<WPARAM>(index), 0);
    if (len < 0) return false;
    // One byte more than the length, as the control writes a zero byte after the text.
    std::string buf(static_cast<std::size_t>(len) + 1, '\0');
    const LRESULT got = SendMessage(c, m.text, static_cast<WPARAM>(index), text_param(buf.data()));
    if (got < 0) return false;
    // Drops the zero byte and keeps no more than the length first reported.
    buf.resize(static_cast<std::size_t>(std::min<LRESULT>(got, len)));
    out = std::move(buf);
    return true;
}

// Index -1 stands for the current selection. The caller's pointer is cleared first, so it is null
// after every FALSE; with a null item pointer the call only tests that the item can be read. The
// returned text is a library block that the caller owns.
BOOL get_item(HWND window, int id, int index, char** item, const ListMessages& m) {
    if (item) *item = nullptr;
    const HWND c = control(window, id);
    if (!c) return FALSE;
    if (index == -1) index = static_cast<int>(SendMessage(c, m.cursel, 0, 0));
    std::string text;
    if (!item_text(c, m, index, text)) return FALSE;
    if (item) *item = common::new_text(text);
    return TRUE;
}

// Adds the parts of the list one by one and returns how many the control accepted. A nonzero flag
// empties the control first, even when the list is null or empty, so such a call serves to clear
// it.
int fill(HWND window, int id, const char* list, char sep, WORD flag, const ListMessages& m) {
    const HWND c = control(window, id);
    if (!c) return 0;
    if (flag) SendMessage(c, m.reset, 0, 0);
    if (!list || !*list) return 0;
    int added = 0;
    for (auto part : engine::split(list, sep)) {
        const std::string item(part);
        // A negative answer means the control refused the item, for instance for want of space.
        if (SendMessage(c, m.add, 0, text_param(item.c_str())) >= 0) ++added;
    }
    return added;
}

// Flag 0 leaves the search to the control, which ignores case; another flag compares the bytes
// exactly. With an item "Abc", the text "ABC" is found under flag 0 but not under flag 1. The
// index is -1 unless an item was found, and a failed search leaves the selection alone.
BOOL find(HWND window, int id, const char* text, WORD flag, int* index, bool select,
          const ListMessages& m) {
    if (index) *index = -1;
    const HWND c = control(window, id);
    if (!c || !text) return FALSE;
    int found = -1;
    if (flag == 0) {
        // Starting after -1 makes the control search from its first item.
        const LRESULT r = SendMessage(c, m.find_exact, static_cast<WPARAM>(-1), text_param(text));
        found = r < 0 ? -1 : static_cast<int>(r);
    } else {
        const int n = static_cast<int>(SendMessage(c, m.count, 0, 0));
        std::string item;
        for (int i = 0; i < n && found < 0; ++i)
            if (item_text(c, m, i, item) && item == text) found = i;
    }
    if (found < 0) return FALSE;
    if (select) SendMessage(c, m.setcursel, static_cast<WPARAM>(found), 0);
    if (index) *index = found;
    return TRUE;
}

}  // namespace

extern "C" {

// Returns null when the control does not exist, but a block with an empty text when it exists and
// holds none.
char* QVCGETCONTROLTEXT(HWND window, int id, const char*) {
    const HWND c = control(window, id);
    if (!c) return nullptr;
    const int len = GetWindowTextLength(c);
    std::string buf(static_cast<std::size_t>(len) + 1, '\0');
    const int got = GetWindowText(c, buf.data(), len + 1);
    // The copied count is held between 0 and the length asked for, so the resize also removes the
    // zero byte.
    buf.resize(static_cast<std::size_t>(std::max(0, std::min(got, len))));
    return common::new_text(buf);
}

BOOL QVCGETCOMBOSELTEXT(HWND window, int id, int index, char** item) {
    return get_item(window, id, index, item, kCombo);
}

BOOL QVCGETLISTITEMTEXT(HWND window, int id, int index, char** item) {
    return get_item(window, id, index, item, kList);
}

int QVCFILLLIST(HWND window, int id, const char* list, char separator, WORD flag) {
    return fill(window, id, list, separator, flag, kList);
}

int QVCFILLCOMBO(HWND window, int id, const char* list, char separator, WORD flag) {
    return fill(window, id, list, separator, flag, kCombo);
}

// Joins all items in list order, selected or not: A, B and C with ';' give "A;B;C". An empty list
// gives null.
char* QVCJOINLISTITEMS(HWND window, int id, char separator, const char*) {
    const HWND c = control(window, id);
    if (!c) return nullptr;
    const int n = static_cast<int>(SendMessage(c, LB_GETCOUNT, 0, 0));
    if (n <= 0) return nullptr;
    std::string out, item;
    for (int i = 0; i < n; ++i) {
        if (i) out.push_back(separator);
        // An item that cannot be read leaves an empty place between its separators, so later items
        // keep their positions.
        if (item_text(c, kList, i, item)) out += item;
    }
    return common::new_text(out);
}

BOOL QVCFINDLISTITEM(HWND window, int id, const char* text, WORD flag, int* index) {
    return find(window, id, text, flag, index, false, kList);
}

BOOL QVCSELECTLISTITEM(HWND window, int id, const char* text, WORD flag, int* index) {
    return find(window, id, text, flag, index, true, kList);
}

BOOL QVCFINDCOMBOITEM(HWND window, int id, const char* text, WORD flag, int* index) {
    return find(window, id, text, flag, index, false, kCombo);
}

BOOL QVCSELECTCOMBOITEM(HWND window, int id, const char* text, WORD flag, int* index) {
    return find(window, id, text, flag, index, true, kCombo);
}

void QVCDELETESELITEMS(HWND window, int id, const char*) {
    const HWND c = control(window, id);
    if (!c) return;
    // A single-selection list box answers this message with LB_ERR, which is how the two kinds are
    // told apart.
    const LRESULT selected = SendMessage(c, LB_GETSELCOUNT, 0, 0);
    if (selected == LB_ERR) {
        // A single-selection list: its current item.
        const LRESULT cur = SendMessage(c, LB_GETCURSEL, 0, 0);
        if (cur >= 0) SendMessage(c, LB_DELETESTRING, static_cast<WPARAM>(cur), 0);
        return;
    }
    if (selected <= 0) return;
    std::vector<int> items(static_cast<std::size_t>(selected));
    // If this fails, the negative count makes the loop below start under 0 and nothing is deleted.
    const LRESULT got = SendMessage(c, LB_GETSELITEMS, static_cast<WPARAM>(selected),
                                    reinterpret_cast<LPARAM>(items.data()));
    // From the last, so the earlier indexes stay valid.
    for (LRESULT i = std::min<LRESULT>(got, selected) - 1; i >= 0; --i)
        SendMessage(c, LB_DELETESTRING, static_cast<WPARAM>(items[static_cast<std::size_t>(i)]), 0);
}

}  // extern "C"
