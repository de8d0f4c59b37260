// Exported functions of LYT: each forwards to the library and lets no
// exception out.
#include "lyt/lyt.h"
#include "qv/export.h"

using namespace lyt;

QV_EXPORT int LYTONPREPAREPRINTING(DWORD job, CPrintInfo* info, tagPRINTREQREC* request) {
    try {
        return lyt::LYTONPREPAREPRINTING(job, info, request);
    } catch (...) {
        return 0;
    }
}

QV_EXPORT int LYTONBEGINPRINTING(DWORD job, CDC* dc, CPrintInfo* info) {
    try {
        return lyt::LYTONBEGINPRINTING(job, dc, info);
    } catch (...) {
        return 0;
    }
}

QV_EXPORT int LYTONPREPAREDC(DWORD job, CDC* dc, CPrintInfo* info) {
    try {
        return lyt::LYTONPREPAREDC(job, dc, info);
    } catch (...) {
        return -1;
    }
}

QV_EXPORT int LYTONPRINT(DWORD job, CDC* dc, CPrintInfo* info) {
    try {
        return lyt::LYTONPRINT(job, dc, info);
    } catch (...) {
        return -1;
    }
}

QV_EXPORT int LYTONENDPRINTING(DWORD job, CDC* dc, CPrintInfo* info) {
    try {
        return lyt::LYTONENDPRINTING(job, dc, info);
    } catch (...) {
        return -1;
    }
}

QV_EXPORT int BUILDPAGES(rpt::tagJOBREC* job, void* dc, CPrintInfo* info) {
    try {
        return lyt::BUILDPAGES(job, dc, info);
    } catch (...) {
        return 0;
    }
}

QV_EXPORT int CBLOADRECDATA(WORD a, WORD b, WORD c, WORD d, WORD e, WORD f, WORD g, void* node) {
    try {
        return lyt::CBLOADRECDATA(a, b, c, d, e, f, g, node);
    } catch (...) {
        return 0;
    }
}

QV_EXPORT int CBLOADFLDDATA(void* record) {
    try {
        return lyt::CBLOADFLDDATA(record);
    } catch (...) {
        return 0;
    }
}

QV_EXPORT SHORT HVTCALCTEXTWRAP(rpt::tagJOBREC* job, void* dc, rpt::tagOBJNODE* object,
                                rpt::tagSECNODE* section, const win::RECT* rect, int bottom,
                                const char* text, DSTEXTWRAP* wrap, DSRTFSTUFF* rtf) {
    try {
        return lyt::HVTCALCTEXTWRAP(job, dc, object, section, rect, bottom, text, wrap, rtf);
    } catch (...) {
        return 0;
    }
}

QV_EXPORT SHORT HVTDRAWTEXT(void* dc, win::HBRUSH brush, WORD flags, const win::RECT* rect,
                            int bottom, int alignment, const char* text, DSTEXTWRAP* wrap,
                            DSRTFSTUFF* rtf) {
    try {
        return lyt::HVTDRAWTEXT(dc, brush, flags, rect, bottom, alignment, text, wrap, rtf);
    } catch (...) {
        return 0;
    }
}

QV_EXPORT int HVTENDOFLINE(const char* text, int limit, int start) {
    try {
        return lyt::HVTENDOFLINE(text, limit, start);
    } catch (...) {
        return limit;
    }
}

QV_EXPORT int HVTNEXTLINE(const char* text, int limit, int offset) {
    try {
        return lyt::HVTNEXTLINE(text, limit, offset);
    } catch (...) {
        return offset;
    }
}

QV_EXPORT int HVTCLIPLINE(void* dc, const int* widths, int width, int tab_width, const char* text,
                          int start, int end) {
    try {
        return lyt::HVTCLIPLINE(dc, widths, width, tab_width, text, start, end);
    } catch (...) {
        return start;
    }
}

QV_EXPORT char* FLOATTOSTRING(char* out, double value, int digits) {
    try {
        return lyt::FLOATTOSTRING(out, value, digits);
    } catch (...) {
        return out;
    }
}
