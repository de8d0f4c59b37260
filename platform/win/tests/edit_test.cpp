#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>

#include "controls_support.h"
#include "win/clipboard.h"
#include "win/global_lock.h"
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
    // The notifications of control `id` as they are noted.
    static std::vector<std::string> told(int id, std::initializer_list<WORD> codes) {
        std::vector<std::string> out;
        for (WORD c : codes) out.push_back(std::to_string(id) + ":" + std::to_string(c));
        return out;
    }
    void put_on_clipboard(const char* t) {
        OpenClipboard(parent);
        EmptyClipboard();
        SetClipboardData(CF_TEXT, new_text_block(t));
        CloseClipboard();
    }
    void empty_clipboard() {
        OpenClipboard(parent);
        EmptyClipboard();
        CloseClipboard();
    }
    // The height of a field that shows `lines` lines of the system font.
    static int lines_high(int lines) {
        const HDC dc = GetDC(0);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        ReleaseDC(0, dc);
        return lines * tm.tmHeight;
    }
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

// WM_SETTEXT tells a single-line field's parent EN_UPDATE and EN_CHANGE, a
// multi-line field's nothing; either takes the text whole, line ends and all,
// however many lines a field shows.
TEST_F(Edit, SetTextTellsSingleLineFieldsOnlyAndKeepsTheText) {
    struct Case {
        const char* name;
        DWORD style;
        const char* text;
        bool told;
    };
    const Case cases[] = {
        {"single line", 0, "abc", true},
        {"single line with a line end", 0, "one\r\ntwo", true},
        {"multi-line", ES_MULTILINE, "one\r\ntwo", false},
        {"multi-line, more lines than it shows", ES_MULTILINE, "a\r\nb\r\nc\r\nd", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND e = make("Edit", c.style, 50, "", 150, lines_high(2));
        notes().clear();
        EXPECT_EQ(send(e, WM_SETTEXT, 0, str(c.text)), TRUE);
        EXPECT_EQ(text(e), c.text);
        EXPECT_EQ(notes(), c.told ? told(50, {EN_UPDATE, EN_CHANGE}) : told(50, {}));
        DestroyWindow(e);
    }
}

// A multi-line field without ES_AUTOVSCROLL takes no more lines than it shows:
// an insertion (typed, pasted or EM_REPLACESEL) that would make more is
// refused whole and told as EN_MAXTEXT; taking text away is always allowed.
// (Windows 8 and later take the text; the 32-bit platforms before it also
// send EN_UPDATE and EN_CHANGE for the refused insertion, which changed
// nothing.)
TEST_F(Edit, AFieldWithoutAutoVScrollTakesNoMoreLinesThanItShows) {
    struct Case {
        const char* name;
        DWORD style;
        const char* before;
        std::function<void(HWND)> act;
        const char* after;
        std::vector<std::string> told;
    };
    const auto replace = [](const char* t) {
        return [t](HWND e) {
            SendMessage(e, EM_SETSEL, 0, MAKELPARAM(99, 99));  // the caret at the end
            SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(t));
        };
    };
    const auto type_at_end = [](char ch) {
        return [ch](HWND e) {
            SendMessage(e, EM_SETSEL, 0, MAKELPARAM(99, 99));
            SendMessage(e, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(ch)), 0);
        };
    };
    const auto changed = told(51, {EN_UPDATE, EN_CHANGE});
    const auto refused = told(51, {EN_MAXTEXT});
    const Case cases[] = {
        {"a third line fits", ES_MULTILINE, "one\r\ntwo", replace("\r\nthree"),
         "one\r\ntwo\r\nthree", changed},
        {"a fourth does not", ES_MULTILINE, "one\r\ntwo\r\nthree", replace("\r\nfour"),
         "one\r\ntwo\r\nthree", refused},
        {"Enter on the last line", ES_MULTILINE, "one\r\ntwo\r\nthree", type_at_end('\r'),
         "one\r\ntwo\r\nthree", refused},
        {"a character on the last line", ES_MULTILINE, "one\r\ntwo\r\nthree", type_at_end('x'),
         "one\r\ntwo\r\nthreex", changed},
        {"words that wrap past the last line", ES_MULTILINE, "",
         replace("aaaa bbbb cccc dddd eeee ffff gggg hhhh"), "", refused},
        {"without wrapping", ES_MULTILINE | ES_AUTOHSCROLL, "one\r\ntwo\r\nthree",
         replace("\r\nfour"), "one\r\ntwo\r\nthree", refused},
        {"with ES_AUTOVSCROLL", ES_MULTILINE | ES_AUTOVSCROLL, "one\r\ntwo\r\nthree",
         replace("\r\nfour"), "one\r\ntwo\r\nthree\r\nfour", changed},
        {"taking away from a field set fuller", ES_MULTILINE, "a\r\nb\r\nc\r\nd", type_at_end('\b'),
         "a\r\nb\r\nc\r\n", changed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND e = make("Edit", c.style, 51, c.before, 60, lines_high(3));
        notes().clear();
        c.act(e);
        EXPECT_EQ(text(e), c.after);
        EXPECT_EQ(notes(), c.told);
        DestroyWindow(e);
    }
}

// Pasting into a single-line field stops at the first line end; EM_REPLACESEL
// takes the text whole.
TEST_F(Edit, PastingIntoASingleLineFieldStopsAtTheLineEnd) {
    struct Case {
        const char* name;
        DWORD style;
        const char* clip;
        const char* pasted;
    };
    const Case cases[] = {
        {"CR LF", 0, "first line\r\nsecond line", "first line"},
        {"a lone LF", 0, "first\nsecond", "first"},
        {"multi-line", ES_MULTILINE | ES_AUTOVSCROLL, "first line\r\nsecond line",
         "first line\r\nsecond line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND e = make("Edit", c.style, 52);
        put_on_clipboard(c.clip);
        send(e, WM_PASTE);
        EXPECT_EQ(text(e), c.pasted);
        DestroyWindow(e);
    }
    const HWND e = make("Edit", ES_AUTOHSCROLL, 53);
    send(e, EM_REPLACESEL, 0, str("one\r\ntwo"));
    EXPECT_EQ(text(e), "one\r\ntwo");
    empty_clipboard();
}

// A password is neither copied nor cut: Ctrl+X and WM_CUT leave the field and
// the clipboard as they were.
TEST_F(Edit, APasswordFieldIsNotCut) {
    const HWND p = make("Edit", ES_PASSWORD, 54, "secret");
    put_on_clipboard("kept");
    const std::function<void()> cuts[] = {
        [&] { send(p, WM_CHAR, 0x18); },                            // Ctrl+X
        [&] { send(p, WM_CUT); }, [&] { send(p, WM_CHAR, 0x03); },  // Ctrl+C
    };
    for (const auto& cut : cuts) {
        send(p, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        cut();
        EXPECT_EQ(text(p), "secret");
        EXPECT_EQ(clipboard::text(), "kept");
    }
    empty_clipboard();
}
