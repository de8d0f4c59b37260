// Report Template reader: any bytes are either refused or read into a job
// that can be written again and closed.
#include "tpl_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in = tplfuzz::write_input(data, size, "in.rpt");
    const std::string out = tplfuzz::scratch("out.rpt");
    for (short mode : {short{0}, short{1}}) {
        const tpl::DWORD job = tpl::DOOPENREPORT(in.c_str(), 0, mode, nullptr, nullptr, 0);
        if (!job) continue;
        tpl::TPLWRITEREPORT(job, out.c_str());
        tpl::TPLGETSQLQUERY(job);
        tpl::DOCLOSEREPORT(job, 0);
    }
    return 0;
}
