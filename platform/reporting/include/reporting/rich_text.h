// The rich-text control the report printer hands rich text (data type 16)
// to: DRAWRICHTEXT measures and draws RTF text with its formatting (bold,
// italic, underline, font face and size, colour, paragraphs and their
// alignment), and fills the wrap record as the plain text engine does. Offsets
// in the wrap record count bytes of the RTF text, so a text continued on the
// next page resumes where it broke, with the formatting in force there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reporting/records.h"
#include "win/types.h"

namespace rpt {

#pragma pack(push, 1)
// The wrap result shared by the text engine and the rich-text control.
struct DSTEXTWRAP {
    SHORT canGrow;
    SHORT start;
    SHORT end;
    SHORT breakOffset;
    SHORT totalHeight;
    SHORT fittingHeight;
};

// The rich-text drawing context.
struct DSRTFSTUFF {
    void* dc;  // the drawing context (DrawContext)
    SHORT resolution;
    SHORT zero;
    WORD font;
};
#pragma pack(pop)

// The drawing context of the report printer: the output and the attribute
// device contexts. The rich-text control draws on the output.
struct DrawContext {
    win::HDC out = 0;
    win::HDC attrib = 0;
};

// ---- the text as read -----------------------------------------------------
struct RichFormat {
    bool bold = false, italic = false, underline = false;
    int half_points = 0;  // 0: the base size
    int colour = 0;       // index into the colour table; 0 the text colour
    int font = -1;        // index into the font table; -1 the base face
    bool operator==(const RichFormat&) const = default;
};

struct RichChar {
    char c;
    std::uint16_t format;  // index into RichText::formats
    int source;            // offset of the character in the RTF text
};

struct RichParagraph {
    int alignment = 0;               // 0 left, 1 centre, 2 right (justified reads as left)
    std::size_t begin = 0, end = 0;  // characters [begin, end)
};

struct RichText {
    std::vector<RichChar> chars;
    std::vector<RichParagraph> paragraphs;
    std::vector<RichFormat> formats;
    std::vector<std::string> faces;         // by font number
    std::vector<win::COLORREF> colours{0};  // entry 0: the text colour
    bool well_formed = true;                // groups balanced, nothing cut short
};

// Reads RTF text: groups, the font and colour tables, character and
// paragraph formatting, escapes. Unknown control words and the groups of
// destinations it does not show are skipped; unbalanced groups are closed or
// ignored (and the text is marked as not well formed). Text that is not RTF
// reads as plain text.
RichText read_rich_text(std::string_view text);

// Measures (measure_only) or measures and draws the text into the rectangle,
// down to `bottom` for a text that may grow; the fitting height.
SHORT DRAWRICHTEXT(const char* text, int measure_only, const win::RECT* rect, int bottom,
                   DSTEXTWRAP* wrap, DSRTFSTUFF* rtf);

}  // namespace rpt
