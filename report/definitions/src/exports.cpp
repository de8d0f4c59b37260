// Exported functions of TPL: each forwards to the library behind the one
// exception barrier (a failure then answers 0 or null).
#include "tpl/exports.h"

#include "qv/barrier.h"
#include "qv/export.h"
#include "tpl/tpl.h"

using namespace tpl;

// The tpl:: prefix is required: the export has the same name, so an unqualified call would be
// ambiguous under the using directive. The explicit template argument fixes the result type, which
// a bare nullptr could not supply. The other wrappers follow the same pattern.
QV_EXPORT tagJOBREC* GETJOB(DWORD a0) {
    return qv::guarded<tagJOBREC*>(nullptr, [&] { return tpl::GETJOB(a0); });
}

QV_EXPORT int TPLCONFIG(const tagSETTINGSREC* a0) {
    return qv::guarded<int>(0, [&] { return tpl::TPLCONFIG(a0); });
}

QV_EXPORT WORD TPLENABLE() {
    return qv::guarded<WORD>(0, [&] { return tpl::TPLENABLE(); });
}

// The result is a pointer to the ids, so callers must test it for null before reading.
QV_EXPORT const WORD* TPLGETIPCMSGID() {
    return qv::guarded<const WORD*>(nullptr, [&] { return tpl::TPLGETIPCMSGID(); });
}

QV_EXPORT int TPLDISABLE() {
    return qv::guarded<int>(0, [&] { return tpl::TPLDISABLE(); });
}

QV_EXPORT int TPLGETINFO(DWORD a0, tagINFOREC* a1) {
    return qv::guarded<int>(0, [&] { return tpl::TPLGETINFO(a0, a1); });
}

QV_EXPORT int TPLPUTINFO(DWORD a0, const tagINFOREC* a1) {
    return qv::guarded<int>(0, [&] { return tpl::TPLPUTINFO(a0, a1); });
}

QV_EXPORT tagSTATUSREC* TPLGETSTATUS(DWORD a0) {
    return qv::guarded<tagSTATUSREC*>(nullptr, [&] { return tpl::TPLGETSTATUS(a0); });
}

// The barrier replaces only the return value. Whatever was written through a2 before a failure
// stays there.
QV_EXPORT int TPLCOPYFILE(const char* a0, const char* a1, SHORT* a2) {
    return qv::guarded<int>(0, [&] { return tpl::TPLCOPYFILE(a0, a1, a2); });
}

QV_EXPORT int TPLOPENTABLEDIALOG(WORD a0, WORD a1) {
    return qv::guarded<int>(0, [&] { return tpl::TPLOPENTABLEDIALOG(a0, a1); });
}

QV_EXPORT int TPLPRETRANSLATEMESSAGE(WORD a0, WORD a1) {
    return qv::guarded<int>(0, [&] { return tpl::TPLPRETRANSLATEMESSAGE(a0, a1); });
}

QV_EXPORT int TPLEDITDATABASES(WORD a0, WORD a1, WORD a2) {
    return qv::guarded<int>(0, [&] { return tpl::TPLEDITDATABASES(a0, a1, a2); });
}

QV_EXPORT int GETINTERNALSTRUCTURE(WORD a0, WORD a1) {
    return qv::guarded<int>(0, [&] { return tpl::GETINTERNALSTRUCTURE(a0, a1); });
}

// The barrier spans the whole enumeration. If a failure ends it early, the callback may already
// have received some objects, so 0 does not mean that nothing was delivered.
QV_EXPORT int TPLENUMRPTOBJECTS(DWORD a0, OBJENUMPROC a1, DWORD a2, DWORD a3) {
    return qv::guarded<int>(0, [&] { return tpl::TPLENUMRPTOBJECTS(a0, a1, a2, a3); });
}

QV_EXPORT int TPLENUMDBFIELDS(DWORD a0, DWORD a1, OBJENUMPROC a2, DWORD a3) {
    return qv::guarded<int>(0, [&] { return tpl::TPLENUMDBFIELDS(a0, a1, a2, a3); });
}

// No size travels with the untyped buffer; the caller must provide room for what the library
// writes.
QV_EXPORT int TPLGETDBFIELD(DWORD a0, DWORD a1, void* a2) {
    return qv::guarded<int>(0, [&] { return tpl::TPLGETDBFIELD(a0, a1, a2); });
}

QV_EXPORT tagTPLOBJREC* TPLGETOBJECT(DWORD a0, DWORD a1) {
    return qv::guarded<tagTPLOBJREC*>(nullptr, [&] { return tpl::TPLGETOBJECT(a0, a1); });
}

// The record is not const, so the library is free to write to it; callers should not assume it
// comes back unchanged.
QV_EXPORT int TPLPUTOBJECT(DWORD a0, tagTPLOBJREC* a1) {
    return qv::guarded<int>(0, [&] { return tpl::TPLPUTOBJECT(a0, a1); });
}

QV_EXPORT int TPLDELETEOBJECT(DWORD a0, DWORD a1) {
    return qv::guarded<int>(0, [&] { return tpl::TPLDELETEOBJECT(a0, a1); });
}

// Has the same parameter list as LOADCOLUMNDESCARRAY, so the two fit the same callback type;
// changing one signature alone would break that.
QV_EXPORT int CBPROCESSCOLDESC(WORD a0, WORD a1, WORD a2, WORD a3, tagCOLDESCREC* a4, WORD a5,
                               tagTABLENODE* a6) {
    return qv::guarded<int>(0, [&] { return tpl::CBPROCESSCOLDESC(a0, a1, a2, a3, a4, a5, a6); });
}

// Takes node pointers rather than a job id, so there is no id lookup in between; the pointers must
// belong to a job that is still open.
QV_EXPORT int BUILDOBJINTABLELIST(tagOBJNODE* a0, tagTABLENODE* a1) {
    return qv::guarded<int>(0, [&] { return tpl::BUILDOBJINTABLELIST(a0, a1); });
}

QV_EXPORT int INCREMENTCOMPOSITE(WORD a0, WORD a1, tagTABLENODE* a2) {
    return qv::guarded<int>(0, [&] { return tpl::INCREMENTCOMPOSITE(a0, a1, a2); });
}

QV_EXPORT int TPLENUMSECTIONS(DWORD a0, SECENUMPROC a1, DWORD a2) {
    return qv::guarded<int>(0, [&] { return tpl::TPLENUMSECTIONS(a0, a1, a2); });
}

QV_EXPORT int TPLPUTSECTION(DWORD a0, tagTPLSECREC* a1) {
    return qv::guarded<int>(0, [&] { return tpl::TPLPUTSECTION(a0, a1); });
}

QV_EXPORT int TPLDELETESECTION(DWORD a0, DWORD a1) {
    return qv::guarded<int>(0, [&] { return tpl::TPLDELETESECTION(a0, a1); });
}

// The result is a table id, not a flag, hence the DWORD fallback; 0 stands for no table.
QV_EXPORT DWORD TPLADDTABLE(DWORD a0, void* a1) {
    return qv::guarded<DWORD>(0, [&] { return tpl::TPLADDTABLE(a0, a1); });
}

// The library names the third argument unused, but it stays in the signature because callers pass
// it.
QV_EXPORT int TPLDELETETABLE(DWORD a0, DWORD a1, WORD a2) {
    return qv::guarded<int>(0, [&] { return tpl::TPLDELETETABLE(a0, a1, a2); });
}

QV_EXPORT int TPLREPLACETABLE(DWORD a0, DWORD a1, const char* a2, SHORT a3) {
    return qv::guarded<int>(0, [&] { return tpl::TPLREPLACETABLE(a0, a1, a2, a3); });
}

QV_EXPORT int TPLGETTABLE(DWORD a0, DWORD a1, void* a2) {
    return qv::guarded<int>(0, [&] { return tpl::TPLGETTABLE(a0, a1, a2); });
}

QV_EXPORT int TPLENUMTABLES(DWORD a0, INFOENUMPROC a1, DWORD a2, SHORT a3) {
    return qv::guarded<int>(0, [&] { return tpl::TPLENUMTABLES(a0, a1, a2, a3); });
}

// A failure gives 0, the same answer as a job without tables, so callers cannot tell the two apart
// by the result.
QV_EXPORT int TPLTABLECOUNT(DWORD a0) {
    return qv::guarded<int>(0, [&] { return tpl::TPLTABLECOUNT(a0); });
}

// Here too 0 is ambiguous: it stands for a missing table and for a failed check.
QV_EXPORT int TPLTABLEEXIST(DWORD a0, const void* a1) {
    return qv::guarded<int>(0, [&] { return tpl::TPLTABLEEXIST(a0, a1); });
}

QV_EXPORT int TPLPUTRELATION(DWORD a0, tagRELATIONREC* a1) {
    return qv::guarded<int>(0, [&] { return tpl::TPLPUTRELATION(a0, a1); });
}

QV_EXPORT int TPLGETRELATION(DWORD a0, DWORD a1, tagRELATIONREC* a2) {
    return qv::guarded<int>(0, [&] { return tpl::TPLGETRELATION(a0, a1, a2); });
}

QV_EXPORT int TPLENUMRELATIONS(DWORD a0, RELENUMPROC a1, DWORD a2) {
    return qv::guarded<int>(0, [&] { return tpl::TPLENUMRELATIONS(a0, a1, a2); });
}

QV_EXPORT int TPLDELETERELATION(DWORD a0, DWORD a1) {
    return qv::guarded<int>(0, [&] { return tpl::TPLDELETERELATION(a0, a1); });
}

// A result of 0 is not necessarily an error: suspending gives 0 by design, and so does an unknown
// job, after the switch has been set.
QV_EXPORT int TPLQREBUILDCOLDESCARRAY(DWORD a0, SHORT a1) {
    return qv::guarded<int>(0, [&] { return tpl::TPLQREBUILDCOLDESCARRAY(a0, a1); });
}

// The function behind this returns 1 on each of its paths, so a 0 seen by the caller can only come
// from the barrier.
QV_EXPORT int LOADCOLUMNDESCARRAY(WORD a0, WORD a1, WORD a2, WORD a3, tagCOLDESCREC* a4, WORD a5,
                                  tagTABLENODE* a6) {
    return qv::guarded<int>(0,
                            [&] { return tpl::LOADCOLUMNDESCARRAY(a0, a1, a2, a3, a4, a5, a6); });
}

// After a 0 caused by a script that does not compile, the job no longer has criteria of that kind;
// a caller that wants the old ones back must put them again.
QV_EXPORT int TPLPUTCRITERIA(DWORD a0, tagCRITERIAREC* a1) {
    return qv::guarded<int>(0, [&] { return tpl::TPLPUTCRITERIA(a0, a1); });
}

// The record is both input and output: its kind must be set before the call. When the job has no
// criteria of that kind, the result is 0 and the record is left as it was.
QV_EXPORT int TPLGETCRITERIA(DWORD a0, tagCRITERIAREC* a1) {
    return qv::guarded<int>(0, [&] { return tpl::TPLGETCRITERIA(a0, a1); });
}

// A mode of 0 also rebuilds the job's calculated fields, so this test can change the state of the
// job.
QV_EXPORT int BASTESTFIELDSCRIPT(DWORD a0, const char* a1, SHORT a2) {
    return qv::guarded<int>(0, [&] { return tpl::BASTESTFIELDSCRIPT(a0, a1, a2); });
}

// With kind 1 the text briefly becomes the job's own SQL criteria. If it compiles and the job had
// criteria before, the SQL statement is rebuilt three times: for the trial, its removal and the
// restoration.
QV_EXPORT int BASTESTFILTERSCRIPT(DWORD a0, const char* a1, SHORT a2) {
    return qv::guarded<int>(0, [&] { return tpl::BASTESTFILTERSCRIPT(a0, a1, a2); });
}

QV_EXPORT int QRYWRITEQUERY(DWORD a0, const char* a1) {
    return qv::guarded<int>(0, [&] { return tpl::QRYWRITEQUERY(a0, a1); });
}

QV_EXPORT int QRYREADQUERY(DWORD a0, const char* a1) {
    return qv::guarded<int>(0, [&] { return tpl::QRYREADQUERY(a0, a1); });
}

QV_EXPORT int QRYPUTQUERYINFO(DWORD a0, const void* a1, const void* a2) {
    return qv::guarded<int>(0, [&] { return tpl::QRYPUTQUERYINFO(a0, a1, a2); });
}

QV_EXPORT int QRYGETQUERYINFO(DWORD a0, const char* a1, void* a2) {
    return qv::guarded<int>(0, [&] { return tpl::QRYGETQUERYINFO(a0, a1, a2); });
}

QV_EXPORT int QRYENUMDATABASES(DWORD a0, INFOENUMPROC a1, SHORT a2, DWORD a3) {
    return qv::guarded<int>(0, [&] { return tpl::QRYENUMDATABASES(a0, a1, a2, a3); });
}

QV_EXPORT int QRYENUMTABLES(DWORD a0, void* a1, INFOENUMPROC a2, SHORT a3, DWORD a4) {
    return qv::guarded<int>(0, [&] { return tpl::QRYENUMTABLES(a0, a1, a2, a3, a4); });
}

QV_EXPORT int TPLUNLOCKQUERY(const char* a0) {
    return qv::guarded<int>(0, [&] { return tpl::TPLUNLOCKQUERY(a0); });
}

QV_EXPORT DWORD TPLNEWREPORT(const char* a0) {
    return qv::guarded<DWORD>(0, [&] { return tpl::TPLNEWREPORT(a0); });
}

// Has one WORD more than TPLOPENREPORT, in second place, so the arguments after the path sit one
// position further on. The numeric ones convert silently, so a mix-up may go unnoticed.
QV_EXPORT DWORD DOOPENREPORT(const char* a0, WORD a1, SHORT a2, const char* a3, const char* a4,
                             SHORT a5) {
    return qv::guarded<DWORD>(0, [&] { return tpl::DOOPENREPORT(a0, a1, a2, a3, a4, a5); });
}

// Forwards to its own library function and not to the DOOPENREPORT export, so a call passes the
// barrier here just once.
QV_EXPORT DWORD TPLOPENREPORT(const char* a0, SHORT a1, const char* a2, const char* a3, SHORT a4) {
    return qv::guarded<DWORD>(0, [&] { return tpl::TPLOPENREPORT(a0, a1, a2, a3, a4); });
}

QV_EXPORT int TPLWRITEREPORT(DWORD a0, const char* a1) {
    return qv::guarded<int>(0, [&] { return tpl::TPLWRITEREPORT(a0, a1); });
}

QV_EXPORT int DOCLOSEREPORT(DWORD a0, WORD a1) {
    return qv::guarded<int>(0, [&] { return tpl::DOCLOSEREPORT(a0, a1); });
}

QV_EXPORT int TPLCLOSEREPORT(DWORD a0) {
    return qv::guarded<int>(0, [&] { return tpl::TPLCLOSEREPORT(a0); });
}

// Takes the job record itself, as GETJOB returns it, and not an id. The script tests call the
// library function directly, inside their own barrier.
QV_EXPORT int REBUILDCALCFIELDS(tagJOBREC* a0) {
    return qv::guarded<int>(0, [&] { return tpl::REBUILDCALCFIELDS(a0); });
}

QV_EXPORT int TPLUNLOCKREPORT(const char* a0) {
    return qv::guarded<int>(0, [&] { return tpl::TPLUNLOCKREPORT(a0); });
}

// Null signals failure and differs from an empty statement, so callers should test the pointer
// before the text.
QV_EXPORT const char* TPLGETSQLQUERY(DWORD a0) {
    return qv::guarded<const char*>(nullptr, [&] { return tpl::TPLGETSQLQUERY(a0); });
}

QV_EXPORT int TPLPUTSQLQUERY(DWORD a0, DWORD a1) {
    return qv::guarded<int>(0, [&] { return tpl::TPLPUTSQLQUERY(a0, a1); });
}

// The output has no length argument, so the caller must size it for the formatted result.
QV_EXPORT SHORT TPLFORMATDATA(const char* a0, const char* a1, char* a2, SHORT a3) {
    return qv::guarded<SHORT>(0, [&] { return tpl::TPLFORMATDATA(a0, a1, a2, a3); });
}

// The item name comes before the local file, as in TPLWRITEEMBEDDED, but only the writing call
// takes a job.
QV_EXPORT int TPLREADEMBEDDED(const char* a0, const char* a1, WORD a2) {
    return qv::guarded<int>(0, [&] { return tpl::TPLREADEMBEDDED(a0, a1, a2); });
}

QV_EXPORT int TPLWRITEEMBEDDED(DWORD a0, const char* a1, const char* a2) {
    return qv::guarded<int>(0, [&] { return tpl::TPLWRITEEMBEDDED(a0, a1, a2); });
}

// Shares its callback type with TPLENUMQUERIES, so one procedure can collect both kinds of names;
// a2 is handed on for the caller's own use.
QV_EXPORT int TPLENUMREPORTS(ITEMENUMPROC a0, DWORD a1) {
    return qv::guarded<int>(0, [&] { return tpl::TPLENUMREPORTS(a0, a1); });
}

QV_EXPORT int TPLENUMQUERIES(ITEMENUMPROC a0, DWORD a1) {
    return qv::guarded<int>(0, [&] { return tpl::TPLENUMQUERIES(a0, a1); });
}

// Because a failure also gives 0, this answer alone does not prove that a name is free. The same
// holds for TPLQUERYEXISTS.
QV_EXPORT SHORT TPLREPORTEXISTS(const char* a0) {
    return qv::guarded<SHORT>(0, [&] { return tpl::TPLREPORTEXISTS(a0); });
}

QV_EXPORT SHORT TPLQUERYEXISTS(const char* a0) {
    return qv::guarded<SHORT>(0, [&] { return tpl::TPLQUERYEXISTS(a0); });
}

// Mode and quit are neighbouring SHORTs, in that order, so the compiler will not notice if they
// are swapped.
QV_EXPORT int TPLPRINT(DWORD a0, const char* a1, const char* a2, SHORT a3, SHORT a4, WORD a5) {
    return qv::guarded<int>(0, [&] { return tpl::TPLPRINT(a0, a1, a2, a3, a4, a5); });
}
