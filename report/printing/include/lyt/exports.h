// The exported functions of LYT, the page building and printing library,
// with the C names a host's print view binds them by. The library's exports
// are defined against these declarations, so every caller that includes this
// file sees the signatures the library was built with.
#pragma once

#include "lyt/records.h"

extern "C" {
int LYTONPREPAREPRINTING(rpt::DWORD job, lyt::CPrintInfo* info, lyt::tagPRINTREQREC* request);
int LYTONBEGINPRINTING(rpt::DWORD job, lyt::CDC* dc, lyt::CPrintInfo* info);
int LYTONPREPAREDC(rpt::DWORD job, lyt::CDC* dc, lyt::CPrintInfo* info);
int LYTONPRINT(rpt::DWORD job, lyt::CDC* dc, lyt::CPrintInfo* info);
int LYTONENDPRINTING(rpt::DWORD job, lyt::CDC* dc, lyt::CPrintInfo* info);
int BUILDPAGES(rpt::tagJOBREC* job, void* dc, lyt::CPrintInfo* info);
int CBLOADRECDATA(rpt::WORD, rpt::WORD, rpt::WORD, rpt::WORD, rpt::WORD, rpt::WORD, rpt::WORD,
                  void* node);
int CBLOADFLDDATA(void* record);
rpt::SHORT HVTCALCTEXTWRAP(rpt::tagJOBREC* job, void* dc, rpt::tagOBJNODE* object,
                           rpt::tagSECNODE* section, const win::RECT* rect, int bottom,
                           const char* text, lyt::DSTEXTWRAP* wrap, lyt::DSRTFSTUFF* rtf);
rpt::SHORT HVTDRAWTEXT(void* dc, win::HBRUSH brush, rpt::WORD flags, const win::RECT* rect,
                       int bottom, int alignment, const char* text, lyt::DSTEXTWRAP* wrap,
                       lyt::DSRTFSTUFF* rtf);
int HVTENDOFLINE(const char* text, int limit, int start);
int HVTNEXTLINE(const char* text, int limit, int offset);
int HVTCLIPLINE(void* dc, const int* widths, int width, int tab_width, const char* text, int start,
                int end);
char* FLOATTOSTRING(char* out, double value, int digits);
}
