// The rich-text control: an RTF reader and a line layout over the device
// context's fonts.
#include "reporting/rich_text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "win/gdi.h"

namespace rpt {
namespace {

constexpr std::size_t kMaxDepth = 256;
// Caps the faces, colours and formats, so that input cannot grow them without limit and format
// numbers fit 16 bits.
constexpr std::size_t kMaxTableEntries = 1024;
constexpr int kMaxHalfPoints = 2000;

// Where the plain characters of a group go: shown text, nowhere, font names, or colour table
// separators.
enum class Destination { Text, Skip, FontTable, ColourTable };

// What a group inherits and changes. An opening brace copies it and the closing brace drops the
// copy, so formatting and destination end with their group.
struct GroupState {
    RichFormat format;
    Destination destination = Destination::Text;
    int skip_after_unicode = 1;  // \ucN
};

// One pass over the source: step() takes braces and plain characters, control() parses what
// follows a backslash, and apply() carries out a control word. Damaged input clears well_formed
// but reading goes on. Use a Reader once, since read() moves its result out.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    RichText read() {
        // The bottom state and the first paragraph exist before reading starts, because state()
        // and current_paragraph() take back() without a test.
        stack_.push_back(GroupState{});
        out_.paragraphs.push_back(RichParagraph{});
        while (pos_ < text_.size()) step();
        if (stack_.size() > 1) out_.well_formed = false;
        // The last paragraph has no '\r' to close it, so its end is set here.
        out_.paragraphs.back().end = out_.chars.size();
        return std::move(out_);
    }

  private:
    GroupState& state() { return stack_.back(); }

    void step() {
        const char c = text_[pos_++];
        switch (c) {
            case '{':
                // The bottom state counts towards the limit, so at most 255 groups can be open at
                // once.
                if (stack_.size() >= kMaxDepth) {
                    out_.well_formed = false;
                    return;
                }
                stack_.push_back(state());
                return;
            case '}':
                // A stray closing brace must not remove the bottom state.
                if (stack_.size() == 1) {
                    out_.well_formed = false;
                    return;
                }
                stack_.pop_back();
                return;
            case '\\':
                // Passes the offset of the backslash, so a character made by an escape points at
                // the start of that escape.
                control(pos_ - 1);
                return;
            // Raw line breaks in RTF are not text; paragraphs come from control words.
            case '\r':
            case '\n':
                return;
            default:
                character(c, pos_ - 1);
        }
    }

    void character(char c, int source) {
        GroupState& s = state();
        switch (s.destination) {
            case Destination::Skip:
                return;
            case Destination::FontTable:
                if (c == ';') {
                    // The name is complete; characters up to the next \f in the table are ignored.
                    font_ = -1;
                } else if (font_ >= 0 && static_cast<std::size_t>(font_) < out_.faces.size()) {
                    std::string& face = out_.faces[static_cast<std::size_t>(font_)];
                    // 31 characters and a terminator fill the 32 bytes of lfFaceName.
                    if (face.size() < 31) face += c;
                }
                return;
            case Destination::ColourTable:
                if (c == ';' && out_.colours.size() < kMaxTableEntries) {
                    if (!first_colour_) out_.colours.push_back(colour_);
                    first_colour_ = false;
                    colour_ = 0;
                }
                return;
            case Destination::Text:
                break;
        }
        if (unicode_skip_ > 0) {
            --unicode_skip_;
            return;
        }
        // The offset into the source is what lets DRAWRICHTEXT report a page break and resume from
        // it.
        out_.chars.push_back({c, format_index(s.format), source});
    }

    // Equal formats share one number, so the layout finds runs by comparing numbers. When the
    // table is full, a new format falls back to number 0.
    std::uint16_t format_index(const RichFormat& f) {
        for (std::size_t i = 0; i < out_.formats.size(); ++i)
            if (out_.formats[i] == f) return static_cast<std::uint16_t>(i);
        if (out_.formats.size() >= kMaxTableEntries) return 0;
        out_.formats.push_back(f);
        return static_cast<std::uint16_t>(out_.formats.size() - 1);
    }

    // The '\r' belongs to the paragraph it ends: "a\par b" gives the characters a, '\r', b and the
    // paragraphs [0, 2) and [2, 3). The next paragraph keeps the alignment until a control word
    // changes it.
    void paragraph_end(int source) {
        if (state().destination != Destination::Text) return;
        out_.chars.push_back({'\r', format_index(state().format), source});
        out_.paragraphs.back().end = out_.chars.size();
        RichParagraph next;
        next.alignment = out_.paragraphs.back().alignment;
        next.begin = out_.chars.size();
        out_.paragraphs.push_back(next);
    }

    void control(int source) {
        if (pos_ >= text_.size()) {
            out_.well_formed = false;
            return;
        }
        const char c = text_[pos_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            switch (c) {
                case '\\':
                case '{':
                case '}':
                    character(c, source);
                    return;
                case '~':
                    character(' ', source);
                    return;
                case '_':
                    character('-', source);
                    return;
                case '\'': {
                    int value = 0;
                    for (int i = 0; i < 2; ++i) {
                        // Two hex digits are required: \'e9 gives 14 * 16 + 9 = 233. A missing
                        // digit yields no character, and reading resumes at the offending one.
                        const int d = pos_ < text_.size() ? hex(text_[pos_]) : -1;
                        if (d < 0) {
                            out_.well_formed = false;
                            return;
                        }
                        value = value * 16 + d;
                        ++pos_;
                    }
                    character(static_cast<char>(value), source);
                    return;
                }
                case '*':
                    // \* marks a destination that readers may ignore, so the rest of the group is
                    // hidden.
                    state().destination = Destination::Skip;
                    return;
                // A backslash before a line break means the same as \par.
                case '\r':
                case '\n':
                    paragraph_end(source);
                    return;
                default:
                    return;  // \- and other symbols show nothing
            }
        }
        // Keeps 32 letters at most; the loop after it swallows the rest of an overlong word so
        // that it does not appear as text.
        std::string word;
        while (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_])) &&
               word.size() < 32)
            word += text_[pos_++];
        while (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        bool has_value = false;
        long value = 0;
        const bool negative = pos_ < text_.size() && text_[pos_] == '-';
        if (negative) ++pos_;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            has_value = true;
            // Stops growing at a million, so the value stays below ten million and fits an int;
            // further digits are still consumed.
            if (value < 1000000) value = value * 10 + (text_[pos_] - '0');
            ++pos_;
        }
        if (negative) value = -value;
        // One space after a control word is its delimiter, not text; a second space would be
        // shown.
        if (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
        apply(word, has_value, static_cast<int>(value), source);
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    void apply(const std::string& w, bool has_value, int v, int source) {
        GroupState& s = state();
        RichFormat& f = s.format;
        // A switch is on without a number or with a nonzero one: \b and \b1 set bold, \b0 clears
        // it.
        const bool on = !has_value || v != 0;
        // \line is treated as a paragraph end too.
        if (w == "par" || w == "line") {
            paragraph_end(source);
        } else if (w == "tab") {
            character('\t', source);
        } else if (w == "b") {
            f.bold = on;
        } else if (w == "i") {
            f.italic = on;
        } else if (w == "ul") {
            f.underline = on;
        } else if (w == "ulnone") {
            f.underline = false;
        } else if (w == "fs") {
            // Sizes are in half points, so \fs24 is 12 points. Zero keeps the base font's height.
            f.half_points = has_value && v > 0 ? std::min(v, kMaxHalfPoints) : 0;
        } else if (w == "cf") {
            f.colour = has_value && v > 0 ? v : 0;
        } else if (w == "f") {
            // Inside the font table \f opens an entry, whose name character() then collects;
            // elsewhere it selects a font. Skipped numbers get empty names, for which the base
            // face is used.
            if (s.destination == Destination::FontTable) {
                if (v >= 0 && v < static_cast<int>(kMaxTableEntries)) {
                    if (out_.faces.size() <= static_cast<std::size_t>(v))
                        out_.faces.resize(static_cast<std::size_t>(v) + 1);
                    // Cleared so that a repeated number replaces the name instead of adding to it.
                    out_.faces[static_cast<std::size_t>(v)].clear();
                    font_ = v;
                }
            } else {
                f.font = has_value && v >= 0 ? v : -1;
            }
        } else if (w == "plain") {
            // Resets the character format only; paragraph alignment is left to \pard.
            f = RichFormat{};
        } else if (w == "pard") {
            if (s.destination == Destination::Text) current_paragraph().alignment = 0;
        } else if (w == "ql" || w == "qj" || w == "qc" || w == "qr") {
            // 0 is left, 1 centred, 2 right; justified text is laid out as left. The last such
            // word in a paragraph decides for all of it.
            if (s.destination == Destination::Text)
                current_paragraph().alignment = w == "qc" ? 1 : w == "qr" ? 2 : 0;
        } else if (w == "red" || w == "green" || w == "blue") {
            // Replaces one byte of a COLORREF, which has red lowest: from zero, \red255\green128
            // makes 0x0080FF.
            const int shift = w == "red" ? 0 : w == "green" ? 8 : 16;
            colour_ = (colour_ & ~(0xFFu << shift)) |
                      (static_cast<win::COLORREF>(std::clamp(v, 0, 255)) << shift);
        } else if (w == "uc") {
            s.skip_after_unicode = std::clamp(v, 0, 8);
        } else if (w == "u") {
            // The number is a signed 16-bit one, so codes above 32767 come as negatives: -4064
            // stands for 61472. Codes below 256 become one byte, higher ones a question mark.
            const int code = v < 0 ? v + 65536 : v;
            character(code < 256 ? static_cast<char>(code) : '?', source);
            // Set after the call above, or character() would count the character itself as one of
            // those to drop.
            unicode_skip_ = s.skip_after_unicode;
        } else if (w == "fonttbl") {
            s.destination = Destination::FontTable;
        } else if (w == "colortbl") {
            s.destination = Destination::ColourTable;
            first_colour_ = true;
        } else if (w == "stylesheet" || w == "info" || w == "pict" || w == "object" ||
                   w == "header" || w == "footer" || w == "footnote" || w == "field" ||
                   w == "fldinst" || w == "listtable" || w == "listoverridetable") {
            // Nested groups copy this state, so their text is hidden as well until the group
            // closes.
            s.destination = Destination::Skip;
        }
        // Other control words do not change what is shown.
    }

    RichParagraph& current_paragraph() { return out_.paragraphs.back(); }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::vector<GroupState> stack_;
    RichText out_;
    int font_ = -1;
    win::COLORREF colour_ = 0;
    bool first_colour_ = true;
    int unicode_skip_ = 0;
};

// a * b / c rounded to nearest for positive c, with halves away from zero; the 64-bit product
// avoids overflow. 24 * 96 / 144 gives (2304 + 72) / 144 = 16.
int mul_div(int a, int b, int c) {
    if (c == 0) return 0;
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>((p + (p >= 0 ? c / 2 : -c / 2)) / c);
}

// The fonts of the formats, made on the device context for one call.
class Fonts {
  public:
    Fonts(win::HDC dc, const RichText& text, const win::LOGFONT& base, bool own_fonts,
          int resolution)
        : dc_(dc), text_(text), base_(base), own_(own_fonts), resolution_(resolution) {}
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    // The original font goes back first, so that none of the fonts being deleted is still
    // selected.
    ~Fonts() {
        if (selected_) win::SelectObject(dc_, original_);
        for (auto& [index, f] : made_) win::DeleteObject(f.font);
    }
    struct Made {
        win::HFONT font = 0;
        // At least 1, so that each line moves the layout down.
        int height = 1, ascent = 0;
    };
    // Leaves the format's font selected for the text call that follows. The first call remembers
    // the font the context had, for the destructor. The reference stays valid as more fonts are
    // made, since map entries do not move.
    const Made& select(std::uint16_t format) {
        Made& m = make(format);
        const win::HGDIOBJ old = win::SelectObject(dc_, m.font);
        if (!selected_) original_ = old;
        selected_ = true;
        return m;
    }
    int width(std::uint16_t format, const char* text, int n) {
        if (n <= 0) return 0;
        select(format);
        win::SIZE size{};
        win::GetTextExtentPoint(dc_, text, n, &size);
        return size.cx;
    }

  private:
    // Makes a format's font on first use and keeps it with its metrics. Size and face come from
    // the text only when own_ is set; bold, italic and underline are added either way.
    Made& make(std::uint16_t format) {
        auto it = made_.find(format);
        if (it != made_.end()) return it->second;
        const RichFormat f = format < text_.formats.size() ? text_.formats[format] : RichFormat{};
        win::LOGFONT lf = base_;
        if (own_) {
            // A negative lfHeight asks for a character height: 24 half points at 96 dots per inch
            // give -16. At least 1 is kept, because 0 would mean a default size.
            if (f.half_points)
                lf.lfHeight = static_cast<std::int16_t>(
                    -std::max(1, mul_div(f.half_points, resolution_, 144)));
            if (f.font >= 0 && static_cast<std::size_t>(f.font) < text_.faces.size() &&
                !text_.faces[static_cast<std::size_t>(f.font)].empty()) {
                const std::string& face = text_.faces[static_cast<std::size_t>(f.font)];
                std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), '\0');
                face.copy(lf.lfFaceName, sizeof lf.lfFaceName - 1);
            }
        }
        if (f.bold) lf.lfWeight = 700;
        if (f.italic) lf.lfItalic = 1;
        if (f.underline) lf.lfUnderline = 1;
        Made m;
        m.font = win::CreateFontIndirect(&lf);
        // Selected just to read its metrics, then put back, so that select() still finds the
        // context's original font on its first call.
        const win::HGDIOBJ old = win::SelectObject(dc_, m.font);
        win::TEXTMETRIC tm{};
        win::GetTextMetrics(dc_, &tm);
        win::SelectObject(dc_, old);
        m.height = tm.tmHeight > 0 ? tm.tmHeight : 1;
        m.ascent = tm.tmAscent;
        return made_.emplace(format, m).first->second;
    }

    win::HDC dc_;
    const RichText& text_;
    win::LOGFONT base_;
    bool own_;
    int resolution_;
    std::map<std::uint16_t, Made> made_;
    win::HGDIOBJ original_ = 0;
    bool selected_ = false;
};

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// One line of a paragraph: characters [begin, end) and its measures.
struct Line {
    // begin and end index RichText::chars. ascent is the largest among the line's fonts and sets
    // their common baseline.
    std::size_t begin, end;
    int width = 0, height = 1, ascent = 0;
};

}  // namespace

// The result has at least one paragraph, even for empty input.
RichText read_rich_text(std::string_view text) {
    return Reader(text).read();
}

// Lays the text out in rect and, unless only measuring, draws it. totalHeight covers the lines
// laid out, fittingHeight those ending at or above bottom, and breakOffset is the source offset of
// the first line that passes it. The fitting height is also the return value.
SHORT DRAWRICHTEXT(const char* source, int measure_only, const win::RECT* rect, int bottom,
                   DSTEXTWRAP* wrap, DSRTFSTUFF* rtf) {
    if (!wrap || !rect || !source) return 0;
    // Cleared before the remaining checks, so a call without a device context reports zeros.
    wrap->totalHeight = wrap->fittingHeight = wrap->breakOffset = 0;
    const auto* context = rtf ? static_cast<const DrawContext*>(rtf->dc) : nullptr;
    const win::HDC dc = context ? context->out : 0;
    if (!dc) return 0;
    const RichText text = read_rich_text(source);
    int resolution =
        rtf->resolution > 0 ? rtf->resolution : win::GetDeviceCaps(dc, win::LOGPIXELSY);
    if (resolution <= 0) resolution = 72;

    // The base font: the object's when the field keeps no fonts of its own.
    win::LOGFONT base{};
    // A complete LOGFONT from the given object overrides the sizes and faces in the text. Without
    // one the text's own are used, over 10-point Arial.
    const bool own_fonts =
        rtf->font == 0 || win::GetObject(rtf->font, sizeof base, &base) != sizeof base;
    if (own_fonts) {
        base = win::LOGFONT{};
        base.lfHeight = static_cast<std::int16_t>(-mul_div(10, resolution, 72));
        base.lfWeight = 400;
        std::string("Arial").copy(base.lfFaceName, sizeof base.lfFaceName - 1);
    }
    // Alignment, background mode, colour and font change below; the saved state brings them back
    // at the end.
    const int saved = win::SaveDC(dc);
    win::SetTextAlign(dc, win::TA_LEFT | win::TA_TOP);
    win::SetBkMode(dc, win::TRANSPARENT);
    const win::COLORREF text_colour = win::GetTextColor(dc);
    Fonts fonts(dc, text, base, own_fonts, resolution);

    // What is shown: from the resume offset up to the limit.
    const int start = std::max<int>(wrap->start, 0);
    // An end at or before the start means no limit.
    const int limit = wrap->end > wrap->start ? wrap->end : 0x7FFFFFFF;
    const bool grow = wrap->canGrow != 0;
    // The caller's bottom counts only for a field that can grow; otherwise the rectangle sets the
    // limit.
    if (!grow) bottom = rect->bottom;
    const int width = rect->right - rect->left;
    std::string run;
    // Adds up the widths of runs with one format, since a text call can use only one font.
    auto measure = [&](std::size_t from, std::size_t to) {
        int w = 0;
        for (std::size_t i = from; i < to;) {
            std::size_t j = i;
            run.clear();
            while (j < to && text.chars[j].format == text.chars[i].format) run += text.chars[j++].c;
            w += fonts.width(text.chars[i].format, run.data(), static_cast<int>(run.size()));
            i = j;
        }
        return w;
    };

    int y = rect->top, total = 0, fitting = 0;
    bool broke = false, stop = false;
    for (const RichParagraph& p : text.paragraphs) {
        if (stop) break;
        std::size_t i = p.begin;
        // Characters before the resume offset were shown on an earlier page.
        while (i < p.end && text.chars[i].source < start) ++i;
        std::size_t end = p.end;
        while (end > i && text.chars[end - 1].source >= limit) --end;
        // The closing '\r' is taken off the text to lay out but remembered, so an empty paragraph
        // still gets a line.
        const bool shown_end = end == p.end && end > i && text.chars[end - 1].c == '\r';
        if (shown_end) --end;
        if (i >= end && !shown_end) continue;
        // Lines of the paragraph, broken at the last blank that fits.
        std::vector<Line> lines;
        // Runs once even without text, which gives an empty paragraph its blank line.
        while (i < end || lines.empty()) {
            Line line{i, i};
            std::size_t fit = i;
            while (fit < end && measure(i, fit + 1) <= width) ++fit;
            if (fit >= end) {
                line.end = end;
            } else {
                // fit is the first character that does not fit. With "ab cd" and room for four,
                // fit is 4, at the d; cut walks back to the blank at 2, and the next line starts
                // at 3. Without a blank the word is split at fit, taking at least one character so
                // that the loop moves on.
                std::size_t cut = fit;
                while (cut > i && !is_blank(text.chars[cut].c)) --cut;
                line.end = cut > i ? cut : std::max(fit, i + 1);
            }
            line.width = measure(line.begin, line.end);
            // An empty line looks at one character, its '\r', to get a height from that format.
            for (std::size_t k = line.begin; k < std::max(line.end, line.begin + 1) && k < p.end;
                 ++k) {
                const Fonts::Made& m = fonts.select(text.chars[k].format);
                line.height = std::max(line.height, m.height);
                line.ascent = std::max(line.ascent, m.ascent);
            }
            lines.push_back(line);
            i = line.end;
            while (i < end && is_blank(text.chars[i].c)) ++i;
            // An empty line does not advance i, so the loop has to be left here.
            if (line.begin == line.end) break;
        }
        for (const Line& line : lines) {
            // Measuring follows the same layout and skips just the drawing, so its heights agree
            // with a later draw.
            if (!measure_only && line.end > line.begin) {
                int x = rect->left;
                // In a width of 100, a line of 60 starts 20 in when centred and 40 in when
                // right-aligned.
                if (p.alignment == 1) x += (width - line.width) / 2;
                if (p.alignment == 2) x += width - line.width;
                for (std::size_t k = line.begin; k < line.end;) {
                    std::size_t j = k;
                    run.clear();
                    while (j < line.end && text.chars[j].format == text.chars[k].format)
                        run += text.chars[j++].c;
                    const std::uint16_t format = text.chars[k].format;
                    const Fonts::Made& m = fonts.select(format);
                    const int colour =
                        format < text.formats.size() ? text.formats[format].colour : 0;
                    win::SetTextColor(
                        dc, colour > 0 && static_cast<std::size_t>(colour) < text.colours.size()
                                ? text.colours[static_cast<std::size_t>(colour)]
                                : text_colour);
                    // Text is placed by its top, so smaller fonts are lowered onto the shared
                    // baseline: with a line ascent of 20, a run with ascent 12 starts 8 lower.
                    win::TextOut(dc, x, y + line.ascent - m.ascent, run.data(),
                                 static_cast<int>(run.size()));
                    x += fonts.width(format, run.data(), static_cast<int>(run.size()));
                    k = j;
                }
            }
            y += line.height;
            total += line.height;
            // A line ending exactly at bottom still fits. Heights are at least 1, so once one line
            // passes, the following ones do too.
            if (y > bottom) {
                if (!broke) {
                    broke = true;
                    const int offset =
                        line.begin < text.chars.size()
                            ? text.chars[line.begin].source
                            : static_cast<int>(std::char_traits<char>::length(source));
                    // Capped at the largest value a SHORT holds.
                    wrap->breakOffset = static_cast<SHORT>(std::min(offset, 0x7FFF));
                }
                // A field that cannot grow is cut off here, with no offset to resume from.
                if (!grow) {
                    wrap->breakOffset = 0;
                    stop = true;
                    break;
                }
            } else {
                fitting += line.height;
            }
        }
    }
    win::RestoreDC(dc, saved);
    wrap->totalHeight = static_cast<SHORT>(std::min(total, 0x7FFF));
    wrap->fittingHeight = static_cast<SHORT>(std::min(fitting, 0x7FFF));
    return wrap->fittingHeight;
}

}  // namespace rpt
