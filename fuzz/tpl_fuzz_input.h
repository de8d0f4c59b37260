// What the report definition fuzz targets share: a private scratch folder for
// the input and output files, and the tables their seed files name, so that
// reading goes as deep as it can.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "reporting/modules.h"
#include "tpl/tpl.h"

namespace tplfuzz {

inline std::string scratch(const char* name) {
    static const std::string dir = [] {
        char templ[] = "/tmp/tplfuzzXXXXXX";
        return std::string(::mkdtemp(templ) ? templ : "/tmp");
    }();
    return dir + "/" + name;
}

inline void open_data_once() {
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

// Writes the input bytes to the scratch file `name` and answers its path.
inline std::string write_input(const std::uint8_t* data, std::size_t size, const char* name) {
    open_data_once();
    const std::string path = scratch(name);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

}  // namespace tplfuzz
