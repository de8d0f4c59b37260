#include <gtest/gtest.h>

#include <cstring>

#include "controls_support.h"
#include "win/clipboard.h"
#include "win/paint.h"

using namespace win;
using ctltest::notes;

class Edit : public ctltest::ControlTest {
  protected:
    std::string text(HWND e) {
        char buf[512] = {};
        send(e, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf));
        return buf;
    }
    static DWORD sel(HWND e) { return static_cast<DWORD>(send(e, EM_GETSEL)); }
};

TEST_F(Edit, ReplaceSelAtTheCaretStopsAtTheTextLimit) {
    const HWND e = make("Edit", WS_BORDER, 30, "Hello");
    send(e, EM_LIMITTEXT, 8);
    send(e, EM_SETSEL, 0, MAKELPARAM(5, 5));
    notes().clear();
    send(e, EM_REPLACESEL, 0, str(" world"));
    EXPECT_EQ(text(e), "Hello wo");
    EXPECT_EQ(sel(e), DWORD(MAKELONG(8, 8)));
    const std::vector<std::string> expected = {"30:1024", "30:768",
                                               "30:1281"};  // update, change, max text
    EXPECT_EQ(notes(), expected);
    EXPECT_TRUE(send(e, EM_GETMODIFY));
    // Replacing a selection makes room first.
    send(e, EM_SETSEL, 0, MAKELPARAM(0, 5));
    send(e, EM_REPLACESEL, 0, str("Bye"));
    EXPECT_EQ(text(e), "Bye wo");
    EXPECT_TRUE(send(e, EM_CANUNDO));
    send(e, EM_UNDO);
    EXPECT_EQ(text(e), "Hello wo");
}

TEST_F(Edit, SetSelTakesThePlatformsSpecialValues) {
    const HWND e = make("Edit", 0, 31, "abcdef");
    struct Case {
        int start, end;
        DWORD expect;
    };
    const Case cases[] = {
        {1, 3, DWORD(MAKELONG(1, 3))},  {4, 2, DWORD(MAKELONG(2, 4))},
        {0, -1, DWORD(MAKELONG(0, 6))}, {2, 99, DWORD(MAKELONG(2, 6))},
        {-1, 0, DWORD(MAKELONG(6, 6))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.end));
        send(e, EM_SETSEL, 0, MAKELPARAM(static_cast<WORD>(c.start), static_cast<WORD>(c.end)));
        EXPECT_EQ(sel(e), c.expect);
    }
}

TEST_F(Edit, TypingThroughCharsAndKeys) {
    const HWND e = make("Edit", ES_UPPERCASE, 32);
    SetFocus(e);
    notes().clear();
    for (char c : std::string("abc")) send(e, WM_CHAR, static_cast<WPARAM>(c));
    EXPECT_EQ(text(e), "ABC");
    send(e, WM_KEYDOWN, VK_LEFT);
    send(e, WM_CHAR, '\b');
    EXPECT_EQ(text(e), "AC");
    send(e, WM_KEYDOWN, VK_HOME);
    send(e, WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(text(e), "C");
    send(e, WM_CHAR, '\r');  // a single line takes no line end
    EXPECT_EQ(agent.beeps, 1);
    EXPECT_EQ(notes().size(), 10u);  // EN_UPDATE and EN_CHANGE for each of the five changes
    // Read-only fields refuse typing with a beep but take EM_REPLACESEL.
    send(e, EM_SETREADONLY, TRUE);
    send(e, WM_CHAR, 'x');
    EXPECT_EQ(text(e), "C");
    EXPECT_EQ(agent.beeps, 2);
    send(e, EM_REPLACESEL, 0, str("Z"));
    EXPECT_EQ(text(e), "ZC");
    // WM_SETTEXT clears the modify flag and the undo.
    SetWindowText(e, "new");
    EXPECT_FALSE(send(e, EM_GETMODIFY));
    EXPECT_FALSE(send(e, EM_CANUNDO));
    EXPECT_EQ(GetWindowTextLength(e), 3);
}

TEST_F(Edit, MultiLineFieldsCountLinesAndWrapWords) {
    const HWND e = make("Edit", ES_MULTILINE | ES_AUTOHSCROLL, 33,
                        "first\r\nsecond line\r\n\r\nlast", 300, 100);
    EXPECT_EQ(send(e, EM_GETLINECOUNT), 4);
    struct Case {
        int line;
        LRESULT index;
        LRESULT length;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 5, "first"}, {1, 7, 11, "second line"}, {2, 20, 0, ""}, {3, 22, 4, "last"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(send(e, EM_LINEINDEX, static_cast<WPARAM>(c.line)), c.index);
        EXPECT_EQ(send(e, EM_LINELENGTH, static_cast<WPARAM>(c.index)), c.length);
        EXPECT_EQ(send(e, EM_LINEFROMCHAR, static_cast<WPARAM>(c.index)), c.line);
        char buf[32] = {};
        const WORD room = sizeof buf;
        std::memcpy(buf, &room, 2);
        EXPECT_EQ(send(e, EM_GETLINE, static_cast<WPARAM>(c.line), reinterpret_cast<LPARAM>(buf)),
                  c.length);
        EXPECT_EQ(std::string(buf, static_cast<std::size_t>(c.length)), c.text);
    }
    EXPECT_EQ(send(e, EM_LINEINDEX, 4), -1);
    send(e, EM_SETSEL, 0, MAKELPARAM(9, 9));
    EXPECT_EQ(send(e, EM_LINEINDEX, static_cast<WPARAM>(-1)), 7);
    EXPECT_EQ(send(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1)), 1);
    // Without ES_AUTOHSCROLL the words wrap at the field's width.
    const HWND w = make("Edit", ES_MULTILINE, 34, "", 60, 100);
    SetWindowText(w, "aaaa bbbb cccc dddd");
    const LRESULT lines = send(w, EM_GETLINECOUNT);
    EXPECT_GE(lines, 2);
    SetWindowText(w, "aaaa");
    EXPECT_EQ(send(w, EM_GETLINECOUNT), 1);
    // Enter in a multi-line field makes a new line.
    send(w, EM_SETSEL, 0, MAKELPARAM(4, 4));
    send(w, WM_CHAR, '\r');
    send(w, WM_CHAR, 'b');
    EXPECT_EQ(text(w), "aaaa\r\nb");
    EXPECT_EQ(send(w, EM_GETLINECOUNT), 2);
}

TEST_F(Edit, PasswordCharacterAndDialogCodes) {
    const HWND e = make("Edit", ES_PASSWORD, 35, "secret");
    EXPECT_EQ(send(e, EM_GETPASSWORDCHAR), '*');
    send(e, EM_SETPASSWORDCHAR, '#');
    EXPECT_EQ(send(e, EM_GETPASSWORDCHAR), '#');
    EXPECT_EQ(text(e), "secret");  // the text itself is kept
    EXPECT_EQ(send(e, WM_GETDLGCODE) & DLGC_WANTALLKEYS, 0);
    const HWND m = make("Edit", ES_MULTILINE, 36);
    EXPECT_NE(send(m, WM_GETDLGCODE) & DLGC_WANTALLKEYS, 0);
    EXPECT_NE(send(m, WM_GETDLGCODE) & DLGC_HASSETSEL, 0);
}

TEST_F(Edit, CutCopyAndPasteGoThroughTheClipboard) {
    const HWND e = make("Edit", 0, 37, "alpha beta");
    send(e, EM_SETSEL, 0, MAKELPARAM(0, 5));
    send(e, WM_CHAR, 0x03);  // Ctrl+C
    EXPECT_EQ(clipboard::text(), "alpha");
    send(e, EM_SETSEL, 0, MAKELPARAM(10, 10));
    send(e, WM_PASTE);
    EXPECT_EQ(text(e), "alpha betaalpha");
    send(e, EM_SETSEL, 0, MAKELPARAM(5, 10));
    send(e, WM_CUT);
    EXPECT_EQ(text(e), "alphaalpha");
    EXPECT_EQ(clipboard::text(), " beta");
    // A password is never copied.
    const HWND p = make("Edit", ES_PASSWORD, 38, "secret");
    send(p, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    send(p, WM_COPY);
    EXPECT_EQ(clipboard::text(), " beta");
    OpenClipboard(parent);
    EmptyClipboard();
    CloseClipboard();
}

TEST_F(Edit, TheFocusedFieldHasTheCaretAtItsCaretPosition) {
    const HWND e = make("Edit", 0, 39, "abc");
    SetFocus(e);
    caret::State c = caret::state();
    EXPECT_EQ(c.owner, e);
    EXPECT_EQ(c.hide_count, 0);
    EXPECT_EQ(c.pos.x, 1);  // before the first character
    send(e, EM_SETSEL, 0, MAKELPARAM(3, 3));
    const HDC dc = GetDC(e);
    const int w =
        LOWORD(GetTextExtent(dc, "abc", 3));  // the field's font is the DC's (the system font)
    ReleaseDC(e, dc);
    EXPECT_EQ(caret::state().pos.x, 1 + w);
    SetFocus(parent);
    EXPECT_EQ(caret::state().owner, 0);
}
