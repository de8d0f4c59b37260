// The exported functions of TPL, the report definitions library. Jobs are
// named by their 32-bit Report job id; results are 1 (or a pointer, an id)
// for success and 0 (or null) for failure unless said otherwise.
#pragma once

#include "tpl/records.h"

namespace tpl {

// Jobs and the library frame.
tagJOBREC* GETJOB(DWORD job);
int TPLCONFIG(const tagSETTINGSREC* settings);
WORD TPLENABLE();
const WORD* TPLGETIPCMSGID();
int TPLDISABLE();
int TPLGETINFO(DWORD job, tagINFOREC* info);
int TPLPUTINFO(DWORD job, const tagINFOREC* info);
tagSTATUSREC* TPLGETSTATUS(DWORD job);
int TPLCOPYFILE(const char* source, const char* destination, SHORT* error);
int TPLOPENTABLEDIALOG(WORD, WORD);
int TPLPRETRANSLATEMESSAGE(WORD, WORD);
int TPLEDITDATABASES(WORD, WORD, WORD);
int GETINTERNALSTRUCTURE(WORD, WORD);

// Objects.
int TPLENUMRPTOBJECTS(DWORD job, OBJENUMPROC proc, DWORD user, DWORD mask);
int TPLENUMDBFIELDS(DWORD job, DWORD table, OBJENUMPROC proc, DWORD user);
int TPLGETDBFIELD(DWORD job, DWORD object, void* buffer);
tagTPLOBJREC* TPLGETOBJECT(DWORD job, DWORD object);
int TPLPUTOBJECT(DWORD job, tagTPLOBJREC* record);
int TPLDELETEOBJECT(DWORD job, DWORD object);
int CBPROCESSCOLDESC(WORD, WORD, WORD, WORD, tagCOLDESCREC* desc, WORD, tagTABLENODE* table);
int BUILDOBJINTABLELIST(tagOBJNODE* node, tagTABLENODE* table);
int INCREMENTCOMPOSITE(WORD, WORD, tagTABLENODE* table);

// Sections.
int TPLENUMSECTIONS(DWORD job, SECENUMPROC proc, DWORD user);
int TPLPUTSECTION(DWORD job, tagTPLSECREC* record);
int TPLDELETESECTION(DWORD job, DWORD section);

// Tables.
DWORD TPLADDTABLE(DWORD job, void* info);
int TPLDELETETABLE(DWORD job, DWORD table, WORD unused);
int TPLREPLACETABLE(DWORD job, DWORD table, const char* name, SHORT kind);
int TPLGETTABLE(DWORD job, DWORD table, void* info);
int TPLENUMTABLES(DWORD job, INFOENUMPROC proc, DWORD user, SHORT filter);
int TPLTABLECOUNT(DWORD job);
int TPLTABLEEXIST(DWORD job, const void* info);

// Relations.
int TPLPUTRELATION(DWORD job, tagRELATIONREC* record);
int TPLGETRELATION(DWORD job, DWORD relation, tagRELATIONREC* buffer);
int TPLENUMRELATIONS(DWORD job, RELENUMPROC proc, DWORD user);
int TPLDELETERELATION(DWORD job, DWORD relation);

// Column descriptors.
int TPLQREBUILDCOLDESCARRAY(DWORD job, SHORT suspend);
int LOADCOLUMNDESCARRAY(WORD, WORD, WORD, WORD, tagCOLDESCREC* desc, WORD, tagTABLENODE* table);

// Criteria and script tests.
int TPLPUTCRITERIA(DWORD job, tagCRITERIAREC* record);
int TPLGETCRITERIA(DWORD job, tagCRITERIAREC* record);
int BASTESTFIELDSCRIPT(DWORD job, const char* text, SHORT mode);
int BASTESTFILTERSCRIPT(DWORD job, const char* text, SHORT kind);

// Query files.
int QRYWRITEQUERY(DWORD job, const char* path);
int QRYREADQUERY(DWORD job, const char* path);
int QRYPUTQUERYINFO(DWORD job, const void* unused, const void* header580);
int QRYGETQUERYINFO(DWORD job, const char* path, void* header580);
int QRYENUMDATABASES(DWORD job, INFOENUMPROC proc, SHORT kind, DWORD user);
int QRYENUMTABLES(DWORD job, void* database, INFOENUMPROC proc, SHORT kind, DWORD user);
int TPLUNLOCKQUERY(const char* name);

// Report Template files.
DWORD TPLNEWREPORT(const char* file);
DWORD DOOPENREPORT(const char* path, WORD unused, SHORT mode, const char* query_file,
                   const char* criteria, SHORT criteria_kind);
DWORD TPLOPENREPORT(const char* path, SHORT mode, const char* query_file, const char* criteria,
                    SHORT criteria_kind);
int TPLWRITEREPORT(DWORD job, const char* file);
int DOCLOSEREPORT(DWORD job, WORD unused);
int TPLCLOSEREPORT(DWORD job);
int REBUILDCALCFIELDS(tagJOBREC* job);
int TPLUNLOCKREPORT(const char* name);

// SQL statement.
const char* TPLGETSQLQUERY(DWORD job);
int TPLPUTSQLQUERY(DWORD, DWORD);

// Value formatting.
SHORT TPLFORMATDATA(const char* value, const char* picture, char* output, SHORT type);

// The repository and the report designer program. TPLREADEMBEDDED writes an
// item's bytes to a local file, TPLWRITEEMBEDDED stores a local file under an
// item name (a report over 65000 bytes in an external ".rpv" file of the
// current directory); both answer 0, after a message where the item or file
// was the cause, when nothing was moved. The enumerations call `proc` with
// each item's name. TPLPRINT starts the designer on a report or query (mode 1
// print, 2 edit, any other preview) and answers 0 when nothing was started.
int TPLREADEMBEDDED(const char* item, const char* destination, WORD value);
int TPLWRITEEMBEDDED(DWORD job, const char* item, const char* source);
int TPLENUMREPORTS(ITEMENUMPROC proc, DWORD user);
int TPLENUMQUERIES(ITEMENUMPROC proc, DWORD user);
SHORT TPLREPORTEXISTS(const char* item);
SHORT TPLQUERYEXISTS(const char* item);
int TPLPRINT(DWORD unused, const char* report, const char* query, SHORT mode, SHORT quit,
             WORD show);

}  // namespace tpl
