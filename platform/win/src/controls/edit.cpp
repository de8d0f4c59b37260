// The "Edit" class: single- and multi-line text fields with selection, a text
// limit, undo, read-only and password modes, typed into with WM_CHAR and
// WM_KEYDOWN. Multi-line fields without ES_AUTOHSCROLL wrap words at their
// width, measured with their font; without ES_AUTOVSCROLL they take no more
// lines than they show.
#include <algorithm>
#include <cstring>

#include "control_util.h"
#include "win/clipboard.h"
#include "win/global_lock.h"
#include "win/kernel.h"

namespace win::controls {
namespace {

// Keeps a text field's characters, selection and one undo step, and answers the edit messages from
// them. edit_proc finds the window's EditState and hands typing, keys and clipboard work to
// helpers, whose text changes all end in replace_selection. That function applies case, limit and
// line count, saves the undo step, then moves the caret and tells the parent. Line breaks are not
// stored: lines_of works them out again from text, font and client width whenever a caret move, a
// paint or a line query needs them. Parents are told last, because they may destroy the field
// while handling a notification.
constexpr int kDefaultLimit = 30000;
// The limit that EM_LIMITTEXT sets when it is given zero.
constexpr int kMaxLimit = 65535;
// Blank pixels at the left and right. Wrapping, caret placement and painting all use it, so they
// have to change together.
constexpr int kMargin = 1;

// One displayed line, as offsets into the text. len leaves the line end out, so the next line
// starts at start + len + brk; brk is 1 after a lone LF.
struct Line {
    int start = 0;
    int len = 0;
    int brk = 0;  // length of the line end after it: 2 for CR LF, 0 for a wrap
};

// The state of one field, created at WM_NCCREATE and handed over to the window. The helpers only
// borrow it, so after a notification the window has to be checked before the reference is used
// again.
struct EditState : desktop::WindowObject {
    std::string text;
    // Both are character offsets from 0 to the text's size. The anchor may lie after the caret, so
    // code that needs the order goes through sel_start and sel_end.
    int anchor = 0;  // the selection runs from anchor to caret
    int caret = 0;
    // Counted in characters, line ends included. Only replace_selection applies it; WM_SETTEXT can
    // store a longer text.
    int limit = kDefaultLimit;
    bool modified = false;
    // Zero shows the text as it is; any other value is drawn in place of each character and also
    // blocks copying.
    char password = 0;
    std::string undo_text;
    int undo_anchor = 0, undo_caret = 0;
    bool can_undo = false;
    bool focus = false;
    // Index of the topmost line drawn, counted in laid-out lines, so wrapped pieces count too.
    int first_line = 0;
    std::vector<int> tab_stops;  // dialog units
    FontSlot font;
};

EditState* state(HWND hwnd) {
    return desktop::window_object_as<EditState>(hwnd);
}

bool multiline(HWND hwnd) {
    return (style_of(hwnd) & ES_MULTILINE) != 0;
}

int sel_start(const EditState& s) {
    return std::min(s.anchor, s.caret);
}
int sel_end(const EditState& s) {
    return std::max(s.anchor, s.caret);
}

// The lines the text makes in the field, with the field's font.
std::vector<Line> lines_of(HWND hwnd, HFONT font, const std::string& text) {
    std::vector<Line> lines;
    const int n = static_cast<int>(text.size());
    // A single-line field is one line whatever it contains, so line ends set with WM_SETTEXT stay
    // inside it.
    if (!multiline(hwnd)) {
        lines.push_back(Line{0, n, 0});
        return lines;
    }
    const bool wrap = !(style_of(hwnd) & ES_AUTOHSCROLL);
    RECT r{};
    GetClientRect(hwnd, &r);
    // At least one pixel, so a field narrower than its margins still has a width to wrap against.
    const int width = std::max(1, r.right - 2 * kMargin);
    const HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    int widths[256];
    // One width per byte value, fetched once, so wrapping can add up table entries without
    // measuring every candidate line.
    GetCharWidth(dc, 0, 255, widths);
    SelectObject(dc, old);
    DeleteDC(dc);
    int start = 0;
    while (true) {
        // The hard line: up to CR LF (or a lone LF).
        int end = start;
        while (end < n && text[end] != '\n' &&
               !(text[end] == '\r' && end + 1 < n && text[end + 1] == '\n'))
            ++end;
        // A text that ends in a line end gets an empty last line: "ab" CR LF gives {0, 2, 2} and
        // {4, 0, 0}. Empty text gives {0, 0, 0}, so the result is never empty and callers may
        // index the line that line_of finds.
        const int brk = end >= n ? 0 : (text[end] == '\r' ? 2 : 1);
        int from = start;
        while (wrap && from < end) {
            // With characters 10 wide and a width of 80, "hello world" fits up to i = 8 with the
            // last blank at 5. The cut falls at 6, giving {0, 6} and then {6, 5}. If not even one
            // character fits, from + 1 still takes one, so the loop always moves on.
            int w = 0, i = from, last_space = -1;
            while (i < end && w + widths[static_cast<unsigned char>(text[i])] <= width) {
                w += widths[static_cast<unsigned char>(text[i])];
                if (text[i] == ' ') last_space = i;
                ++i;
            }
            if (i >= end) break;
            // Break after the last blank that fits, or inside a word too long.
            int cut = last_space >= from ? last_space + 1 : std::max(i, from + 1);
            while (cut < end && text[cut] == ' ') ++cut;
            // Blanks after the cut stay on the upper line, even beyond the width, so the next one
            // starts with a word. A brk of 0 marks the wrap: no characters lie between the two
            // lines.
            lines.push_back(Line{from, cut - from, 0});
            from = cut;
        }
        lines.push_back(Line{from, end - from, brk});
        if (end >= n) break;
        start = end + brk;
    }
    return lines;
}

std::vector<Line> layout(HWND hwnd, const EditState& s) {
    return lines_of(hwnd, s.font.get(), s.text);
}

// How many lines the field shows whole (at least one).
int visible_lines(HWND hwnd, const EditState& s) {
    RECT r{};
    GetClientRect(hwnd, &r);
    // A line that is only partly in view does not count: 50 pixels at a height of 16 make 3. The
    // inner max keeps a zero height from dividing.
    return std::max(1, r.bottom / std::max(1, static_cast<int>(metrics_of(s.font.get()).tmHeight)));
}

int line_of(const std::vector<Line>& lines, int index) {
    int line = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].start <= index) line = static_cast<int>(i);
    return line;
}

// Puts the caret at the caret position's place in the field, when it has the focus.
void place_caret(HWND hwnd, const EditState& s) {
    // Without the focus the caret is not this field's to move; WM_SETFOCUS places it again later.
    if (!s.focus) return;
    const std::vector<Line> lines = layout(hwnd, s);
    const int line = line_of(lines, s.caret);
    const Line& l = lines[static_cast<std::size_t>(line)];
    const HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    const HGDIOBJ old = SelectObject(dc, s.font.get());
    // The offset is held within the line's len, so a caret between CR and LF is measured as if at
    // the end of the visible text.
    std::string before =
        s.text.substr(static_cast<std::size_t>(l.start),
                      static_cast<std::size_t>(std::max(0, std::min(s.caret - l.start, l.len))));
    // The mask has to go in before measuring, since its character is usually not as wide as the
    // ones it hides.
    if (s.password) before.assign(before.size(), s.password);
    const int x =
        LOWORD(GetTabbedTextExtent(dc, before.data(), static_cast<int>(before.size()), 0, nullptr));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    SetCaretPos(kMargin + x, (line - s.first_line) * tm.tmHeight);
}

// Each notification runs the parent's code before it returns, and that code may destroy the field.
// The window is therefore tested again before each further step. Callers have to treat this as
// their last use of the state unless they test too.
void changed(HWND hwnd) {
    notify(hwnd, EN_UPDATE);
    if (IsWindow(hwnd)) notify(hwnd, EN_CHANGE);
    if (IsWindow(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
}

// There is one undo step, and a new edit overwrites it. This has to run before the text or the
// selection is changed.
void save_undo(EditState& s) {
    s.undo_text = s.text;
    s.undo_anchor = s.anchor;
    s.undo_caret = s.caret;
    s.can_undo = true;
}

// Works on a copy of the text about to be inserted; what is already in the field keeps its case.
std::string cased(HWND hwnd, std::string t) {
    const DWORD st = style_of(hwnd);
    for (char& c : t) {
        auto u = static_cast<unsigned char>(c);
        if (st & ES_UPPERCASE) c = static_cast<char>(std::toupper(u));
        if (st & ES_LOWERCASE) c = static_cast<char>(std::tolower(u));
    }
    return t;
}

// Replaces the selection with text, cut to the limit. A multi-line field
// without ES_AUTOVSCROLL refuses an insertion that would make more lines than
// it shows. Answers false when the text was cut or refused (EN_MAXTEXT has
// been sent).
bool replace_selection(HWND hwnd, EditState& s, std::string t) {
    // Read-only is not tested here. The user's ways in test it first, while EM_REPLACESEL lets a
    // program change a read-only field.
    t = cased(hwnd, t);
    const int start = sel_start(s), end = sel_end(s);
    // The selected characters are about to go, so their space counts as free. With a limit of 10,
    // 8 characters and 3 of them selected, room is 10 - (8 - 3) = 5, and a paste of 7 is cut to 5.
    const int room = s.limit - (static_cast<int>(s.text.size()) - (end - start));
    bool cut = false;
    if (static_cast<int>(t.size()) > room) {
        // room is negative when the text is already over the limit, through WM_SETTEXT or a limit
        // lowered later. Nothing is inserted then, but the selection is still removed.
        t.resize(static_cast<std::size_t>(std::max(0, room)));
        cut = true;
    }
    if (!t.empty() || end > start) {
        // The result is built aside so that its lines can be counted first; a refusal leaves text,
        // selection and undo step as they were. Pure deletions skip the count and so are never
        // refused.
        std::string next = s.text;
        next.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), t);
        if (!t.empty() && multiline(hwnd) && !(style_of(hwnd) & ES_AUTOVSCROLL) &&
            static_cast<int>(lines_of(hwnd, s.font.get(), next).size()) > visible_lines(hwnd, s)) {
            notify(hwnd, EN_MAXTEXT);
            return false;
        }
        save_undo(s);
        s.text = std::move(next);
        s.anchor = s.caret = start + static_cast<int>(t.size());
        s.modified = true;
        // The caret is placed while the state is sure to exist; changed() comes after, as the
        // parent may end the window there.
        place_caret(hwnd, s);
        changed(hwnd);
    }
    // Only the window handle and the local flag are used from here on, not s.
    if (cut && IsWindow(hwnd)) notify(hwnd, EN_MAXTEXT);
    return !cut;
}

void set_sel(HWND hwnd, EditState& s, int start, int end) {
    const int n = static_cast<int>(s.text.size());
    if (start == -1) {  // no selection: the caret stays
        s.anchor = s.caret;
        return;
    }
    // A negative or too large end means the end of the text, so 0 and -1 select everything. The
    // caret lands at end, and start may be the larger of the two.
    if (end < 0 || end > n) end = n;
    start = std::clamp(start, 0, n);
    s.anchor = start;
    s.caret = end;
    place_caret(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// With extend the anchor stays and the selection grows or shrinks; without it both ends meet at
// the new place. The clamp lets callers pass one step before the start or past the end without
// testing.
void move_caret(HWND hwnd, EditState& s, int to, bool extend) {
    to = std::clamp(to, 0, static_cast<int>(s.text.size()));
    s.caret = to;
    if (!extend) s.anchor = to;
    place_caret(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void key_down(HWND hwnd, EditState& s, WPARAM key) {
    // GetKeyState sets the top bit while a key is down, which makes the SHORT negative.
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const std::vector<Line> lines = layout(hwnd, s);
    const int line = line_of(lines, s.caret);
    const Line& l = lines[static_cast<std::size_t>(line)];
    switch (key) {
        case VK_LEFT:
            // Without Shift, an arrow first collapses the selection to its edge on that side and
            // does not step any further.
            if (!shift && s.anchor != s.caret) return move_caret(hwnd, s, sel_start(s), false);
            // CR LF is crossed as one character so the caret does not stop inside the pair: in
            // "ab" CR LF "cd" it goes from 4 to 2.
            move_caret(
                hwnd, s,
                s.caret - (s.caret >= 2 && s.text.compare(s.caret - 2, 2, "\r\n") == 0 ? 2 : 1),
                shift);
            return;
        case VK_RIGHT:
            if (!shift && s.anchor != s.caret) return move_caret(hwnd, s, sel_end(s), false);
            // At the end of the text compare sees an empty piece, so the step is 1 and move_caret
            // clamps it back.
            move_caret(hwnd, s, s.caret + (s.text.compare(s.caret, 2, "\r\n") == 0 ? 2 : 1), shift);
            return;
        case VK_HOME:
            move_caret(hwnd, s, ctrl ? 0 : l.start, shift);
            return;
        case VK_END:
            move_caret(hwnd, s, ctrl ? static_cast<int>(s.text.size()) : l.start + l.len, shift);
            return;
        case VK_UP:
        case VK_DOWN: {
            if (!multiline(hwnd)) {
                move_caret(hwnd, s, key == VK_UP ? s.caret - 1 : s.caret + 1, shift);
                return;
            }
            const int target = line + (key == VK_UP ? -1 : 1);
            if (target < 0 || target >= static_cast<int>(lines.size())) return;
            const Line& t = lines[static_cast<std::size_t>(target)];
            // The column is kept as a count of characters, not pixels, and is cut to the target's
            // length: from column 7 to a line of 3 characters the caret lands at its end.
            move_caret(hwnd, s, t.start + std::min(s.caret - l.start, t.len), shift);
            return;
        }
        case VK_DELETE:
            if (style_of(hwnd) & ES_READONLY) {
                MessageBeep(0);
                return;
            }
            // With nothing selected, the caret steps over the next character, or a whole CR LF,
            // while the anchor stays. That makes a selection for replace_selection to remove.
            if (s.anchor == s.caret) {
                if (s.caret >= static_cast<int>(s.text.size())) return;
                s.caret += s.text.compare(s.caret, 2, "\r\n") == 0 ? 2 : 1;
            }
            replace_selection(hwnd, s, "");
            return;
        default:
            return;
    }
}

// The clipboard: the selection copied as CF_TEXT (never a password's), and
// pasted back. Answers whether the selection was copied.
bool copy_selection(HWND hwnd, EditState& s) {
    // The cheap tests come first, so the clipboard is opened only when there is something that may
    // be copied, and every later path reaches CloseClipboard.
    if (s.anchor == s.caret || s.password || !OpenClipboard(hwnd)) return false;
    const std::string t = s.text.substr(static_cast<std::size_t>(sel_start(s)),
                                        static_cast<std::size_t>(sel_end(s) - sel_start(s)));
    const HGLOBAL h = new_text_block(t, 1, GMEM_MOVEABLE | GMEM_DDESHARE);
    // The old contents are emptied only once the new block exists, so a failed allocation leaves
    // them in place. After SetClipboardData the block belongs to the clipboard and must not be
    // freed here.
    if (h) {
        EmptyClipboard();
        SetClipboardData(CF_TEXT, h);
    }
    CloseClipboard();
    return h != 0;
}

// A single line takes what is pasted up to its first line end.
void paste(HWND hwnd, EditState& s) {
    if (style_of(hwnd) & ES_READONLY) {
        MessageBeep(0);
        return;
    }
    if (!OpenClipboard(hwnd)) return;
    // The text is copied out before the clipboard is closed, because the handle belongs to the
    // clipboard and not to the field.
    std::string t = block_text(GetClipboardData(CF_TEXT));
    CloseClipboard();
    if (!multiline(hwnd)) {
        std::size_t lf = t.find('\n');
        if (lf != std::string::npos) {
            // Drops the CR of a CR LF as well: in "ab" CR LF "cd" the LF is at 3, the CR at 2, and
            // "ab" remains.
            if (lf > 0 && t[lf - 1] == '\r') --lf;
            t.resize(lf);
        }
    }
    if (!t.empty()) replace_selection(hwnd, s, t);
}

void clear_selection(HWND hwnd, EditState& s) {
    if (style_of(hwnd) & ES_READONLY) {
        MessageBeep(0);
        return;
    }
    if (s.anchor != s.caret) replace_selection(hwnd, s, "");
}

void typed(HWND hwnd, EditState& s, unsigned char c) {
    const bool ml = multiline(hwnd);
    // These control codes go back through the window procedure as messages, so the keyboard and a
    // program's own messages share one path. They are handled before the filter below, which would
    // drop them.
    switch (c) {
        case 0x1A:
            SendMessage(hwnd, EM_UNDO, 0, 0);
            return;  // Ctrl+Z
        case 0x03:
            SendMessage(hwnd, WM_COPY, 0, 0);
            return;  // Ctrl+C
        case 0x18:
            SendMessage(hwnd, WM_CUT, 0, 0);
            return;  // Ctrl+X
        case 0x16:
            SendMessage(hwnd, WM_PASTE, 0, 0);
            return;  // Ctrl+V
        default:
            break;
    }
    // Other control characters are ignored without a beep. As c is unsigned, codes above 0x7F pass
    // and can be typed.
    if (c != '\b' && c != '\r' && c != '\t' && (c < 0x20 || c == 0x7F)) return;
    if ((c == '\r' || c == '\t') && !ml) {
        MessageBeep(0);
        return;
    }
    if (style_of(hwnd) & ES_READONLY) {
        MessageBeep(0);
        return;
    }
    if (c == '\b') {
        // Backspace turns the character before the caret into a selection by moving the anchor
        // back, two places for CR LF, and then deletes it like any other selection.
        if (s.anchor == s.caret) {
            if (s.caret == 0) return;
            s.anchor =
                s.caret - (s.caret >= 2 && s.text.compare(s.caret - 2, 2, "\r\n") == 0 ? 2 : 1);
        }
        replace_selection(hwnd, s, "");
        return;
    }
    // Enter is stored as CR LF, the pair that caret moves and deletions treat as one.
    replace_selection(hwnd, s,
                      c == '\r' ? std::string("\r\n") : std::string(1, static_cast<char>(c)));
}

void paint(HWND hwnd, EditState& s) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(hwnd, &ps);
    RECT r{};
    GetClientRect(hwnd, &r);
    // The brush belongs to the parent or is a stock object, so it is not deleted here. The call
    // also sets the DC's colours, so it has to come before the grey for a disabled field and
    // before the colours are read for the lines.
    const HBRUSH bg = ctl_color(hwnd, dc, CTLCOLOR_EDIT);
    FillRect(dc, &r, bg);
    const HGDIOBJ old = SelectObject(dc, s.font.get());
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    const std::vector<Line> lines = layout(hwnd, s);
    // ES_NOHIDESEL keeps the selection visible while another window has the focus.
    const bool show_sel = s.focus || (style_of(hwnd) & ES_NOHIDESEL);
    const int ss = sel_start(s), se = sel_end(s);
    int y = multiline(hwnd) ? 0 : std::max(0, (r.bottom - tm.tmHeight) / 2);
    for (std::size_t i = static_cast<std::size_t>(std::max(0, s.first_line));
         i < lines.size() && y < r.bottom; ++i) {
        const Line& l = lines[i];
        std::string shown =
            s.text.substr(static_cast<std::size_t>(l.start), static_cast<std::size_t>(l.len));
        if (s.password) shown.assign(shown.size(), s.password);
        int x = kMargin;
        const DWORD align = style_of(hwnd) & 0x3;
        const int w = LOWORD(
            GetTabbedTextExtent(dc, shown.data(), static_cast<int>(shown.size()), 0, nullptr));
        if (align == ES_CENTER)
            x = (r.right - w) / 2;
        else if (align == ES_RIGHT)
            x = r.right - kMargin - w;
        // Three runs: before, inside and after the selection.
        const int a = std::clamp(ss - l.start, 0, l.len), b = std::clamp(se - l.start, 0, l.len);
        // Bounds of the three runs within the line. For a line at 10 of length 8 and a selection
        // from 12 to 15, a is 2 and b is 5, giving 0, 2, 5, 8. A hidden selection gives 0, 8, 8,
        // 8, which is one plain run; empty runs are skipped.
        const int cuts[4] = {0, show_sel ? a : l.len, show_sel ? b : l.len, l.len};
        const COLORREF text_color = GetTextColor(dc), bk = GetBkColor(dc);
        for (int part = 0; part < 3; ++part) {
            const int from = cuts[part], to = cuts[part + 1];
            if (to <= from) continue;
            const bool selected = part == 1;
            SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text_color);
            SetBkColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHT) : bk);
            SetBkMode(dc, selected ? OPAQUE : TRANSPARENT);
            const LONG ext =
                TabbedTextOut(dc, x, y, shown.data() + from, to - from, 0, nullptr, kMargin);
            x += LOWORD(ext);
        }
        // The line's own colours go back, since the next line reads them from the DC again.
        SetTextColor(dc, text_color);
        SetBkColor(dc, bk);
        y += tm.tmHeight;
    }
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

// size counts the terminating zero, the answer does not: "hello" into 4 bytes stores "hel" and
// gives 3. A null buffer or no room gives 0 and writes nothing.
int copy_text(const std::string& t, LPSTR buf, int size) {
    if (!buf || size <= 0) return 0;
    const int n = std::min(static_cast<int>(t.size()), size - 1);
    std::memcpy(buf, t.data(), static_cast<std::size_t>(n));
    buf[n] = '\0';
    return n;
}

LRESULT edit_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    EditState* s = state(hwnd);
    // Messages that arrive before WM_NCCREATE has made the state get the default handling, so the
    // cases below it can use s freely.
    if (!s && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_NCCREATE: {
            desktop::set_window_object(hwnd, std::make_unique<EditState>());
            EditState* ns = state(hwnd);
            const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            // The name may be an integer atom in place of a string pointer, and must not be read
            // as text then.
            if (cs && cs->lpszName && !IS_INTATOM(cs->lpszName)) ns->text = cs->lpszName;
            if (cs && (static_cast<DWORD>(cs->style) & ES_PASSWORD)) ns->password = '*';
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
        case WM_SETTEXT: {
            // The text is taken whole, line ends too (a single line shows
            // them as they are). Only a single-line field tells its parent.
            s->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
            s->anchor = s->caret = 0;
            s->first_line = 0;
            s->modified = false;
            // The saved step belongs to the text just replaced, so it is no longer offered.
            s->can_undo = false;
            if (multiline(hwnd))
                InvalidateRect(hwnd, nullptr, TRUE);
            else
                changed(hwnd);
            return TRUE;
        }
        case WM_GETTEXT:
            return copy_text(s->text, reinterpret_cast<LPSTR>(lParam), wParam);
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(s->text.size());
        case WM_SETFONT:
            // Only the handle is kept. A zero makes the field use the system font through
            // FontSlot::get, while WM_GETFONT still answers zero.
            s->font.font = wParam;
            if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return s->font.font;
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            // A multi-line field asks for all keys so that Enter and Tab reach it and not the
            // dialog.
            if (multiline(hwnd)) code |= DLGC_WANTALLKEYS;
            return code;
        }
        case WM_SETFOCUS: {
            // The flag has to be set first, because place_caret does nothing without it.
            s->focus = true;
            // The caret: a line as high as the font.
            CreateCaret(hwnd, 0, 1, metrics_of(s->font.get()).tmHeight);
            place_caret(hwnd, *s);
            ShowCaret(hwnd);
            InvalidateRect(hwnd, nullptr, FALSE);
            notify(hwnd, EN_SETFOCUS);
            return 0;
        }
        case WM_KILLFOCUS:
            s->focus = false;
            // The caret is a shared resource, so it is destroyed only if this field still owns it.
            if (caret::state().owner == hwnd) DestroyCaret();
            InvalidateRect(hwnd, nullptr, FALSE);
            notify(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_CHAR:
            typed(hwnd, *s, static_cast<unsigned char>(wParam));
            return 0;
        case WM_COPY:
            copy_selection(hwnd, *s);
            return 0;
        case WM_CUT:
            // What could not be copied (a password) is not taken away.
            if (copy_selection(hwnd, *s) && (s = state(hwnd))) clear_selection(hwnd, *s);
            return 0;
        case WM_PASTE:
            paste(hwnd, *s);
            return 0;
        case WM_CLEAR:
            clear_selection(hwnd, *s);
            return 0;
        case WM_KEYDOWN:
            // A combo box's field hands its list keys to the combo box.
            if ((wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4) && GetParent(hwnd) &&
                is_class(GetParent(hwnd), "ComboBox")) {
                SendMessage(GetParent(hwnd), WM_KEYDOWN, wParam, lParam);
                return 0;
            }
            key_down(hwnd, *s, wParam);
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(hwnd);
            return 0;
        case WM_ERASEBKGND:
            // paint fills the whole client area itself, so erasing first would only add flicker.
            return 1;
        case WM_PAINT:
            paint(hwnd, *s);
            return 0;
        case WM_SIZE:
            // No layout has to be updated: lines are worked out from the client width at the next
            // use.
            InvalidateRect(hwnd, nullptr, TRUE);
            break;
        case EM_GETSEL:
            // Answers the ends in text order, whichever of them the caret is at.
            return MAKELONG(static_cast<WORD>(sel_start(*s)), static_cast<WORD>(sel_end(*s)));
        case EM_SETSEL:
            // The two words are read as signed, so that -1 reaches set_sel as its special value.
            set_sel(hwnd, *s, static_cast<SHORT>(LOWORD(lParam)),
                    static_cast<SHORT>(HIWORD(lParam)));
            return TRUE;
        case EM_REPLACESEL:
            replace_selection(hwnd, *s, lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
            return 0;
        case EM_LIMITTEXT:
            // Text already in the field is not shortened; the new limit counts from the next
            // insertion.
            s->limit = wParam ? static_cast<int>(wParam) : kMaxLimit;
            return 0;
        case EM_GETMODIFY:
            return s->modified ? TRUE : FALSE;
        case EM_SETMODIFY:
            s->modified = wParam != 0;
            return 0;
        case EM_CANUNDO:
            return s->can_undo ? TRUE : FALSE;
        case EM_EMPTYUNDOBUFFER:
            s->can_undo = false;
            return 0;
        case EM_UNDO: {
            if (!s->can_undo) return FALSE;
            // Swapping, not copying, makes a second EM_UNDO bring the edit back, and can_undo
            // stays set for it.
            std::swap(s->text, s->undo_text);
            std::swap(s->anchor, s->undo_anchor);
            std::swap(s->caret, s->undo_caret);
            s->modified = true;
            changed(hwnd);
            return TRUE;
        }
        case EM_SETREADONLY: {
            // Read-only lives in the window's style alone, where the typing, paste and delete
            // paths look it up each time.
            const LONG st = GetWindowLong(hwnd, GWL_STYLE);
            SetWindowLong(hwnd, GWL_STYLE,
                          wParam ? (st | static_cast<LONG>(ES_READONLY))
                                 : (st & ~static_cast<LONG>(ES_READONLY)));
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case EM_SETPASSWORDCHAR: {
            if (multiline(hwnd)) return 0;
            // Painting and copying go by this character; the style bit is kept in step for those
            // who read the style.
            s->password = static_cast<char>(wParam);
            const LONG st = GetWindowLong(hwnd, GWL_STYLE);
            SetWindowLong(hwnd, GWL_STYLE,
                          wParam ? (st | static_cast<LONG>(ES_PASSWORD))
                                 : (st & ~static_cast<LONG>(ES_PASSWORD)));
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case EM_GETPASSWORDCHAR:
            return static_cast<unsigned char>(s->password);
        case EM_SETTABSTOPS: {
            if (!multiline(hwnd)) return FALSE;
            // The stops are copied, so the caller's array need not outlive the message. A null
            // array leaves the list empty.
            s->tab_stops.clear();
            const int* stops = reinterpret_cast<const int*>(lParam);
            for (int i = 0; stops && i < static_cast<int>(wParam); ++i)
                s->tab_stops.push_back(stops[i]);
            return TRUE;
        }
        case EM_GETLINECOUNT:
            return static_cast<LRESULT>(layout(hwnd, *s).size());
        case EM_GETFIRSTVISIBLELINE:
            return s->first_line;
        case EM_LINEINDEX: {
            const auto lines = layout(hwnd, *s);
            // -1 asks for the line the caret is on; a line that does not exist gives -1.
            const int line = static_cast<SHORT>(wParam) == -1 ? line_of(lines, s->caret)
                                                              : static_cast<int>(wParam);
            if (line < 0 || line >= static_cast<int>(lines.size())) return -1;
            return lines[static_cast<std::size_t>(line)].start;
        }
        case EM_LINEFROMCHAR: {
            const auto lines = layout(hwnd, *s);
            const int index =
                static_cast<SHORT>(wParam) == -1 ? sel_start(*s) : static_cast<int>(wParam);
            return line_of(lines, index);
        }
        case EM_LINELENGTH: {
            const auto lines = layout(hwnd, *s);
            if (static_cast<SHORT>(wParam) == -1) {
                // The characters of the selection's lines that are not selected.
                const int a = line_of(lines, sel_start(*s)), b = line_of(lines, sel_end(*s));
                const Line& la = lines[static_cast<std::size_t>(a)];
                const Line& lb = lines[static_cast<std::size_t>(b)];
                // With lines {0, 8} and {10, 6} and a selection from 3 to 12, this is (3 - 0) +
                // (10 + 6 - 12) = 7.
                return (sel_start(*s) - la.start) + (lb.start + lb.len - sel_end(*s));
            }
            // wParam is a character position here, not a line number.
            return lines[static_cast<std::size_t>(line_of(lines, static_cast<int>(wParam)))].len;
        }
        case EM_GETLINE: {
            // The buffer's first word says how much it holds; no terminating zero.
            auto* buf = reinterpret_cast<BYTE*>(lParam);
            if (!buf) return 0;
            WORD room = 0;
            // The count has to be read before the line is copied, because the copy overwrites
            // those two bytes.
            std::memcpy(&room, buf, 2);
            const auto lines = layout(hwnd, *s);
            const int line = multiline(hwnd) ? static_cast<int>(wParam) : 0;
            if (line < 0 || line >= static_cast<int>(lines.size())) return 0;
            const Line& l = lines[static_cast<std::size_t>(line)];
            const int n = std::min<int>(l.len, room);
            std::memcpy(buf, s->text.data() + l.start, static_cast<std::size_t>(n));
            return n;
        }
        case EM_LINESCROLL:
            if (multiline(hwnd)) {
                s->first_line = std::max(0, s->first_line + static_cast<SHORT>(LOWORD(lParam)));
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            return TRUE;
        case EM_GETRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (r) {
                GetClientRect(hwnd, r);
                // Only the sides are inset, by the same margin the text is wrapped and drawn with.
                InflateRect(r, -kMargin, 0);
            }
            return 0;
        }
        case EM_GETHANDLE:
        case EM_SETHANDLE:
        case EM_FMTLINES:
            return 0;
        default:
            break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The class has no background brush, which fits edit_proc answering WM_ERASEBKGND itself.
const desktop::BuiltinClass edit_class{
    WNDCLASS{CS_DBLCLKS, edit_proc, 0, 6, 0, 0, 0, 0, nullptr, "Edit"}};

}  // namespace
}  // namespace win::controls
