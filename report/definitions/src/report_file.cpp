// Report Template files: new reports, opening with the fix-ups that turn
// stored ids back into references, writing, closing and recompiling the
// calculated fields.
#include <unistd.h>

#include <fstream>
#include <vector>

#include "file_io.h"
#include "internal.h"

namespace tpl {
namespace {

// Written by TPLWRITEREPORT and compared for equality on opening, so raising it makes files saved
// with the previous value fail with message 257.
constexpr std::uint16_t kVersion = 3;
constexpr std::uint16_t kMagic = 0x33;

// Overwrites the slots without freeing them, so it belongs on a fresh job; only a status that is
// already present is kept.
void alloc_job_parts(tagJOBREC* job) {
    job->info.v = far_alloc(sizeof(tagINFOREC));
    job->printState.v = far_alloc(rpt::kPrintStateSize);
    job->queryHeader.v = far_alloc(rpt::kQueryHeaderSize);
    if (!job->status) job->status.v = far_alloc(sizeof(tagSTATUSREC));
    job->settings.v = far_alloc(sizeof(tagSETTINGSREC));
    *job->settings.get() = lib().defaults;
}

// The header owns its copy of the name, so the previous one is released here. Without a header the
// call does nothing, which means reportHeader has to be allocated first.
void set_file_name(tagJOBREC* job, std::string_view name) {
    tagREPORTHDRREC* h = job->reportHeader.get();
    if (!h) return;
    far_free(h->fileName.v);
    h->fileName.v = far_strdup(name);
}

// Structure check of the report part, between byte 20 and the query part.
bool valid_report_part(const std::vector<std::uint8_t>& bytes, std::size_t end) {
    // Walks the same record layout as the loading loop in DOOPENREPORT. That loop ignores the
    // results of its reads and relies on this check, so a change to a record type must be made in
    // both.
    Reader in(bytes.data(), 20, end);
    while (!in.at_end()) {
        // length is read only to move past it. Body sizes come from the structs, so changing the
        // size of one of them changes the file format.
        std::uint16_t type = 0, length = 0, zero = 0;
        if (!in.get(type) || !in.get(length) || !in.get(zero)) return false;
        switch (type) {
            case 2: {
                std::uint32_t n = 0;
                if (!in.skip(sizeof(tagREPORTHDRREC)) || !in.get(n)) return false;
                // n leaves out the terminator: a name of 5 characters occupies 6 bytes, while n =
                // 0 is followed by no bytes at all. 259 is the largest length accepted.
                if (n > 0 && (n > 259 || !in.skip(std::size_t{n} + 1))) return false;
                break;
            }
            case 3:
                if (!in.skip(sizeof(tagINFOREC))) return false;
                break;
            case 5:
                if (!in.skip(sizeof(tagTPLSECREC))) return false;
                break;
            case 6:
                if (!valid_object(in)) return false;
                break;
            default:
                break;
        }
    }
    return true;
}

// Closes the half-built job and returns 0, the failure result of DOOPENREPORT, so a caller can
// return this call directly. The job is closed last because load_message still uses it.
DWORD fail_open(tagJOBREC* job, int message) {
    load_message(job, message);
    show_message_box("Open Report", message_text(message), true);
    close_job(job);
    return 0;
}

}  // namespace

// Also runs on jobs that were only partly built, since fail_open calls it as soon as reading the
// file fails. Objects go before tables because the loop below still looks tables up, and the job
// itself is unlinked last.
int close_job(tagJOBREC* job) {
    // The name hangs off the header, so it has to be released before the header is.
    if (tagREPORTHDRREC* h = job->reportHeader.get()) far_free(h->fileName.v);
    far_free(job->reportHeader.v);
    far_free(job->info.v);
    far_free(job->printer.v);
    free_criteria(job);
    far_free(job->printState.v);
    far_free(job->status.v);
    far_free(job->settings.v);
    free_sections(job);
    free_drawing_resources(job);
    while (job->objects) {
        tagOBJNODE* n = job->objects.get();
        tagTPLOBJREC* r = n->record.get();
        if (r->kind == rpt::kKindCalcField) {
            auto* c = reinterpret_cast<tagCALCFIELDREC*>(r);
            // Only these two classes are uncatalogued, and only while their table is still in the
            // job. Both names are copied out before free_object releases the record.
            if (c->calcClass == 2 || c->calcClass == 3)
                if (tagTABLENODE* t = find_table(job, c->tableId)) {
                    const std::string table(far_text(t->record->name.v)),
                        field(far_text(c->name.v));
                    rpt::DQUNCATALOGSYMBOLIC(table.c_str(), field.c_str());
                }
        }
        // Has to take the head off job->objects, as nothing else in the loop advances it.
        free_object(job, job->objects.v, true);
    }
    far_free(job->queryHeader.v);
    free_tables(job);
    free_relations(job);
    unlink_job(job);
    return 1;
}

DWORD TPLNEWREPORT(const char* file) {
    tagJOBREC* job = at<tagJOBREC>(create_job());
    job->reportHeader.v = far_alloc(sizeof(tagREPORTHDRREC));
    job->reportHeader->version = 0.1f;
    alloc_job_parts(job);
    add_builtin_fields(job);
    job->printer.v = far_alloc(sizeof(tagPRINTERREC));
    fill_printer(job->printer.get());
    // Without a name the report stays unnamed, and TPLWRITEREPORT returns 0 until it is given one.
    if (file && *file) set_file_name(job, file);
    return job->jobId;
}

// Checks the whole file image before building from it, then loads the records, resolves their ids,
// compiles scripts and creates drawing resources. Returns the job id, or 0 after fail_open has
// closed the job.
DWORD DOOPENREPORT(const char* path, WORD, SHORT mode, const char* query_file, const char* criteria,
                   SHORT criteria_kind) {
    tagJOBREC* job = at<tagJOBREC>(create_job());
    job->status.v = far_alloc(sizeof(tagSTATUSREC));
    std::vector<std::uint8_t> bytes;
    if (!read_file(path, bytes)) return fail_open(job, 258);
    job->printer.v = far_alloc(sizeof(tagPRINTERREC));
    fill_printer(job->printer.get());
    // The size test comes first so that the reads at 6, 8 and 16 stay inside the 20-byte header: a
    // 6-byte record header, version at 6, magic at 8 and the query part's offset at 16.
    if (bytes.size() < 20 || rpt::peek<std::uint16_t>(bytes.data(), 8) != kMagic)
        return fail_open(job, 256);
    if (rpt::peek<std::uint16_t>(bytes.data(), 6) != kVersion) return fail_open(job, 257);
    const std::uint32_t offset = rpt::peek<std::uint32_t>(bytes.data(), 16);
    // An offset of exactly 20 means an empty report part. One equal to the file size passes here
    // and leaves an empty query part for valid_query_part to judge.
    if (offset < 20 || offset > bytes.size() || !valid_report_part(bytes, offset))
        return fail_open(job, 256);

    // The query part: an external query file overrides the report's own.
    std::vector<std::uint8_t> external;
    const bool use_external = query_file && *query_file;
    // When a query file is named but cannot be read, the report's own query part is not used as a
    // substitute: neither is loaded, and the job gets only a newly allocated queryHeader.
    const bool have_external = use_external && read_file(query_file, external);
    if (have_external && !valid_query_part(external.data(), 0, external.size()))
        return fail_open(job, 256);
    if (!use_external && !valid_query_part(bytes.data(), offset, bytes.size()))
        return fail_open(job, 256);

    job->settings.v = far_alloc(sizeof(tagSETTINGSREC));
    *job->settings.get() = lib().defaults;
    Reader in(bytes.data(), 20, offset);
    while (!in.at_end()) {
        std::uint16_t type = 0, length = 0, zero = 0;
        in.get(type);
        in.get(length);
        in.get(zero);
        switch (type) {
            case 2: {
                far_free(job->reportHeader.v);
                job->reportHeader.v = far_alloc(sizeof(tagREPORTHDRREC));
                in.read(job->reportHeader.get(), sizeof(tagREPORTHDRREC));
                // The stored value is no live reference, and set_file_name would try to free it.
                // The name kept in the file is skipped as well, so the job takes the path it was
                // opened from.
                job->reportHeader->fileName.v = 0;
                std::uint32_t n = 0;
                in.get(n);
                if (n) in.skip(std::size_t{n} + 1);
                set_file_name(job, path);
                far_free(job->printState.v);
                job->printState.v = far_alloc(rpt::kPrintStateSize);
                break;
            }
            case 3:
                far_free(job->info.v);
                job->info.v = far_alloc(sizeof(tagINFOREC));
                in.read(job->info.get(), sizeof(tagINFOREC));
                break;
            case 5: {
                const FARPTR np = add_section(job);
                in.read(at<tagSECNODE>(np)->record.get(), sizeof(tagTPLSECREC));
                break;
            }
            case 6:
                read_object(job, in, mode);
                break;
            default:
                break;
        }
    }
    // Records of type 2 and 3 are optional, so the parts they would have created are supplied
    // here. The report header is not, and without it TPLWRITEREPORT returns 0.
    if (!job->info) job->info.v = far_alloc(sizeof(tagINFOREC));
    if (!job->printState) job->printState.v = far_alloc(rpt::kPrintStateSize);
    if (have_external) {
        Reader q(external.data(), 0, external.size());
        read_query_part(job, q, mode);
    } else if (!use_external) {
        Reader q(bytes.data(), offset, bytes.size());
        read_query_part(job, q, mode);
    }
    if (!job->queryHeader) job->queryHeader.v = far_alloc(rpt::kQueryHeaderSize);

    // Resolving waits until both parts are loaded, since an id may name a record that is read
    // later.
    resolve_objects(job);
    resolve_sections(job);
    resolve_tables(job);
    rebuild_table_objects(job);
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
        tagTPLOBJREC* r = n->record.get();
        // A summary is also read through tagCALCFIELDREC, so both record layouts must keep script
        // at the same offset. Calculated fields of other classes are not scanned.
        if (r->kind == rpt::kKindSummary || (r->kind == rpt::kKindCalcField &&
                                             reinterpret_cast<tagCALCFIELDREC*>(r)->calcClass == 0))
            scan_references(job, far_text(reinterpret_cast<tagCALCFIELDREC*>(r)->script.v));
    }
    for (tagLISTELEM* e = job->criteria.get(); e; e = e->next.get())
        if (auto* c = at<tagCRITERIAREC>(e->record); c->kind == 0)
            scan_references(job, far_text(c->text.v));
    rebuild_descriptors(job);
    if (mode != 0) link_stored_descriptors(job);
    rpt::VKBSELECTJOB(job);
    REBUILDCALCFIELDS(job);
    compile_read_criteria(job);
    rebuild_sql(job);
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
        make_object_resources(job, n);
        if (n->record->kind == rpt::kKindCrossTab) {
            auto* x = reinterpret_cast<tagCROSSTABREC*>(n->record.get());
            // Negative counts are clamped before the cast, which would otherwise turn them into
            // huge sizes: rows = -1 and cols = 4 give 0 cells.
            const std::size_t cells = static_cast<std::size_t>(std::max<int>(x->rows, 0)) *
                                      static_cast<std::size_t>(std::max<int>(x->cols, 0));
            for (std::size_t i = 0; x->cells && i < cells; ++i)
                if (auto* cn = at<tagOBJNODE>(cell_node(n, i))) make_object_resources(job, cn);
        }
    }
    for (tagSECNODE* s = job->sections.get(); s; s = s->next.get()) make_section_resources(job, s);

    if (criteria && *criteria) {
        if (!BASTESTFILTERSCRIPT(job->jobId, criteria, criteria_kind)) {
            const std::string text = std::string(job->status->text) +
                                     "\n\rCriteria will not be used containing an error.";
            show_message_box("Error", text, false);
        }
        put_criteria(job, criteria_kind, criteria);
    }
    return job->jobId;
}

DWORD TPLOPENREPORT(const char* path, SHORT mode, const char* query_file, const char* criteria,
                    SHORT criteria_kind) {
    // The 1 has no effect, as DOOPENREPORT leaves that parameter unnamed.
    return DOOPENREPORT(path, 1, mode, query_file, criteria, criteria_kind);
}

// Builds the complete image in memory and writes it with one call at the end, so an early return
// leaves the report file untouched. Stored ids are translated in copies, and the open job keeps
// its own.
int TPLWRITEREPORT(DWORD id, const char* file) {
    tagJOBREC* job = job_of(id);
    if (!job) return 0;
    // The new name stays with the job even if writing fails later.
    if (file && *file) set_file_name(job, file);
    tagREPORTHDRREC* header = job->reportHeader.get();
    const std::string name = header ? std::string(far_text(header->fileName.v)) : std::string();
    // Also covers a missing header, whose name comes out empty; the dereference of header below
    // depends on this return.
    if (name.empty()) return 0;
    for (tagTABLENODE* t = job->tables.get(); t; t = t->next.get())
        if (t->record->kind == rpt::kKindQueryResult) rpt::DQSAVECURSOR(job, t, name.c_str());

    const FileIds ids = assign_file_ids(job);
    Writer w;
    w.header(1, 6);
    w.put<std::uint16_t>(kVersion);
    w.put<std::uint16_t>(kMagic);
    w.put<std::uint16_t>(0);
    w.put<std::uint32_t>(0);
    // Placeholder at byte 16, filled in once the report part is complete and the start of the
    // query part is known.
    w.put<std::uint32_t>(0);
    w.header(2, 32);
    tagREPORTHDRREC img = *header;
    // A memory reference means nothing in the file, so it is cleared in the copy and the name
    // follows as length and text.
    img.fileName.v = 0;
    w.put(img);
    w.put<std::uint32_t>(static_cast<std::uint32_t>(name.size()));
    w.text(name);
    w.header(3, 46);
    tagINFOREC info = job->info ? *job->info.get() : tagINFOREC{};
    w.put(info);
    for (tagSECNODE* s = job->sections.get(); s; s = s->next.get()) {
        tagTPLSECREC sec = *s->record.get();
        sec.id = ids(sec.id);
        w.header(5, 30);
        w.put(sec);
    }
    for (tagOBJNODE* n = job->objects.get(); n; n = n->next.get()) {
        const tagTPLOBJREC* r = n->record.get();
        // These kinds get no type 6 record, so adding one to this list removes it from the report
        // part.
        if (r->kind == rpt::kKindCalcField || r->kind == rpt::kKindDbField ||
            r->kind == rpt::kKindSortKey || r->kind == rpt::kKindBuiltIn ||
            r->kind == rpt::kKindSummary)
            continue;
        std::vector<std::uint8_t> extra;
        if (r->kind == rpt::kKindEmbedded) {
            const char* path = reinterpret_cast<const char*>(r) + rpt::kEmbeddedPathOffset;
            const std::size_t room = r->size - rpt::kEmbeddedPathOffset;
            std::vector<std::uint8_t> content;
            // The path is used as a C string only if a terminator lies within the record. A
            // missing or unreadable file is stored as empty content with length 0, and saving goes
            // on.
            if (memchr(path, 0, room) && *path && !read_file(path, content)) content.clear();
            // The largest content accepted is 65535 bytes; one more abandons the save and leaves
            // the reason in the status text.
            if (content.size() >= 65536) {
                set_status_text(job, std::string("The embedded file is too large: ") + path);
                return 0;
            }
            extra.resize(4);
            rpt::poke<std::uint32_t>(extra.data(), 0, static_cast<std::uint32_t>(content.size()));
            extra.insert(extra.end(), content.begin(), content.end());
        }
        w.header(6, 12);
        const auto image = object_image(r, ids);
        w.write(image.data(), image.size());
        if (r->kind == rpt::kKindEmbedded) {
            w.write(extra.data(), extra.size());
        } else if (r->kind == rpt::kKindTextBlock) {
            const std::string_view t =
                far_text(reinterpret_cast<const tagTEXTBLOCKREC*>(r)->text.v);
            w.put<std::uint32_t>(static_cast<std::uint32_t>(t.size()));
            if (!t.empty()) w.text(t);
        } else if (r->kind == rpt::kKindCrossTab) {
            auto* x = reinterpret_cast<const tagCROSSTABREC*>(r);
            // A null cells pointer counts as 0 cells whatever rows and cols say, so the byte count
            // written next matches the data that follows.
            const std::size_t cells = x->cells
                                          ? static_cast<std::size_t>(std::max<int>(x->rows, 0)) *
                                                static_cast<std::size_t>(std::max<int>(x->cols, 0))
                                          : 0;
            w.put<std::uint32_t>(static_cast<std::uint32_t>(cells * rpt::kCellSize));
            for (std::size_t i = 0; i < cells; ++i) {
                // Works on a copy of the cell. The ids at 6, 10 and 179 are translated to file
                // ids, while the values at 163 and 167 are not carried into the file.
                std::vector<std::uint8_t> cell(at<BYTE>(x->cells.v) + i * rpt::kCellSize,
                                               at<BYTE>(x->cells.v) + (i + 1) * rpt::kCellSize);
                rpt::poke<DWORD>(cell.data(), 6, ids(rpt::peek<DWORD>(cell.data(), 6)));
                rpt::poke<DWORD>(cell.data(), 10, ids(rpt::peek<DWORD>(cell.data(), 10)));
                rpt::poke<DWORD>(cell.data(), 163, 0);
                rpt::poke<DWORD>(cell.data(), 167, 0);
                rpt::poke<DWORD>(cell.data(), 179, ids(rpt::peek<DWORD>(cell.data(), 179)));
                w.write(cell.data(), cell.size());
            }
        }
    }
    // Must be taken after the last report record and before write_query_part, because DOOPENREPORT
    // uses it both as the end of one part and the start of the other.
    const std::uint32_t offset = static_cast<std::uint32_t>(w.size());
    rpt::poke<std::uint32_t>(w.data.data(), 16, offset);
    write_query_part(job, w);
    return write_file(name.c_str(), w.data) ? 1 : 0;
}

int DOCLOSEREPORT(DWORD id, WORD) {
    tagJOBREC* job = job_of(id);
    if (!job) return 0;
    return close_job(job);
}

int TPLCLOSEREPORT(DWORD id) {
    return DOCLOSEREPORT(id, 1);
}

// Takes the job itself rather than an id. The result only tells whether there was a job; 1 does
// not mean that the fields compiled.
int REBUILDCALCFIELDS(tagJOBREC* job) {
    if (!job) return 0;
    recompile_calc_fields(job);
    return 1;
}

int TPLUNLOCKREPORT(const char* name) {
    return rpt::KTUNLOCKREPORT(name);
}

SHORT TPLFORMATDATA(const char* value, const char* picture, char* output, SHORT type);

}  // namespace tpl
