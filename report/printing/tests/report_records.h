// The records a test or a fuzz target builds a report from, as a designer
// program fills them: an object record with the designer's defaults and a
// visible section record.
#pragma once

#include <cstddef>
#include <cstring>

#include "reporting/records.h"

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

}  // namespace report_records
