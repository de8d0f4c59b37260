// The records of the report definitions library as its callers and the print
// library read them: the job record, object, section, table, relation,
// criteria and connection records, and the evaluation block. Pointers inside
// them are 4-byte far addresses (reporting/far_pointer.h).
#pragma once

#include "reporting/records.h"

namespace tpl {

using rpt::BYTE;
using rpt::DWORD;
using rpt::FARPTR;
using rpt::LONG;
using rpt::SHORT;
using rpt::tagBOXREC;
using rpt::tagCALCFIELDREC;
using rpt::tagCOLDESCREC;
using rpt::tagCONNECTREC;
using rpt::tagCRITERIAREC;
using rpt::tagCROSSTABREC;
using rpt::tagCURSORREC;
using rpt::tagDBFIELDREC;
using rpt::tagEVALREC;
using rpt::tagGDIREC;
using rpt::tagGROUPREC;
using rpt::tagINFOREC;
using rpt::tagJOBREC;
using rpt::tagLISTELEM;
using rpt::tagOBJNODE;
using rpt::tagPRINTERREC;
using rpt::tagRELATIONREC;
using rpt::tagREPORTHDRREC;
using rpt::tagSECNODE;
using rpt::tagSETTINGSREC;
using rpt::tagSORTKEYREC;
using rpt::tagSTATUSREC;
using rpt::tagTABLENODE;
using rpt::tagTABLEREC;
using rpt::tagTEXTBLOCKREC;
using rpt::tagTPLOBJREC;
using rpt::tagTPLSECREC;
using rpt::WORD;

// The procedures that the enumerations call with each record.
using OBJENUMPROC = void (*)(tagTPLOBJREC* record, DWORD user);
using SECENUMPROC = void (*)(tagTPLSECREC* record, DWORD user);
using RELENUMPROC = void (*)(tagRELATIONREC* record, DWORD user);
using INFOENUMPROC = void (*)(void* info, DWORD user);
using ITEMENUMPROC = void (*)(char* name, DWORD user);

// Table information record: how tables are handed to and from callers.
constexpr std::size_t kTableInfoSize = 1048;
constexpr std::size_t kTableInfoName = 179;
constexpr std::size_t kTableInfoShortName = 439;
constexpr std::size_t kTableInfoId = 6;
constexpr std::size_t kTableInfoKind = 1040;
// Database item handed to QRYENUMDATABASES callbacks.
constexpr std::size_t kDatabaseItemSize = 515;

}  // namespace tpl
