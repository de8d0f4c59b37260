// The report writer's outside modules as the report libraries call them: DQ,
// the data engine (over SQLite), VKB, the script store, and KT (locks and
// external names). Records are passed by address as the report libraries
// lay them out (reporting/records.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "reporting/records.h"

struct sqlite3;

namespace rpt {

// ---- open files handed to the script store --------------------------------

// A file the script store writes into or reads from at its current position.
class ScriptFile {
  public:
    virtual ~ScriptFile() = default;
    virtual void write(const void* bytes, std::size_t n) = 0;
    // Reads exactly n bytes; false when fewer are left (nothing is consumed).
    virtual bool read(void* bytes, std::size_t n) = 0;
    // Bytes left to read.
    virtual std::size_t remaining() const = 0;
};

// ---- DQ: the data engine ----------------------------------------------------

// Callback for each column descriptor (CBPROCESSCOLDESC, LOADCOLUMNDESCARRAY).
using COLDESCPROC = int (*)(WORD, WORD, WORD, WORD, tagCOLDESCREC*, WORD, tagTABLENODE*);
using ENUMPROC = void (*)(void* item, DWORD user);

// The column block a fetch hands to CBLOADFLDDATA-style callbacks.
#pragma pack(push, 1)
struct tagFETCHCOLREC {
    BYTE reserved0[14];
    WORD index;  // index into the column list
    BYTE reserved16[14];
    double value;  // the value in binary (as a double here)
};
struct tagFETCHREC {
    FarPtr<tagTABLEREC> table;
    FarPtr<tagFETCHCOLREC> column;
};
#pragma pack(pop)
// Callback of a one-statement fetch, called once per column with a
// tagFETCHREC; it is declared as taking an untyped record, as the exported
// CBLOADFLDDATA is, so the call goes through the function's own type.
using FETCHPROC = int (*)(void* record);
// Callback of a fetch table by table: 18 bytes of arguments, the last four
// the user pointer (the relation-tree node).
using RECPROC = int (*)(WORD, WORD, WORD, WORD, WORD, WORD, WORD, void* user);

// Offsets the table-by-table fetch reads: in the relation-tree node the
// table's tagTABLENODE; in the table cursor block whether the table is
// reached through a relation, the far address of that relation record and
// the object node of the field it is reached from.
constexpr std::size_t kTreeNodeTable = 20;
constexpr std::size_t kCursorRelated = 328;
constexpr std::size_t kCursorRelation = 50;
constexpr std::size_t kCursorFromField = 334;

// Where the data engine finds its tables: one SQLite database; a table's name
// is its file-name part (C:\DATA\CUST.DBF is the table CUST) or, for server
// names, the text after their tab. Names without a drive are completed with
// the default directory.
bool dq_open_database(const std::string& sqlite_path);
// Opens an SQLite file that must exist, read-only: nothing is created and
// nothing written. False, with the reason in `why`, for a missing file, one
// that is not a regular file, or one that is not an SQLite database.
bool dq_open_existing_database(const std::string& sqlite_path, std::string* why);
void dq_close_database();
void dq_set_default_directory(std::string_view dos_dir);
// The database itself, for fixtures that create tables.
::sqlite3* dq_database();
// The most memory the records of a whole statement may take to be kept for
// the same statement run again (the report's second pass); a larger result
// is read again from the database. Returns the bound it replaces.
std::size_t dq_set_kept_result_limit(std::size_t bytes);

int DQCONNECT(tagJOBREC* job, tagCONNECTREC* conn);
int DQDISCONNECT(void* unused, tagCONNECTREC* conn);
int DQFREEENVIRONMENT(void* unused, tagCONNECTREC* conn);
// Loads a table's column descriptors, calling `proc` once per column. Returns
// the far address of the descriptor array (far addresses of 132-byte
// descriptors), 0 on failure; the count goes to *count.
FARPTR DQLOADCOLDESCARRAY(COLDESCPROC proc, tagJOBREC* job, tagTABLENODE* table,
                          tagCONNECTREC* conn, SHORT* count);
WORD DQGETTABLENAMES(tagJOBREC* job, int one, int what, int kind);
int DQENUMDATABASES(tagJOBREC* job, tagCONNECTREC* conn, ENUMPROC proc, DWORD user);
int DQENUMTABLENAMES(tagJOBREC* job, void* database, tagCONNECTREC* conn, ENUMPROC proc,
                     DWORD user);
// Compiles a calculated field's script: data type into the record (-1 when it
// does not compile), compiled script into byte 199.
int DQCOMPILECALCFIELDSCRIPT(tagJOBREC* job, tagOBJNODE* node);
int DQCOMPILEFILTERSCRIPT(tagJOBREC* job, tagCRITERIAREC* criteria);
int DQTESTCALCFIELDSCRIPT(tagJOBREC* job, const char* text, SHORT mode);
int DQTESTFILTERSCRIPT(tagJOBREC* job, const char* text, SHORT kind, tagCONNECTREC* conn);
int DQCATALOGSYMBOLIC(const char* table, const char* field, const char* script);
int DQUNCATALOGSYMBOLIC(const char* table, const char* field);
int DQSAVECURSOR(tagJOBREC* job, tagTABLENODE* table, const char* file);
int DQDROPSORTTEMP(tagJOBREC* job, tagCONNECTREC* conn, tagTABLENODE* table);
int DQCLOSEFILE(tagJOBREC* job, void* unused, tagTABLENODE* table);
// Fetches the next record; 0 when a record came.
// Single statement (conn null): runs the statement held by the first
// table's connection, fills the value text buffers and values of the listed
// fields and calls `callback` (a FETCHPROC) once per column. A statement
// that ran to its end is answered again from the records it gave while the
// database stays as it was.
// Table by table (conn set): `user` is the relation-tree node; the node's
// table is read through the connection's column list, restricted to the rows
// whose join field equals the current value of the field the table is
// reached from, and `callback` (a RECPROC) is called once per record. After
// the last record the next call starts the table again.
int DQGETNEXTRECORD(tagJOBREC* job, void* callback, void* user, int zero, tagCONNECTREC* conn);
int DQENDSQL(tagJOBREC* job, tagCONNECTREC* conn);
// The print run's set-up and end of relations, sorted results, bound columns
// and the lock held during a run. The data here is read in place by the
// fetch, so these only answer success.
int DQRELATEINIT(tagJOBREC* job, tagCONNECTREC* first, void* unused);
int DQRELATEFREE(tagJOBREC* job, tagCONNECTREC* first, void* unused);
int DQCREATESORTTEMP(tagJOBREC* job, tagCONNECTREC* conn, tagTABLENODE* table,
                     const WORD* message_ids, WORD status_window);
int DQBINDCOL(tagJOBREC* job, tagCONNECTREC* conn, tagTABLENODE* table);
int DQCONNECTLOCK(int lock);

// Symbolic columns catalogued so far, as "table!field=script" lines (tests).
std::string dq_symbolic_catalogue();

// The SQL criteria grammar the data engine accepts: column references,
// literals, comparisons, arithmetic, AND/OR/NOT, LIKE, IN, BETWEEN, IS NULL,
// function calls and brackets; no statements, comments or separators.
bool dq_is_safe_sql_expression(std::string_view text);

// ---- VKB: the script store ------------------------------------------------

int VKBSELECTJOB(tagJOBREC* job);
tagJOBREC* vkb_selected_job();
int VKBRUNSCRIPT(tagJOBREC* job, FARPTR compiled, tagOBJNODE* node);
int VKBWRITESCRIPT(ScriptFile& file, FARPTR text, FARPTR compiled);
// Reads what VKBWRITESCRIPT wrote; 0 (and both pointers 0) when the file ends
// early or its lengths do not fit.
int VKBREADSCRIPT(ScriptFile& file, FARPTR* text, FARPTR* compiled);
int VKBFREESCRIPT(FARPTR compiled);

// While a print run keeps its jobs' objects (on from its start to its end),
// the field a formula names is looked for once per job and kept while it
// still has the name; each start and end forgets what was kept.
void vkb_keep_fields(bool keep);
// Data type a script yields, -1 when it does not compile; `error` receives
// the reason. Field references are looked up in the job.
int vkb_compile(tagJOBREC* job, std::string_view script, std::string* error);
// How many times a script has been compiled, read from a file or freed. A
// calculated field, summary or filter whose script or class is put, changed
// or removed passes through one of them, and so does a rebuild of the
// calculated fields: what is sorted by them holds while the count stays.
extern unsigned vkb_script_changes;

// A script as the record loop of a print run runs it again for every
// record: when the script is an aggregate (or another call giving its
// argument) of one number field, what running it found (the field's record
// and evaluation block, the node's evaluation block) is kept here. It is
// taken again while nothing was allocated or freed in the far heap, no
// script was compiled, read or freed and the run still keeps its objects: a
// script's text and a field's name are only ever written into new blocks,
// so while those counts stand they read as they did. The slots on the way,
// the field's kind and its type are still read every time.
struct KeptScript {
    FARPTR compiled = 0;  // none: nothing kept
    std::uint64_t changes = 0;
    unsigned scripts = 0;
    unsigned generation = 0;
    const tagJOBREC* job = nullptr;
    FARPTR list = 0;  // the job's first object then
    const tagOBJNODE* field = nullptr;
    FARPTR fieldRecord = 0;
    const tagDBFIELDREC* fieldRecordAt = nullptr;  // its name and type as a data field's
    DWORD fieldKind = 0;
    FARPTR fieldName = 0;
    FARPTR fieldEval = 0;
    const tagEVALREC* value = nullptr;  // the field's evaluation block
    const tagOBJNODE* node = nullptr;
    FARPTR nodeEval = 0;
    tagEVALREC* eval = nullptr;  // the node's evaluation block
    unsigned char accumulate = 0;
    // Any other script: it runs in full, and only that is kept.
    bool inFull = false;
};
// Runs a compiled script as VKBRUNSCRIPT does, taking what `kept` holds
// while it stands and keeping what the run found otherwise.
int vkb_run_kept(tagJOBREC* job, FARPTR compiled, tagOBJNODE* node, KeptScript& kept);

// ---- KT: locks and external names --------------------------------------

int KTDISCONNECT(void* scratch);
int KTGETEXTERNALNAME(const char* item, char* buffer128);
// Releases a lock when the current user holds it (1), or when the item is
// not locked (1); a lock of another user stays (0).
int KTUNLOCKREPORT(const char* name);
int KTUNLOCKQUERY(const char* name);
// The user on whose behalf locks are taken and released, and taking them
// (1, or 0 when another user holds the lock).
void kt_set_user(const char* user);
int kt_lock_report(const char* name);
int kt_lock_query(const char* name);
bool kt_report_locked(const char* name);
bool kt_query_locked(const char* name);
// Text after the first tab of a server table name into `parsed` (63 at most).
int PARSENOTESNAME(const char* name, void* unused1, char* parsed, void* unused2, void* unused3);

// ---- DQ: the repository ----------------------------------------------------

// Reports and queries kept by the data engine, in an SQLite database of their
// own: a file opened here (created when missing), or an empty one in memory
// until one is. Closing forgets every item.
bool dq_open_repository(const std::string& sqlite_path);
void dq_close_repository();

// The area of the table list sent with a store; the buffer KT writes an
// external file's path into.
constexpr std::size_t kRepositoryTableListSize = 1024;
constexpr std::size_t kExternalNameSize = 128;

// A global block holding the item's stored bytes (its whole size), or 0 for an
// item that is missing, kept in an external file, or locked by another user.
WORD DQLOADREPORT(const char* name, WORD value);
WORD DQLOADQUERY(const char* name);
// Stores an item (replacing one of the same name, without regard to case):
// flag "0" the report's bytes, flag "1" the path of the external file that
// holds it. 0 when nothing was stored: a name that is empty or holds a TAB or
// the byte 0xFE, an item locked by another user, a path that does not fit KT's
// buffer, another flag.
int DQSAVEREPORT(const char* name, const void* data, DWORD size, const char* tables, void* area512,
                 const char* flag);
int DQSAVEQUERY(const char* name, const void* data, DWORD size, const char* tables);
// The items as a global block: "name<TAB>kind" items separated by 0xFE, in
// name order, zero-terminated.
WORD DQLISTREPORTS(int one);
WORD DQLISTQUERIES(int one);
SHORT DQREPORTEXISTS(const char* name);
SHORT DQQUERYEXISTS(const char* name);
// Registers a picture file a stored report uses (once per item and file).
int DQADDREPOSITORYGRAPHIC(const char* item, const char* file);
// The picture files registered for an item, one a line (tests).
std::string dq_repository_graphics(const char* item);
// The path of the external file of a report stored as one, or empty.
std::string dq_repository_external_path(const char* name);

// Whether another user than the current one holds the item's lock.
bool kt_locked_by_other(bool query, const char* name);

}  // namespace rpt
