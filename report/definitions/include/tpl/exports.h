// The exported functions of TPL, the report definitions library, with the C
// names an outside program binds them by. The library's exports are defined
// against these declarations, so every caller that includes this file sees
// the signatures the library was built with.
#pragma once

#include "tpl/records.h"

extern "C" {
// Jobs and the library frame.
rpt::tagJOBREC* GETJOB(rpt::DWORD job);
// C linkage leaves parameter types out of the exported name, so a declaration that disagrees with
// the library's definition can still link and then pass wrong arguments. Change both together.
int TPLCONFIG(const rpt::tagSETTINGSREC* settings);
rpt::WORD TPLENABLE();
// Returns the address of the message id, not the id itself, so a caller has to read through the
// pointer.
const rpt::WORD* TPLGETIPCMSGID();
int TPLDISABLE();
int TPLGETINFO(rpt::DWORD job, rpt::tagINFOREC* info);
int TPLPUTINFO(rpt::DWORD job, const rpt::tagINFOREC* info);
rpt::tagSTATUSREC* TPLGETSTATUS(rpt::DWORD job);
int TPLCOPYFILE(const char* source, const char* destination, rpt::SHORT* error);
int TPLOPENTABLEDIALOG(rpt::WORD, rpt::WORD);
int TPLPRETRANSLATEMESSAGE(rpt::WORD, rpt::WORD);
int TPLEDITDATABASES(rpt::WORD, rpt::WORD, rpt::WORD);
int GETINTERNALSTRUCTURE(rpt::WORD, rpt::WORD);

// Objects.
int TPLENUMRPTOBJECTS(rpt::DWORD job, tpl::OBJENUMPROC proc, rpt::DWORD user, rpt::DWORD mask);
// The table comes before the callback here, and there is no mask as in TPLENUMRPTOBJECTS.
int TPLENUMDBFIELDS(rpt::DWORD job, rpt::DWORD table, tpl::OBJENUMPROC proc, rpt::DWORD user);
// No buffer size is passed, so the caller must supply room for the whole record.
int TPLGETDBFIELD(rpt::DWORD job, rpt::DWORD object, void* buffer);
rpt::tagTPLOBJREC* TPLGETOBJECT(rpt::DWORD job, rpt::DWORD object);
int TPLPUTOBJECT(rpt::DWORD job, rpt::tagTPLOBJREC* record);
int TPLDELETEOBJECT(rpt::DWORD job, rpt::DWORD object);
int CBPROCESSCOLDESC(rpt::WORD, rpt::WORD, rpt::WORD, rpt::WORD, rpt::tagCOLDESCREC* desc,
                     rpt::WORD, rpt::tagTABLENODE* table);
int BUILDOBJINTABLELIST(rpt::tagOBJNODE* node, rpt::tagTABLENODE* table);
int INCREMENTCOMPOSITE(rpt::WORD, rpt::WORD, rpt::tagTABLENODE* table);

// Sections.
int TPLENUMSECTIONS(rpt::DWORD job, tpl::SECENUMPROC proc, rpt::DWORD user);
int TPLPUTSECTION(rpt::DWORD job, rpt::tagTPLSECREC* record);
int TPLDELETESECTION(rpt::DWORD job, rpt::DWORD section);

// Tables.
rpt::DWORD TPLADDTABLE(rpt::DWORD job, void* info);
int TPLDELETETABLE(rpt::DWORD job, rpt::DWORD table, rpt::WORD unused);
int TPLREPLACETABLE(rpt::DWORD job, rpt::DWORD table, const char* name, rpt::SHORT kind);
// info is an untyped block of kTableInfoSize (1048) bytes, with its fields at the kTableInfo
// offsets in tpl/records.h; the compiler cannot check what is passed.
int TPLGETTABLE(rpt::DWORD job, rpt::DWORD table, void* info);
// user comes before filter here, but after kind in QRYENUMDATABASES and QRYENUMTABLES. Both are
// integers, so swapped arguments compile without an error.
int TPLENUMTABLES(rpt::DWORD job, tpl::INFOENUMPROC proc, rpt::DWORD user, rpt::SHORT filter);
int TPLTABLECOUNT(rpt::DWORD job);
int TPLTABLEEXIST(rpt::DWORD job, const void* info);

// Relations.
int TPLPUTRELATION(rpt::DWORD job, rpt::tagRELATIONREC* record);
int TPLGETRELATION(rpt::DWORD job, rpt::DWORD relation, rpt::tagRELATIONREC* buffer);
int TPLENUMRELATIONS(rpt::DWORD job, tpl::RELENUMPROC proc, rpt::DWORD user);
int TPLDELETERELATION(rpt::DWORD job, rpt::DWORD relation);

// Column descriptors.
int TPLQREBUILDCOLDESCARRAY(rpt::DWORD job, rpt::SHORT suspend);
int LOADCOLUMNDESCARRAY(rpt::WORD, rpt::WORD, rpt::WORD, rpt::WORD, rpt::tagCOLDESCREC* desc,
                        rpt::WORD, rpt::tagTABLENODE* table);

// Criteria and script tests.
int TPLPUTCRITERIA(rpt::DWORD job, rpt::tagCRITERIAREC* record);
int TPLGETCRITERIA(rpt::DWORD job, rpt::tagCRITERIAREC* record);
int BASTESTFIELDSCRIPT(rpt::DWORD job, const char* text, rpt::SHORT mode);
int BASTESTFILTERSCRIPT(rpt::DWORD job, const char* text, rpt::SHORT kind);

// Query files.
int QRYWRITEQUERY(rpt::DWORD job, const char* path);
int QRYREADQUERY(rpt::DWORD job, const char* path);
// The second argument is a path in QRYGETQUERYINFO but has no use here; the header is third in
// both.
int QRYPUTQUERYINFO(rpt::DWORD job, const void* unused, const void* header580);
int QRYGETQUERYINFO(rpt::DWORD job, const char* path, void* header580);
// The callback type is the one TPLENUMTABLES uses, but each item is kDatabaseItemSize (515) bytes
// instead of 1048, so a callback must not read it as a table record.
int QRYENUMDATABASES(rpt::DWORD job, tpl::INFOENUMPROC proc, rpt::SHORT kind, rpt::DWORD user);
int QRYENUMTABLES(rpt::DWORD job, void* database, tpl::INFOENUMPROC proc, rpt::SHORT kind,
                  rpt::DWORD user);
int TPLUNLOCKQUERY(const char* name);

// Report Template files.
rpt::DWORD TPLNEWREPORT(const char* file);
// Takes one WORD more than TPLOPENREPORT, right after the path; the remaining arguments keep their
// order.
rpt::DWORD DOOPENREPORT(const char* path, rpt::WORD unused, rpt::SHORT mode, const char* query_file,
                        const char* criteria, rpt::SHORT criteria_kind);
rpt::DWORD TPLOPENREPORT(const char* path, rpt::SHORT mode, const char* query_file,
                         const char* criteria, rpt::SHORT criteria_kind);
int TPLWRITEREPORT(rpt::DWORD job, const char* file);
int DOCLOSEREPORT(rpt::DWORD job, rpt::WORD unused);
int TPLCLOSEREPORT(rpt::DWORD job);
// Takes the job record itself, as GETJOB returns it, where its neighbours take the job number.
int REBUILDCALCFIELDS(rpt::tagJOBREC* job);
int TPLUNLOCKREPORT(const char* name);

// SQL statement.
const char* TPLGETSQLQUERY(rpt::DWORD job);
// Takes two plain DWORDs, although TPLGETSQLQUERY returns the statement as a string; a string
// pointer does not convert to either of them implicitly.
int TPLPUTSQLQUERY(rpt::DWORD, rpt::DWORD);

// Value formatting.
rpt::SHORT TPLFORMATDATA(const char* value, const char* picture, char* output, rpt::SHORT type);

// The repository and the report designer program.
int TPLREADEMBEDDED(const char* item, const char* destination, rpt::WORD value);
// Writing needs a job as its first argument, while TPLREADEMBEDDED takes none and starts with the
// item.
int TPLWRITEEMBEDDED(rpt::DWORD job, const char* item, const char* source);
int TPLENUMREPORTS(tpl::ITEMENUMPROC proc, rpt::DWORD user);
// Shares its callback type with TPLENUMREPORTS. The callback gets a name and the user value, so
// one that serves both must tell them apart by user.
int TPLENUMQUERIES(tpl::ITEMENUMPROC proc, rpt::DWORD user);
rpt::SHORT TPLREPORTEXISTS(const char* item);
rpt::SHORT TPLQUERYEXISTS(const char* item);
int TPLPRINT(rpt::DWORD unused, const char* report, const char* query, rpt::SHORT mode,
             rpt::SHORT quit, rpt::WORD show);
}
