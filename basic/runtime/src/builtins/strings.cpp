// The string built-ins: substrings, trims, case, search, comparison,
// character codes, fills, numbers as text and the word, item and line lists.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ansi_text.h"
#include "frame.h"
#include "number_text.h"
#include "tables.h"

namespace vekrun::builtins {
namespace {

constexpr WORD kInvalidParameter = 310;
// Raised by chr for a code outside 0 to 255 and by string_of_text for an empty text; the other
// argument checks here raise 310.
constexpr WORD kIllegalFunctionCall = 307;

void mid_function(tagRUNCONTEXT* c) {
    std::string_view text = arg_text(*c, 1);
    // As a word a negative value becomes a large one: a start of -1 is 65535, and a length of -1
    // takes the rest of the text.
    const unsigned start = static_cast<WORD>(arg_int(*c, 2));
    const unsigned length = arg_count(*c) >= 3 ? static_cast<WORD>(arg_int(*c, 3)) : 0xFFFFu;
    if (start == 0) raise_error(*c, kInvalidParameter);
    // A start past the end is no error: the result is the word 0, the handle of no string.
    if (start > text.size()) return result_int(*c, 0);
    // For HELLO, start 4 and length 10 this is the smaller of 10 and 5 - 4 + 1 = 2, which gives
    // LO.
    const std::size_t n = std::min<std::size_t>(length, text.size() - start + 1);
    result_text_trappable(*c, text.substr(start - 1, n));
}

// Overwrites characters in place, so the target keeps its length: HELLO with XYZ at 4 has room for
// 2 and becomes HELXY.
void mid_statement(tagRUNCONTEXT* c) {
    WORD target = param_get_word(*c, 0);
    const int start = arg_int(*c, 1);
    const WORD replacement = param_get_word(*c, 2);
    // This comes before the check of the start, so a target or replacement without a string
    // changes nothing and raises nothing, whatever the start is.
    if (replacement == 0 || target == 0) return;
    std::string_view text = string_text(*c, target);
    std::string_view with = string_text(*c, replacement);
    const int p = start - 1;
    const long room = static_cast<long>(text.size()) - p;
    // Here a start past the end raises 310, where mid_function returns an empty result.
    if (p < 0 || room <= 0) raise_error(*c, kInvalidParameter);
    long count = static_cast<long>(with.size());
    if (arg_count(*c) >= 4) {
        // A negative length copies nothing: it is never used as a count.
        const int limit = arg_int(*c, 3);
        if (limit < count) count = limit < 0 ? 0 : limit;
    }
    if (count > room) count = room;
    if (count <= 0) return;
    if (target < c->wConstLimit) {
        // A constant of the module is never changed: the variable gets a copy.
        target = new_string_or_raise(*c, text);
        // The new handle goes back into slot 0 and takes the place of the constant's handle there.
        param_set_word(*c, 0, target);
    }
    // Both addresses are looked up after the possible allocation and not taken from the views
    // above, so they do not depend on the heap staying in place meanwhile. The text starts two
    // bytes into the block.
    BYTE* bytes = run_of(*c).heap->at(target) + 2;
    // A string can be its own replacement, so the two ranges may overlap, which memmove allows and
    // memcpy does not.
    std::memmove(bytes + p, string_text(*c, replacement).data(), static_cast<std::size_t>(count));
}

void len(tagRUNCONTEXT* c) {
    result_int(*c, static_cast<int>(arg_text(*c, 1).size()));
}

void left(tagRUNCONTEXT* c) {
    std::string_view text = arg_text(*c, 1);
    const int n = arg_int(*c, 2);
    if (n < 0) raise_error(*c, kInvalidParameter);
    // substr stops at the end by itself, so a count above the length gives the whole text.
    result_text(*c, text.substr(0, static_cast<std::size_t>(n)));
}

void right(tagRUNCONTEXT* c) {
    std::string_view text = arg_text(*c, 1);
    const int n = arg_int(*c, 2);
    if (n < 0) raise_error(*c, kInvalidParameter);
    // Without this limit the unsigned subtraction below would wrap for a count above the length,
    // and substr would throw.
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), text.size());
    result_text(*c, text.substr(text.size() - k));
}

// Only blanks are trimmed, here and in rtrim and trim; tabs and line ends stay.
void ltrim(tagRUNCONTEXT* c) {
    std::string_view t = arg_ztext(*c, 1);
    const std::size_t b = t.find_first_not_of(' ');
    result_text(*c, b == std::string_view::npos ? std::string_view() : t.substr(b));
}

void rtrim(tagRUNCONTEXT* c) {
    std::string_view t = arg_ztext(*c, 1);
    const std::size_t e = t.find_last_not_of(' ');
    result_text(*c, e == std::string_view::npos ? std::string_view() : t.substr(0, e + 1));
}

void trim(tagRUNCONTEXT* c) {
    std::string_view t = arg_ztext(*c, 1);
    const std::size_t b = t.find_first_not_of(' ');
    // A text of blanks only has no first character to keep; leaving here also means that the
    // search for the last one must succeed.
    if (b == std::string_view::npos) return result_int(*c, 0);
    const std::size_t e = t.find_last_not_of(' ');
    result_text(*c, t.substr(b, e - b + 1));
}

void lcase(tagRUNCONTEXT* c) {
    result_text(*c, ansi_lower(arg_text(*c, 1)));
}

void ucase(tagRUNCONTEXT* c) {
    result_text(*c, ansi_upper(arg_text(*c, 1)));
}

// The common end of Space$ and both forms of String$; a count of 0 gives an empty text.
void fill(tagRUNCONTEXT* c, int n, char ch) {
    if (n < 0) raise_error(*c, kInvalidParameter);
    result_text(*c, std::string(static_cast<std::size_t>(n), ch));
}

void space(tagRUNCONTEXT* c) {
    fill(c, arg_int(*c, 1), ' ');
}

void string_of_code(tagRUNCONTEXT* c) {
    // Only the low byte of the code counts, so 321 fills with character 65, while chr raises an
    // error for such a code.
    fill(c, arg_int(*c, 1), static_cast<char>(arg_int(*c, 2) & 0xFF));
}

void string_of_text(tagRUNCONTEXT* c) {
    const int n = arg_int(*c, 1);
    // Tested before the text is looked at, so a negative count raises 310 even when the text is
    // empty and would raise 307.
    if (n < 0) raise_error(*c, kInvalidParameter);
    std::string_view t = arg_text(*c, 2);
    if (t.empty()) raise_error(*c, kIllegalFunctionCall);
    fill(c, n, t[0]);
}

void asc(tagRUNCONTEXT* c) {
    std::string_view t = arg_text(*c, 1);
    if (t.empty()) raise_error(*c, kInvalidParameter);
    // The cast keeps characters above 127 at 128 to 255; a signed char would make them negative.
    result_int(*c, static_cast<unsigned char>(t[0]));
}

void chr(tagRUNCONTEXT* c) {
    const int code = arg_int(*c, 1);
    if (code < 0 || code > 255) raise_error(*c, kIllegalFunctionCall);
    const char ch = static_cast<char>(code);
    result_text_trappable(*c, std::string_view(&ch, 1));
}

// Positions count from 1. In BANANA the last place where NA fits is 6 - 2 + 1 = 5, and a search
// from 4 finds it there. An empty sought text is found at the start itself, up to one past the
// end.
int instr_at(std::string_view text, std::string_view sought, int start) {
    // Signed arithmetic matters: a sought text longer than the text gives a last position of 0 or
    // less, and the loop does not run.
    const long last = static_cast<long>(text.size()) - static_cast<long>(sought.size()) + 1;
    for (long pos = start; pos <= last; ++pos)
        if (text.compare(static_cast<std::size_t>(pos - 1), sought.size(), sought) == 0)
            return static_cast<int>(pos);
    return 0;
}

void instr_from(tagRUNCONTEXT* c) {
    const int start = arg_int(*c, 1);
    if (start < 1) raise_error(*c, kInvalidParameter);
    result_int(*c, instr_at(arg_text(*c, 2), arg_text(*c, 3), start));
}

void instr(tagRUNCONTEXT* c) {
    result_int(*c, instr_at(arg_text(*c, 1), arg_text(*c, 2), 1));
}

void strcomp(tagRUNCONTEXT* c) {
    int mode = 0;
    if (arg_count(*c) >= 3) {
        mode = arg_int(*c, 3);
        // Only 0, which is also the default, and 1, which ignores case, are modes.
        if (mode != 0 && mode != 1) raise_error(*c, kInvalidParameter);
    }
    std::string_view a = arg_ztext(*c, 1), b = arg_ztext(*c, 2);
    result_int(*c, mode == 1 ? ansi_compare_nocase(a, b) : ansi_compare(a, b));
}

void str_int(tagRUNCONTEXT* c) {
    const int v = arg_int(*c, 1);
    // The blank stands where a minus sign would: 5 gives a blank and 5, while -5 gives -5.
    result_text(*c, (v < 0 ? "" : " ") + std::to_string(v));
}

void str_long(tagRUNCONTEXT* c) {
    const long v = arg_long(*c, 1);
    result_text(*c, (v < 0 ? "" : " ") + std::to_string(v));
}

void str_single(tagRUNCONTEXT* c) {
    result_text(*c, number_to_text(arg_single(*c, 1), 7, true));
}

void str_double(tagRUNCONTEXT* c) {
    result_text(*c, number_to_text(arg_double(*c, 1), 15, true));
}

void hex_int(tagRUNCONTEXT* c) {
    char b[16];
    // Reading the slot as an unsigned word keeps a negative integer to 16 bits: -1 shows as FFFF.
    std::snprintf(b, sizeof b, "%X", static_cast<unsigned>(param_get_word(*c, 1)));
    result_text(*c, b);
}

void hex_long(tagRUNCONTEXT* c) {
    char b[16];
    // The whole 32 bits are shown, so -1 gives FFFFFFFF. The cast matches the l in the format,
    // whatever the width of a DWORD.
    std::snprintf(b, sizeof b, "%lX", static_cast<unsigned long>(param_get_dword(*c, 1)));
    result_text(*c, b);
}

void oct_int(tagRUNCONTEXT* c) {
    char b[16];
    std::snprintf(b, sizeof b, "%o", static_cast<unsigned>(param_get_word(*c, 1)));
    result_text(*c, b);
}

void oct_long(tagRUNCONTEXT* c) {
    // The longest result, 37777777777 for -1, has 11 digits and fits with its zero.
    char b[16];
    std::snprintf(b, sizeof b, "%lo", static_cast<unsigned long>(param_get_dword(*c, 1)));
    result_text(*c, b);
}

void null_string(tagRUNCONTEXT* c) {
    result_int(*c, 0);
}

// ---- words, items and lines ----

struct Span {
    // Offsets count from 0, and an empty item has begin equal to end.
    std::size_t begin, end;  // end: the separator that ends it, or the text's end
};

// Each unbroken run of letters and digits is a word, so one-two gives the spans 0 to 3 and 4 to 7.
// Separators in a row make no empty words, unlike in items_of.
std::vector<Span> words_of(std::string_view t) {
    std::vector<Span> spans;
    std::size_t i = 0;
    while (i < t.size()) {
        while (i < t.size() && !ansi_alphanumeric(static_cast<unsigned char>(t[i]))) ++i;
        // Reached when the text ends in separators; without it an empty word would be added.
        if (i >= t.size()) break;
        const std::size_t b = i;
        while (i < t.size() && ansi_alphanumeric(static_cast<unsigned char>(t[i]))) ++i;
        spans.push_back({b, i});
    }
    return spans;
}

// Items split at any character of the delimiters; CR LF is one delimiter.
std::vector<Span> items_of(std::string_view t, std::string_view delimiters) {
    std::vector<Span> spans;
    // An empty text has no items, while a text of one delimiter has two empty ones.
    if (t.empty()) return spans;
    std::size_t b = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (delimiters.find(t[i]) == std::string_view::npos) continue;
        spans.push_back({b, i});
        // The step over LF happens only when CR is itself a delimiter, since other characters were
        // passed over above. A CR LF pair therefore ends one line and not two.
        if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
        b = i + 1;
    }
    // The last item has no separator after it. With a comma, a,,b gives 0 to 1, 2 to 2 and 3 to 4;
    // a text that ends in a delimiter gets an empty last item.
    spans.push_back({b, t.size()});
    return spans;
}

// Items n to m (1-based; m above the count reaches the end of the text).
void span_result(tagRUNCONTEXT* c, std::string_view t, const std::vector<Span>& spans, int n, int m,
                 bool to_text_end) {
    // A position outside the list or a reversed range gives an empty result and no error.
    if (n <= 0 || m < n || static_cast<std::size_t>(n) > spans.size()) return result_int(*c, 0);
    const std::size_t b = spans[static_cast<std::size_t>(n - 1)].begin;
    // The flag matters for words: for items the last span already ends with the text. Words 1 to 9
    // of One two. include the final period.
    const std::size_t e = static_cast<std::size_t>(m) > spans.size()
                              ? (to_text_end ? t.size() : spans.back().end)
                              : spans[static_cast<std::size_t>(m - 1)].end;
    // The separators between the items stay in the result: items 1 to 2 of a,b,c are a,b.
    result_text(*c, t.substr(b, e - b));
}

void word_count(tagRUNCONTEXT* c) {
    result_int(*c, static_cast<int>(words_of(arg_ztext(*c, 1)).size()));
}

void word(tagRUNCONTEXT* c) {
    std::string_view t = arg_ztext(*c, 1);
    const int n = arg_int(*c, 2);
    const int m = arg_count(*c) >= 3 ? arg_int(*c, 3) : n;
    // A position below 1 raises 310 for words, while item and line leave it to span_result and
    // return an empty text.
    if (n <= 0) raise_error(*c, kInvalidParameter);
    span_result(c, t, words_of(t), n, m, true);
}

std::string_view item_delimiters(tagRUNCONTEXT* c, int slot) {
    // By default an item ends at a comma or a line end; given delimiters replace both. item_count
    // passes slot 2 and item slot 4, after its two positions.
    return arg_count(*c) >= slot ? arg_ztext(*c, slot) : std::string_view(",\r");
}

void item_count(tagRUNCONTEXT* c) {
    result_int(*c, static_cast<int>(items_of(arg_ztext(*c, 1), item_delimiters(c, 2)).size()));
}

void item(tagRUNCONTEXT* c) {
    std::string_view t = arg_ztext(*c, 1);
    const int n = arg_int(*c, 2);
    const int m = arg_count(*c) >= 3 ? arg_int(*c, 3) : n;
    span_result(c, t, items_of(t, item_delimiters(c, 4)), n, m, false);
}

void line_count(tagRUNCONTEXT* c) {
    // Only CR splits lines, with an LF right after it taken along; an LF alone stays inside its
    // line. A text that ends in CR LF counts one more, empty line.
    result_int(*c, static_cast<int>(items_of(arg_ztext(*c, 1), "\r").size()));
}

void line(tagRUNCONTEXT* c) {
    std::string_view t = arg_ztext(*c, 1);
    const int n = arg_int(*c, 2);
    const int m = arg_count(*c) >= 3 ? arg_int(*c, 3) : n;
    span_result(c, t, items_of(t, "\r"), n, m, false);
}

// Links each built-in's number to its handler. Two numbers share str_double. The handlers read
// their arguments from slot 1, except mid_statement, which starts at slot 0, where its target is.
constexpr Entry kEntries[] = {
    {79, mid_function},
    {194, mid_statement},
    {80, len},
    {92, left},
    {93, right},
    {94, ltrim},
    {85, rtrim},
    {277, trim},
    {90, lcase},
    {91, ucase},
    {86, space},
    {96, string_of_code},
    {144, string_of_text},
    {87, asc},
    {88, chr},
    {97, instr_from},
    {142, instr},
    {278, strcomp},
    {252, str_int},
    {229, str_long},
    {228, str_single},
    {227, str_double},
    {289, str_double},
    {89, hex_int},
    {263, hex_long},
    {148, oct_int},
    {262, oct_long},
    {170, null_string},
    {115, word_count},
    {118, word},
    {116, item_count},
    {119, item},
    {117, line_count},
    {120, line},
};

}  // namespace

std::span<const Entry> string_builtins() {
    return kEntries;
}

}  // namespace vekrun::builtins
