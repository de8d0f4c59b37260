// Query file reader: any bytes are either refused or read into a job that can
// be written again and closed.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tpl/tpl.h"

namespace {

std::string scratch(const char* name) {
    static const std::string dir = [] {
        char templ[] = "/tmp/tplfuzzXXXXXX";
        return std::string(::mkdtemp(templ) ? templ : "/tmp");
    }();
    return dir + "/" + name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in = scratch("in.qry"), out = scratch("out.qry");
    if (FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    const tpl::DWORD job = tpl::TPLNEWREPORT(nullptr);
    if (tpl::QRYREADQUERY(job, in.c_str())) tpl::QRYWRITEQUERY(job, out.c_str());
    unsigned char header[580];
    tpl::QRYGETQUERYINFO(0, in.c_str(), header);
    tpl::DOCLOSEREPORT(job, 0);
    return 0;
}
