// The Column Attributes and Calculated Column Attributes dialogs.
#include "column_dialogs.h"

#include <array>
#include <string>

#include "column_checks.h"
#include "column_items.h"
#include "column_small_dialogs.h"
#include "columns.h"
#include "common/divirude.h"
#include "dialog_items.h"
#include "dialog_templates.h"
#include "dictionary.h"
#include "module_state.h"
#include "small_dialogs.h"
#include "valid_conv.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/global_lock.h"
#include "win/help.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/resources.h"
#include "win/text.h"
#include "win/window.h"
#include "win/window_constants.h"

namespace dictkit {

namespace {

// Runs two modal dialogs over one column record, one for data columns and one for calculated
// columns, whose type is 'S'. run_column_attributes picks the dialog and passes the column to it;
// WM_INITDIALOG keeps the handle in static state and fills the controls from the record's numbered
// attributes. The buttons' small dialogs work on label texts, staged texts or a copy of the
// column, so the record itself is written only on OK, by StoreColumnDialog. The shared static
// state is why only one such dialog can run at a time.
constexpr win::WORD kEditModify = 3, kEditViewOnly = 4;
constexpr int kLongestDataType = 31, kLongestNativeName = 35, kLongestDefault = 59;
// Numbers of string resources, loaded by marker(): the choices of the default list and the two
// texts that stand for a default and for no pattern.
constexpr int kDefaultChoices = 107, kDefaultMarker = 380, kNoneMarker = 381;
// Shown in the position box for a column whose number is -1, and read back as -1 on OK.
constexpr const char* kUnnumbered = "????";
// Posted after an output format is chosen, once the combo box has shown it.
constexpr win::UINT kCutOutputFormat = win::WM_USER + 200;

// The output formats of a calculated column; the code is the text up to the
// first blank.
constexpr const char* kOutputFormats[] = {
    "D2-   mm-dd-yy    04-01-89",    "D4-   mm-dd-yyyy  04-01-89",
    "D2/   mm/dd/yy    04\\01\\89",  "D2/E  dd/mm/yy    04\\01\\89",
    "D2/J  yy/mm/dd    89\\04\\01",  "DE    dd mm yy    04 01 89",
    "DF    yy mm dd    89 04 01",    "DG    yyyy dd MMM 1989 01 APR",
    "DH    MMM dd yyyy APR 01 1989", "MT    HH:MM       14:00",
    "MTH   HH:MMmm     02:00PM",     "MTHS  HH:MM       02:00:00PM",
    "MD2   nnnn.nn     1234.56",     "MD4   nnnn.nnnn   1234.5678",
    "MD2,  n,nnn.nnnn  1,234.56",    "MD2,$ nnnn.nn     $1,234.56",
    "MD2,- nnnn.nnnn   1,234.5678-",
};

// Whether the column may be changed, set for the dialogs by
// RUNCOLATTRIBDLGBOX.
win::WORD& edit_mode() {
    static win::WORD mode = 0;
    return mode;
}

// The column dialog that runs (one at a time).
struct ColumnDialog {
    // The caller's handle, not owned here: it is locked only while the dialog is filled or stored
    // and is not closed by the dialog.
    HDICTITEM item = 0;
    bool native_editing = false;
};
ColumnDialog& column_dialog() {
    static ColumnDialog d;
    return d;
}

// The texts 15 to 20 and the flag 32, which no control shows: copied out when
// a dialog is filled and back into the column on OK.
struct Staging {
    // Attribute n sits at index n - 15, so attribute 16, the native name, is texts[1].
    std::array<std::string, 6> texts;
    std::string flag32;
};
Staging& staging() {
    static Staging s;
    return s;
}
// The one staged text the user can edit; the others pass through the dialog as they were read.
std::string& staged_native_name() {
    return staging().texts[16 - 15];
}

std::string marker(win::UINT number) {
    char text[256] = {};
    // The buffer starts zeroed, so a resource that cannot be loaded gives an empty text.
    win::LoadString(instance(), number, text, sizeof text);
    return text;
}

std::string cut(std::string text, std::size_t longest) {
    if (text.size() > longest) text.resize(longest);
    return text;
}

void set_text(win::HWND dialog, int id, const std::string& text) {
    win::SetDlgItemText(dialog, id, text.c_str());
}

void set_check(win::HWND dialog, int id, bool on) {
    win::CheckDlgButton(dialog, id, on ? 1 : 0);
}

bool checked(win::HWND dialog, int id) {
    return win::IsDlgButtonChecked(dialog, id) != 0;
}

// A pattern is shown as "<<None>>" when it is empty or the column's default.
void ShowPatternLabels(win::HWND dialog, const std::string& validation,
                       const std::string& conversion) {
    const std::string none = marker(kNoneMarker), fallback = marker(kDefaultMarker);
    // The default marker is shown as none too, and shown_pattern reads that label back as an empty
    // pattern, so the two cases are no longer told apart on OK.
    auto shown = [&](const std::string& p) { return p.empty() || p == fallback ? none : p; };
    set_text(dialog, kValidationShown, ValueMarksToLines(shown(validation)));
    set_text(dialog, kConversionShown, shown(conversion));
}

// A label reading "<<None>>" stands for no pattern.
std::string shown_pattern(win::HWND dialog, int id) {
    const std::string text = LinesToValueMarks(item_text(dialog, id)).value_or("");
    return text == marker(kNoneMarker) ? std::string() : text;
}

void FillDefaultList(win::HWND dialog) {
    const std::string choices = marker(kDefaultChoices);
    // The choices are separated by line feeds: "A\nB" adds A and B, and a line feed at the very
    // end adds no empty entry.
    for (std::size_t start = 0; start < choices.size();) {
        std::size_t end = choices.find('\n', start);
        if (end == std::string::npos) end = choices.size();
        const std::string choice = choices.substr(start, end - start);
        win::SendDlgItemMessage(dialog, kDefaultCombo, win::CB_ADDSTRING, 0,
                                reinterpret_cast<win::LPARAM>(choice.c_str()));
        start = end + 1;
    }
}

void show_usage(win::HWND dialog, int usage) {
    // Usage 0 is shared and 2 is this product; anything else, 1 included, selects the other
    // product. StoreColumnDialog writes the same numbers to attribute 34.
    const int id = usage == 0 ? kUsageShared : usage == 2 ? kUsageThisProduct : kUsageOtherProduct;
    win::CheckRadioButton(dialog, kUsageShared, kUsageOtherProduct, id);
}

void show_position_label(win::HWND dialog, const char* text) {
    win::SetDlgItemText(dialog, kPositionLabel, text);
}

// The dialog from the column (the column itself, or a copy after a new data
// type).
void FillColumnDialog(win::HWND dialog, HDICTITEM item) {
    win::GlobalLocked<ColumnRec> c(item);
    // A column without a name leaves the controls as they are.
    if (!c || !c->name[0]) return;
    const bool calculated = column_type(*c) == 'S';
    std::string dictionary;
    // The title names the table itself for a read-only dictionary and the temporary name for one
    // open for change; without a dictionary that part stays empty.
    if (win::GlobalLocked<DictionaryRec> d(c->dict); d)
        dictionary = std::string(d->read_only ? view(d->table_name) : view(d->temp_name));
    win::SetWindowText(dialog,
                       ((calculated ? "Calculated Column Attributes " : "Column Attributes ") +
                        dictionary + "." + c->name)
                           .c_str());
    // Only one of the two is filled: the formula for a calculated column, or the native name where
    // it may be edited and the column has one.
    if (calculated)
        set_text(dialog, kFormulaBox, ValueMarksToLines(attribute_text(*c, 8)));
    else if (column_dialog().native_editing && !attribute_text(*c, 16).empty())
        set_text(dialog, kNativeNameShown, attribute_text(*c, 16));
    // Texts of several lines are kept with value marks between the lines; StoreColumnDialog turns
    // the line ends back into marks before it compares.
    set_text(dialog, kDescriptionShown, ValueMarksToLines(attribute_text(*c, 14)));
    set_text(dialog, kHeadingShown, ValueMarksToLines(attribute_text(*c, 3)));
    set_text(dialog, kDataTypeShown, attribute_text(*c, 12));
    show_usage(dialog, column_usage(*c));
    win::SetDlgItemInt(dialog, kDisplayLength,
                       static_cast<win::WORD>(read_number(attribute_text(*c, 10))), 0);
    // All three are cleared first because the dialog is filled again after a new data type, when
    // an earlier choice may still be checked.
    for (int id : {kJustifyLeft, kJustifyRight, kJustifyText}) set_check(dialog, id, false);
    const std::string justification = attribute_text(*c, 9);
    if (!justification.empty()) {
        // Only the first letter counts, in either case, and a letter other than R or T means left.
        // An empty justification checks none, which StoreColumnDialog writes as "L".
        const char j = win::text::upper(justification[0]);
        set_check(dialog, j == 'R' ? kJustifyRight : j == 'T' ? kJustifyText : kJustifyLeft, true);
    }
    if (calculated) set_text(dialog, kOutputFormat, attribute_text(*c, 7));
    set_check(dialog, kMultivalue, attribute_text(*c, 4) == "M");
    // A refill from the copy with a new data type replaces the staged texts as well, and that is
    // how the copy's values for them reach the real column on OK.
    Staging& s = staging();
    for (int n = 15; n <= 20; ++n)
        s.texts[static_cast<std::size_t>(n - 15)] = attribute_text(*c, n);
    s.flag32 = attribute_text(*c, 32);
    // The controls below exist for data columns only; StoreColumnDialog stops at the same point.
    if (calculated) return;

    ShowPatternLabels(dialog, attribute_text(*c, 11), attribute_text(*c, 7));
    // Any text counts as set except an empty one or one that begins with 0.
    const std::string not_null = attribute_text(*c, 31);
    set_check(dialog, kNotNull, !not_null.empty() && not_null[0] != '0');
    // Position 0 marks a key column, and the box then shows its key part instead. A column with
    // position 0 and key part 2 is shown as "Part:" 2 with the key box checked.
    const bool key = column_position(*c) == 0;
    set_check(dialog, kKeyColumn, key);
    show_position_label(dialog, key ? "Part:" : "Position:");
    const int number = key ? column_key_part(*c) : column_position(*c);
    // A column without a number cannot be given one here: the box is disabled and shows the
    // question marks.
    win::EnableWindow(win::GetDlgItem(dialog, kPositionBox), number != -1);
    set_text(dialog, kPositionBox,
             number == -1 ? kUnnumbered : std::to_string(static_cast<win::WORD>(number)));
    set_text(dialog, kMasterShown, master_column(*c) ? "Master: Yes" : "Master: No");
    set_text(dialog, kDefaultCombo, attribute_text(*c, 29));
}

// Replaces an attribute when the dialog's value differs; the column is then
// changed.
void store(ColumnRec& c, int n, const std::string& value) {
    // Equal texts are left alone, so pressing OK rewrites only the attributes whose values differ.
    if (attribute_text(c, n) == value) return;
    if (set_attribute_text(c, n, value)) c.changed = 1;
}

// The texts typed into the dialog's own fields go into the column record and
// its commands: one holding a separator byte is refused there.
bool typed_marks_refused(win::HWND dialog, bool calculated) {
    // Both arrays have three entries so that they share one type, which the conditional in the
    // loop below requires.
    const std::array<int, 3> calculated_fields{kFormulaBox, kOutputFormat, kDisplayLength};
    const std::array<int, 3> data_fields{kDefaultCombo, kPositionBox, kDisplayLength};
    for (int id : calculated ? calculated_fields : data_fields)
        if (refused_marks(dialog, id, item_text(dialog, id))) return true;
    return false;
}

void StoreColumnDialog(win::HWND dialog, HDICTITEM item) {
    win::GlobalLocked<ColumnRec> c(item);
    if (!c) return;
    const bool calculated = column_type(*c) == 'S';
    if (calculated) {
        store(*c, 8, LinesToValueMarks(item_text(dialog, kFormulaBox)).value_or(""));
        store(*c, 7, item_text(dialog, kOutputFormat));
    } else if (!staged_native_name().empty()) {
        staged_native_name() = cut(item_text(dialog, kNativeNameShown), kLongestNativeName);
    }
    store(*c, 14, LinesToValueMarks(item_text(dialog, kDescriptionShown)).value_or(""));
    store(*c, 3, LinesToValueMarks(item_text(dialog, kHeadingShown)).value_or(""));
    store(*c, 12, item_text(dialog, kDataTypeShown, kLongestDataType));
    store(*c, 34,
          checked(dialog, kUsageShared)        ? "0"
          : checked(dialog, kUsageThisProduct) ? "2"
                                               : "1");
    win::BOOL number = 0;
    const win::UINT length = win::GetDlgItemInt(dialog, kDisplayLength, &number, 0);
    // An empty box or one that holds no number leaves the stored length as it was.
    if (number) store(*c, 10, std::to_string(static_cast<win::WORD>(length)));
    store(*c, 9, checked(dialog, kJustifyRight) ? "R" : checked(dialog, kJustifyText) ? "T" : "L");
    store(*c, 4, checked(dialog, kMultivalue) ? "M" : "S");
    const Staging& s = staging();
    // This comes after the native name has been staged above, so attribute 16 takes the text of
    // that step.
    for (int n = 15; n <= 20; ++n) store(*c, n, s.texts[static_cast<std::size_t>(n - 15)]);
    store(*c, 32, s.flag32);
    if (calculated) return;

    const std::string box = item_text(dialog, kPositionBox);
    // The question marks stay in the disabled box, so an unnumbered column gets its -1 back.
    int position = -1;
    if (box != kUnnumbered) {
        win::BOOL read = 0;
        position = static_cast<win::WORD>(win::GetDlgItemInt(dialog, kPositionBox, &read, 0));
    }
    // The number goes to attribute 5 for a key column and to attribute 2 otherwise, and the other
    // one becomes "0". With the key box checked and 2 in the position box, attribute 5 is "2" and
    // attribute 2 is "0", which marks the column as a key when it is filled again.
    if (checked(dialog, kKeyColumn)) {
        store(*c, 5, std::to_string(position));
        store(*c, 2, "0");
    } else {
        store(*c, 2, std::to_string(position));
        store(*c, 5, "0");
    }
    store(*c, 31, checked(dialog, kNotNull) ? "1" : "0");
    store(*c, 7, shown_pattern(dialog, kConversionShown));
    store(*c, 11, shown_pattern(dialog, kValidationShown));
    store(*c, 29, item_text(dialog, kDefaultCombo, kLongestDefault));
}

void SetViewOnlyMode(win::HWND dialog) {
    const win::HWND close = win::GetDlgItem(dialog, kCloseButton);
    // The handle of the Close button travels as the callback's parameter, so that this one child
    // stays enabled.
    win::EnumChildWindows(
        dialog, [](win::HWND child, win::LPARAM keep) { return disable_other_child(child, keep); },
        static_cast<win::LPARAM>(close));
    win::RECT cancel{};
    // The rectangle comes in screen coordinates, but MoveWindow places a child in its parent's
    // client area, so the corner is converted. Width and height are differences and need no
    // conversion.
    win::GetWindowRect(win::GetDlgItem(dialog, win::IDCANCEL), &cancel);
    win::POINT at{cancel.left, cancel.top};
    win::ScreenToClient(dialog, &at);
    for (int id : {win::IDOK, win::IDCANCEL})
        win::ShowWindow(win::GetDlgItem(dialog, id), win::SW_HIDE);
    win::ShowWindow(close, win::SW_SHOW);
    const win::HWND help = win::GetDlgItem(dialog, kColumnHelp);
    // Help was disabled with the other children above; it is enabled again and takes the place and
    // size of the hidden Cancel button.
    win::EnableWindow(help, 1);
    win::MoveWindow(help, at.x, at.y, cancel.right - cancel.left, cancel.bottom - cancel.top, 1);
}

// WM_INITDIALOG of both dialogs: `own` fills what only the one dialog has
// before the column is shown. Without a column the dialog ends at once.
template <typename Own>
void init_column_dialog(win::HWND dialog, win::LPARAM lParam, Own own) {
    ColumnDialog& state = column_dialog();
    // Clears what an earlier dialog left in the static state before the new column is set.
    state = {};
    state.item = static_cast<HDICTITEM>(lParam);
    std::string type;
    {
        win::GlobalLocked<ColumnRec> c(state.item);
        if (!c) {
            win::EndDialog(dialog, 0);
            return;
        }
        if (win::GlobalLocked<DictionaryRec> d(c->dict); d) type = std::string(view(d->table_type));
    }
    // This must be known before FillColumnDialog runs, which shows the native name only when it is
    // editable.
    state.native_editing = !within_rtp57(type);
    win::ShowWindow(win::GetDlgItem(dialog, kCloseButton), win::SW_HIDE);
    win::EnableWindow(win::GetDlgItem(dialog, kUsageOtherProduct), 0);
    win::EnableWindow(win::GetDlgItem(dialog, kNativeNameButton), state.native_editing ? 1 : 0);
    own();
    FillColumnDialog(dialog, state.item);
    // View-only mode has to follow the fill, because FillColumnDialog enables the position box of
    // a numbered column and would undo the disabling.
    if (edit_mode() == kEditViewOnly) SetViewOnlyMode(dialog);
    QVCCENTERDIALOG(dialog, 0);
}

void store_and_end(win::HWND dialog) {
    StoreColumnDialog(dialog, column_dialog().item);
    win::EndDialog(dialog, 1);
}

// Answers a copy of the type, so the text stays usable after the column and the dictionary are
// unlocked.
std::string table_type_of(HDICTITEM item) {
    win::GlobalLocked<ColumnRec> c(item);
    if (!c) return {};
    win::GlobalLocked<DictionaryRec> d(c->dict);
    return d ? std::string(view(d->table_type)) : std::string();
}

// A text of a label edited in a dialog that takes a common-library text.
template <typename Run>
void edit_label(win::HWND dialog, int id, Run run) {
    // The small dialog may replace this block with a new one through the pointer, so the block
    // freed at the end is whichever the pointer then holds.
    char* text = QVCDUPSTRING(item_text(dialog, id).c_str());
    if (!text) return;
    if (run(&text)) set_text(dialog, id, text ? text : "");
    if (text) QVCFREE(text);
}

void edit_patterns(win::HWND dialog) {
    // The validation dialog expects value marks between the lines, while the label shows line
    // ends; the conversion is passed as it stands.
    const std::string validation =
        LinesToValueMarks(item_text(dialog, kValidationShown)).value_or("");
    char* given[2] = {QVCDUPSTRING(validation.c_str()),
                      QVCDUPSTRING(item_text(dialog, kConversionShown).c_str())};
    // The dialog gets its own pair of pointers, so the originals in given can still be freed
    // afterwards. On OK the texts hold new blocks, which are freed in addition; on cancel only the
    // originals are.
    char* texts[2] = {given[0], given[1]};
    if (run_valid_conv(dialog, texts)) {
        ShowPatternLabels(dialog, texts[0] ? texts[0] : "", texts[1] ? texts[1] : "");
        for (char* t : texts)
            if (t) QVCFREE(t);
    }
    for (char* t : given)
        if (t) QVCFREE(t);
}

void edit_data_type(win::HWND dialog) {
    const std::string type = item_text(dialog, kDataTypeShown);
    // The new data type is tried on a copy, so the column stays untouched until OK of the main
    // dialog. A column without a data type, or one that cannot be copied, only gives a beep.
    const HDICTITEM copy = type.empty() ? 0 : copy_item(column_dialog().item);
    if (!copy) {
        win::MessageBeep(0);
        return;
    }
    if (run_set_data_type(dialog, copy, type.c_str())) FillColumnDialog(dialog, copy);
    // The copy can go in either case: after a new type its values are already in the controls and
    // the staged texts.
    close_item(copy);
}

void edit_native_name(win::HWND dialog) {
    const std::string type = table_type_of(column_dialog().item);
    char* name = QVCDUPSTRING(item_text(dialog, kNativeNameShown).c_str());
    // The record only points at the local name and type, which is enough because the dialog
    // returns before they go out of scope.
    tagSETFOREIGNCOLAME rec{&name, type.c_str()};
    if (name && run_native_name(dialog, &rec)) {
        // The label and the staged text get the same shortened name of at most 35 characters, so
        // what is shown is what OK will store.
        const std::string taken = cut(name ? name : "", kLongestNativeName);
        set_text(dialog, kNativeNameShown, taken);
        staged_native_name() = taken;
    }
    if (name) QVCFREE(name);
}

// The commands both dialogs take; false for the others.
bool common_command(win::HWND dialog, win::WPARAM id, int help_context) {
    switch (id) {
        case kDescriptionButton:
            edit_label(dialog, kDescriptionShown,
                       [&](char** t) { return run_description(dialog, t); });
            return true;
        case kHeadingButton:
            edit_label(dialog, kHeadingShown, [&](char** t) { return run_heading(dialog, t); });
            return true;
        case kDataTypeButton:
            edit_data_type(dialog);
            return true;
        // Both end with 0, the result by which run_column_attributes sees that nothing was stored;
        // Close is the button left in view-only mode.
        case win::IDCANCEL:
        case kCloseButton:
            win::EndDialog(dialog, 0);
            return true;
        case kColumnHelp:
            // Help is tied to the dialog's parent window, not to the dialog itself, which goes
            // away when it ends.
            win::WinHelp(win::GetParent(dialog), "QUORVUE.HLP", win::HELP_CONTEXT,
                         static_cast<win::DWORD>(help_context));
            return true;
        default:
            return false;
    }
}

}  // namespace

win::BOOL disable_other_child(win::HWND child, win::LPARAM keep) {
    // The callback answers 1 in every case, because EnumChildWindows stops at the first 0 and
    // later children would stay enabled.
    if (child != static_cast<win::HWND>(keep)) win::EnableWindow(child, 0);
    return 1;
}

win::BOOL column_attributes_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                 win::LPARAM lParam) {
    switch (msg) {
        case win::WM_INITDIALOG:
            init_column_dialog(dialog, lParam, [&] { FillDefaultList(dialog); });
            return 1;
        case win::WM_COMMAND:
            if (common_command(dialog, wParam, 11902)) return 1;
            switch (wParam) {
                case kKeyColumn:
                    // Only the label changes here. The number stays in the box, and the state of
                    // the key box at OK decides which attribute it goes to.
                    show_position_label(dialog,
                                        checked(dialog, kKeyColumn) ? "    Part:" : "Position:");
                    return 1;
                case kValidConvButton:
                    edit_patterns(dialog);
                    return 1;
                case kNativeNameButton:
                    edit_native_name(dialog);
                    return 1;
                case win::IDOK:
                    if (!typed_marks_refused(dialog, false)) store_and_end(dialog);
                    return 1;
                default:
                    return 0;
            }
        default:
            return 0;
    }
}

// Guards OK by a test compile: a failed test disables the button, and it comes back when a later
// test passes or the formula box is emptied.
win::BOOL calculated_column_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                                 win::LPARAM lParam) {
    switch (msg) {
        case win::WM_INITDIALOG:
            init_column_dialog(dialog, lParam, [&] {
                // The fixed-pitch font keeps the code, the pattern and the example of each format
                // lined up, since the list entries are aligned with blanks.
                win::SendDlgItemMessage(
                    dialog, kOutputFormat, win::WM_SETFONT,
                    static_cast<win::WPARAM>(win::GetStockObject(win::SYSTEM_FIXED_FONT)), 0);
                for (const char* format : kOutputFormats)
                    win::SendDlgItemMessage(dialog, kOutputFormat, win::CB_ADDSTRING, 0,
                                            reinterpret_cast<win::LPARAM>(format));
            });
            return 1;
        case kCutOutputFormat: {
            const std::string format = item_text(dialog, kOutputFormat);
            // Keeps the code alone: "D2-   mm-dd-yy    04-01-89" becomes "D2-". A text without a
            // blank stays whole, because find then answers npos.
            set_text(dialog, kOutputFormat, format.substr(0, format.find(' ')));
            return 1;
        }
        case win::WM_COMMAND: {
            if (common_command(dialog, wParam, 11903)) return 1;
            // As in 16-bit Windows, wParam is the bare control id and the notification code is in
            // the high word of lParam.
            const win::UINT code = win::HIWORD(lParam);
            switch (wParam) {
                case kOutputFormat:
                    if (code == win::CBN_SELCHANGE)
                        win::PostMessage(dialog, kCutOutputFormat, 0, 0);
                    return 0;
                case kFormulaBox:
                    // An emptied formula passes TestFormula, so OK can be allowed at once; any
                    // other edit leaves the button as it is until a test passes.
                    if (code == win::EN_CHANGE && item_text(dialog, kFormulaBox).empty())
                        win::EnableWindow(win::GetDlgItem(dialog, win::IDOK), 1);
                    return 0;
                case kTestCompile:
                    if (TestFormula(dialog))
                        win::EnableWindow(win::GetDlgItem(dialog, win::IDOK), 1);
                    else
                        win::SetFocus(win::GetDlgItem(dialog, kFormulaBox));
                    return 1;
                case win::IDOK:
                    // Separator bytes are looked for first, so a text that would be refused is not
                    // sent to the engine.
                    if (typed_marks_refused(dialog, true)) return 1;
                    if (!TestFormula(dialog)) {
                        // The focus moves to the formula before OK is disabled, so the keyboard is
                        // not left on a disabled button.
                        win::SetFocus(win::GetDlgItem(dialog, kFormulaBox));
                        win::EnableWindow(win::GetDlgItem(dialog, win::IDOK), 0);
                        win::MessageBeep(0);
                        return 1;
                    }
                    store_and_end(dialog);
                    return 1;
                default:
                    return 0;
            }
        }
        default:
            return 0;
    }
}

int run_column_attributes(win::HWND owner, HDICTITEM item) {
    bool calculated = false;
    {
        // The lock is held only for this block and is released before the dialog starts, which
        // locks the column by itself.
        win::GlobalLocked<ColumnRec> c(item);
        if (!c) return 0;
        calculated = column_type(*c) == 'S';
    }
    // Must be set before the dialog is created, because WM_INITDIALOG reads it while
    // DialogBoxParam is still running.
    edit_mode() = item_modifiable(item) ? kEditModify : kEditViewOnly;
    const int result =
        win::DialogBoxParam(instance(), calculated ? "SYMBATTRDLG" : "COLATTRIBDLG", owner,
                            calculated ? calculated_column_proc : column_attributes_proc,
                            static_cast<win::LPARAM>(item));
    // OK gives 1 and marks the column changed even if no attribute differed; Cancel gives 0 and a
    // dialog that could not be created gives -1, and both leave the flag alone.
    if (result > 0)
        if (win::GlobalLocked<ColumnRec> c(item); c) c->changed = 1;
    return result;
}

}  // namespace dictkit
