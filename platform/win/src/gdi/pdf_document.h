// A PDF file written object by object: pages with one content stream each,
// embedded TrueType fonts, images and tiling patterns, an xref table at the end.
// It knows nothing of device contexts; the printer's page drawing writes
// its content through it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace win::gdi::pdf {

// Numbers as PDF writes them: integers as they are, other values with at
// most three decimals and no trailing zeros.
void put(std::string& out, int value);
void put(std::string& out, double value);
// Numbers one after the other, a blank between them.
void put(std::string& out, std::initializer_list<int> values);

// The box of each byte's glyph in font units, y up: left, bottom, right, top;
// has false for glyphs that draw nothing. The extremes of the boxes: the
// least left, the most any glyph reaches right of its advance, the most top
// and the least bottom.
struct GlyphInk {
    std::array<std::array<int, 4>, 256> box{};
    std::array<bool, 256> has{};
    int left = 0;
    int over = 0;
    int top = 0;
    int bottom = 0;
};

// A TrueType font file and what its font descriptor says of it.
struct FontProgram {
    std::string path;
    std::string postscript_name;
    int units_per_em = 2048;
    int ascent = 0;  // font units
    int descent = 0;
    int cap_height = 0;
    std::array<int, 4> bbox{};
    double italic_angle = 0;
    bool fixed_pitch = false;
    bool serif = false;
    // Advance of each byte's glyph in font units (the desktop's code page).
    std::array<int, 256> advance{};
    // The glyphs' boxes, read from the font file when first asked for: only
    // text drawn on a printed page needs them.
    const GlyphInk& ink() const {
        if (!ink_) {
            ink_.emplace();
            if (read_ink) read_ink(*ink_);
        }
        return *ink_;
    }
    std::function<void(GlyphInk&)> read_ink;
    // The character each byte stands for, for text taken out of the page.
    std::array<char32_t, 256> unicode{};

  private:
    mutable std::optional<GlyphInk> ink_;
};

// A font at one size: the name it has on the page and the advance of each
// code as its /Widths state it, in thousandths of the size.
struct SizedFont {
    std::string_view name;
    const std::array<double, 256>* widths = nullptr;
};

// The first and last codes a font's /Widths describe; other codes are drawn
// with no advance of their own.
constexpr int kFirstCode = 32;
constexpr int kLastCode = 255;

class Document {
  public:
    // Takes every byte of the file in order; false when it could not be written.
    using Sink = std::function<bool(std::string_view)>;
    explicit Document(Sink sink);
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    void begin_page(double width_pt, double height_pt);
    // The content stream of the page being written.
    std::string& content() { return content_; }
    // A font on the page being written whose codes advance by advance[c] at
    // size (any units, the same for both), one font for each key.
    SizedFont font(const void* key, const FontProgram& program, const std::array<int, 256>& advance,
                   double size);
    // An image of width x height pixels, rgb three bytes a pixel, alpha (when
    // not empty) one byte a pixel as its soft mask. Written at once.
    std::string_view image(int width, int height, std::string_view rgb, std::string_view alpha);
    // A coloured tiling pattern: cell drawn in the BBox [0 0 step step],
    // matrix from pattern space to the page's default space. Patterns with
    // the same key are written once.
    std::string_view pattern(const std::string& key, int step, const std::array<double, 6>& matrix,
                             std::string_view cell);
    bool end_page();
    // Writes the fonts, the page tree, the catalogue and the xref table; a
    // document of more than one copy asks for them when it is printed.
    bool finish(int copies = 1);
    bool failed() const { return failed_; }

  private:
    struct Resource {
        std::string name;
        int object = 0;
    };
    int new_object() { return next_object_++; }
    void begin_object(int number);
    void write(std::string_view s);
    void write_stream(int number, std::string dictionary, std::string_view data, bool deflate,
                      int level);
    void use(std::vector<const Resource*>& used, const Resource* r);

    Sink sink_;
    bool failed_ = false;
    std::size_t written_ = 0;
    int next_object_ = 3;  // 1 is the catalogue, 2 the page tree
    std::vector<std::size_t> offsets_;
    std::vector<int> pages_;
    std::string content_;
    std::string page_box_;
    struct Font {
        Resource res;
        const FontProgram* program = nullptr;
        std::array<double, 256> widths{};
    };
    struct FontFile {
        int descriptor = 0;
        int file = 0;
        int to_unicode = 0;
    };
    std::map<const void*, Font> fonts_;
    std::map<const FontProgram*, FontFile> font_files_;
    std::map<std::string, Resource> patterns_;
    std::vector<Resource> images_;  // of the page being written
    std::vector<const Resource*> page_fonts_;
    std::vector<const Resource*> page_patterns_;
    int image_count_ = 0;
};

// Deflates data with zlib at the given level (1 fastest .. 9 smallest).
std::string deflate(std::string_view data, int level);

}  // namespace win::gdi::pdf
