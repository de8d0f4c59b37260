/*
 * Scripts the person's side of the common dialogs and checks what the calls hand back, then does
 * the same kind of check for the clipboard, the caret and the shell calls. An answer is registered
 * under the dialog's title before the call that shows it, because that call does not return until
 * the dialog has ended. The fixture supplies an owner window and a structure filled with the usual
 * settings; a test changes what it needs and reads the result from the same structure and buffers.
 * The template test also shares a file-level record with its hook function.
 */
#include "win/commdlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "qvtest/desktop_test.h"
#include "qvtest/dialog_script.h"
#include "win/clipboard.h"
#include "win/dialogs.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/profile.h"
#include "win/resources.h"
#include "win/shell.h"
#include "win/user.h"

using namespace win;
using qvtest::DialogUser;
using qvtest::when_dialog;

// The title buffer is a member, not a local of the helper that fills the structure, because the
// structure keeps its address until the dialog call has written to it. Successive calls within a
// test write to the same buffer.
class CommonDialogs : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        qvtest::DesktopTest::SetUp();
        owner = CreateWindow("Static", "Owner", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0,
                             nullptr);
    }
    void TearDown() override {
        DestroyWindow(owner);
        qvtest::DesktopTest::TearDown();
    }
    // The structure is returned by value but points to the caller's buffer and to the fixture's
    // title, so both must outlive the dialog call. The size counts the closing zero too.
    OPENFILENAME ofn(char* file, DWORD size, DWORD flags) {
        OPENFILENAME o{};
        o.lStructSize = sizeof o;
        o.hwndOwner = owner;
        // A filter is a run of pairs, label then pattern, ended by an empty string. The zero
        // written at the end closes the last pattern and the literal's own zero is the empty
        // string, so neither can be dropped.
        o.lpstrFilter = "Tables\0*.DBF\0All\0*.*\0";
        o.lpstrFile = file;
        o.nMaxFile = size;
        o.lpstrFileTitle = title;
        o.nMaxFileTitle = sizeof title;
        o.lpstrInitialDir = "C:\\DATA";
        // With the initial directory this completes a bare name: "cust" comes back as
        // C:\DATA\CUST.DBF.
        o.lpstrDefExt = "DBF";
        o.Flags = flags;
        return o;
    }
    HWND owner = 0;
    char title[32] = {};
};

TEST_F(CommonDialogs, OpenAndSaveFillTheFileNameAsThePlatformDoes) {
    std::filesystem::create_directories(drive_c() / "DATA");
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the dialog looks for it.
    std::ofstream(drive_c() / "DATA" / "CUST.DBF") << "x";
    char file[64] = {};
    when_dialog("Open", [](DialogUser&) { EXPECT_TRUE(commdlg::answer_file("cust")); });
    OPENFILENAME o = ofn(file, sizeof file, OFN_FILEMUSTEXIST);
    ASSERT_TRUE(GetOpenFileName(&o));
    EXPECT_STREQ(file, "C:\\DATA\\CUST.DBF");
    // The directory part "C:\DATA\" has 8 characters, so the name starts at index 8; "CUST." takes
    // 5 more, so the extension starts at 13.
    EXPECT_EQ(o.nFileOffset, 8u);
    EXPECT_EQ(o.nFileExtension, 13u);
    EXPECT_STREQ(title, "CUST.DBF");
    // A modal dialog disables its owner while it is up, so the owner must be enabled again on
    // return.
    EXPECT_TRUE(IsWindowEnabled(owner));
    // A file that must exist and does not: the person is told and asked again.
    when_dialog("Open", [](DialogUser&) { commdlg::answer_file("C:\\DATA\\NONE.DBF"); });
    // This one call uses three answers: the missing name, OK to the message, and the cancelling
    // that finally ends it. Without the last one nothing would answer the second asking.
    user().answer_message_box("File not found", IDOK);
    qvtest::when_file_dialog("Open", "");  // cancelled
    o = ofn(file, sizeof file, OFN_FILEMUSTEXIST);
    EXPECT_FALSE(GetOpenFileName(&o));
    // Cancelling and failing both return FALSE; the extended error tells them apart, and 0 means
    // cancelled.
    EXPECT_EQ(CommDlgExtendedError(), 0u);  // cancelled
    // Saving over a file asks first.
    when_dialog("Save As", [](DialogUser&) { commdlg::answer_file("C:\\DATA\\CUST.DBF"); });
    user().answer_message_box("already exists", IDYES);
    o = ofn(file, sizeof file, OFN_OVERWRITEPROMPT);
    EXPECT_TRUE(GetSaveFileName(&o));
    // A buffer too small.
    char small[8] = {};
    when_dialog("Open", [](DialogUser&) { commdlg::answer_file("C:\\DATA\\CUST.DBF"); });
    o = ofn(small, sizeof small, 0);
    EXPECT_FALSE(GetOpenFileName(&o));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    // When the buffer is too small its first two bytes hold the size needed: 16 characters of path
    // and the closing zero make 17. They are copied out because a char array need not be aligned
    // for a WORD.
    WORD need = 0;
    std::memcpy(&need, small, 2);
    EXPECT_EQ(need, 17);
    // A wrong structure size is refused before a dialog is shown, so no answer is registered for
    // this call.
    o.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileName(&o));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

TEST_F(CommonDialogs, ColourFontAndPrinterChoices) {
    when_dialog("Color", [](DialogUser&) { commdlg::answer_color(RGB(1, 2, 3)); });
    COLORREF custom[16] = {};
    // The custom colour array must have 16 entries, the number the dialog works with.
    CHOOSECOLOR cc{sizeof(CHOOSECOLOR), owner, 0, 0, custom, CC_RGBINIT, 0, nullptr, nullptr};
    ASSERT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));

    LOGFONT lf{};
    CHOOSEFONT cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = owner;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
    when_dialog("Font", [](DialogUser&) {
        commdlg::answer_font({"Arial", 12, true, false, RGB(255, 0, 0)});
    });
    ASSERT_TRUE(ChooseFont(&cf));
    EXPECT_STREQ(lf.lfFaceName, "Arial");
    // At 96 pixels to the inch, 12 points are 12 * 96 / 72 = 16 pixels. The minus sign means
    // character height, not cell height. The point size below is in tenths, hence 120.
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(cf.iPointSize, 120);
    EXPECT_EQ(cf.nFontType, UINT(SCREEN_FONTTYPE | BOLD_FONTTYPE));
    EXPECT_EQ(cf.rgbColors, RGB(255, 0, 0));

    // No default printer: refused at once.
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = owner;
    pd.Flags = PD_RETURNDC;
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), PDERR_NODEFAULTPRN);
    // The entry is the device name, the driver and the port, separated by commas; they come back
    // below as the three strings of the DEVNAMES block.
    WriteProfileString("windows", "device", "PDF Printer,PSCRIPT,FILE:");
    when_dialog("Print", [](DialogUser&) { commdlg::answer_print({2, 3, 5}); });
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(pd.nCopies, 2u);
    EXPECT_EQ(pd.nFromPage, 3u);
    EXPECT_NE(pd.Flags & PD_PAGENUMS, 0u);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, LOGPIXELSY), 300);
    {
        // The braces end both locks before the handles go to the next PrintDlg call and are freed.
        const GlobalLocked<char> names(pd.hDevNames);
        ASSERT_TRUE(names);
        DEVNAMES dn;
        // The offsets in this header count from the start of the block, so the strings are reached
        // from the locked pointer and not from the copy.
        std::memcpy(&dn, names.get(), sizeof dn);
        EXPECT_STREQ(names.get() + dn.wDeviceOffset, "PDF Printer");
        EXPECT_STREQ(names.get() + dn.wDriverOffset, "PSCRIPT");
        EXPECT_STREQ(names.get() + dn.wOutputOffset, "FILE:");
        const GlobalLocked<DEVMODE> dm(pd.hDevMode);
        ASSERT_TRUE(dm);
        EXPECT_EQ(dm->dmCopies, 2);
    }
    DeleteDC(pd.hDC);
    // Print set-up changes the settings only.
    pd.Flags = PD_PRINTSETUP;
    // The old device context is already deleted; clearing the field also lets the check below show
    // that set-up made no new one.
    pd.hDC = 0;
    qvtest::when_print_dialog("Print Setup", 1);
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(pd.hDC, 0);
    // Both blocks belong to the caller. They are kept until here because the set-up call takes
    // them as its starting settings.
    GlobalFree(pd.hDevNames);
    GlobalFree(pd.hDevMode);
}

// Once SetClipboardData accepts the block it belongs to the clipboard, so the test does not free
// it and later checks that emptying the clipboard did.
TEST_F(CommonDialogs, TheClipboardOwnsWhatItIsGiven) {
    const HGLOBAL text = new_text_block("hello", 1, GMEM_MOVEABLE | GMEM_DDESHARE);
    ASSERT_TRUE(OpenClipboard(owner));
    EXPECT_FALSE(OpenClipboard(0x1234));  // open by another window
    // Emptying makes the window that opened the clipboard its owner, which GetClipboardOwner
    // confirms further down.
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_TEXT, text), text);
    const UINT mine = RegisterClipboardFormat("Quorvex Objects");
    // Registered formats are numbered from 0xC000 up, and their names are compared without regard
    // to case, so the second registration gives the same number.
    EXPECT_GE(mine, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat("QUORVEX OBJECTS"), mine);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(clipboard::text(), "hello");
    EXPECT_EQ(GetClipboardOwner(), owner);
    EXPECT_EQ(GetClipboardData(CF_TEXT), 0);  // not open
    clipboard::set_busy(true);
    EXPECT_FALSE(OpenClipboard(owner));
    clipboard::set_busy(false);
    ASSERT_TRUE(OpenClipboard(owner));
    EXPECT_EQ(GetClipboardData(CF_TEXT), text);
    // Enumeration starts from 0 and goes on from the format last returned, until 0 ends it. The
    // registered format is not listed because no data was set under it.
    EXPECT_EQ(EnumClipboardFormats(0), CF_TEXT);
    EXPECT_EQ(EnumClipboardFormats(CF_TEXT), 0u);
    EmptyClipboard();  // frees the block
    CloseClipboard();
    EXPECT_EQ(GlobalSize(text), 0u);
    EXPECT_EQ(CountClipboardFormats(), 0);
}

TEST_F(CommonDialogs, CaretAndShellRecorders) {
    EXPECT_TRUE(CreateCaret(owner, 0, 2, 14));
    SetCaretPos(5, 6);
    ShowCaret(owner);
    caret::State s = caret::state();
    EXPECT_EQ(s.owner, owner);
    // The count is of hides still in force: 0 means visible, and the HideCaret below raises it to
    // 1.
    EXPECT_EQ(s.hide_count, 0);
    EXPECT_EQ(s.pos.x, 5);
    HideCaret(owner);
    EXPECT_EQ(caret::state().hide_count, 1);
    DestroyCaret();
    EXPECT_EQ(caret::state().owner, 0);

    // Results above 32 mean success, so 33 is the recorder's good answer and the 2 set next is a
    // failure.
    EXPECT_EQ(ShellExecute(owner, "print", "C:\\REPORT.TXT", nullptr, "C:\\", 1), 33);
    shell::set_execute_result(2);
    EXPECT_EQ(ShellExecute(owner, "open", "C:\\X.DOC", "-q", nullptr, 1), 2);
    shell::set_execute_result(33);
    char exe[128] = {};
    // 31 is the answer for a file type with no program associated with it.
    EXPECT_EQ(FindExecutable("C:\\X.DOC", nullptr, exe), 31);
    shell::set_executable("C:\\WINWORD\\WINWORD.EXE");
    EXPECT_EQ(FindExecutable("C:\\X.DOC", nullptr, exe), 33);
    EXPECT_STREQ(exe, "C:\\WINWORD\\WINWORD.EXE");
    // The answer 1 means the file is not one that holds icons. In the next call the index -1 asks
    // for the number of icons, so that 1 is a count.
    EXPECT_EQ(ExtractIcon(0, "C:\\X.DOC", 0), 1);
    EXPECT_EQ(ExtractIcon(0, "C:\\APP.EXE", static_cast<UINT>(-1)), 1);
    EXPECT_EQ(ExtractIcon(0, "C:\\APP.EXE", 0), LoadStockIcon(IDI_APPLICATION));
    shell::set_executable("");
    const auto calls = shell::take_calls();
    // Two ShellExecute, two FindExecutable and three ExtractIcon calls, recorded in the order they
    // were made.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].function, "ShellExecute");
    EXPECT_EQ(calls[0].operation, "print");
    EXPECT_EQ(calls[1].parameters, "-q");
    EXPECT_EQ(calls[2].function, "FindExecutable");
}

namespace {

// What the hook of the template test saw and does.
struct HookRecord {
    LPARAM custom = 0;
    int commands = 0;
    // While true, the hook claims the OK command for itself, so the dialog does not act on it.
    bool keep_ok = false;
};
// Kept at file level because the hook is a plain function and cannot capture the test's locals.
// The test resets it before the first dialog.
HookRecord hook_record;

// A nonzero answer tells the dialog that the hook has dealt with the message; 0 lets the dialog's
// own handling go on.
UINT test_hook(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        hook_record.custom = reinterpret_cast<const OPENFILENAME*>(lParam)->lCustData;
        return 1;
    }
    if (msg != WM_COMMAND) return 0;
    ++hook_record.commands;
    if (wParam == 200) {
        // Posted, not sent, so that the button's command is finished before the dialog ends. The
        // lParam of 1 becomes the TRUE that GetOpenFileName returns.
        PostMessage(dlg, WM_COMMAND, IDABORT, 1);
        return 1;
    }
    return wParam == IDOK && hook_record.keep_ok ? 1 : 0;
}

std::string dialog_text(HWND dlg, int id) {
    char text[128] = {};
    GetDlgItemText(dlg, id, text, sizeof text);
    return text;
}

}  // namespace

TEST_F(CommonDialogs, ATemplateDialogWithItsHook) {
    std::filesystem::create_directories(drive_c() / "DATA" / "SUB");
    std::ofstream(drive_c() / "DATA" / "CUST.DBF") << "x";
    using dialogs::Item;
    // Static storage keeps the template bytes in place for as long as the resource is registered.
    static std::vector<BYTE> bytes;
    bytes = dialogs::dialog_template_bytes({
        DS_MODALFRAME | WS_POPUP | WS_CAPTION,
        10,
        10,
        260,
        160,
        "Open",
        {
            Item{"Edit", "", edt1, WS_BORDER | WS_TABSTOP, 6, 6, 100, 12},
            Item{"ListBox", "", lst1, LBS_NOTIFY | WS_BORDER, 6, 22, 100, 60},
            Item{"Static", "", stc1, 0, 110, 6, 100, 10},
            Item{"ListBox", "", lst2, LBS_NOTIFY | WS_BORDER | WS_TABSTOP, 110, 22, 100, 60},
            Item{"ComboBox", "", cmb1, CBS_DROPDOWNLIST, 6, 90, 100, 60},
            Item{"ComboBox", "", cmb2, CBS_DROPDOWNLIST, 110, 90, 100, 60},
            Item{"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 214, 6, 40, 14},
            Item{"Button", "Cancel", IDCANCEL, WS_TABSTOP, 214, 24, 40, 14},
            Item{"Button", "Done", 200, WS_TABSTOP, 214, 42, 40, 14},
        },
    });
    // The instance and the name must match hInstance and lpTemplateName in the structure, since
    // the dialog finds its template by them.
    resources::register_resource(0x67, RT_DIALOG, "MYOPEN", bytes);
    char file[64] = {};
    OPENFILENAME o = ofn(file, sizeof file, OFN_ENABLETEMPLATE | OFN_ENABLEHOOK);
    o.hInstance = 0x67;
    o.lpTemplateName = "MYOPEN";
    o.lpfnHook = reinterpret_cast<void*>(test_hook);
    o.lpstrTitle = "Pick";
    o.lCustData = 42;
    hook_record = {};

    // The directory list opens a directory; the hook ends the dialog with
    // IDABORT and its lParam is the answer.
    when_dialog("Pick", [](DialogUser& d) {
        EXPECT_EQ(dialog_text(d.dialog(), stc1), "c:\\data");
        EXPECT_GE(SendDlgItemMessage(d.dialog(), lst1, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>("CUST.DBF")),
                  0);
        // Directories are listed in brackets; Return on the chosen one opens it, and the path
        // shown must follow.
        d.choose(lst2, "[SUB]");
        d.key(VK_RETURN);
        EXPECT_EQ(dialog_text(d.dialog(), stc1), "c:\\data\\sub");
        d.press("Done");
    });
    EXPECT_EQ(GetOpenFileName(&o), TRUE);
    EXPECT_EQ(hook_record.custom, 42);
    EXPECT_GT(hook_record.commands, 0);
    // The hook ended the dialog, so no file name was taken and the buffer is still empty.
    EXPECT_STREQ(file, "");

    // OK takes the name; a hook that answers OK itself keeps the dialog open.
    when_dialog("Pick", [](DialogUser& d) {
        d.type(edt1, "cust");
        hook_record.keep_ok = true;
        d.press("OK");
        EXPECT_TRUE(IsWindow(d.dialog()));
        hook_record.keep_ok = false;
        d.press("OK");
    });
    o = ofn(file, sizeof file, OFN_ENABLETEMPLATE | OFN_ENABLEHOOK);
    o.hInstance = 0x67;
    o.lpTemplateName = "MYOPEN";
    o.lpfnHook = reinterpret_cast<void*>(test_hook);
    o.lpstrTitle = "Pick";
    EXPECT_EQ(GetOpenFileName(&o), TRUE);
    EXPECT_STREQ(file, "C:\\DATA\\CUST.DBF");

    when_dialog("Pick", [](DialogUser& d) { d.press("Cancel"); });
    EXPECT_EQ(GetOpenFileName(&o), FALSE);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    o.lpTemplateName = nullptr;
    // The flag still asks for a template but no name is given, so the call fails before a dialog
    // is shown and needs no scripted answer.
    EXPECT_EQ(GetOpenFileName(&o), FALSE);
    EXPECT_EQ(CommDlgExtendedError(), CDERR_NOTEMPLATE);
    resources::unregister(0x67);
}
