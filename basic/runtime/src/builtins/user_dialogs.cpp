// The program's own dialogs: the DIALOG statement (44) and function (45) show
// the dialog record of a dialog variable as a modal dialog, fill it with the
// variable's values and write what the user chose back into the variable
// when the dialog ends by OK, a push button or a double click in a list.
#include <string>
#include <vector>

#include "basic/module.h"
#include "desktop.h"
#include "dialog_layout.h"
#include "dialog_template.h"
#include "library.h"
#include "run.h"
#include "string_values.h"
#include "tables.h"
#include "texts.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace vekrun::builtins {
namespace {

using namespace win;

// These numbers are the record's own item codes, and their order matters too: read_record rejects
// codes above kComboBox and renumbers ids from kOptionButton on, and item_text gives no caption
// from kTextBox on.
enum Kind : WORD {
    kOk = 0,
    kCancel = 1,
    kPushButton = 2,
    kOptionGroup = 3,
    kOptionButton = 4,
    kCheckBox = 5,
    kGroupBox = 6,
    kText = 7,
    kTextBox = 8,
    kListBox = 9,
    kComboBox = 10,
};

constexpr int kMaxItems = 50;
constexpr WORD kFirstOtherId = 50;  // provisional ids before the renumbering
// The mark shares a word with the option's index, so the index must be read with this bit masked
// off: the chosen third option holds 0x8002.
constexpr WORD kChosenOption = 0x8000;
constexpr std::size_t kMaxTitle = 81;
constexpr WORD kNoValue = 0;  // heap offset 0: the element has no value word

// One control of the dialog. The caption, array and value are handles or offsets in the string
// heap, not pointers, and are resolved again at each access. The value word holds a number for
// options, check boxes and list boxes, and a string handle for text and combo boxes.
struct UserDialogItem {
    WORD kind = 0;
    std::int16_t x = 0, y = 0, width = 0, height = 0;
    WORD id = 0;
    WORD option = 0;  // an option's index in its group, kChosenOption on the chosen one
    WORD caption = 0;
    WORD array = 0;
    WORD value = kNoValue;  // heap offset of the element's value word
};

// What the dialog procedure needs while the dialog is open. It lives in run_user_dialog's frame
// and is found through the window. Ids up to highest_push belong to buttons that end the dialog; 2
// means OK and Cancel without further push buttons.
struct UserDialogData {
    tagRUNCONTEXT* ctx = nullptr;
    WORD highest_push = 2;
    std::vector<UserDialogItem> items;
};

using Open = OpenDialogs<UserDialogData>;

// Reads the dialog record word by word, never past its block.
class RecordReader {
  public:
    RecordReader(tagRUNCONTEXT& ctx, WORD handle) : ctx_(ctx), heap_(*run_of(ctx).heap) {
        const DWORD block = heap_.block_size(handle);
        if (handle == 0 || block < 2) raise_fatal(ctx);
        const WORD size = basic::get_word(heap_.at(handle));
        // The size counts its own word, so 12 bytes is the smallest record: the size, four words
        // of rectangle and the title. A size beyond the heap block is refused, which keeps later
        // reads inside it.
        if (size < 12 || size > block) raise_fatal(ctx);
        // Reading starts at the size word itself, so the caller has to step over it. Both
        // positions are DWORDs because a handle plus a size can exceed 16 bits.
        at_ = handle;
        end_ = static_cast<DWORD>(handle) + size;
    }
    // A single odd byte left at the end does not count as another item.
    bool more() const { return at_ + 2 <= end_; }
    WORD offset() const { return static_cast<WORD>(at_); }
    WORD word() {
        if (at_ + 2 > end_) raise_fatal(ctx_);
        const WORD w = basic::get_word(heap_.at(static_cast<WORD>(at_)));
        at_ += 2;
        return w;
    }
    // The offset of the next word, which is skipped.
    WORD value_word() {
        const WORD at = offset();
        // Reading the word checks that it lies inside the record, so its offset can later be used
        // for writing.
        word();
        return at;
    }

  private:
    tagRUNCONTEXT& ctx_;
    StringHeap& heap_;
    DWORD at_ = 0;
    DWORD end_ = 0;
};

// An element without a value word reads as 0, and set_value ignores it. Options that no group
// precedes therefore start with the first one chosen and store nothing.
WORD get_value(tagRUNCONTEXT& ctx, WORD at) {
    return at == kNoValue ? 0 : basic::get_word(run_of(ctx).heap->at(at));
}
void set_value(tagRUNCONTEXT& ctx, WORD at, WORD v) {
    if (at != kNoValue) basic::put_word(run_of(ctx).heap->at(at), v);
}

struct ArrayView {
    std::int16_t lower = 0;
    int count = 0;
};

// A list's array: it must have exactly one dimension.
ArrayView array_view(tagRUNCONTEXT& ctx, WORD handle) {
    // The block holds the number of dimensions at 0, the element size at 2, the upper bound at 4,
    // the lower bound at 6 and the elements from 8 on.
    StringHeap& heap = *run_of(ctx).heap;
    if (handle == 0 || heap.block_size(handle) < 4) raise_error(ctx, 311, 1);
    const WORD dims = basic::get_word(heap.at(handle));
    if (dims != 1 || heap.block_size(handle) < 8) raise_error(ctx, 311, 1);
    ArrayView v;
    const auto upper = static_cast<std::int16_t>(basic::get_word(heap.at(handle + 4)));
    v.lower = static_cast<std::int16_t>(basic::get_word(heap.at(handle + 6)));
    // Bounds 1 and 5 give five elements; an upper bound below the lower one gives an empty list,
    // not an error.
    v.count = upper >= v.lower ? upper - v.lower + 1 : 0;
    const WORD element = basic::get_word(heap.at(handle + 2));
    // Elements must be two-byte string handles, and all of them must lie in the block: five
    // elements need 8 + 10 = 18 bytes.
    if (element != 2 || 8 + 2 * static_cast<DWORD>(v.count) > heap.block_size(handle))
        raise_fatal(ctx);
    return v;
}

// Here i counts from 0 whatever the array's lower bound is. The caller must have checked the array
// with array_view and keep i below its count.
std::string element_text(tagRUNCONTEXT& ctx, WORD array, int i) {
    const WORD h = basic::get_word(run_of(ctx).heap->at(static_cast<WORD>(array + 8 + 2 * i)));
    return std::string(string_text(ctx, h));
}

// The items of the record; raises the record's errors.
UserDialogData read_record(tagRUNCONTEXT& ctx, WORD record, std::string& title,
                           std::int16_t rect[4]) {
    RecordReader r(ctx, record);
    r.word();  // the size word
    for (int i = 0; i < 4; ++i) rect[i] = static_cast<std::int16_t>(r.word());
    title = string_text(ctx, r.word());
    if (title.size() > kMaxTitle) title.resize(kMaxTitle);

    UserDialogData data;
    data.ctx = &ctx;
    // Push buttons count from 3 because 1 and 2 are IDOK and IDCANCEL. The other controls' final
    // ids depend on how many push buttons the whole record has, so they get provisional ones
    // first.
    WORD next_push = 3, next_other = kFirstOtherId;
    WORD group_value = kNoValue;
    int rectangles = 0;
    while (r.more()) {
        UserDialogItem it;
        it.kind = r.word();
        if (it.kind > kComboBox) raise_fatal(ctx);
        // A group makes no control and has no rectangle. It only supplies the value word that the
        // following options share, until the next group replaces it.
        if (it.kind == kOptionGroup) {
            group_value = r.value_word();
            continue;
        }
        ++rectangles;
        it.x = static_cast<std::int16_t>(r.word());
        it.y = static_cast<std::int16_t>(r.word());
        it.width = static_cast<std::int16_t>(r.word());
        it.height = static_cast<std::int16_t>(r.word());
        switch (it.kind) {
            case kOk:
                it.id = IDOK;
                break;
            case kCancel:
                it.id = IDCANCEL;
                break;
            case kPushButton:
                it.id = next_push++;
                it.caption = r.word();
                break;
            case kOptionButton:
                it.id = next_other++;
                it.caption = r.word();
                it.value = group_value;
                break;
            case kCheckBox:
                it.id = next_other++;
                it.caption = r.word();
                it.value = r.value_word();
                break;
            case kGroupBox:
            case kText:
                it.id = next_other++;
                it.caption = r.word();
                break;
            case kTextBox:
                it.id = next_other++;
                it.value = r.value_word();
                break;
            default:  // list and combo boxes
                it.id = next_other++;
                it.array = r.word();
                it.value = r.value_word();
                break;
        }
        data.items.push_back(it);
    }
    // Groups are not counted, as they make no control.
    if (rectangles > kMaxItems) raise_error(ctx, 350, 1);

    // Options: each run of options after a group is numbered from 0, and the
    // group's value marks one of them (a value out of range marks the first).
    for (std::size_t i = 0; i < data.items.size();) {
        if (data.items[i].kind != kOptionButton) {
            ++i;
            continue;
        }
        // A run ends at another kind of control or at a different value word, so two groups
        // directly after each other stay apart.
        std::size_t end = i;
        while (end < data.items.size() && data.items[end].kind == kOptionButton &&
               data.items[end].value == data.items[i].value)
            ++end;
        const auto count = static_cast<std::int16_t>(end - i);
        // With three options, a value of 2 gives the option words 0, 1 and 0x8002; a value of 7
        // falls back to the first and gives 0x8000, 1 and 2.
        auto chosen = static_cast<std::int16_t>(get_value(ctx, data.items[i].value));
        if (chosen < 0 || chosen >= count) chosen = 0;
        for (std::size_t k = i; k < end; ++k) {
            const auto index = static_cast<WORD>(k - i);
            data.items[k].option =
                static_cast<WORD>(index | (index == static_cast<WORD>(chosen) ? kChosenOption : 0));
        }
        i = end;
    }
    // Called for its checks alone: a bad array raises its error here, before any window exists.
    for (const UserDialogItem& it : data.items)
        if (it.kind == kListBox || it.kind == kComboBox) array_view(ctx, it.array);

    // The other controls take the ids after the last push button.
    data.highest_push = static_cast<WORD>(next_push - 1);
    // With two push buttons highest_push is 4, so provisional id 50 becomes 5. The dialog
    // procedure relies on this gap-free split to tell closing buttons from other controls by id.
    for (UserDialogItem& it : data.items)
        if (it.kind >= kOptionButton)
            it.id = static_cast<WORD>(it.id - kFirstOtherId + data.highest_push + 1);
    return data;
}

struct ItemClass {
    const char* cls;
    DWORD style;
};

// Chooses the window class and the styles that differ by kind; the caller adds the child and
// visible styles. WS_GROUP on the first option of a run bounds the set in which Windows keeps one
// radio button checked, and the tab key stops at the chosen option.
ItemClass item_class(const UserDialogItem& it, bool first_option) {
    switch (it.kind) {
        case kOk:
            return {"BUTTON", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP};
        case kCancel:
        case kPushButton:
            return {"BUTTON", BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP};
        case kOptionButton:
            return {"BUTTON", BS_AUTORADIOBUTTON | (first_option ? WS_GROUP : 0) |
                                  ((it.option & kChosenOption) ? WS_TABSTOP : 0)};
        case kCheckBox:
            return {"BUTTON", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP};
        case kGroupBox:
            return {"BUTTON", BS_GROUPBOX};
        case kText:
            return {"STATIC", SS_LEFT | WS_GROUP};
        case kTextBox:
            return {"EDIT", ES_AUTOHSCROLL | WS_BORDER | WS_GROUP | WS_TABSTOP};
        case kListBox:
            return {"LISTBOX", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_GROUP | WS_TABSTOP};
        default:
            // This drop-down style lets the user type a text that is not in the list, so a combo
            // box's value is a string and not an index.
            return {"COMBOBOX", CBS_DROPDOWN | WS_VSCROLL | WS_GROUP | WS_TABSTOP};
    }
}

std::string item_text(tagRUNCONTEXT& ctx, const UserDialogItem& it) {
    if (it.kind == kOk) return runtime_text(kTextOk);
    if (it.kind == kCancel) return runtime_text(kTextCancel);
    // Text, list and combo boxes have no caption; init_user_dialog fills them once the window
    // exists.
    if (it.kind >= kTextBox) return {};
    return std::string(string_text(ctx, it.caption));
}

void init_user_dialog(HWND dialog, UserDialogData& data) {
    tagRUNCONTEXT& ctx = *data.ctx;
    // The first text box gets the focus. Without one it goes to the last OK or Cancel button in
    // the record, and without those to the first push button. Earlier items may hold it for a
    // while until a later one takes over.
    enum class Focus { kNone, kOk, kCancel, kPushButton, kTextBox } focus = Focus::kNone;
    for (const UserDialogItem& it : data.items) {
        const HWND control = GetDlgItem(dialog, it.id);
        switch (it.kind) {
            case kOk:
            case kCancel:
                if (focus != Focus::kTextBox) {
                    focus = it.kind == kOk ? Focus::kOk : Focus::kCancel;
                    SetFocus(control);
                }
                break;
            case kPushButton:
                if (focus == Focus::kNone) {
                    focus = Focus::kPushButton;
                    SetFocus(control);
                }
                break;
            case kOptionButton:
                if (it.option & kChosenOption) SendMessage(control, BM_SETCHECK, 1, 0);
                break;
            case kCheckBox:
                if (get_value(ctx, it.value) != 0) SendMessage(control, BM_SETCHECK, 1, 0);
                break;
            case kTextBox: {
                const WORD text = get_value(ctx, it.value);
                if (text != 0) SetWindowText(control, std::string(string_text(ctx, text)).c_str());
                if (focus != Focus::kTextBox) {
                    focus = Focus::kTextBox;
                    // Selects the whole text, so that typing replaces it.
                    SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 32767));
                    SetFocus(control);
                }
                break;
            }
            case kListBox: {
                const ArrayView a = array_view(ctx, it.array);
                for (int i = 0; i < a.count; ++i) {
                    const std::string t = element_text(ctx, it.array, i);
                    // The list box has no sorting style, so its positions match the order of the
                    // array; the index arithmetic here and in read_user_dialog depends on that.
                    SendMessage(control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
                }
                // The value is the chosen element's index in the array.
                const long position =
                    static_cast<std::int16_t>(get_value(ctx, it.value)) - long{a.lower};
                // For an array from 1 to 5, the value 3 selects position 2, and the value 9 is out
                // of range and selects position 0.
                SendMessage(control, LB_SETCURSEL,
                            position >= 0 && position < a.count ? static_cast<WPARAM>(position) : 0,
                            0);
                break;
            }
            case kComboBox: {
                const ArrayView a = array_view(ctx, it.array);
                for (int i = 0; i < a.count; ++i) {
                    const std::string t = element_text(ctx, it.array, i);
                    SendMessage(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
                }
                const std::string value(string_text(ctx, get_value(ctx, it.value)));
                if (!value.empty()) {
                    // Start index 0xFFFF searches from the top of the list. The match is by
                    // beginning, so "Re" selects "Red"; without a match nothing is selected.
                    const LRESULT found = SendMessage(control, CB_FINDSTRING, 0xFFFF,
                                                      reinterpret_cast<LPARAM>(value.c_str()));
                    if (found >= 0)
                        SendMessage(control, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
                }
                break;
            }
            default:
                break;
        }
    }
}

// Writes the dialog's values into the record: 0, or the error (301).
WORD read_user_dialog(HWND dialog, UserDialogData& data) {
    tagRUNCONTEXT& ctx = *data.ctx;
    for (const UserDialogItem& it : data.items) {
        const HWND control = GetDlgItem(dialog, it.id);
        switch (it.kind) {
            case kOptionButton:
                // The options of a run share one value word, so the checked one alone writes its
                // index, without the mark.
                if (SendMessage(control, BM_GETCHECK, 0, 0) != 0)
                    set_value(ctx, it.value, static_cast<WORD>(it.option & ~kChosenOption));
                break;
            case kCheckBox:
                set_value(ctx, it.value, SendMessage(control, BM_GETCHECK, 0, 0) != 0 ? 1 : 0);
                break;
            case kTextBox:
            case kComboBox: {
                // The extra character is room for the terminating zero, which the resize to the
                // returned length drops again.
                std::string text(static_cast<std::size_t>(GetWindowTextLength(control)) + 1, '\0');
                text.resize(static_cast<std::size_t>(
                    GetWindowText(control, text.data(), static_cast<int>(text.size()))));
                WORD h = 0;
                if (!text.empty()) {
                    // The new string is made before the old one is freed, so a failure leaves this
                    // element's value intact, though earlier items are already written. An empty
                    // text is stored as handle 0 and needs no string.
                    h = new_string(ctx, text);
                    if (h == 0) return 301;
                }
                free_string_value(ctx, get_value(ctx, it.value));
                set_value(ctx, it.value, h);
                break;
            }
            case kListBox: {
                const LRESULT sel = SendMessage(control, LB_GETCURSEL, 0, 0);
                const ArrayView a = array_view(ctx, it.array);
                // Position 2 in an array that starts at 1 is stored as 3; no selection is stored
                // as -1.
                set_value(ctx, it.value, static_cast<WORD>(sel < 0 ? -1 : sel + a.lower));
                break;
            }
            default:
                break;
        }
    }
    return 0;
}

bool is_list(const UserDialogData& data, WORD id) {
    for (const UserDialogItem& it : data.items)
        if (it.id == id) return it.kind == kListBox || it.kind == kComboBox;
    return false;
}

// Closes the dialog in either case. An error travels as a negative result, 301 as -301, which
// cannot be mistaken for a button's id; run_user_dialog turns it back and raises it after the
// dialog has gone.
void end_after_reading(HWND dialog, UserDialogData& data, int result) {
    const WORD error = read_user_dialog(dialog, data);
    EndDialog(dialog, error != 0 ? -static_cast<int>(error) : result);
}

BOOL user_dialog_proc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Tested ahead of the message itself, so a stop request closes the dialog as Cancel does, with
    // nothing written back.
    if (UserDialogData* data = Open::find(dialog);
        data != nullptr && is_stop_request(data->ctx, msg, wParam)) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    switch (msg) {
        case WM_INITDIALOG: {
            auto* data = reinterpret_cast<UserDialogData*>(lParam);
            // lParam carries the data in this message alone; later messages look it up by window,
            // so it is added before the controls are filled.
            Open::add(dialog, data);
            init_user_dialog(dialog, *data);
            // The focus has been set above: the dialog manager must not move it.
            return FALSE;
        }
        case WM_DESTROY: {
            // The entry points into run_user_dialog's frame and must be gone before that function
            // returns.
            Open::remove(dialog);
            return TRUE;
        }
        case WM_COMMAND: {
            UserDialogData* data = Open::find(dialog);
            if (data == nullptr) return FALSE;
            const WORD id = wParam;
            const HWND from = LOWORD(lParam);
            // Without a control window just OK and Cancel count: the dialog manager sends them for
            // Enter and Esc even when the dialog has no such buttons.
            if (from == 0 && id != IDOK && id != IDCANCEL) return TRUE;
            if (id <= data->highest_push) {
                if (id == IDCANCEL)
                    EndDialog(dialog, IDCANCEL);
                else
                    end_after_reading(dialog, *data, id);
                return TRUE;
            }
            // Notification codes are numbered separately for each control class, so the code means
            // a double click only when the id belongs to a list.
            if (HIWORD(lParam) == LBN_DBLCLK && is_list(*data, id))
                end_after_reading(dialog, *data, IDOK);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

// Builds the template, runs the dialog and gives the result: -1 for OK, 0 for Cancel or a stop,
// and 1 upwards for the push buttons in record order.
int run_user_dialog(tagRUNCONTEXT& ctx, WORD record) {
    std::string title;
    std::int16_t rect[4];
    UserDialogData data = read_record(ctx, record, title, rect);

    DialogTemplateBuilder t(
        WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, rect[0],
        rect[1], rect[2], rect[3], title, "Helv", 8);
    // The controls are added in record order, which also becomes their tab order.
    for (const UserDialogItem& it : data.items) {
        // An option starts a group when it is the first of its run.
        const ItemClass c = item_class(it, (it.option & ~kChosenOption) == 0);
        t.add_item(it.x, it.y, it.width, it.height, it.id, c.style | WS_CHILD | WS_VISIBLE, c.cls,
                   item_text(ctx, it));
    }
    const HGLOBAL block = t.finish();
    if (block == 0) raise_error(ctx, 301, 1);
    // The call returns only after the dialog has ended, so the procedure can use the local data by
    // address.
    const int r = DialogBoxIndirectParam(load_library(), block, run_owner(&ctx), user_dialog_proc,
                                         reinterpret_cast<LPARAM>(&data));
    // Freed ahead of the error checks, since raising an error would skip it.
    GlobalFree(block);
    // Results below -1 are errors sent by end_after_reading; -1 is Windows' own sign that the
    // dialog could not be created.
    if (r < -1) raise_error(ctx, static_cast<WORD>(-r), 1);
    if (r == -1) raise_error(ctx, 344, 1);
    return r - 2;
}

void dialog_statement(tagRUNCONTEXT* ctx) {
    // The result is dropped, so a program using the statement cannot tell OK from Cancel by it.
    run_user_dialog(*ctx, param_get_word(*ctx, 0));
}

void dialog_function(tagRUNCONTEXT* ctx) {
    // The function finds the record's handle in slot 1, where the statement has it in slot 0.
    result_int(*ctx, run_user_dialog(*ctx, param_get_word(*ctx, 1)));
}

constexpr Entry kEntries[] = {
    {44, dialog_statement},
    {45, dialog_function},
};

}  // namespace

std::span<const Entry> dialog_builtins() {
    return kEntries;
}

}  // namespace vekrun::builtins
