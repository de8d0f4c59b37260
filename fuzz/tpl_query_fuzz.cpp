// Query file reader: any bytes are either refused or read into a job that can
// be written again and closed.
#include "tpl_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in = tplfuzz::write_input(data, size, "in.qry");
    const std::string out = tplfuzz::scratch("out.qry");
    const tpl::DWORD job = tpl::TPLNEWREPORT(nullptr);
    if (tpl::QRYREADQUERY(job, in.c_str())) tpl::QRYWRITEQUERY(job, out.c_str());
    unsigned char header[580];
    tpl::QRYGETQUERYINFO(0, in.c_str(), header);
    tpl::DOCLOSEREPORT(job, 0);
    return 0;
}
