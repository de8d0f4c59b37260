// What the report printing fuzz targets share: a scratch drive C: whose
// WIN.INI names the PDF printer, a data engine database, and one fixed
// grouped report over the table ORDERS (CUST, AMOUNT, NOTE) built through
// TPL's exports: a page header, a group on CUST with its header and footer
// (count and sum), detail lines with pictures, and the report total.
#pragma once

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "lyt/exports.h"
#include "report_records.h"
#include "reporting/modules.h"
#include "tpl/exports.h"
#include "win/dos_paths.h"
#include "win/gdi.h"
#include "win/profile.h"

namespace reportfuzz {

using namespace rpt;

// The folder is made on the first call, and its path stays the same for the rest of the process.
// mkdtemp writes the name it chose into templ itself, which is why templ is returned; if it fails,
// /tmp serves instead.
inline const std::string& scratch_dir() {
    static const std::string dir = [] {
        char templ[] = "/tmp/rptfuzzXXXXXX";
        const std::string d = ::mkdtemp(templ) ? templ : "/tmp";
        ::mkdir((d + "/WINDOWS").c_str(), 0755);
        return d;
    }();
    return dir;
}

inline std::string scratch(const char* name) {
    return scratch_dir() + "/" + name;
}

// The desktop, the data engine and TPL, ready once per process.
inline void set_up_once() {
    static const bool done = [] {
        // The drive has to be mapped before the profile string is written, because WIN.INI is on
        // that drive.
        win::dos::map_drive('C', scratch_dir());
        win::WriteProfileString("windows", "device", "PDF,pdf,FILE:");
        win::gdi::set_print_directory(scratch_dir());
        dq_open_database(":memory:");
        // The table is created empty; a target that wants rows inserts them itself, as these
        // persist in the one database that every job of the process reads.
        sqlite3_exec(dq_database(),
                     "CREATE TABLE ORDERS (CUST VARCHAR(20), AMOUNT DOUBLE, NOTE VARCHAR(200))",
                     nullptr, nullptr, nullptr);
        tagSETTINGSREC s{};
        s.defaultClass = 1;
        TPLCONFIG(&s);
        return true;
    }();
    (void)done;
}

// The general defaults go in first, so that they cannot overwrite the section and rectangle set
// after them. A section of 0xFFFFFFFF is passed for objects placed in no section, the calculated
// fields and the group.
inline void defaults(tagTPLOBJREC& r, DWORD kind, std::size_t size, DWORD section, SRECT rect) {
    report_records::object_defaults(r, kind, size);
    r.section = section;
    r.rect = rect;
}

inline DWORD section(DWORD job, WORD role) {
    tagTPLSECREC s = report_records::section_record(role, 0.25f);
    TPLPUTSECTION(job, &s);
    return s.id;
}

// source is the id of a database field, or of a calculated field when kind is kKindCalcBox. The
// picture must fit the record's array together with its zero.
inline DWORD box(DWORD job, DWORD source, DWORD sec, SRECT rect, const char* picture,
                 DWORD kind = kKindDbBox) {
    tagBOXREC b{};
    defaults(b.obj, kind, sizeof b, sec, rect);
    b.fieldId = source;
    std::strcpy(b.obj.picture, picture);
    TPLPUTOBJECT(job, &b.obj);
    return b.obj.id;
}

// The copies of the name and script belong to this function, so they are freed after TPLPUTOBJECT
// has returned.
inline DWORD calc(DWORD job, const char* name, const char* script) {
    tagCALCFIELDREC c{};
    defaults(c.obj, kKindCalcField, sizeof c, 0xFFFFFFFFu, {});
    c.name.v = far_strdup(name);
    c.script.v = far_strdup(script);
    TPLPUTOBJECT(job, &c.obj);
    far_free(c.name.v);
    far_free(c.script.v);
    return c.obj.id;
}

// The fixed report as a new job.
inline DWORD new_report() {
    set_up_once();
    const DWORD job = TPLNEWREPORT(scratch("orders.rpt").c_str());
    std::vector<BYTE> info(1048);
    std::strcpy(reinterpret_cast<char*>(info.data()) + 179, "C:\\DATA\\ORDERS.DBF");
    poke<SHORT>(info.data(), 1040, 1);
    const DWORD table = TPLADDTABLE(job, info.data());
    // Static because the callback captures nothing and so cannot reach a local. It is cleared for
    // each report: field() takes the first match, so on a second call "CUST" would otherwise give
    // the id from the earlier job.
    static std::vector<std::pair<std::string, DWORD>> fields;
    fields.clear();
    TPLENUMDBFIELDS(
        job, table,
        [](tagTPLOBJREC* r, DWORD) {
            const DWORD id = r->id;  // a packed record: copied, not referred to
            fields.emplace_back(far_text(reinterpret_cast<tagDBFIELDREC*>(r)->name.v), id);
        },
        0);
    auto field = [](const char* name) {
        for (const auto& [n, id] : fields)
            if (n == name) return id;
        return DWORD{0};
    };
    // Sections come before the objects, whose records carry the section ids.
    const DWORD header = section(job, kRolePage | kRoleHeader);
    const DWORD detail = section(job, kRoleDetail);
    const DWORD group_header = section(job, kRoleGroup | kRoleHeader);
    const DWORD group_footer = section(job, kRoleGroup | kRoleFooter);
    const DWORD report_footer = section(job, kRoleReport | kRoleFooter);
    tagTEXTBLOCKREC t{};
    defaults(t.obj, kKindTextBlock, sizeof t, header, {0, 0, 100, 12});
    t.text.v = far_strdup("Orders");
    TPLPUTOBJECT(job, &t.obj);
    far_free(t.text.v);
    tagGROUPREC g{};
    defaults(g.obj, kKindGroup, sizeof g, 0xFFFFFFFFu, {});
    g.fieldId = field("CUST");
    g.headerId = group_header;
    g.footerId = group_footer;
    TPLPUTOBJECT(job, &g.obj);
    box(job, field("CUST"), group_header, {0, 0, 100, 12}, "");
    box(job, field("NOTE"), detail, {0, 0, 140, 12}, "");
    box(job, field("AMOUNT"), detail, {150, 0, 250, 12}, "#,##0.00");
    // NOTE a second time, so that a date picture meets text that need not be a date.
    box(job, field("NOTE"), detail, {260, 0, 400, 12}, "dd/mm/yyyy hh:mm");
    // calc() runs first, as an argument, so the field is in the job before the box that refers to
    // it. With Adams 50 and 20 and Baker 70, the group sums are 70 and 70 and the report total
    // 140.
    box(job, calc(job, "N", "Count(NOTE)"), group_footer, {0, 0, 100, 12}, "0", kKindCalcBox);
    box(job, calc(job, "T", "Sum(AMOUNT)"), group_footer, {150, 0, 250, 12}, "#,##0.00",
        kKindCalcBox);
    box(job, calc(job, "G", "SumReport(AMOUNT)"), report_footer, {150, 0, 250, 12}, "#,##0.00",
        kKindCalcBox);
    // The job stays open; the caller ends it with DOCLOSEREPORT.
    return job;
}

}  // namespace reportfuzz
