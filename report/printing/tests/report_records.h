// The records a test, a fuzz target or a benchmark builds a report from, as
// a designer program fills them: an object record with the designer's
// defaults and a visible section record; and a table's fields by name.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "reporting/records.h"
#include "tpl/exports.h"

namespace report_records {

inline void object_defaults(rpt::tagTPLOBJREC& r, rpt::DWORD kind, std::size_t size) {
    r.kind = kind;
    r.size = static_cast<rpt::WORD>(size);
    r.id = 0xFFFFFFFFu;
    r.section = 0xFFFFFFFFu;
    r.brushStyle = 1;
    r.brushColor = 0x00FFFFFF;
    r.borderWidth = 1;
    r.borderValue87 = 1;
    r.borderValue95 = 1;
    std::strcpy(r.faceName, "Arial");
    r.fontSize = 10;
}

inline rpt::tagTPLSECREC section_record(rpt::WORD role, float height, rpt::WORD layout = 0) {
    rpt::tagTPLSECREC s{};
    s.id = 0xFFFFFFFFu;
    s.role = role;
    s.visible = 1;
    s.height = height;
    s.layout = layout;
    s.brushStyle = 1;
    s.brushColor = 0x00FFFFFF;
    return s;
}

// The id of the data field `name` of a job's table; 0 when it has none.
inline rpt::DWORD field_id(rpt::DWORD job, rpt::DWORD table, const char* name) {
    static std::vector<std::pair<std::string, rpt::DWORD>> found;
    found.clear();
    TPLENUMDBFIELDS(
        job, table,
        [](rpt::tagTPLOBJREC* r, rpt::DWORD) {
            const rpt::DWORD id = r->id;  // a packed record: copied, not referred to
            found.emplace_back(rpt::far_text(reinterpret_cast<rpt::tagDBFIELDREC*>(r)->name.v), id);
        },
        0);
    for (const auto& [field, id] : found)
        if (field == name) return id;
    return 0;
}

}  // namespace report_records
