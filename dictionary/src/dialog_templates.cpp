// The library's dialog templates.
#include "dialog_templates.h"

#include <vector>

#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/resources.h"
#include "win/window_constants.h"

namespace dictkit {

namespace {

using win::dialogs::Item;

// The default button of its dialog, so Enter presses it when no other push button has the focus.
// Positions and sizes here and in all the templates below are in dialog units, which scale with
// the dialog's font, not in pixels.
Item ok_button(short x, short y, short cx = 44) {
    return Item{"Button", "OK", win::IDOK, win::BS_DEFPUSHBUTTON | win::WS_TABSTOP, x, y, cx, 14};
}
// An ordinary push button. The id is cast because control ids are 16 bits wide here and a braced
// initializer refuses a narrowing int.
Item button(int id, const char* text, short x, short y, short cx = 44) {
    return Item{
        "Button", text, static_cast<win::WORD>(id), win::BS_PUSHBUTTON | win::WS_TABSTOP, x, y,
        cx,       14};
}
// All labels made here share the id 0xFFFF, so GetDlgItem cannot pick out one of them. A caption
// that dialog code has to change or hide needs an id of its own, as the one with kPositionLabel
// has.
Item label(const char* text, short x, short y, short cx = 60) {
    return Item{"Static", text, 0xFFFF, 0, x, y, cx, 10};
}
// An empty static text that has its own id, so that dialog code can fill it in. SS_LEFT wraps long
// text at the right edge, so a caller that passes a height of 20 instead of the usual 10 gets room
// for a second line.
Item shown(int id, short x, short y, short cx, short cy = 10) {
    return Item{"Static", "", static_cast<win::WORD>(id), win::SS_LEFT, x, y, cx, cy};
}
// Windows takes radio buttons as one group from a control with WS_GROUP up to the next control
// that has it, in the order of the item list. Pass true for the first button of a set and list the
// others straight after it; otherwise choosing a button clears the wrong ones. The tab stop is on
// the first button alone because the arrow keys move within the group.
Item radio(int id, const char* text, short x, short y, bool first) {
    return Item{"Button",
                text,
                static_cast<win::WORD>(id),
                win::BS_AUTORADIOBUTTON | (first ? win::WS_GROUP | win::WS_TABSTOP : 0u),
                x,
                y,
                80,
                10};
}
// WS_GROUP makes the check box start a new group, so it never joins radio buttons listed before
// it, and the arrow keys do not run from them into it.
Item check(int id, const char* text, short x, short y) {
    return Item{"Button",
                text,
                static_cast<win::WORD>(id),
                win::BS_AUTOCHECKBOX | win::WS_GROUP | win::WS_TABSTOP,
                x,
                y,
                60,
                10};
}

const std::vector<win::BYTE>& open_table_template() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The other templates with a static `bytes` work the same way: a later call returns the
    // same bytes and does no layout again.
    static const std::vector<win::BYTE> bytes = win::dialogs::dialog_template_bytes({
        win::DS_MODALFRAME | win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU,
        20,
        20,
        200,
        120,
        "File Open",
        {
            Item{"Static", "&Tables:", 100, 0, 8, 6, 120, 10},
            Item{"ListBox", "", static_cast<win::WORD>(kOpenTableList),
                 win::LBS_NOTIFY | win::WS_VSCROLL | win::WS_BORDER | win::WS_TABSTOP, 8, 18, 130,
                 94},
            ok_button(146, 18, 46),
            button(win::IDCANCEL, "Cancel", 146, 36, 46),
            button(kOpenTableHelp, "&Help", 146, 54, 46),
        },
    });
    return bytes;
}

// The edit field is multiline but has no ES_WANTRETURN, so in a dialog Enter presses OK and
// Ctrl+Enter starts a new line of the heading.
const std::vector<win::BYTE>& heading_template() {
    static const std::vector<win::BYTE> bytes = win::dialogs::dialog_template_bytes({
        win::DS_MODALFRAME | win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU,
        20,
        20,
        200,
        90,
        "Column Heading",
        {
            Item{"Edit", "", static_cast<win::WORD>(kHeadingText),
                 win::ES_MULTILINE | win::ES_AUTOVSCROLL | win::WS_VSCROLL | win::WS_BORDER |
                     win::WS_TABSTOP,
                 8, 8, 130, 74},
            ok_button(146, 8, 46),
            button(win::IDCANCEL, "Cancel", 146, 26, 46),
        },
    });
    return bytes;
}

// The Remove button carries IDOK and is the default button, so the dialog procedure receives a
// removal as an OK command, also when Enter is pressed. Neither list box has LBS_NOTIFY, so they
// send no message when the selection changes; the selection has to be asked for when it is needed.
const std::vector<win::BYTE>& remove_indexes_template() {
    static const std::vector<win::BYTE> bytes = win::dialogs::dialog_template_bytes({
        win::DS_MODALFRAME | win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU,
        20,
        20,
        220,
        120,
        "Remove Relational Indexes",
        {
            Item{"Static", "Indexed to:", 100, 0, 8, 6, 80, 10},
            Item{"ListBox", "", static_cast<win::WORD>(kIndexedTo),
                 win::WS_VSCROLL | win::WS_BORDER | win::WS_TABSTOP, 8, 18, 80, 94},
            Item{"Static", "Indexed from:", 103, 0, 96, 6, 80, 10},
            Item{"ListBox", "", static_cast<win::WORD>(kIndexedFrom),
                 win::WS_VSCROLL | win::WS_BORDER | win::WS_TABSTOP, 96, 18, 80, 94},
            Item{"Button", "Remove", win::IDOK, win::BS_DEFPUSHBUTTON | win::WS_TABSTOP, 184, 18,
                 30, 14},
            button(win::IDCANCEL, "Cancel", 184, 36, 30),
        },
    });
    return bytes;
}

// Four values stand in rows 18 units apart inside the "Estimated" box. For every value there is an
// edit field and a static text on the same spot, so dialog code has to show one of the two and
// hide the other. The ids of a pair differ, and code that fills in a value must address the one in
// use.
const std::vector<win::BYTE>& table_attributes_template() {
    // The field starts two units above its label, for example 16 against 18 in the first row, so
    // that the text inside the border lines up with the label.
    auto edit = [](int id, short y) {
        return Item{"Edit",
                    "",
                    static_cast<win::WORD>(id),
                    win::ES_AUTOHSCROLL | win::WS_BORDER | win::WS_TABSTOP,
                    90,
                    y,
                    70,
                    12};
    };
    // Has the same left edge, width and height as `edit`; with the same `y` it covers that field
    // exactly. Change the rectangle in both lambdas together.
    auto twin = [](int id, short y) {
        return Item{"Static", "", static_cast<win::WORD>(id), 0, 90, y, 70, 12};
    };
    static const std::vector<win::BYTE> bytes = win::dialogs::dialog_template_bytes({
        win::DS_MODALFRAME | win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU,
        20,
        20,
        230,
        96,
        "Table Attributes",
        {
            Item{"Button", "Estimated", 100, win::BS_GROUPBOX, 6, 4, 162, 86},
            Item{"Static", "Number of Records", 101, 0, 12, 18, 76, 10},
            edit(kRowsEdit, 16),
            twin(kRowsText, 16),
            Item{"Static", "Average Size", 102, 0, 12, 36, 76, 10},
            edit(kAverageEdit, 34),
            twin(kAverageText, 34),
            Item{"Static", "Frame Size", 103, 0, 12, 54, 76, 10},
            edit(kFrameEdit, 52),
            twin(kFrameText, 52),
            Item{"Static", "Size Threshold", 104, 0, 12, 72, 76, 10},
            edit(kThresholdEdit, 70),
            twin(kThresholdText, 70),
            ok_button(176, 8, 46),
            button(win::IDCANCEL, "Cancel", 176, 26, 46),
            button(kTableAttributesHelp, "&Help", 176, 44, 46),
        },
    });
    return bytes;
}

// Carries the same caption as table_attributes_template but is a separate dialog with a single
// free text, so the window title does not tell the two apart; the registered name does.
const std::vector<win::BYTE>& attribute_text_template() {
    static const std::vector<win::BYTE> bytes = win::dialogs::dialog_template_bytes({
        win::DS_MODALFRAME | win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU,
        20,
        20,
        240,
        50,
        "Table Attributes",
        {
            Item{"Static", "Table Attributes:", 100, 0, 6, 8, 70, 10},
            Item{"Edit", "", static_cast<win::WORD>(kAttributeTextEdit),
                 win::ES_AUTOHSCROLL | win::WS_BORDER | win::WS_TABSTOP, 78, 6, 154, 12},
            ok_button(78, 28, 46),
            button(win::IDCANCEL, "Cancel", 130, 28, 46),
        },
    });
    return bytes;
}

const std::vector<win::BYTE>& valid_conv_template() {
    // LBS_USETABSTOPS makes the list boxes expand tab characters, so one item can show its parts
    // in columns; without it the tabs would not line anything up. These locals feed the static
    // below on the first call only.
    const win::DWORD list =
        win::LBS_NOTIFY | win::LBS_USETABSTOPS | win::WS_VSCROLL | win::WS_BORDER | win::WS_TABSTOP;
    // Used for the validation text alone, which may take several lines. The conversion text is a
    // single line and spells out its own style further down.
    const win::DWORD edit = win::ES_MULTILINE | win::ES_AUTOVSCROLL | win::WS_VSCROLL |
                            win::WS_BORDER | win::WS_TABSTOP;
    static const std::vector<win::BYTE> bytes = win::dialogs::dialog_template_bytes({
        win::DS_MODALFRAME | win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU,
        10,
        10,
        330,
        200,
        "Validation/Conversion/Display",
        {
            Item{"Static", "&Validation:", 100, 0, 6, 4, 100, 10},
            Item{"ListBox", "", static_cast<win::WORD>(kValidationList), list, 6, 16, 260, 60},
            Item{"Edit", "", static_cast<win::WORD>(kValidationText), edit, 6, 80, 260, 30},
            Item{"Static", "&Conversion:", 105, 0, 6, 114, 100, 10},
            Item{"ListBox", "", static_cast<win::WORD>(kConversionList), list, 6, 126, 260, 50},
            Item{"Edit", "", static_cast<win::WORD>(kConversionText),
                 win::ES_AUTOHSCROLL | win::WS_BORDER | win::WS_TABSTOP, 6, 180, 260, 12},
            ok_button(276, 16, 46),
            button(win::IDCANCEL, "Cancel", 276, 34, 46),
            button(kValidConvHelp, "&Help", 276, 52, 46),
        },
    });
    return bytes;
}

// Holds the controls for several kinds of location at once, and some share a rectangle:
// kDirectoryText with kServerText, kDirectoryList with kDatabaseList, and kDriveList with
// kServerList. Dialog code has to show one of each pair. Captions in the location column have ids
// of their own so that they can be changed or hidden too, while the two fixed captions use kLabel.
const std::vector<win::BYTE>& new_table_template() {
    const win::DWORD list = win::LBS_NOTIFY | win::WS_VSCROLL | win::WS_BORDER | win::WS_TABSTOP;
    const win::DWORD edit = win::ES_AUTOHSCROLL | win::WS_BORDER | win::WS_TABSTOP;
    // CBS_DROPDOWNLIST allows a choice from the list but no typed text. The height of 60 given to
    // these combo boxes covers the opened list, not just the closed box, so it may reach over the
    // controls beneath. Only the server list adds CBS_SORT; the other two keep the order in which
    // their items are added.
    const win::DWORD drop = win::CBS_DROPDOWNLIST | win::WS_VSCROLL | win::WS_TABSTOP;
    constexpr win::WORD kLabel = 0xFFFF;
    // The item order is the tab order, and an underlined letter in a static caption moves the
    // focus to the next control that can take it. A caption must therefore stay directly before
    // its field or fields. The table name comes after the whole location column here, so Tab
    // reaches it after that column although it stands at the left.
    static const std::vector<win::BYTE> bytes = win::dialogs::dialog_template_bytes({
        win::DS_MODALFRAME | win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU,
        20,
        20,
        290,
        186,
        "Open",
        {
            Item{"Static", "Table &Type:", kLabel, 0, 6, 6, 120, 10},
            Item{"ListBox", "", static_cast<win::WORD>(kTypeList), list, 6, 16, 120, 52},
            Item{"Static", "", static_cast<win::WORD>(kTypeShown), 0, 6, 70, 120, 10},
            Item{"Static", "&Directories:", static_cast<win::WORD>(kLocationLabel), 0, 134, 6, 100,
                 10},
            Item{"Static", "", static_cast<win::WORD>(kDirectoryText), 0, 134, 16, 100, 10},
            Item{"Static", "", static_cast<win::WORD>(kServerText), 0, 134, 16, 100, 10},
            Item{"ListBox", "", static_cast<win::WORD>(kDirectoryList), list, 134, 28, 100, 52},
            Item{"ListBox", "", static_cast<win::WORD>(kDatabaseList), list, 134, 28, 100, 52},
            Item{"Static", "Dri&ves:", static_cast<win::WORD>(kDrivesLabel), 0, 134, 84, 100, 10},
            Item{"ComboBox", "", static_cast<win::WORD>(kDriveList), drop, 134, 94, 100, 60},
            Item{"ComboBox", "", static_cast<win::WORD>(kServerList), drop | win::CBS_SORT, 134, 94,
                 100, 60},
            Item{"Static", "List Files of &Type:", static_cast<win::WORD>(kFileTypeLabel), 0, 134,
                 112, 100, 10},
            Item{"ComboBox", "", static_cast<win::WORD>(kFileTypeList), drop, 134, 122, 100, 60},
            Item{"Static", "File &Name:", static_cast<win::WORD>(kFileNameLabel), 0, 134, 138, 100,
                 10},
            Item{"Edit", "", static_cast<win::WORD>(kFileNameEdit), edit, 134, 148, 100, 12},
            Item{"ListBox", "", static_cast<win::WORD>(kFileList), list, 134, 162, 100, 20},
            Item{"Static", "Table &Name:", kLabel, 0, 6, 86, 120, 10},
            Item{"Edit", "", static_cast<win::WORD>(kTableNameEdit), edit, 6, 96, 120, 12},
            Item{"Static", "Native Name:", static_cast<win::WORD>(kNativeNameLabel), 0, 6, 114, 120,
                 10},
            Item{"Edit", "", static_cast<win::WORD>(kNativeNameEdit), edit, 6, 124, 120, 12},
            button(kTableAttributesButton, "Table Attributes...", 6, 144, 80),
            ok_button(240, 6, 44),
            button(win::IDCANCEL, "Cancel", 240, 24, 44),
            button(kNewTableHelp, "&Help", 240, 42, 44),
        },
    });
    return bytes;
}

// ES_PASSWORD only masks what is displayed: dialog code reads the typed password from the control
// as plain text. The message above the fields has its own id, so it can be replaced, and its
// height of 20 leaves room for a second line.
const std::vector<win::BYTE>& server_login_template() {
    const win::DWORD edit = win::ES_AUTOHSCROLL | win::WS_BORDER | win::WS_TABSTOP;
    static const std::vector<win::BYTE> bytes = win::dialogs::dialog_template_bytes({
        win::DS_MODALFRAME | win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU,
        30,
        30,
        200,
        90,
        "User Name and Password",
        {
            Item{"Static", "A User ID and Password is required for access to this database.",
                 static_cast<win::WORD>(kLoginText), 0, 6, 6, 188, 20},
            Item{"Static", "User ID:", 0xFFFF, 0, 6, 32, 50, 10},
            Item{"Edit", "", static_cast<win::WORD>(kLoginUser), edit, 60, 30, 134, 12},
            Item{"Static", "Password:", 0xFFFF, 0, 6, 50, 50, 10},
            Item{"Edit", "", static_cast<win::WORD>(kLoginPassword), edit | win::ES_PASSWORD, 60,
                 48, 134, 12},
            ok_button(44, 70, 50),
            button(win::IDCANCEL, "Cancel", 106, 70, 50),
        },
    });
    return bytes;
}

// The controls both column dialogs have, from the row `y` down: description,
// heading and data type with their buttons, product usage, justification,
// display length and multivalue.
void add_common_column_controls(std::vector<Item>& items, short y) {
    // Everything is placed relative to `y` and the block ends at y + 112, the lower edge of the
    // group boxes: 134 for y = 22 and 200 for y = 88. The casts are there because y + 24 is an
    // int, which the braces of an Item would refuse to narrow. Order matters as well: "Left"
    // closes the group of the usage buttons by opening its own, and the WS_GROUP on the display
    // length field closes the justification group.
    const std::vector<Item> common = {
        label("Description:", 6, y),
        shown(kDescriptionShown, 70, y, 150, 20),
        button(kDescriptionButton, "E&dit...", 226, y - 2, 40),
        label("Heading:", 6, static_cast<short>(y + 24)),
        shown(kHeadingShown, 70, static_cast<short>(y + 24), 150, 20),
        button(kHeadingButton, "E&dit...", 226, static_cast<short>(y + 22), 40),
        label("Data Type:", 6, static_cast<short>(y + 48)),
        shown(kDataTypeShown, 70, static_cast<short>(y + 48), 150),
        button(kDataTypeButton, "Edit...", 226, static_cast<short>(y + 46), 40),
        Item{"Button", "Product", 0xFFFF, win::BS_GROUPBOX, 6, static_cast<short>(y + 64), 96, 48},
        radio(kUsageShared, "Shared", 12, static_cast<short>(y + 74), true),
        radio(kUsageThisProduct, "Quorvex Only", 12, static_cast<short>(y + 86), false),
        radio(kUsageOtherProduct, "Other Product Only", 12, static_cast<short>(y + 98), false),
        Item{"Button", "Justification", 0xFFFF, win::BS_GROUPBOX, 108, static_cast<short>(y + 64),
             70, 48},
        radio(kJustifyLeft, "Left", 114, static_cast<short>(y + 74), true),
        radio(kJustifyRight, "Right", 114, static_cast<short>(y + 86), false),
        radio(kJustifyText, "Text", 114, static_cast<short>(y + 98), false),
        label("Display Length:", 186, static_cast<short>(y + 66)),
        Item{"Edit", "", static_cast<win::WORD>(kDisplayLength),
             win::ES_AUTOHSCROLL | win::WS_BORDER | win::WS_TABSTOP | win::WS_GROUP, 246,
             static_cast<short>(y + 64), 30, 12},
        check(kMultivalue, "Multivalue", 186, static_cast<short>(y + 84)),
    };
    // Appended at the end, so the controls a caller has already put in the list come earlier in
    // the tab order and those it adds afterwards come later.
    items.insert(items.end(), common.begin(), common.end());
}

// Close lies exactly over OK, both 44 by 14 at 282, 4, so dialog code has to show one and hide the
// other. Close is not a default button and has an id different from IDOK and IDCANCEL, so the
// dialog procedure must handle it separately. Call this after the other controls are added, so
// that Tab reaches the buttons last.
void add_dialog_buttons(std::vector<Item>& items) {
    items.push_back(ok_button(282, 4, 44));
    items.push_back(button(win::IDCANCEL, "Cancel", 282, 22));
    items.push_back(button(kCloseButton, "Close", 282, 4));
    items.push_back(button(kColumnHelp, "&Help", 282, 40));
}

// Gives both column dialogs the same frame of 332 by 206. The button column ends at 282 + 44 =
// 326, and rows added by a caller have to end above 206 to stay visible.
std::vector<win::BYTE> column_template(const char* caption, const std::vector<Item>& items) {
    return win::dialogs::dialog_template_bytes({
        win::DS_MODALFRAME | win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU,
        10,
        10,
        332,
        206,
        caption,
        items,
    });
}

const std::vector<win::BYTE>& column_attributes_template() {
    // The lambda is called on the spot, which lets the static be put together in several steps and
    // still be built just once.
    static const std::vector<win::BYTE> bytes = [] {
        std::vector<Item> items = {
            label("Native Name:", 6, 6),
            shown(kNativeNameShown, 70, 6, 150),
            button(kNativeNameButton, "E&dit...", 226, 4, 40),
        };
        // Starts the shared block at 22, beneath the native name row, which ends at 16. The block
        // then reaches down to 134.
        add_common_column_controls(items, 22);
        // These rows have fixed positions that follow from the 22 above: the validation row at 138
        // clears the shared block, and "Not Null" at 120 sits under "Multivalue" at 22 + 84 = 106.
        // Moving the shared block means moving these too. One button serves both validation and
        // conversion. The default box is CBS_DROPDOWN, so a value can be typed as well as picked,
        // and its height of 80 counts the opened list, which may hang below the dialog.
        const std::vector<Item> data_column = {
            label("Validation:", 6, 138),
            shown(kValidationShown, 70, 138, 150),
            label("Conversion:", 6, 150),
            shown(kConversionShown, 70, 150, 150),
            button(kValidConvButton, "&Edit...", 226, 142, 40),
            check(kNotNull, "Not Null", 186, 120),
            check(kKeyColumn, "Key", 6, 168),
            Item{"Static", "Position:", static_cast<win::WORD>(kPositionLabel), 0, 50, 168, 40, 10},
            Item{"Edit", "", static_cast<win::WORD>(kPositionBox),
                 win::ES_AUTOHSCROLL | win::WS_BORDER | win::WS_TABSTOP, 92, 166, 30, 12},
            shown(kMasterShown, 132, 168, 60),
            label("Default:", 6, 186),
            Item{"ComboBox", "", static_cast<win::WORD>(kDefaultCombo),
                 win::CBS_DROPDOWN | win::WS_VSCROLL | win::WS_TABSTOP, 50, 184, 140, 80},
        };
        items.insert(items.end(), data_column.begin(), data_column.end());
        add_dialog_buttons(items);
        return column_template("Column Attributes", items);
    }();
    return bytes;
}

// Takes the place of the native name row with a formula field, a test button and a status text,
// then reuses the shared block and the buttons of the other column dialog. Controls common to both
// therefore have the same ids in both, and dialog code can handle them alike. The status text is
// 30 high so that a longer message can wrap.
const std::vector<win::BYTE>& calculated_column_template() {
    static const std::vector<win::BYTE> bytes = [] {
        std::vector<Item> items = {
            label("Formula:", 6, 6),
            Item{"Edit", "", static_cast<win::WORD>(kFormulaBox),
                 win::ES_MULTILINE | win::ES_AUTOVSCROLL | win::WS_VSCROLL | win::WS_BORDER |
                     win::WS_TABSTOP,
                 6, 16, 204, 48},
            button(kTestCompile, "Test Compile", 216, 16, 60),
            shown(kCompileStatus, 216, 34, 60, 30),
            label("Output Format:", 6, 70),
            Item{"ComboBox", "", static_cast<win::WORD>(kOutputFormat),
                 win::CBS_DROPDOWN | win::WS_VSCROLL | win::WS_TABSTOP, 70, 68, 206, 100},
        };
        // With y = 88 the shared block ends at 200 in a dialog 206 high, so no further row fits
        // beneath it. A taller formula field would need a larger frame in column_template, which
        // changes the other dialog as well.
        add_common_column_controls(items, 88);
        add_dialog_buttons(items);
        return column_template("Calculated Column Attributes", items);
    }();
    return bytes;
}

// A dialog of one text (an edit field or a simple combo box) with OK and
// Cancel.
std::vector<win::BYTE> one_text_template(const char* caption, const char* text_label,
                                         const char* cls, int id, win::DWORD style) {
    // The control gets the same rectangle whatever its class: 136 by 72 at 6, 18, ending at 90 in
    // a dialog 96 high. For a simple combo box that height includes its list, which is always
    // open. `cls` must be a window class name such as "Edit" or "ComboBox". WS_TABSTOP is added
    // here, so callers pass only the styles particular to their field.
    return win::dialogs::dialog_template_bytes({
        win::DS_MODALFRAME | win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU,
        20,
        20,
        200,
        96,
        caption,
        {
            label(text_label, 6, 6, 130),
            Item{cls, "", static_cast<win::WORD>(id), style | win::WS_TABSTOP, 6, 18, 136, 72},
            ok_button(150, 18, 44),
            button(win::IDCANCEL, "Cancel", 150, 36),
        },
    });
}

}  // namespace

// Ties every template to the name under which it is opened. DialogBoxParam finds a dialog by
// instance and name, so run_dialog works only after this has run with the same instance that
// instance() returns, and a name changed here must change at its callers too. The first run also
// does the layout work, since the template functions build their bytes when first called.
void register_dialog_templates(win::HINSTANCE instance) {
    win::resources::register_resource(instance, win::RT_DIALOG, "ValidationConversion",
                                      valid_conv_template());
    win::resources::register_resource(instance, win::RT_DIALOG, "TBLATTRIBDLG",
                                      table_attributes_template());
    win::resources::register_resource(instance, win::RT_DIALOG, "GENTBLATT",
                                      attribute_text_template());
    win::resources::register_resource(instance, win::RT_DIALOG, "OPENTBL", open_table_template());
    win::resources::register_resource(instance, win::RT_DIALOG, "SetHeading", heading_template());
    win::resources::register_resource(instance, win::RT_DIALOG, "REMRELINDX",
                                      remove_indexes_template());
    win::resources::register_resource(instance, win::RT_DIALOG, "NEWNEWTBL", new_table_template());
    win::resources::register_resource(instance, win::RT_DIALOG, "ISSERVERLOGIN",
                                      server_login_template());
    win::resources::register_resource(instance, win::RT_DIALOG, "COLATTRIBDLG",
                                      column_attributes_template());
    win::resources::register_resource(instance, win::RT_DIALOG, "SYMBATTRDLG",
                                      calculated_column_template());
    // one_text_template returns its bytes by value, so these three are kept in statics here to
    // outlast the call, as the other templates do inside their own functions. CBS_SIMPLE keeps the
    // list of types in view under the field and also allows typing.
    static const std::vector<win::BYTE> data_type =
        one_text_template("Set Data Type", "Data Type:", "ComboBox", kDataTypeCombo,
                          win::CBS_SIMPLE | win::WS_VSCROLL);
    // Several lines with a scroll bar, as for the heading; Enter presses OK here too, and
    // Ctrl+Enter breaks the line.
    static const std::vector<win::BYTE> description = one_text_template(
        "Column Description", "Description:", "Edit", kDescriptionText,
        win::ES_MULTILINE | win::ES_AUTOVSCROLL | win::WS_VSCROLL | win::WS_BORDER);
    // A single line: ES_AUTOHSCROLL lets a name longer than the field be typed by scrolling it
    // sideways.
    static const std::vector<win::BYTE> native_name =
        one_text_template("Native Name", "Native Name:", "Edit", kNativeNameText,
                          win::ES_AUTOHSCROLL | win::WS_BORDER);
    win::resources::register_resource(instance, win::RT_DIALOG, "SetDataType", data_type);
    win::resources::register_resource(instance, win::RT_DIALOG, "SetDescription", description);
    win::resources::register_resource(instance, win::RT_DIALOG, "SETNATIVENAME", native_name);
}

}  // namespace dictkit
