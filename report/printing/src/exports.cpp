// Exported functions of LYT: each forwards to the library behind the one
// exception barrier.
#include "lyt/exports.h"

#include "lyt/lyt.h"
#include "qv/barrier.h"
#include "qv/export.h"

using namespace lyt;

// Gives callers outside the library plain entry points to its print job, text line and number
// routines. Arguments pass through unchanged and no state is kept here. The first argument to the
// barrier is the result handed back when the call throws; it differs between functions, so treat
// it as part of each one's contract. The lyt:: prefix is needed because the unqualified name would
// also find the exported function itself.
QV_EXPORT int LYTONPREPAREPRINTING(DWORD job, CPrintInfo* info, tagPRINTREQREC* request) {
    return qv::guarded<int>(0, [&] { return lyt::LYTONPREPAREPRINTING(job, info, request); });
}

QV_EXPORT int LYTONBEGINPRINTING(DWORD job, CDC* dc, CPrintInfo* info) {
    return qv::guarded<int>(0, [&] { return lyt::LYTONBEGINPRINTING(job, dc, info); });
}

QV_EXPORT int LYTONPREPAREDC(DWORD job, CDC* dc, CPrintInfo* info) {
    // An exception comes back as -1 here, not as the 0 used by the two functions above.
    return qv::guarded<int>(-1, [&] { return lyt::LYTONPREPAREDC(job, dc, info); });
}

QV_EXPORT int LYTONPRINT(DWORD job, CDC* dc, CPrintInfo* info) {
    return qv::guarded<int>(-1, [&] { return lyt::LYTONPRINT(job, dc, info); });
}

QV_EXPORT int LYTONENDPRINTING(DWORD job, CDC* dc, CPrintInfo* info) {
    return qv::guarded<int>(-1, [&] { return lyt::LYTONENDPRINTING(job, dc, info); });
}

QV_EXPORT int BUILDPAGES(rpt::tagJOBREC* job, void* dc, CPrintInfo* info) {
    return qv::guarded<int>(0, [&] { return lyt::BUILDPAGES(job, dc, info); });
}

QV_EXPORT int CBLOADRECDATA(WORD a, WORD b, WORD c, WORD d, WORD e, WORD f, WORD g, void* node) {
    return qv::guarded<int>(0, [&] { return lyt::CBLOADRECDATA(a, b, c, d, e, f, g, node); });
}

QV_EXPORT int CBLOADFLDDATA(void* record) {
    return qv::guarded<int>(0, [&] { return lyt::CBLOADFLDDATA(record); });
}

QV_EXPORT SHORT HVTCALCTEXTWRAP(rpt::tagJOBREC* job, void* dc, rpt::tagOBJNODE* object,
                                rpt::tagSECNODE* section, const win::RECT* rect, int bottom,
                                const char* text, DSTEXTWRAP* wrap, DSRTFSTUFF* rtf) {
    return qv::guarded<SHORT>(0, [&] {
        return lyt::HVTCALCTEXTWRAP(job, dc, object, section, rect, bottom, text, wrap, rtf);
    });
}

QV_EXPORT SHORT HVTDRAWTEXT(void* dc, win::HBRUSH brush, WORD flags, const win::RECT* rect,
                            int bottom, int alignment, const char* text, DSTEXTWRAP* wrap,
                            DSRTFSTUFF* rtf) {
    return qv::guarded<SHORT>(0, [&] {
        return lyt::HVTDRAWTEXT(dc, brush, flags, rect, bottom, alignment, text, wrap, rtf);
    });
}

QV_EXPORT int HVTENDOFLINE(const char* text, int limit, int start) {
    // On an exception the line is taken to run up to limit.
    return qv::guarded<int>(limit, [&] { return lyt::HVTENDOFLINE(text, limit, start); });
}

QV_EXPORT int HVTNEXTLINE(const char* text, int limit, int offset) {
    // On an exception the position stays at the offset passed in.
    return qv::guarded<int>(offset, [&] { return lyt::HVTNEXTLINE(text, limit, offset); });
}

QV_EXPORT int HVTCLIPLINE(void* dc, const int* widths, int width, int tab_width, const char* text,
                          int start, int end) {
    // Falling back to start leaves an empty span.
    return qv::guarded<int>(
        start, [&] { return lyt::HVTCLIPLINE(dc, widths, width, tab_width, text, start, end); });
}

QV_EXPORT char* FLOATTOSTRING(char* out, double value, int digits) {
    // The result is out either way, so it cannot show a failure. The library copies into out only
    // as its last step, so a throw while the text is built leaves the old contents. With digits 3,
    // 12345.6 gives "12".
    return qv::guarded<char*>(out, [&] { return lyt::FLOATTOSTRING(out, value, digits); });
}
