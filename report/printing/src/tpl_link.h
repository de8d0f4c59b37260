// The exports of TPL that the print run calls. LYT links TPL's shared library,
// so a process has one job table.
#pragma once

#include "reporting/records.h"

extern "C" {
rpt::tagJOBREC* GETJOB(rpt::DWORD job);
int TPLDELETERELATION(rpt::DWORD job, rpt::DWORD relation);
rpt::SHORT TPLFORMATDATA(const char* value, const char* picture, char* output, rpt::SHORT type);
const rpt::WORD* TPLGETIPCMSGID();
int REBUILDCALCFIELDS(rpt::tagJOBREC* job);
rpt::DWORD DOOPENREPORT(const char* path, rpt::WORD unused, rpt::SHORT mode, const char* query_file,
                        const char* criteria, rpt::SHORT criteria_kind);
int DOCLOSEREPORT(rpt::DWORD job, rpt::WORD unused);
}
