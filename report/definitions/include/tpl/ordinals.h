// The ordinals of TPL's exports. Programs that bind the library's functions
// by number (the print library binds GETJOB, TPLDELETERELATION,
// TPLFORMATDATA, TPLGETIPCMSGID and REBUILDCALCFIELDS that way) find the
// name of each number here and bind the name.
#pragma once

namespace tpl {

struct Ordinal {
    int number;
    const char* name;
};

inline constexpr Ordinal kOrdinals[] = {
    {2, "TPLOPENREPORT"},
    {3, "TPLCLOSEREPORT"},
    {4, "TPLWRITEREPORT"},
    {5, "TPLNEWREPORT"},
    {6, "TPLENUMRPTOBJECTS"},
    {7, "TPLGETOBJECT"},
    {8, "TPLPUTOBJECT"},
    {9, "TPLDELETEOBJECT"},
    {10, "TPLADDTABLE"},
    {11, "TPLDELETETABLE"},
    {12, "TPLENUMTABLES"},
    {13, "TPLENUMDBFIELDS"},
    {14, "TPLGETDBFIELD"},
    {15, "TPLGETINFO"},
    {16, "TPLPUTINFO"},
    {17, "TPLENUMSECTIONS"},
    {18, "TPLPUTSECTION"},
    {19, "TPLDELETESECTION"},
    {20, "GETJOB"},
    {21, "CBPROCESSCOLDESC"},
    {22, "TPLENUMRELATIONS"},
    {23, "TPLPUTRELATION"},
    {24, "TPLDELETERELATION"},
    {25, "TPLFORMATDATA"},
    {26, "TPLGETTABLE"},
    {27, "TPLREPLACETABLE"},
    {28, "TPLOPENTABLEDIALOG"},
    {29, "TPLPRETRANSLATEMESSAGE"},
    {30, "TPLTABLECOUNT"},
    {31, "TPLPUTCRITERIA"},
    {32, "TPLGETCRITERIA"},
    {33, "GETINTERNALSTRUCTURE"},
    {34, "TPLEDITDATABASES"},
    {35, "QRYWRITEQUERY"},
    {36, "QRYREADQUERY"},
    {37, "QRYPUTQUERYINFO"},
    {38, "QRYGETQUERYINFO"},
    {39, "TPLPRINT"},
    {40, "QRYENUMDATABASES"},
    {41, "QRYENUMTABLES"},
    {42, "TPLENUMREPORTS"},
    {43, "TPLENUMQUERIES"},
    {44, "TPLGETSTATUS"},
    {45, "BASTESTFIELDSCRIPT"},
    {46, "BASTESTFILTERSCRIPT"},
    {47, "TPLREADEMBEDDED"},
    {48, "TPLWRITEEMBEDDED"},
    {49, "TPLCONFIG"},
    {50, "INCREMENTCOMPOSITE"},
    {51, "TPLGETRELATION"},
    {52, "TPLGETSQLQUERY"},
    {53, "TPLPUTSQLQUERY"},
    {54, "TPLCOPYFILE"},
    {55, "TPLQUERYEXISTS"},
    {56, "TPLENABLE"},
    {57, "TPLDISABLE"},
    {58, "TPLGETIPCMSGID"},
    {59, "TPLTABLEEXIST"},
    {60, "LOADCOLUMNDESCARRAY"},
    {61, "REBUILDCALCFIELDS"},
    {62, "TPLUNLOCKQUERY"},
    {63, "DOCLOSEREPORT"},
    {64, "TPLQREBUILDCOLDESCARRAY"},
    {67, "TPLREPORTEXISTS"},
    {68, "DOOPENREPORT"},
    {69, "TPLUNLOCKREPORT"},
    {70, "BUILDOBJINTABLELIST"},
};

// The export's name for an ordinal, or nullptr.
inline const char* export_name(int number) {
    for (const Ordinal& o : kOrdinals)
        if (o.number == number) return o.name;
    return nullptr;
}

}  // namespace tpl
