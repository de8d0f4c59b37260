// Query file reader: any bytes are either refused or read into a job that can
// be written again and closed.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "reporting/modules.h"
#include "tpl/tpl.h"

namespace {

std::string scratch(const char* name) {
    static const std::string dir = [] {
        char templ[] = "/tmp/tplfuzzXXXXXX";
        return std::string(::mkdtemp(templ) ? templ : "/tmp");
    }();
    return dir + "/" + name;
}

// The tables the seed files name, so that reading goes as deep as it can.
void open_data_once() {
    static const bool done = [] {
        rpt::dq_open_database(":memory:");
        sqlite3_exec(rpt::dq_database(),
                     "CREATE TABLE CUST (ID INTEGER, NAME VARCHAR(30));"
                     "CREATE TABLE ORDERS (CUSTID INTEGER, AMOUNT DOUBLE);",
                     nullptr, nullptr, nullptr);
        tpl::tagSETTINGSREC s{};
        s.defaultClass = 1;
        tpl::TPLCONFIG(&s);
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    open_data_once();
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
