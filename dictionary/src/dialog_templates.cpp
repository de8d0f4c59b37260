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

const std::vector<win::BYTE>& open_table_template() {
    using win::dialogs::Item;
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
            Item{"Button", "OK", win::IDOK, win::BS_DEFPUSHBUTTON | win::WS_TABSTOP, 146, 18, 46,
                 14},
            Item{"Button", "Cancel", win::IDCANCEL, win::BS_PUSHBUTTON | win::WS_TABSTOP, 146, 36,
                 46, 14},
            Item{"Button", "&Help", static_cast<win::WORD>(kOpenTableHelp),
                 win::BS_PUSHBUTTON | win::WS_TABSTOP, 146, 54, 46, 14},
        },
    });
    return bytes;
}

const std::vector<win::BYTE>& heading_template() {
    using win::dialogs::Item;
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
            Item{"Button", "OK", win::IDOK, win::BS_DEFPUSHBUTTON | win::WS_TABSTOP, 146, 8, 46,
                 14},
            Item{"Button", "Cancel", win::IDCANCEL, win::BS_PUSHBUTTON | win::WS_TABSTOP, 146, 26,
                 46, 14},
        },
    });
    return bytes;
}

const std::vector<win::BYTE>& remove_indexes_template() {
    using win::dialogs::Item;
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
            Item{"Button", "Cancel", win::IDCANCEL, win::BS_PUSHBUTTON | win::WS_TABSTOP, 184, 36,
                 30, 14},
        },
    });
    return bytes;
}

const std::vector<win::BYTE>& table_attributes_template() {
    using win::dialogs::Item;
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
            Item{"Button", "OK", win::IDOK, win::BS_DEFPUSHBUTTON | win::WS_TABSTOP, 176, 8, 46,
                 14},
            Item{"Button", "Cancel", win::IDCANCEL, win::BS_PUSHBUTTON | win::WS_TABSTOP, 176, 26,
                 46, 14},
            Item{"Button", "&Help", static_cast<win::WORD>(kTableAttributesHelp),
                 win::BS_PUSHBUTTON | win::WS_TABSTOP, 176, 44, 46, 14},
        },
    });
    return bytes;
}

const std::vector<win::BYTE>& attribute_text_template() {
    using win::dialogs::Item;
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
            Item{"Button", "OK", win::IDOK, win::BS_DEFPUSHBUTTON | win::WS_TABSTOP, 78, 28, 46,
                 14},
            Item{"Button", "Cancel", win::IDCANCEL, win::BS_PUSHBUTTON | win::WS_TABSTOP, 130, 28,
                 46, 14},
        },
    });
    return bytes;
}

const std::vector<win::BYTE>& valid_conv_template() {
    using win::dialogs::Item;
    const win::DWORD list =
        win::LBS_NOTIFY | win::LBS_USETABSTOPS | win::WS_VSCROLL | win::WS_BORDER | win::WS_TABSTOP;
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
            Item{"Button", "OK", win::IDOK, win::BS_DEFPUSHBUTTON | win::WS_TABSTOP, 276, 16, 46,
                 14},
            Item{"Button", "Cancel", win::IDCANCEL, win::BS_PUSHBUTTON | win::WS_TABSTOP, 276, 34,
                 46, 14},
            Item{"Button", "&Help", static_cast<win::WORD>(kValidConvHelp),
                 win::BS_PUSHBUTTON | win::WS_TABSTOP, 276, 52, 46, 14},
        },
    });
    return bytes;
}

const std::vector<win::BYTE>& new_table_template() {
    using win::dialogs::Item;
    const win::DWORD list = win::LBS_NOTIFY | win::WS_VSCROLL | win::WS_BORDER | win::WS_TABSTOP;
    const win::DWORD edit = win::ES_AUTOHSCROLL | win::WS_BORDER | win::WS_TABSTOP;
    const win::DWORD drop = win::CBS_DROPDOWNLIST | win::WS_VSCROLL | win::WS_TABSTOP;
    constexpr win::WORD kLabel = 0xFFFF;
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
            Item{"Button", "Table Attributes...", static_cast<win::WORD>(kTableAttributesButton),
                 win::BS_PUSHBUTTON | win::WS_TABSTOP, 6, 144, 80, 14},
            Item{"Button", "OK", win::IDOK, win::BS_DEFPUSHBUTTON | win::WS_TABSTOP, 240, 6, 44,
                 14},
            Item{"Button", "Cancel", win::IDCANCEL, win::BS_PUSHBUTTON | win::WS_TABSTOP, 240, 24,
                 44, 14},
            Item{"Button", "&Help", static_cast<win::WORD>(kNewTableHelp),
                 win::BS_PUSHBUTTON | win::WS_TABSTOP, 240, 42, 44, 14},
        },
    });
    return bytes;
}

const std::vector<win::BYTE>& server_login_template() {
    using win::dialogs::Item;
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
            Item{"Button", "OK", win::IDOK, win::BS_DEFPUSHBUTTON | win::WS_TABSTOP, 44, 70, 50,
                 14},
            Item{"Button", "Cancel", win::IDCANCEL, win::BS_PUSHBUTTON | win::WS_TABSTOP, 106, 70,
                 50, 14},
        },
    });
    return bytes;
}

}  // namespace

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
}

}  // namespace dictkit
