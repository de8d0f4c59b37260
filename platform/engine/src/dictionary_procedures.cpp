// The engine procedures of the table dictionary, over the store.
#include "engine/dictionary_procedures.h"

#include <string>
#include <string_view>

#include "engine/engine.h"
#include "qv/marks.h"

namespace engine {

namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

constexpr std::string_view kDictPrefix = "DICT.";

}  // namespace

void register_dictionary_procedures(Engine& e) {
    // The database the session is on, then its user.
    e.register_native("GET_SYSINFO", [](NativeCall& c) {
        c.results.push_back(c.session.database + qv::FIELD_MARK + c.session.user);
    });
    // One row per table type: name, description, location-as-list flag,
    // attached-change flag.
    e.register_native("GET_TABLE_TYPES", [](NativeCall& c) {
        Store& store = c.engine.store();
        for (const auto& name : store.keys("SYSTABLETYPES")) {
            const std::string rec = store.read_row("SYSTABLETYPES", name).value_or("");
            std::string row = name;
            for (std::size_t f = 1; f <= 3; ++f) {
                std::string_view v = qv::field(rec, qv::FIELD_MARK, f);
                if (f > 1 && v.empty()) v = "0";
                row += qv::FIELD_MARK;
                row += v;
            }
            c.results.push_back(std::move(row));
        }
    });
    // The names of the database's tables, one row each.
    e.register_native("LIST_TABLES", [](NativeCall& c) {
        for (const auto& key : c.engine.store().keys("SYSTABLES"))
            if (key.starts_with(kDictPrefix)) c.results.push_back(key.substr(kDictPrefix.size()));
    });
    // Records which tables belong to a database's definition.
    e.register_native("DEFINE_DATABASE", [](NativeCall& c) {
        if (c.arg(1).empty() || c.arg(3).empty()) throw ProcError{"DEFINE_DATABASE: arguments"};
        c.engine.store().write_row("SYSDBDEFS", upper(c.arg(1)) + "*" + c.arg(3), c.arg(2));
        c.results.push_back("1");
    });
}

}  // namespace engine
