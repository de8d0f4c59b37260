// The display text of fields: the value of the current (or, in a group
// footer, the previous) record turned into text by its data type, formatted
// with the box's picture, tested for red, measured and recorded on the page.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <utility>

#include "run.h"
#include "tpl/exports.h"
#include "win/gdi.h"

namespace lyt {
namespace {

// Room for what the formatter writes: at most 99 characters and their zero.
using Formatted = char[128];

// Formats a value text with a picture into `out`, or leaves it empty when the
// formatter writes nothing.
std::string_view format(const char* value, const char* picture, SHORT type, Formatted& out) {
    out[0] = 0;
    TPLFORMATDATA(value, picture, out, type);
    out[sizeof out - 1] = 0;
    return std::string_view(out);
}

// Red when the picture's section for the value's sign asks for it.
[[gnu::noinline]] void test_red(tagEVALREC* ev, const char* picture, double value) {
    const std::string pic(picture, strnlen(picture, 64));
    std::string sections[3];
    std::size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t semi = i < 2 ? pic.find(';', from) : std::string::npos;
        sections[i] = pic.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
        if (semi == std::string::npos) {
            for (int k = i + 1; k < 3; ++k) sections[k].clear();
            break;
        }
        from = semi + 1;
    }
    const bool red = (value > 0 && sections[0].find("Red") != std::string::npos) ||
                     (value < 0 && sections[1].find("Red") != std::string::npos) ||
                     (value == 0 && sections[2].find("Red") != std::string::npos);
    ev->redNow = red ? 1 : 0;
}
// Most objects do not show red: they are told so without a call.
inline void red_test(tagEVALREC* ev, const char* picture, double value) {
    if (ev->redAllowed) test_red(ev, picture, value);
}

// Moves the objects of a section below a grown object down.
void grow(tagOBJNODE* node, int growth, tagSECNODE* section) {
    if (growth <= 0 || !section) return;
    tagEVALREC* ev = node->eval.get();
    const auto objs = section_objects(section);
    for (int i = 0; i < static_cast<int>(objs.size()); ++i) {
        tagOBJNODE* o = objs[i];
        if (!o || o == node || !o->eval) continue;
        tagEVALREC* oe = o->eval.get();
        if (std::memcmp(&oe->designRect, &ev->designRect, sizeof oe->designRect) == 0) continue;
        if (oe->rect.top < ev->designRect.bottom) continue;
        oe->composite = static_cast<SHORT>(oe->designRect.top - ev->designRect.bottom);
        oe->rect.top = static_cast<SHORT>(oe->rect.top + growth);
        oe->rect.bottom = static_cast<SHORT>(oe->rect.bottom + growth);
    }
    const int grown = section->height + growth;
    if (grown > section->grown) section->grown = static_cast<SHORT>(grown);
}

// Digits are written eight at a time, the first in the low byte.
static_assert(std::endian::native == std::endian::little);

// The eight digits of x (below 10^8) as the bytes of a word: two groups of
// four in the halves of the word, split into pairs, then into digits
// (x * 10486 >> 20 is x / 100 below 10^4, and x * 103 >> 10 is x / 10 below
// 100).
inline std::uint64_t eight_digits(std::uint64_t x) {
    std::uint64_t v = x / 10000 | (x % 10000) << 32;
    std::uint64_t high = (v * 10486) >> 20 & 0x0000007F0000007FULL;
    v = high | (v - high * 100) << 16;
    high = (v * 103) >> 10 & 0x000F000F000F000FULL;
    return (high | (v - high * 10) << 8) + 0x3030303030303030ULL;
}

// "%lu" of a whole number below 10^11 at `at`, which has room for eleven
// characters and eight bytes more: below 10^8 its eight digits are written
// at once, less the zeros in front (which are the low bytes that are '0';
// a zero keeps its last).
inline char* write_whole(char* at, unsigned long n) {
    if (n >= 100000000) return std::to_chars(at, at + 11, n).ptr;
    const std::uint64_t digits = eight_digits(n);
    const int zeros = std::min(std::countr_zero(digits ^ 0x3030303030303030ULL) / 8, 7);
    const std::uint64_t shown = digits >> (8 * zeros);
    std::memcpy(at, &shown, 8);
    return at + 8 - zeros;
}

// The entry of the run's found objects a node takes.
FoundObject& entry_of(const tagOBJNODE* node) {
    const auto at = reinterpret_cast<std::uintptr_t>(node);
    return run().foundObjects[(at >> 4 ^ at >> 9) % std::tuple_size_v<FoundObjects>];
}

// Whether what was found for the node, in the section, stands (only what is
// found during a run is kept, and the run's end forgets it): with no far
// block allocated or freed, and every address and id read
// on the way as it was (the objects found by id as they were, too, so the
// box's field is found again where it was).
bool stands(const FoundObject& f, const tagJOBREC* job, const tagOBJNODE* node,
            const tagSECNODE* section) {
    if (f.node != node || f.job != job || f.section != section || f.changes != rpt::far_changes() ||
        !f.object.of(node) || f.object.record->kind != f.kind)
        return false;
    if (section && section->record.v != f.sectionRecordAt) return false;
    if (!f.source) return true;
    return job->jobId == f.jobId && run().objectsById.changes() == f.idChanges &&
           reinterpret_cast<const rpt::tagBOXREC*>(f.object.record)->fieldId == f.fieldId &&
           f.field.of(f.source) && f.field.record->id == f.fieldId;
}

// Finds the node's record and evaluation block, its section's record and, for
// a box, its field; kept for the run. Null when the node has no record or
// evaluation block, or the box's field is not found.
[[gnu::noinline]] const FoundObject* find_object(tagJOBREC* job, tagOBJNODE* node,
                                                 tagSECNODE* section) {
    FoundObject f;
    f.node = node;
    f.job = job;
    f.section = section;
    f.object = FoundObject::Blocks(node);
    if (!f.object.found()) return nullptr;
    f.kind = f.object.record->kind;
    if (section) {
        f.sectionRecordAt = section->record.v;
        f.sectionRecord = section->record.get();
    }
    if (tagOBJNODE* source = source_of(job, node)) {
        f.jobId = job->jobId;
        f.fieldId = reinterpret_cast<const rpt::tagBOXREC*>(f.object.record)->fieldId;
        f.source = source;
        f.field = FoundObject::Blocks(source);
        if (!f.field.found()) return nullptr;
    } else if (f.kind != rpt::kKindTextBlock) {
        return nullptr;
    }
    f.changes = rpt::far_changes();
    f.idChanges = run().objectsById.changes();
    // Outside a run nothing is kept: the one entry is found afresh each time.
    static FoundObject unkept;
    return &((run().job ? entry_of(node) : unkept) = f);
}

// What field_text reads before the value, as found for the node.
inline const FoundObject* found_object(tagJOBREC* job, tagOBJNODE* node, tagSECNODE* section) {
    const FoundObject& f = entry_of(node);
    return stands(f, job, node, section) ? &f : find_object(job, node, section);
}

}  // namespace

void real_to_value_text(double value, char* out) {
    const double mag = std::fabs(value);
    const bool plain = mag == 0 || (mag >= 1e-10 && mag <= 1e10);
    int exponent = 0;
    double v = value;
    if (!plain) {
        int two = 0;
        std::frexp(value, &two);
        exponent = static_cast<int>(two * 0.301029995);
        v = value / std::pow(10.0, exponent);
    }
    // The whole and fractional parts: within 10^10 the cut to an integer is
    // exact, and so is what it leaves.
    double ip = 0;
    double frac = 0;
    if (plain) {
        ip = static_cast<double>(static_cast<long long>(v));
        frac = v - ip;
    } else {
        frac = std::modf(v, &ip);
    }
    const double scaled = std::fabs(frac) * 1000000000.0;
    unsigned long decimals = static_cast<unsigned long>(scaled);
    if (scaled - static_cast<double>(decimals) >= 0.5) ++decimals;
    long whole = static_cast<long>(ip);
    if (decimals >= 1000000000UL) {
        decimals -= 1000000000UL;
        whole += v < 0 ? -1 : 1;
    }
    if (plain && decimals < 1000000000UL) {
        // "%s%ld.%09lu" with the sign below, written out without printf. The
        // whole part is not above zero for a value below zero, so the text
        // has a minus exactly when the value is below zero.
        char* at = out;
        if (v < 0) *at++ = '-';
        at = write_whole(at, static_cast<unsigned long>(whole < 0 ? -whole : whole));
        *at++ = '.';
        if (decimals % 10000000 == 0) {
            // Cents, or fewer decimals: two digits and seven zeros.
            const unsigned cents = static_cast<unsigned>(decimals / 10000000);
            at[0] = static_cast<char>('0' + cents / 10);
            at[1] = static_cast<char>('0' + cents % 10);
            std::memcpy(at + 2, "0000000", 8);
            return;
        }
        at[0] = static_cast<char>('0' + decimals / 100000000);
        const std::uint64_t eight = eight_digits(decimals % 100000000);
        std::memcpy(at + 1, &eight, 8);
        at[9] = 0;
        return;
    }
    const char* sign = (v < 0 && whole == 0) ? "-" : "";
    if (plain)
        std::snprintf(out, 100, "%s%ld.%09lu", sign, whole, decimals);
    else
        std::snprintf(out, 100, "%s%ld.%09luE%d", sign, whole, decimals, exponent);
}

char* FLOATTOSTRING(char* out, double value, int digits) {
    if (!out) return out;
    char whole[400];
    const double mag = std::fabs(value);
    double ip = std::floor(mag);
    std::snprintf(whole, sizeof whole, "%.0f", ip);
    std::string s = value < 0 ? "-" : "";
    const std::string w = mag < 1 ? std::string() : std::string(whole);
    if (digits > 0 && static_cast<int>(w.size()) > digits) {
        s += w.substr(0, static_cast<std::size_t>(digits - 1));
        std::strcpy(out, s.c_str());
        return out;
    }
    s += w;
    char frac[32];
    std::snprintf(frac, sizeof frac, "%.15f", mag - ip);
    const char* point = std::strchr(frac, '.');
    s += point ? point : ".000000000000000";
    std::strcpy(out, s.c_str());
    return out;
}

int field_text(tagJOBREC* job, DrawContext* dc, CPrintInfo* info, tagOBJNODE* node,
               tagSECNODE* section) {
    const FoundObject* found = found_object(job, node, section);
    if (!found) return 0;
    tagTPLOBJREC* rec = found->object.record;
    tagEVALREC* ev = found->object.eval;
    win::RECT rect{ev->rect.left, ev->rect.top, ev->rect.right, ev->rect.bottom};
    if (rec->kind == rpt::kKindTextBlock) {
        std::string text(rpt::far_text(reinterpret_cast<rpt::tagTEXTBLOCKREC*>(rec)->text.v));
        if (!text.empty()) record_text(job, dc, info, node, rect, std::move(text), 0, 0);
        return 0;
    }
    if (!found->source) return 0;
    tagEVALREC* se = found->field.eval;
    const bool aggregate = se->aggFlag == 0x8000;
    if (rec->kind == rpt::kKindCalcBox) {
        const SHORT cls =
            reinterpret_cast<const rpt::tagCALCFIELDREC*>(found->field.record)->calcClass;
        if (!se->loaded && (cls == 2 || cls == 3)) return 0;
    } else if (!se->loaded) {
        return 0;
    }
    const WORD role = found->sectionRecord ? found->sectionRecord->role : 0;
    const bool footer = (role & rpt::kRoleGroup) && (role & rpt::kRoleFooter);
    const bool previous = footer && !aggregate;
    const double value = previous ? se->prevValue : se->value;
    const FARPTR text_p = previous ? se->prevText : se->text.v;
    const SHORT type = data_type_of(found->field.record);
    const char* picture = rec->picture;
    // The value text, written to `buf` (each writer ends it with its zero)
    // or, for a text field with a picture, to `copy`, and the type the
    // formatter takes it as; the text shown: the formatter's in `formatted`,
    // or a text field's own in its block, or in `copy` where the block has
    // no zero after it.
    char buf[100];
    buf[0] = 0;
    const char* value_text = buf;
    SHORT format_as = type;
    Formatted formatted;
    std::string copy;
    std::string_view shown;
    bool measure = false;
    switch (type) {
        case 3:
        case 5:
        case 11:
            std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(static_cast<int32_t>(value)));
            red_test(ev, picture, value);
            break;
        case 4:
        case 6:
            std::snprintf(buf, sizeof buf, "%d", static_cast<int>(static_cast<int16_t>(value)));
            red_test(ev, picture, value);
            break;
        case 7:
        case 8:
        case 9:
        case 13:
            real_to_value_text(value, buf);
            red_test(ev, picture, value);
            break;
        case 12:
            if (value != 0) real_to_value_text(value, buf);
            break;
        case 14:
            real_to_value_text(value, buf);
            format_as = 12;
            break;
        case 15:
            real_to_value_text(value, buf);
            format_as = 4;
            break;
        case 1:
        case 2:
        case 10:
        case 16: {
            if (!text_p) return 0;
            const std::string_view whole = rpt::far_text(text_p);
            std::string_view t = whole;
            while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
            measure = true;
            if (picture[0]) {
                copy.reserve(t.size() + 1);
                copy.assign(t).push_back('.');
                value_text = copy.c_str();
                format_as = 3;
                break;
            }
            value_text = nullptr;
            if (t.size() < whole.size() || t.size() == rpt::far_size(text_p))
                shown = copy.assign(t);
            else
                shown = t;  // the block's zero follows it
            break;
        }
        default:
            return 0;
    }
    if (value_text) shown = format(value_text, picture, format_as, formatted);
    int result = 0;
    if (measure && !shown.empty()) {
        win::RECT onpage = rect;
        const int dy = run().y + info->m_rectDraw.top;
        onpage.top += dy;
        onpage.bottom += dy;
        onpage.left += info->m_rectDraw.left;
        onpage.right += info->m_rectDraw.left;
        PrintState* st = state_of(job);
        DSTEXTWRAP wrap{};
        // Only rich text reads what is set up for it here.
        DSRTFSTUFF rtf{};
        calc_text_wrap(job, dc, {rec, ev, found->field.record, shown, type == 16 ? &rtf : nullptr},
                       &onpage, st->bottomLimit + info->m_rectDraw.top, &wrap);
        if (wrap.canGrow) {
            grow(node, ev->rect.top + wrap.totalHeight - ev->designRect.bottom, section);
            ev->rect.bottom = static_cast<SHORT>(ev->rect.top + wrap.fittingHeight);
            rect.bottom = ev->rect.bottom;
        }
        result = wrap.breakOffset;
    }
    if (!shown.empty()) {
        DisplayItem* item =
            record_text(job, dc, info, node, rect, shown, ev->resume, ev->remaining);
        // The page shows the text up to where it stopped fitting.
        if (item && result > 0) item->textLimit = result;
    }
    return result;
}

namespace {

// The row of pages an ordinary page starts: its continuation pages follow it.
int first_of_row() {
    PrintRun& r = run();
    int i = r.current.index();
    while (i > 0 && (*r.pages)[static_cast<std::size_t>(i)].continuation) --i;
    return i;
}

// Makes page `index` of the table current, appending continuation pages with
// the page header's and page footer's backgrounds up to it.
void reach_page(tagJOBREC* job, CPrintInfo* info, int index) {
    PrintRun& r = run();
    PrintState* st = state_of(job);
    while (static_cast<int>(r.pages->size()) <= index) {
        const int y = r.y;
        append_page();
        PageEntry* p = current_page();
        p->continuation = 1;
        p->complete = 1;
        for (FARPTR s : {st->pageHeader, st->pageFooter}) {
            tagSECNODE* sec = section_of(s);
            if (!sec || !sec->record || !sec->record->visible) continue;
            r.y = s == st->pageFooter ? st->bottomLimit : 0;
            const FARPTR placing = st->placing;
            st->placing = s;
            const SHORT recorded = st->objectRecorded;
            record_item(job, kItemSection, s,
                        {0, 0, info->m_rectDraw.right - info->m_rectDraw.left, sec->height},
                        std::string());
            st->objectRecorded = recorded;
            st->placing = placing;
        }
        r.y = y;
    }
    r.current.set(r.pages.get(), index);
}

int text_width(DrawContext* dc, tagOBJNODE* node, std::string_view text) {
    tagEVALREC* ev = node->eval.get();
    win::HGDIOBJ old = 0;
    if (ev && ev->font) old = win::SelectObject(dc->out, ev->font->object);
    const int w =
        win::LOWORD(win::GetTextExtent(dc->out, text.data(), static_cast<int>(text.size())));
    if (old) win::SelectObject(dc->out, old);
    return w;
}

}  // namespace

// A text that reaches past the right edge of the page spreads over the row
// of pages to the right.
DisplayItem* record_text_across(tagJOBREC* job, DrawContext* dc, CPrintInfo* info, tagOBJNODE* node,
                                tagEVALREC* ev, win::RECT rect, std::string_view text, int resume,
                                int remaining) {
    const int W = info->m_rectDraw.right, L = info->m_rectDraw.left;
    PrintRun& r = run();
    ev->continuation = 1;
    const int first = first_of_row();
    const int d = std::max(1, rect.left / W);
    DisplayItem* last = nullptr;
    if (rect.left + L >= d * W) {
        reach_page(job, info, first + d);
        const int width = rect.right - rect.left;
        rect.left -= d * W;
        rect.right -= d * W;
        if (rect.left < 0) rect = {0, rect.top, width > L ? width - L : width, rect.bottom};
    }
    if (rect.left + L < W && rect.right + L > W) {
        int room = W - (rect.left + L);
        const SHORT align = node->record->alignment;
        std::size_t n = 0;
        while (n < text.size() && text_width(dc, node, text.substr(0, n + 1)) <= room) ++n;
        if (align == 1 || align == 2) {
            const int w = text_width(dc, node, "W");
            const std::size_t off =
                w > 0 ? static_cast<std::size_t>((rect.right - rect.left) / w) : 0;
            n = n > off ? n - off : 0;
        }
        if (n >= text.size()) {
            last = record_one(job, node, ev, rect, text, resume, remaining);
        } else {
            record_one(job, node, ev, {rect.left, rect.top, W - L, rect.bottom}, text.substr(0, n),
                       resume, remaining);
            reach_page(job, info, r.current.index() + 1);
            const std::string_view rest = text.substr(n);
            last = record_one(job, node, ev, {0, rect.top, text_width(dc, node, rest), rect.bottom},
                              rest, 0, 0);
        }
    } else {
        last = record_one(job, node, ev, rect, text, resume, remaining);
    }
    r.current.set(r.pages.get(), first);
    ev->continuation = 0;
    return last;
}

FARPTR copy_text_into(FARPTR block, std::string_view text) {
    // Texts are read up to their zero, so a block with room serves again.
    char* bytes = (block & 0xFFFF) == 0 ? at<char>(block) : nullptr;
    if (bytes && rpt::far_size(block) > text.size()) {
        // An empty text may have no bytes at all to copy from.
        if (!text.empty()) std::memmove(bytes, text.data(), text.size());
        bytes[text.size()] = 0;
        return block;
    }
    rpt::far_free(block);
    return rpt::far_strdup(text);
}

namespace {

// Copies a field's text into its previous text's block, as copy_text_into
// would, when both blocks are as they were kept: the text is measured and
// copied without resolving either block. False when something changed.
bool save_kept_text(const RecordObjects::Previous& kept, const tagEVALREC* ev) {
    const ResolvedBlock& text = kept.text;
    const ResolvedBlock& prev = kept.prevText;
    if (kept.changes != rpt::far_changes() || ev->text.v != text.block ||
        ev->prevText != prev.block || !text.at || !prev.at || (prev.block & 0xFFFF) != 0)
        return false;
    const void* end = std::memchr(text.at, 0, text.room);
    const std::size_t n =
        end ? static_cast<std::size_t>(static_cast<const char*>(end) - text.at) : text.room;
    if (prev.room <= n) return false;
    std::memmove(prev.at, text.at, n);
    prev.at[n] = 0;
    return true;
}

}  // namespace

void save_previous_values(tagJOBREC* job) {
    save_previous_values(record_objects(job));
}

void save_previous_values(RecordObjects& objects) {
    for (RecordObjects::Previous& kept : objects.values) {
        tagEVALREC* ev = kept.eval;
        ev->prevValue = ev->value;
        if (!ev->text.v && !ev->prevText) continue;
        if (save_kept_text(kept, ev)) continue;
        if (ev->text) {
            ev->prevText = copy_text_into(ev->prevText, rpt::far_text(ev->text.v));
        } else if (ev->prevText) {
            rpt::far_free(ev->prevText);
            ev->prevText = 0;
        }
        kept = {ev, rpt::far_changes(), ResolvedBlock::of(ev->text.v),
                ResolvedBlock::of(ev->prevText)};
    }
}

}  // namespace lyt
