// Library-wide state and the operations the exported functions share.
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "reporting/modules.h"
#include "tpl/tpl.h"

namespace tpl {

using rpt::far_alloc;
using rpt::far_free;
using rpt::far_resolve;
using rpt::far_size;
using rpt::far_strdup;
using rpt::far_text;

template <class T>
T* at(FARPTR p) {
    return static_cast<T*>(far_resolve(p));
}

constexpr DWORD kNone = 0xFFFFFFFFu;

// Process-wide state of the library.
struct Library {
    FARPTR jobs = 0;         // first job record
    FARPTR connections = 0;  // first connection record
    tagSETTINGSREC defaults{};
    WORD messages[2] = {0, 0};
    SHORT rebuild_switch = 0;
    std::map<FARPTR, std::set<std::string>> name_refs;  // by the job's set handle
};
Library& lib();

// ---- jobs (jobs.cpp) -------------------------------------------------------
tagJOBREC* job_of(DWORD id);
FARPTR create_job();
void unlink_job(tagJOBREC* job);
void load_message(tagJOBREC* job, int id);
void set_status_text(tagJOBREC* job, std::string_view text);
std::string message_text(int id);
void fill_printer(tagPRINTERREC* printer);
std::set<std::string>& name_refs(tagJOBREC* job);

// ---- objects (objects.cpp) -------------------------------------------------
bool is_calc_kind(DWORD kind);
void new_object_defaults(tagTPLOBJREC* record);
std::size_t fixed_size(DWORD kind);
FARPTR append_object(tagJOBREC* job, const void* record, std::size_t size);
tagOBJNODE* find_object(tagJOBREC* job, DWORD id);
tagOBJNODE* find_node(tagJOBREC* job, FARPTR node);
void free_object(tagJOBREC* job, FARPTR node, bool unlink);
// from_descriptor: a database field made from a column descriptor is added.
int put_object(tagJOBREC* job, tagTPLOBJREC* caller, bool from_descriptor = false);
int delete_object(tagJOBREC* job, DWORD id);
void clean_field_name(char* name);
std::string clean_field_name(std::string_view name);
void make_cells(tagJOBREC* job, tagOBJNODE* node);
void add_builtin_fields(tagJOBREC* job);
void rebuild_table_objects(tagJOBREC* job);
void scan_references(tagJOBREC* job, std::string_view text);
void recompile_calc_fields(tagJOBREC* job);
void classify_aggregate(tagJOBREC* job, tagOBJNODE* node);
FARPTR cell_node(const tagOBJNODE* crosstab, std::size_t index);

// ---- sections (sections.cpp) ---------------------------------------------
FARPTR add_section(tagJOBREC* job);
tagSECNODE* find_section(tagJOBREC* job, DWORD id);
void sort_sections(tagJOBREC* job);
void free_sections(tagJOBREC* job);

// ---- drawing resources (drawing.cpp) --------------------------------------
void make_object_resources(tagJOBREC* job, tagOBJNODE* node);
void make_section_resources(tagJOBREC* job, tagSECNODE* node);
void free_drawing_resources(tagJOBREC* job);
void load_patterns();
void release_patterns();
std::vector<WORD> pattern_bitmaps();

// ---- tables and connections (tables.cpp) ---------------------------------
tagTABLENODE* find_table(tagJOBREC* job, DWORD id);
FARPTR add_table_node(tagJOBREC* job);
void unlink_table(tagJOBREC* job, FARPTR node);
tagCONNECTREC* connection_of(const tagTABLENODE* table);
bool connect_table(tagJOBREC* job, tagTABLENODE* table, bool any_class);
int add_table(tagJOBREC* job, std::string_view name, int kind, DWORD* id);
int delete_table(tagJOBREC* job, DWORD id);
void free_tables(tagJOBREC* job);
SHORT kind_by_name(std::string_view name, int kind);
std::string short_name(std::string_view name);
std::string file_part(std::string_view name);
void fill_table_info(const tagTABLENODE* table, BYTE* info);
void clear_table_info(BYTE* info);
FARPTR new_connection(tagJOBREC* job, int kind, std::string_view table_name);
void remove_connection(FARPTR conn);

// ---- relations (relations.cpp) --------------------------------------------
FARPTR append_relation(tagJOBREC* job, const tagRELATIONREC* record);
void delete_relations_of_table(tagJOBREC* job, DWORD table);
void free_relations(tagJOBREC* job);

// ---- column descriptors (coldesc.cpp) --------------------------------------
int rebuild_descriptors(tagJOBREC* job);
void link_stored_descriptors(tagJOBREC* job);
void free_descriptor_array(FARPTR array, int count);

// ---- criteria (criteria.cpp) -----------------------------------------------
tagCRITERIAREC* find_criteria(tagJOBREC* job, int kind);
int put_criteria(tagJOBREC* job, int kind, std::string_view text);
void compile_filter_criteria(tagJOBREC* job);
void compile_read_criteria(tagJOBREC* job);
void free_criteria(tagJOBREC* job);

// ---- SQL (sql.cpp) -----------------------------------------------------------
void rebuild_sql(tagJOBREC* job);
void add_group_sort_key(tagJOBREC* job, const tagGROUPREC* group);

// ---- files (query_file.cpp, report_file.cpp) ---------------------------------
class Writer;
class Reader;
void write_query_part(tagJOBREC* job, Writer& out);
bool read_query_part(tagJOBREC* job, Reader& in, int mode);
void resolve_objects(tagJOBREC* job);
void resolve_sections(tagJOBREC* job);
void resolve_tables(tagJOBREC* job);
int close_job(tagJOBREC* job);
bool is_own_temp_file(std::string_view path);

// ---- repository (repository.cpp) ---------------------------------------------
// Opens a connection of the kind and class into the process-wide list unless
// it holds one already; it stays there until TPLDISABLE.
void ensure_connection(int table_kind, int connection_class);
void open_repository_connection();
// Calls `proc` with each name of an item list of the repository: items
// separated by 0xFE, each name ending at its first TAB, empty items skipped.
void walk_item_list(std::string_view text, ITEMENUMPROC proc, DWORD user);
// The report designer program's command line, or empty when a name cannot be
// carried on it (a blank, a slash or a double quote) or it does not fit.
std::string designer_command_line(const char* report, const char* query, SHORT mode, SHORT quit);

// ---- desktop (desktop.cpp) ---------------------------------------------------
WORD register_message(const char* name);
void show_message_box(const char* caption, std::string_view text, bool owned);
std::string profile_string(const char* section, const char* key);

}  // namespace tpl
