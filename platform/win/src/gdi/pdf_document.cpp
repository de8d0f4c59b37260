// The PDF file's own structure: objects, streams, the xref table and trailer.
#include "pdf_document.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

namespace win::gdi::pdf {
namespace {

// A font file deflated once for every document of the process.
struct PackedFont {
    bool loaded = false;
    std::string data;
    std::size_t length = 0;  // of the file before deflating
};

// The file is read and deflated the first time a path is asked for; later calls return the same
// entry. A std::map does not move its elements when others are added, so the reference handed out
// stays valid while more fonts are packed.
const PackedFont& packed_font(const std::string& path) {
    static std::map<std::string, PackedFont> cache;
    PackedFont& p = cache[path];
    if (p.loaded) return p;
    p.loaded = true;
    std::ifstream in(path, std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    p.length = file.size();
    p.data = deflate(file, Z_BEST_COMPRESSION);
    return p;
}

// The bits are those a font descriptor's /Flags uses. A fixed-pitch italic font without serifs
// gets 32 + 1 + 64 = 97.
int font_flags(const FontProgram& f) {
    int flags = 32;  // non-symbolic: codes name their characters
    if (f.fixed_pitch) flags |= 1;
    if (f.serif) flags |= 2;
    if (f.italic_angle != 0) flags |= 64;
    return flags;
}

// Thousandths of the em.
int per_mille(const FontProgram& f, int units) {
    // The factor 1000.0 makes the product a double, so it cannot overflow an int. 1434 units of a
    // 2048-unit em are 700.2 and become 700.
    return static_cast<int>(std::lround(units * 1000.0 / f.units_per_em));
}

// Both the encoding and the character map test codes with this, so a code shown as the missing
// glyph also has no character in the map. A zero, the default of an entry nobody filled in, counts
// as a control too.
bool is_control(char32_t u) {
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

// WinAnsiEncoding, less the codes that stand for no character on the
// desktop: those show the font's missing glyph, as the desktop does.
std::string encoding(const FontProgram& f) {
    std::string missing;
    // Each missing code is written with its own number, since /Differences counts on from the last
    // number given. Code 129 standing for U+0081 adds " 129 /.notdef".
    for (int c = kFirstCode; c <= kLastCode; ++c) {
        if (!is_control(f.unicode[static_cast<std::size_t>(c)])) continue;
        missing += ' ';
        put(missing, c);
        missing += " /.notdef";
    }
    if (missing.empty()) return "/WinAnsiEncoding";
    return "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [" + missing + " ] >>";
}

// Writes the highest digit first, padded with zeros to the given width: 0x20AC in four digits
// gives 20AC, and 0x41 gives 0041.
void put_hex(std::string& out, unsigned value, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i) out += kHex[(value >> (4 * i)) & 0xF];
}

// The characters of the codes, for text taken out of the page.
std::string to_unicode_cmap(const FontProgram& f) {
    std::string s =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    // The codes are gathered first because each block states its number of entries ahead of them.
    // With 220 codes left the blocks hold 100, 100 and 20.
    std::vector<int> codes;
    for (int c = kFirstCode; c <= kLastCode; ++c)
        if (!is_control(f.unicode[static_cast<std::size_t>(c)])) codes.push_back(c);
    // At most a hundred entries to a block.
    for (std::size_t at = 0; at < codes.size(); at += 100) {
        const std::size_t n = std::min<std::size_t>(100, codes.size() - at);
        put(s, static_cast<int>(n));
        s += " beginbfchar\n";
        for (std::size_t i = at; i < at + n; ++i) {
            const auto c = static_cast<std::size_t>(codes[i]);
            s += '<';
            put_hex(s, static_cast<unsigned>(c), 2);
            s += "> <";
            put_hex(s, static_cast<unsigned>(f.unicode[c]), 4);
            s += ">\n";
        }
        s += "endbfchar\n";
    }
    s += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return s;
}

}  // namespace

// std::to_chars ignores the locale, so no grouping marks can get into the file. Sixteen characters
// hold any 32-bit int, sign included.
void put(std::string& out, int value) {
    char b[16];
    const auto r = std::to_chars(b, b + sizeof b, value);
    out.append(b, r.ptr);
}

void put(std::string& out, double value) {
    // Rounding comes first, so that a value that is whole to three decimals takes the integer
    // path: 611.9999 becomes 612000 thousandths and is written 612. A tiny negative such as
    // -0.0001 becomes 0 there, not -0. The limit of 2e9 keeps the quotient well inside an int.
    const double rounded = std::round(value * 1000.0);
    if (std::fabs(rounded) < 2e9) {
        const long long thousandths = static_cast<long long>(rounded);
        if (thousandths % 1000 == 0) {
            put(out, static_cast<int>(thousandths / 1000));
            return;
        }
    }
    char b[32];
    auto r = std::to_chars(b, b + sizeof b, rounded / 1000.0, std::chars_format::fixed, 3);
    char* end = r.ptr;
    while (end > b && end[-1] == '0') --end;
    // With three decimals asked for there is a point in the text, and it stops the loop above
    // before zeros of the whole part are reached. 2.5 goes from 2.500 to 2.5, and 3000000 from
    // 3000000.000 to 3000000 once the point is dropped here.
    if (end > b && end[-1] == '.') --end;
    out.append(b, end);
}

void put(std::string& out, std::initializer_list<int> values) {
    bool first = true;
    for (int v : values) {
        if (!first) out += ' ';
        put(out, v);
        first = false;
    }
}

// Gives a complete zlib stream, as /FlateDecode expects, or an empty string when zlib cannot be
// set up.
std::string deflate(std::string_view data, int level) {
    z_stream z{};
    if (deflateInit(&z, level) != Z_OK) return {};
    // deflateBound is the worst case for this input and level, so one call with Z_FINISH has room
    // to end the stream. The string is cut to the bytes really produced afterwards.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    ::deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Document::Document(Sink sink) : sink_(std::move(sink)) {
    // Slots for object 0, which heads the list of free objects, and for 1 and 2, whose numbers are
    // fixed from the start although finish() writes them last.
    offsets_.resize(3, 0);
    // The comment of bytes above 127 tells programs that move the file to treat it as binary.
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

// Every byte of the file has to pass through here, as written_ is the source of the offsets in the
// xref table. After the first refusal the sink is not called again, but counting goes on; callers
// can carry on and learn of the failure from end_page() or finish().
void Document::write(std::string_view s) {
    written_ += s.size();
    if (!failed_ && !sink_(s)) failed_ = true;
}

// Must be called right before the object's body is written, since the current position becomes its
// offset. Objects may come in any order of number: with three slots, object 7 grows the table to
// eight and leaves 3 to 6 at zero until they are written.
void Document::begin_object(int number) {
    if (offsets_.size() <= static_cast<std::size_t>(number))
        offsets_.resize(static_cast<std::size_t>(number) + 1, 0);
    offsets_[static_cast<std::size_t>(number)] = written_;
    std::string head;
    put(head, number);
    head += " 0 obj\n";
    write(head);
}

// The stream is deflated as a whole before anything is written, because /Length stands ahead of
// the data. The dictionary comes without its brackets and is taken by value, as the filter is
// added to it.
void Document::write_stream(int number, std::string dictionary, std::string_view data,
                            bool deflated, int level) {
    begin_object(number);
    std::string packed;
    if (deflated) {
        packed = deflate(data, level);
        // From here data views packed, which therefore has to live until the last write below.
        data = packed;
        dictionary += " /Filter /FlateDecode";
    }
    std::string head = "<<" + dictionary + " /Length ";
    put(head, static_cast<int>(data.size()));
    head += " >>\nstream\n";
    write(head);
    write(data);
    // The line break before endstream is not part of the data and is not counted in /Length.
    write("\nendstream\nendobj\n");
}

// Compares addresses, which works because the fonts and patterns live in maps whose elements stay
// where they are. The list keeps the order of first use.
void Document::use(std::vector<const Resource*>& used, const Resource* r) {
    for (const Resource* u : used)
        if (u == r) return;
    used.push_back(r);
}

// Resets what belongs to one page. Fonts and patterns of the document stay known, so a later page
// refers to the same objects. A page of 612 by 792 points gets the box [0 0 612 792].
void Document::begin_page(double width_pt, double height_pt) {
    content_.clear();
    images_.clear();
    page_fonts_.clear();
    page_patterns_.clear();
    page_box_ = "[0 0 ";
    put(page_box_, width_pt);
    page_box_ += ' ';
    put(page_box_, height_pt);
    page_box_ += ']';
}

SizedFont Document::font(const void* key, const FontProgram& program,
                         const std::array<int, 256>& advance, double size) {
    // The key alone decides which font this is: when it is known already, program, advance and
    // size are not looked at again.
    auto [it, added] = fonts_.try_emplace(key);
    Font& f = it->second;
    if (added) {
        f.res.name = "F" + std::to_string(fonts_.size());
        // Only numbers are reserved here; finish() writes the objects. It reads the program
        // through the pointer kept below, so the program must outlive that call.
        f.res.object = new_object();
        // An advance of 7 at size 13 gives 538.462 thousandths. The rounding to three decimals
        // matches what put() writes, so the widths handed to the caller are the ones in the file.
        // A size of zero or less gives zero widths.
        f.program = &program;
        // Widths that make each code advance exactly as the desktop measures it.
        for (int c = kFirstCode; c <= kLastCode; ++c)
            f.widths[static_cast<std::size_t>(c)] =
                size > 0 ? std::round(advance[static_cast<std::size_t>(c)] * 1e6 / size) / 1000.0
                         : 0;
        // Fonts of several keys can share one program; the descriptor, the embedded file and the
        // character map are then written once for all of them.
        if (!font_files_.count(&program)) {
            FontFile& objects = font_files_[&program];
            objects.descriptor = new_object();
            objects.file = new_object();
            objects.to_unicode = new_object();
        }
    }
    // Needed for known fonts as well, since each page lists its own resources.
    use(page_fonts_, &f.res);
    return SizedFont{f.res.name, &f.widths};
}

std::string_view Document::image(int width, int height, std::string_view rgb,
                                 std::string_view alpha) {
    std::string size = " /Width ";
    put(size, width);
    size += " /Height ";
    put(size, height);
    size += " /BitsPerComponent 8";
    // Zero can mean no mask because new_object() starts at 3. The mask is written as a whole
    // object before the image's own begins, as one object cannot be written inside another.
    int mask = 0;
    if (!alpha.empty()) {
        mask = new_object();
        write_stream(mask, " /Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceGray",
                     alpha, true, Z_BEST_SPEED);
    }
    const int object = new_object();
    std::string dict = " /Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceRGB";
    if (mask) {
        dict += " /SMask ";
        put(dict, mask);
        dict += " 0 R";
    }
    write_stream(object, dict, rgb, true, Z_BEST_SPEED);
    // The count runs on through the document, so image names do not repeat from page to page. The
    // view returned points into images_, which the next image may move and begin_page() empties;
    // use the name before either.
    images_.push_back(Resource{"Im" + std::to_string(++image_count_), object});
    return images_.back().name;
}

std::string_view Document::pattern(const std::string& key, int step,
                                   const std::array<double, 6>& matrix, std::string_view cell) {
    // As with fonts, the key decides: step, matrix and cell matter only on its first use, when the
    // pattern is written. The name returned lies in the map and stays valid as long as the
    // document.
    auto [it, added] = patterns_.try_emplace(key);
    if (added) {
        it->second.name = "P" + std::to_string(patterns_.size());
        it->second.object = new_object();
        std::string dict = " /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [";
        // The box and both steps are the same size, so the tiles meet without gap or overlap. The
        // empty /Resources means a cell can use no fonts or images.
        put(dict, {0, 0, step, step});
        dict += "] /XStep ";
        put(dict, step);
        dict += " /YStep ";
        put(dict, step);
        dict += " /Resources << >> /Matrix [";
        for (std::size_t i = 0; i < matrix.size(); ++i) {
            if (i) dict += ' ';
            put(dict, matrix[i]);
        }
        dict += ']';
        write_stream(it->second.object, dict, cell, false, 0);
    }
    use(page_patterns_, &it->second);
    return it->second.name;
}

bool Document::end_page() {
    // The page's content waits in content_ until now, which is what lets images and patterns be
    // written as objects of their own while the page is being drawn.
    const int contents = new_object();
    // Plain: deflating the text of a page would cost more than all the rest
    // of writing it.
    write_stream(contents, "", content_, false, 0);
    const int page = new_object();
    begin_object(page);
    std::string s = "<< /Type /Page /Parent 2 0 R /MediaBox " + page_box_ + " /Contents ";
    put(s, contents);
    s += " 0 R /Resources << /ProcSet [/PDF /Text /ImageB /ImageC]";
    auto list = [&s](const char* kind, const auto& resources) {
        if (resources.empty()) return;
        s += " /";
        s += kind;
        s += " <<";
        for (const auto& r : resources) {
            const Resource& res = *r;
            s += " /" + res.name + ' ';
            put(s, res.object);
            s += " 0 R";
        }
        s += " >>";
    };
    list("Font", page_fonts_);
    list("Pattern", page_patterns_);
    // Images are held by value, while the lambda expects pointers as the other two lists have
    // them.
    std::vector<const Resource*> images;
    for (const Resource& r : images_) images.push_back(&r);
    list("XObject", images);
    s += " >> >>\nendobj\n";
    write(s);
    // The order of this list is the order of the pages in the file.
    pages_.push_back(page);
    content_.clear();
    return !failed_;
}

// Call once, after the last end_page(). Everything whose number was reserved earlier is written
// here, and the xref table has to come last because it needs the offsets of all the others.
bool Document::finish(int copies) {
    for (const auto& [key, font] : fonts_) {
        const FontProgram& f = *font.program;
        begin_object(font.res.object);
        // The codes 32 and 255 are spelled out here and must change together with kFirstCode and
        // kLastCode, which drive the list of widths.
        std::string s = "<< /Type /Font /Subtype /TrueType /BaseFont /" + f.postscript_name +
                        " /FirstChar 32 /LastChar 255 /Widths [";
        for (int c = kFirstCode; c <= kLastCode; ++c) {
            if (c > kFirstCode) s += ' ';
            put(s, font.widths[static_cast<std::size_t>(c)]);
        }
        const FontFile& objects = font_files_[&f];
        s += "] /Encoding " + encoding(f) + " /FontDescriptor ";
        put(s, objects.descriptor);
        s += " 0 R /ToUnicode ";
        put(s, objects.to_unicode);
        s += " 0 R >>\nendobj\n";
        write(s);
    }
    for (const auto& [program, objects] : font_files_) {
        const FontProgram& f = *program;
        const PackedFont& file = packed_font(f.path);
        begin_object(objects.descriptor);
        std::string s = "<< /Type /FontDescriptor /FontName /" + f.postscript_name + " /Flags ";
        put(s, font_flags(f));
        s += " /FontBBox [";
        for (std::size_t i = 0; i < 4; ++i) {
            if (i) s += ' ';
            put(s, per_mille(f, f.bbox[i]));
        }
        s += "] /ItalicAngle ";
        put(s, f.italic_angle);
        s += " /Ascent ";
        put(s, per_mille(f, f.ascent));
        s += " /Descent ";
        // The descent is negated because the descriptor measures upwards from the baseline: 434
        // units of a 2048-unit em become -212.
        put(s, -per_mille(f, f.descent));
        s += " /CapHeight ";
        put(s, per_mille(f, f.cap_height));
        s += " /StemV 80 /FontFile2 ";
        put(s, objects.file);
        s += " 0 R >>\nendobj\n";
        write(s);
        begin_object(objects.file);
        // Written by hand instead of through write_stream(), as the cached data is deflated
        // already. /Length1 is the size of the font before deflating, /Length that of the bytes in
        // the file.
        std::string head = "<< /Length1 ";
        put(head, static_cast<int>(file.length));
        head += " /Filter /FlateDecode /Length ";
        put(head, static_cast<int>(file.data.size()));
        head += " >>\nstream\n";
        write(head);
        write(file.data);
        write("\nendstream\nendobj\n");
        write_stream(objects.to_unicode, "", to_unicode_cmap(f), false, 0);
    }
    begin_object(2);
    std::string s = "<< /Type /Pages /Kids [";
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (i) s += ' ';
        put(s, pages_[i]);
        s += " 0 R";
    }
    s += "] /Count ";
    put(s, static_cast<int>(pages_.size()));
    s += " >>\nendobj\n";
    write(s);
    begin_object(1);
    if (copies > 1) {
        // The copy count is a viewer preference of version 1.7, which the
        // catalogue then names over the header's 1.4.
        std::string catalog =
            "<< /Type /Catalog /Version /1.7 /Pages 2 0 R /ViewerPreferences << /NumCopies ";
        put(catalog, copies);
        catalog += " >> >>\nendobj\n";
        write(catalog);
    } else {
        write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    }
    // Taken before the table is written: startxref must give the position of the word xref itself.
    const std::size_t xref = written_;
    const int count = next_object_;
    // Gives each number handed out a slot, as the table is one unbroken run from object 0.
    offsets_.resize(static_cast<std::size_t>(count), 0);
    std::string table = "xref\n0 ";
    put(table, count);
    table += "\n0000000000 65535 f \n";
    for (int i = 1; i < count; ++i) {
        // Ten digits of offset, zero-filled.
        char digits[24];
        const auto r =
            std::to_chars(digits, digits + sizeof digits, offsets_[static_cast<std::size_t>(i)]);
        table.append(static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, 10 - (r.ptr - digits))),
                     '0');
        table.append(digits, r.ptr);
        // An entry must be exactly 20 bytes, so the blank before the line break matters. Offset
        // 1234 gets six zeros in front and reads 0000001234 00000 n.
        table += " 00000 n \n";
    }
    table += "trailer\n<< /Size ";
    // /Size is the highest object number plus one, which is the next number to be given out.
    put(table, count);
    table += " /Root 1 0 R >>\nstartxref\n";
    char digits[24];
    table.append(digits, std::to_chars(digits, digits + sizeof digits, xref).ptr);
    table += "\n%%EOF\n";
    write(table);
    return !failed_;
}

}  // namespace win::gdi::pdf
