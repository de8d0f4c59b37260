// The fixture of the library's tests: a desktop, an engine in memory with the
// dictionary procedures, a few table types and tables.
#pragma once

#include <string>

#include "dictkit/dictkit.h"
#include "engine/dictionary_procedures.h"
#include "engine/test_engine.h"
#include "qv/marks.h"
#include "qvtest/desktop_test.h"
#include "win/global_lock.h"
#include "win/kernel.h"

namespace dictkit_test {

inline std::string fm(std::initializer_list<std::string> parts) {
    std::string out;
    bool first = true;
    for (const auto& p : parts) {
        if (!first) out += qv::FIELD_MARK;
        out += p;
        first = false;
    }
    return out;
}

class DictkitTest : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        qvtest::DesktopTest::SetUp();
        engine::register_dictionary_procedures(*eng);
        eng.row("SYSTABLETYPES", "RTP57", fm({"Local table", "0", "1"}));
        eng.row("SYSTABLETYPES", "SQLSRV", fm({"Server table", "1", "0"}));
        table("ORDERS", "C:\\DATA", "RTP57");
        table("ACCESSIBLE_COLUMNS", "C:\\DATA", "RTP57");
        table("XACCESSIBLE_COLUMNS", "C:\\DATA", "RTP57");
        eng.row("SYSTABLEATTRS", "ORDERS", fm({"500", " 64", "1", "1024", "80"}));
        eng.row("DICT.ORDERS", "NAME", column("F", "0", "1"));
        eng.row("DICT.ORDERS", "DATE", column("F", "0", "2"));
        eng.row("DICT.ORDERS", "AMOUNT", column("F", "1", ""));
    }

    // A column record: type, position, key part; the other fields empty.
    static std::string column(const std::string& type, const std::string& position,
                              const std::string& key_part) {
        std::string rec = type + qv::FIELD_MARK + position + qv::FIELD_MARK + qv::FIELD_MARK + "S" +
                          qv::FIELD_MARK + key_part;
        for (int f = 6; f <= 34; ++f) rec += qv::FIELD_MARK;
        return rec;
    }
    void TearDown() override {
        CLEARCURRENTDATABASE();
        qvtest::DesktopTest::TearDown();
    }

    // A table known to the engine: its SYSTABLES row.
    void table(const std::string& name, const std::string& location, const std::string& type) {
        eng.row("SYSTABLES", "DICT." + name,
                fm({"VOL*" + location, "", "", std::string("T") + qv::VALUE_MARK + type}));
    }

    // The text of a block, and the block freed.
    static std::string take(win::HGLOBAL h, std::size_t size = 0) {
        if (!h) return {};
        std::string out = size ? win::block_bytes(h).substr(0, size) : win::block_text(h);
        win::GlobalFree(h);
        return out;
    }

    engine::TestEngine eng;
};

}  // namespace dictkit_test
