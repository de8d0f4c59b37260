// LYT, the page building and printing library: its functions inside the
// library (exports.cpp gives them their C names, lyt/exports.h declares those).
#pragma once

#include "lyt/records.h"

namespace lyt {

int LYTONPREPAREPRINTING(DWORD job, CPrintInfo* info, tagPRINTREQREC* request);
int LYTONBEGINPRINTING(DWORD job, CDC* dc, CPrintInfo* info);
int LYTONPREPAREDC(DWORD job, CDC* dc, CPrintInfo* info);
int LYTONPRINT(DWORD job, CDC* dc, CPrintInfo* info);
int LYTONENDPRINTING(DWORD job, CDC* dc, CPrintInfo* info);
// Expects a DrawContext behind dc, not a CDC. Returns 1 once the report is finished, and 0 for a
// null argument or while pages remain, as when the report footer is put off to a page of its own.
int BUILDPAGES(rpt::tagJOBREC* job, void* dc, CPrintInfo* info);
// Ignores the seven words and copies no values: it only marks the objects of the node's table as
// loaded.
int CBLOADRECDATA(WORD, WORD, WORD, WORD, WORD, WORD, WORD, void* node);
// Called once per column; column 0 starts a record, and later columns reuse its list only when
// they come in turn.
int CBLOADFLDDATA(void* record);
// Section growth is measured from wrap's totalHeight, with rect and bottom both shifted by the
// drawing rectangle's top.
SHORT HVTCALCTEXTWRAP(rpt::tagJOBREC* job, void* dc, rpt::tagOBJNODE* object,
                      rpt::tagSECNODE* section, const win::RECT* rect, int bottom, const char* text,
                      DSTEXTWRAP* wrap, DSRTFSTUFF* rtf);
SHORT HVTDRAWTEXT(void* dc, win::HBRUSH brush, WORD flags, const win::RECT* rect, int bottom,
                  int alignment, const char* text, DSTEXTWRAP* wrap, DSRTFSTUFF* rtf);
int HVTENDOFLINE(const char* text, int limit, int start);
int HVTNEXTLINE(const char* text, int limit, int offset);
int HVTCLIPLINE(void* dc, const int* widths, int width, int tab_width, const char* text, int start,
                int end);
char* FLOATTOSTRING(char* out, double value, int digits);

}  // namespace lyt
