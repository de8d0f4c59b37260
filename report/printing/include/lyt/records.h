// The records of LYT, the page building and printing library: what a host's
// print view hands to the print exports (its print information, device
// context and print request), the text wrap records and the drawing context.
#pragma once

#include "reporting/records.h"
#include "reporting/rich_text.h"
#include "win/types.h"

namespace lyt {

using rpt::BYTE;
using rpt::DWORD;
using rpt::SHORT;
using rpt::WORD;

// The view's print information, as the framework's print loop keeps it.
struct CPrintInfo {
    int m_bPreview = 0;           // a preview draws on the screen, not the printer
    int m_bContinuePrinting = 1;  // written by LYTONPREPAREDC
    unsigned m_nCurPage = 1;      // the page asked for, from 1
    unsigned m_nMaxPage = 0xFFFF;
    unsigned m_nFromPage = 1;  // first page of the print range of the print dialog
    win::RECT m_rectDraw{};    // the drawing rectangle of the page, device units
    void SetMaxPage(unsigned page) { m_nMaxPage = page; }
};

// The view's device context: the output and the attribute handles.
struct CDC {
    win::HDC m_hDC = 0;
    win::HDC m_hAttribDC = 0;
};

#pragma pack(push, 1)
// The host's print request.
struct tagPRINTREQREC {
    WORD unused0;
    WORD printToFile;
    char path[260];
    WORD statusWindow;
};
static_assert(sizeof(tagPRINTREQREC) == 266);

#pragma pack(pop)

// HVTDRAWTEXT flags.
constexpr WORD kDrawRichText = 0x1;
constexpr WORD kDrawText = 0x4;

// The drawing context of one LYTONPRINT call (the host's output and
// attribute device contexts), and the wrap and rich-text records, shared with
// the rich-text control.
using rpt::DrawContext;
using rpt::DSRTFSTUFF;
using rpt::DSTEXTWRAP;

}  // namespace lyt
