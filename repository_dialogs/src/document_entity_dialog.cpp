// New Image Entity (mode 1) and New Document Entity (mode 2). The path is
// kept as the user gave it (a relative one stays relative to the boot
// directory); it is checked on the drives of this system, and one that names
// no file there (an unmapped drive, ".." above a root, characters DOS refuses)
// is refused. The dialog stays open for the next entity.
#include "document_entity_dialog.h"

#include <optional>
#include <string>
#include <vector>

#include "common/divirude.h"
#include "control_looks.h"
#include "dialog_support.h"
#include "dialog_templates.h"
#include "engine_error.h"
#include "entboxes/entboxes.h"
#include "entity_text_rules.h"
#include "messages.h"
#include "qv/marks.h"
#include "record_values.h"
#include "repository_layer.h"
#include "template_items.h"
#include "win/commdlg.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/dos_paths.h"
#include "win/files.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/resources.h"
#include "win/window.h"

namespace entboxes {

namespace {

// Lets the user register files as image or document entities, one after another, in a single box.
// document_entity_dialog() fills the shared g_doc, runs the box and reports whether anything was
// made; document_entity_proc() sends its messages to init(), browse() and accept(). accept()
// checks name, path, file and key in that order before it asks the engine to create the entity,
// then hands the key to the caller through g_doc.key. Because all state sits in g_doc, only one
// such dialog can run at a time.
constexpr int kClass = 8674, kName = 8560, kPath = 8570, kAccept = 8615, kBrowse = 8606,
              kClassLabel = 8804, kNameLabel = 8805;
// The caller passes these as the mode; document_entity_dialog() turns down other values before it
// touches any state.
constexpr win::WORD kImage = 1, kDocument = 2;
// Used both as the typing limit of the path edit and as the length read back in accept(), so the
// two must stay equal or a typed path could be cut.
constexpr int kLongestPath = 255;

// Lives for one run of the dialog: it is reset before the box opens and again after it closes.
struct DocumentState {
    win::WORD mode = kImage;
    std::string application;
    // Points at the caller's own text pointer, so it is valid only while document_entity_dialog()
    // is running.
    char** key = nullptr;
    // Without a value, these mean that nothing was browsed yet and that the boot file was not
    // looked up yet.
    std::optional<std::string> last_directory, boot_directory;
    // Set by the first successful accept() and not cleared by later failures, so closing the box
    // after one success still counts.
    bool created = false;
};
// Shared with the dialog procedure, which gets no state pointer of its own.
DocumentState g_doc;

// Written with the document wording; init() replaces the title and the two labels when the mode is
// image.
const std::vector<win::BYTE>& document_template() {
    using namespace templates;
    static const std::vector<win::BYTE> bytes =
        modal_dialog("New Document Entity", 30, 30, 250, 110,
                     {
                         named_label(kClassLabel, "Document Type:", 6, 8, 64),
                         combo(kClass, 74, 6, 80, 60, win::CBS_DROPDOWNLIST),
                         named_label(kNameLabel, "Document Name:", 6, 26, 64),
                         edit(kName, 74, 24, 120),
                         group(0xFFFF, "Full DOS Pathname", 6, 42, 238, 32),
                         edit(kPath, 12, 54, 170),
                         button(kBrowse, "Browse...", 188, 53),
                         button(kAccept, "Accept", 6, 86, true),
                         button(win::IDCANCEL, "Close", 62, 86),
                         button(kHelpButton, "&Help", 118, 86),
                     });
    return bytes;
}

// Gives an empty string when no class is selected, for example when the class list could not be
// filled.
std::string selected_class(win::HWND dialog) {
    const auto index = win::SendDlgItemMessage(dialog, kClass, win::CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL answers CB_ERR, which is negative, when there is no selection.
    if (index < 0) return {};
    char buffer[256] = {};
    win::SendDlgItemMessage(dialog, kClass, win::CB_GETLBTEXT, static_cast<win::WPARAM>(index),
                            reinterpret_cast<win::LPARAM>(buffer));
    return buffer;
}

// A false result makes the dialog procedure end the box at once, so the engine is tested before
// any control is touched.
bool init(win::HWND dialog) {
    DocumentState& s = g_doc;
    if (!engine_free(dialog)) return false;
    Busy busy(dialog);
    if (s.mode == kImage) {
        win::SetDlgItemText(dialog, kClassLabel, load_text(150).c_str());
        win::SetDlgItemText(dialog, kNameLabel, load_text(151).c_str());
        win::SetWindowText(dialog, load_text(114).c_str());
    }
    use_ansi_font(dialog, {kName, kPath});
    win::SendDlgItemMessage(dialog, kPath, win::EM_LIMITTEXT, kLongestPath, 0);
    const std::string kind = s.mode == kImage ? "IMAGE" : "DOC";
    // If the command gives no answer the combo stays empty and the dialog still opens.
    if (const auto classes = run("RUN GET_ALL_CLASSES " + entboxes::quoted(kind) + ", " +
                                 entboxes::quoted(s.application)))
        QVCFILLCOMBO(dialog, kClass, classes->c_str(), kFieldMark, 1);
    // Selecting by message sends no CBN_SELCHANGE, so this does not run the clearing of name and
    // path in the dialog procedure.
    win::SendDlgItemMessage(dialog, kClass, win::CB_SETCURSEL, 0, 0);
    win::SetFocus(win::GetDlgItem(dialog, kName));
    // Accept starts disabled because the name is empty; the EN_CHANGE handling of the name edit
    // switches it from here on.
    win::EnableWindow(win::GetDlgItem(dialog, kAccept), win::FALSE);
    busy.end();
    QVCCENTERDIALOG(dialog, 0);
    return true;
}

// The common Open dialog; the chosen file's full path, or nothing.
std::optional<std::string> browse_file(win::HWND dialog) {
    DocumentState& s = g_doc;
    const bool image = s.mode == kImage;
    // Text 103 serves images of class BMP, 104 images of other classes and 102 documents, so the
    // filter follows the class selected at this moment.
    std::string filter = load_text(image ? (selected_class(dialog) == "BMP" ? 103 : 104) : 102);
    CMSPLITFILTER(filter.data(), '|');
    // The Open dialog reads the filter as zero-terminated strings closed by one extra zero. This
    // zero and the string's own terminator together make sure that the list ends.
    filter.push_back('\0');
    const std::string title = load_text(image ? 117 : 118);
    const std::string extension = load_text(101);
    // The zeroed buffer means that no file name is proposed; a first byte other than zero would be
    // taken as the initial name.
    char file[256] = {};
    win::OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    // A null directory leaves the starting place to the system on the first browse.
    ofn.lpstrInitialDir = s.last_directory ? s.last_directory->c_str() : nullptr;
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = extension.c_str();
    // OFN_NOCHANGEDIR matters because the common dialog could otherwise leave the process in
    // another current directory.
    ofn.Flags = win::OFN_FILEMUSTEXIST | win::OFN_PATHMUSTEXIST | win::OFN_NOCHANGEDIR |
                win::OFN_HIDEREADONLY;
    if (!win::GetOpenFileName(&ofn) || !file[0]) return std::nullopt;
    const std::string path = file;
    // nFileOffset is the index of the file name within the path. For C:\PICS\A.BMP it is 8, so the
    // first 7 characters, C:\PICS, are kept without the backslash. The test for more than 0 keeps
    // the subtraction from wrapping.
    if (ofn.nFileOffset > 0 && ofn.nFileOffset <= path.size())
        s.last_directory = path.substr(0, ofn.nFileOffset - 1);
    return path;
}

void browse(win::HWND dialog) {
    const auto path = browse_file(dialog);
    if (!path) return;
    win::SetDlgItemText(dialog, kPath, path->c_str());
    // Without a backslash find_last_of gives npos, and npos + 1 is 0, so the whole path is taken.
    // C:\PICS\LOGO.BMP gives LOGO.BMP, and the next step cuts at the last dot to leave LOGO.
    std::string base = path->substr(path->find_last_of('\\') + 1);
    if (const std::size_t dot = base.find_last_of('.'); dot != std::string::npos) base.resize(dot);
    // A name the user already typed is kept. Setting the text raises EN_CHANGE, which in turn
    // enables Accept.
    if (item_text(dialog, kName).empty()) win::SetDlgItemText(dialog, kName, base.c_str());
}

// The directory of the boot file, found once per dialog.
const std::string& boot_directory() {
    DocumentState& s = g_doc;
    if (!s.boot_directory) {
        win::OFSTRUCT of{};
        // OF_PARSE only fills in the full path name; it does not open the file.
        win::OpenFile("HLVBOOT", &of, win::OF_PARSE);
        std::string full = of.szPathName;
        // The closing backslash is kept so that a relative path can be appended directly;
        // C:\APP\HLVBOOT gives C:\APP\.
        s.boot_directory = full.substr(0, full.find_last_of('\\') + 1);
    }
    return *s.boot_directory;
}

// The path as the check finds it: relative ones from the boot directory;
// nothing when it names no file on a drive of this system.
std::optional<std::string> completed_path(const std::string& path) {
    if (holds_marks(path)) return std::nullopt;
    // A colon marks a path with its own drive. With the boot directory C:\APP\, PICS\A.BMP is
    // checked as C:\APP\PICS\A.BMP, while D:\A.BMP is checked as it stands.
    const std::string completed =
        path.find(':') != std::string::npos ? path : boot_directory() + path;
    const std::string full = win::dos::full_path(completed);
    if (full.empty() || !win::dos::to_linux(full)) return std::nullopt;
    return full;
}

void accept(win::HWND dialog) {
    DocumentState& s = g_doc;
    Busy busy(dialog);
    // Ends the busy state before the message box appears and returns nothing, so a failed check
    // can leave accept() with one return statement. What the user typed stays in the fields.
    const auto refuse = [&](win::UINT message, int field, std::string_view arg = {}) {
        busy.end();
        show_message(dialog, message, win::MB_OK, {arg});
        win::SetFocus(win::GetDlgItem(dialog, field));
    };
    std::string name = item_text(dialog, kName, 1024);
    if (name.empty()) return refuse(37, kName);
    std::string path = item_text(dialog, kPath, kLongestPath);
    if (path.empty()) return refuse(38, kPath);
    const std::string klass = selected_class(dialog);
    // An image path with no dot gets the extension of its class: LOGO becomes LOGO.BMP for class
    // BMP and LOGO.ICO for another class. The extended path is also the one that is stored;
    // document paths are left alone.
    if (s.mode == kImage && path.find('.') == std::string::npos)
        path += klass == "BMP" ? ".BMP" : ".ICO";
    const auto completed = completed_path(path);
    if (!completed) return refuse(173, kPath, path);
    win::OFSTRUCT of{};
    // A file that does not exist is not refused, only asked about: Yes goes on and registers the
    // path anyway.
    if (win::OpenFile(completed->c_str(), &of, win::OF_EXIST) == win::HFILE_ERROR) {
        busy.end();
        if (show_message(dialog, 172, win::MB_ICONQUESTION | win::MB_YESNO, {path}) == win::IDNO)
            return;
    }
    if (!engine_free(dialog)) return;
    // Done in place before the key is put together, so the checks and the new entity all see the
    // upper-case name.
    QVCUPPERCASE(name.data());
    // Application APP, class BMP and name LOGO give APP*IMAGE*BMP*LOGO.
    const std::string key =
        s.application + (s.mode == kImage ? "*IMAGE*" : "*DOC*") + klass + "*" + name;
    // The length limit applies to the whole key, so a long application or class leaves less room
    // for the name.
    if (!acceptable_name(name) || key.size() > kLongestKey) return refuse(58, kName);
    // Any result but 0 stops here with the fields kept, so the user can choose another name.
    if (CMCHECKENTITYEXISTS(dialog, s.application, key) != 0) {
        busy.end();
        win::SetFocus(win::GetDlgItem(dialog, kName));
        return;
    }
    const char* title = s.mode == kImage ? "Image entity..." : "Document entity...";
    // The stored sub-key is path, not completed, which served the checks only.
    if (!run("RUN REPOSITORY 'NEW', " + entboxes::quoted(key) + ", 1, 1, 1, '', '', '', '', '', " +
             entboxes::quoted(title) + "," + entboxes::quoted(path))) {
        busy.end();
        show_command_error(dialog);
        return;
    }
    // Each success replaces the caller's text, so after several entities the caller holds the key
    // of the last one.
    replace_text(s.key, key);
    s.created = true;
    win::SetDlgItemText(dialog, kName, "");
    win::SetDlgItemText(dialog, kPath, "");
    win::EnableWindow(win::GetDlgItem(dialog, kAccept), win::FALSE);
    win::SetFocus(win::GetDlgItem(dialog, kName));
}

}  // namespace

// Returns 1 when at least one entity was created, otherwise 0.
int document_entity_dialog(win::HWND owner, win::WORD mode, const char* application, char** key) {
    if (mode != kImage && mode != kDocument) return 0;
    g_doc = DocumentState{};
    g_doc.mode = mode;
    g_doc.application = text_of(application);
    g_doc.key = key;
    // The dialog's own result is not used: the box ends with 0 on each way out, and g_doc.created
    // carries the outcome.
    run_dialog(owner, "DOCENT", SETDOCENTPROC, reinterpret_cast<win::LPARAM>(key));
    // An entity was made: the caller takes its key and shows it.
    const bool created = g_doc.created;
    g_doc = DocumentState{};
    return created ? 1 : 0;
}

win::BOOL document_entity_proc(win::HWND dialog, win::UINT msg, win::WPARAM wParam,
                               win::LPARAM lParam) {
    if (msg == win::WM_INITDIALOG) {
        if (!init(dialog)) win::EndDialog(dialog, 0);
        // FALSE tells Windows to leave the focus on the name edit, where init() put it.
        return win::FALSE;
    }
    if (msg != win::WM_COMMAND) return win::FALSE;
    // The messages use the 16-bit packing: wParam is the bare control id and the notification code
    // is the high word of lParam.
    const int code = win::HIWORD(lParam);
    switch (wParam) {
        case kName:
            if (code == win::EN_CHANGE)
                win::EnableWindow(win::GetDlgItem(dialog, kAccept),
                                  item_text(dialog, kName).empty() ? win::FALSE : win::TRUE);
            return win::TRUE;
        case kClass:
            // An image path belongs to its class through the extension, so another class clears
            // name and path; documents keep theirs.
            if (code == win::CBN_SELCHANGE && g_doc.mode == kImage) {
                win::SetDlgItemText(dialog, kName, "");
                win::SetDlgItemText(dialog, kPath, "");
            }
            return win::TRUE;
        case kBrowse:
            if (code == 0) browse(dialog);
            return win::TRUE;
        case kAccept:
        case win::IDOK:
            // IDOK can arrive from the keyboard while Accept is disabled, so the button's state is
            // tested here as well.
            if (code == 0 && win::IsWindowEnabled(win::GetDlgItem(dialog, kAccept))) accept(dialog);
            return win::TRUE;
        case win::IDCANCEL:
            win::EndDialog(dialog, 0);
            return win::TRUE;
        case kHelpButton:
            show_help(g_doc.mode == kImage ? 8032 : 8031);
            return win::TRUE;
        default:
            return win::FALSE;
    }
}

void register_document_entity_template(win::HINSTANCE instance) {
    win::resources::register_resource(instance, win::RT_DIALOG, "DOCENT", document_template());
}

}  // namespace entboxes
