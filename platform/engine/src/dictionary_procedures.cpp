// The engine procedures of the table dictionary, over the store.
#include "engine/dictionary_procedures.h"

#include <string>
#include <string_view>

#include "engine/dynamic_array.h"
#include "engine/engine.h"
#include "engine/program.h"

namespace engine {

namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

constexpr std::string_view kDictPrefix = "DICT.";

// A table name without a leading "DICT.", upper case.
std::string base_name(std::string_view name) {
    std::string n = upper(name);
    if (std::string_view(n).starts_with(kDictPrefix)) n.erase(0, kDictPrefix.size());
    return n;
}

std::string dict_key(std::string_view name) {
    return std::string(kDictPrefix) + base_name(name);
}

std::string with_mark(std::string_view text, char from, char to) {
    std::string out(text);
    for (char& ch : out)
        if (ch == from) ch = to;
    return out;
}

// The second item of a "[location, type]" list argument.
std::string list_item(std::string_view list, std::size_t n) {
    return std::string(engine::field(list, engine::VALUE_MARK, n));
}

// Servers of a server table type are rows of SYSSERVERS keyed "TYPE*SERVER",
// their databases FIELD_MARK-separated. Logging in to a server is opening a
// session on it (the server's users are the users of the database of its
// name); the bond of an application user to a server user is a row of
// SYSBONDUSERS keyed "TYPE*SERVER*APPUSER" holding the server user.
std::string server_key(std::string_view type, std::string_view server) {
    return upper(type) + "*" + upper(server);
}

std::string bond_key(std::string_view type, std::string_view server, std::string_view app_user) {
    return server_key(type, server) + "*" + upper(app_user);
}

// Passwords reach the engine only through the session call: a command that
// carries one is refused, so no password is ever logged or kept.
void refuse_password(const NativeCall& c, std::size_t n) {
    if (!c.arg(n).empty()) throw ProcError{"SSP304 A password is not taken in a command"};
}

// A table name: a letter, then letters, digits and underscores, at most 30.
bool valid_table_name(std::string_view name) {
    if (name.empty() || name.size() > 30) return false;
    auto letter = [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); };
    if (!letter(name[0])) return false;
    for (char ch : name)
        if (!letter(ch) && !(ch >= '0' && ch <= '9') && ch != '_') return false;
    return true;
}

// A calculated column's formula as procedure source: its lines (VALUE_MARK
// between them) are statements, the last one the expression of the value.
std::string formula_source(std::string_view formula) {
    std::vector<std::string> lines;
    for (std::string_view line : engine::split(formula, engine::VALUE_MARK))
        lines.emplace_back(line);
    while (!lines.empty() && lines.back().find_first_not_of(" \t") == std::string::npos)
        lines.pop_back();
    if (lines.empty()) return {};
    lines.back() = "RETURN " + lines.back();
    std::string source;
    for (const std::string& line : lines) source += line + "\n";
    return source;
}

}  // namespace

void register_dictionary_procedures(Engine& e) {
    // The database the session is on, then its user.
    e.register_native("GET_SYSINFO", [](NativeCall& c) {
        c.results.push_back(c.session.database + engine::FIELD_MARK + c.session.user);
    });
    // One row per table type: name, description, location-as-list flag,
    // attached-change flag.
    e.register_native("GET_TABLE_TYPES", [](NativeCall& c) {
        Store& store = c.engine.store();
        for (const auto& name : store.keys("SYSTABLETYPES")) {
            const std::string rec = store.read_row("SYSTABLETYPES", name).value_or("");
            std::string row = name;
            for (std::size_t f = 1; f <= 3; ++f) {
                std::string_view v = engine::field(rec, engine::FIELD_MARK, f);
                if (f > 1 && v.empty()) v = "0";
                row += engine::FIELD_MARK;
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
    e.register_native("LIST_TABLES_DICT", [](NativeCall& c) {
        for (const auto& key : c.engine.store().keys("SYSTABLES"))
            if (key.starts_with(kDictPrefix)) c.results.push_back(key.substr(kDictPrefix.size()));
    });
    // Records which tables belong to a database's definition.
    e.register_native("DEFINE_DATABASE", [](NativeCall& c) {
        if (c.arg(1).empty() || c.arg(3).empty()) throw ProcError{"DEFINE_DATABASE: arguments"};
        c.engine.store().write_row("SYSDBDEFS", upper(c.arg(1)) + "*" + c.arg(3), c.arg(2));
        c.results.push_back("1");
    });

    e.register_native("ISTABLEEXIST", [](NativeCall& c) {
        c.results.push_back(c.engine.store().read_row("SYSTABLES", dict_key(c.arg(2))) ? "1" : "0");
    });
    e.register_native("ISTABLEATTACHED", [](NativeCall& c) {
        c.results.push_back(c.engine.store().read_row("SYSATTACHED", base_name(c.arg(1))) ? "1"
                                                                                          : "0");
    });
    // Attributes are kept with FIELD_MARK between their items.
    e.register_native("GET_TABLE_ATTRIBS", [](NativeCall& c) {
        if (!c.engine.store().read_row("SYSTABLES", dict_key(c.arg(1))))
            throw ProcError{"REP121 Table " + base_name(c.arg(1)) + " not found"};
        c.results.push_back(
            c.engine.store().read_row("SYSTABLEATTRS", base_name(c.arg(1))).value_or(""));
    });
    e.register_native("SET_TABLE_ATTRIBS", [](NativeCall& c) {
        c.engine.store().write_row("SYSTABLEATTRS", base_name(c.arg(1)),
                                   with_mark(c.arg(2), engine::VALUE_MARK, engine::FIELD_MARK));
        c.results.push_back("1");
    });
    // A new table: its SYSTABLES row (location FM FM FM "T" VM type) and its
    // attributes (the fifth argument, a list).
    e.register_native("CREATE_TABLE", [](NativeCall& c) {
        const std::string list = c.arg(1);
        const std::string location =
            std::string(engine::field(list_item(list, 1), engine::SUBVALUE_MARK, 1));
        const std::string type = list_item(list, 2);
        const std::string table = base_name(c.arg(2));
        if (table.empty() || type.empty()) throw ProcError{"CREATE_TABLE: arguments"};
        Store& store = c.engine.store();
        if (store.read_row("SYSTABLES", dict_key(table)))
            throw ProcError{"REP122 Table " + table + " already exists"};
        store.write_row("SYSTABLES", dict_key(table),
                        "VOL*" + location + engine::FIELD_MARK + engine::FIELD_MARK +
                            engine::FIELD_MARK + "T" + engine::VALUE_MARK + upper(type));
        store.write_row("SYSTABLEATTRS", table,
                        with_mark(c.arg(5), engine::VALUE_MARK, engine::FIELD_MARK));
        c.results.push_back("1");
    });
    e.register_native("GETFULLTABLENAME",
                      [](NativeCall& c) { c.results.push_back(base_name(c.arg(1))); });
    // Copies a dictionary's rows into another (made anew) and its SYSTABLES row.
    e.register_native("CREATETEMPDICT", [](NativeCall& c) {
        Store& store = c.engine.store();
        const std::string from = dict_key(c.arg(1)), to = dict_key(c.arg(4));
        const auto table = store.read_row("SYSTABLES", from);
        if (!table) throw ProcError{"REP121 Table " + base_name(from) + " not found"};
        store.delete_all(to);
        for (const auto& key : store.keys(from))
            store.write_row(to, key, store.read_row(from, key).value_or(""));
        store.write_row("SYSTABLES", to, *table);
        c.results.push_back("1");
    });
    e.register_native("DELETETEMPDICT", [](NativeCall& c) {
        Store& store = c.engine.store();
        const std::string dict = dict_key(c.arg(1));
        store.delete_all(dict);
        store.delete_row("SYSTABLES", dict);
        store.delete_row("SYSATTACHED", base_name(dict));
        c.results.push_back("1");
    });
    // Attaches a table or dictionary the engine knows. A new table, known only
    // by its temporary twin, is made from the twin when it is first attached.
    e.register_native("ATTACH_TABLE", [](NativeCall& c) {
        Store& store = c.engine.store();
        const std::string name = upper(c.arg(2));
        if (!store.read_row("SYSTABLES", dict_key(name))) {
            const std::string base = base_name(name);
            const auto dot = base.find('.');
            const std::string twin =
                dict_key(dot == std::string::npos
                             ? "TEMP_" + base
                             : base.substr(0, dot + 1) + "TEMP_" + base.substr(dot + 1));
            const auto table = store.read_row("SYSTABLES", twin);
            if (!table) throw ProcError{"REP121 Table " + base + " not found"};
            for (const auto& key : store.keys(twin))
                store.write_row(dict_key(name), key, store.read_row(twin, key).value_or(""));
            store.write_row("SYSTABLES", dict_key(name), *table);
            if (auto attrs = store.read_row("SYSTABLEATTRS", base_name(twin)))
                store.write_row("SYSTABLEATTRS", base, *attrs);
        }
        store.write_row("SYSATTACHED", base_name(name), upper(c.arg(3)));
        c.results.push_back("Table " + name + " attached");
    });
    // The default attributes of a new column: 50 values, from the column
    // given as [type, position, '', values, key part, 0, ..., data type].
    e.register_native("GET_DEF_COLUMN_ATTRIBS", [](NativeCall& c) {
        const std::string given = c.arg(3);
        auto item = [&](std::size_t n) {
            return std::string(engine::field(given, engine::VALUE_MARK, n));
        };
        const std::string type = upper(item(12));
        static const char* const kTypes[] = {"VARCHAR", "CHAR", "INTEGER", "DECIMAL", "DATE"};
        bool known = false;
        for (const char* t : kTypes) known = known || type == t;
        if (!known) throw ProcError{"REP130 Data type " + type + " is not valid"};
        const bool numeric = type == "INTEGER" || type == "DECIMAL";
        std::vector<std::string> v(50);
        v[0] = item(1);
        v[1] = item(2);
        v[2] = upper(c.arg(2));
        v[3] = item(4);
        v[4] = item(5);
        v[8] = numeric ? "R" : "L";
        v[9] = numeric ? "12" : "20";
        v[11] = type;
        v[27] = "1";
        v[33] = "0";
        c.results = std::move(v);
    });
    e.register_native("MAP_COLUMNNAME",
                      [](NativeCall& c) { c.results.push_back(upper(c.arg(2))); });
    // The engine's name of a table of a type: the type, the name as given and
    // the mapped name (upper case).
    e.register_native("MAP_TABLENAME", [](NativeCall& c) {
        if (!valid_table_name(c.arg(2))) throw ProcError{"REP131 Invalid table name " + c.arg(2)};
        c.results.push_back(upper(c.arg(1)) + engine::FIELD_MARK + c.arg(2) + engine::FIELD_MARK +
                            upper(c.arg(2)));
    });
    // The servers of a table type, one row each.
    e.register_native("GET_SERVER_NAMES", [](NativeCall& c) {
        const std::string prefix = upper(c.arg(1)) + "*";
        for (const auto& key : c.engine.store().keys("SYSSERVERS"))
            if (key.starts_with(prefix)) c.results.push_back(key.substr(prefix.size()));
    });
    // The server user bonded to the session's user: type, server and user.
    e.register_native("GET_BOND_USER", [](NativeCall& c) {
        const auto user =
            c.engine.store().read_row("SYSBONDUSERS", bond_key(c.arg(1), c.arg(2), c.session.user));
        if (user)
            c.results.push_back(upper(c.arg(1)) + engine::FIELD_MARK + upper(c.arg(2)) +
                                engine::FIELD_MARK + *user);
    });
    // Bonds an application user to a server user: type, server, 'MASTER',
    // application user, server user. It runs on a session logged in to the
    // server as that user, which stands for the login.
    e.register_native("SET_BOND_USER", [](NativeCall& c) {
        refuse_password(c, 6);
        const std::string server = upper(c.arg(2)), user = upper(c.arg(5));
        if (c.arg(1).empty() || server.empty() || c.arg(4).empty() || user.empty())
            throw ProcError{"SET_BOND_USER: arguments"};
        if (!c.engine.store().read_row("SYSSERVERS", server_key(c.arg(1), server)))
            throw ProcError{"SSP302 No server " + server};
        if (c.session.database != server || c.session.user != user)
            throw ProcError{"SSP303 Not logged in to server " + server + " as " + user};
        c.engine.store().write_row("SYSBONDUSERS", bond_key(c.arg(1), server, c.arg(4)), user);
        c.results.push_back("1");
    });
    // The databases of a server, for the session's user when it is bonded to
    // the server user named: type, server, user, and an empty place where a
    // password once stood.
    e.register_native("GET_SERVER_DBS", [](NativeCall& c) {
        refuse_password(c, 4);
        Store& store = c.engine.store();
        const std::string server = upper(c.arg(2));
        const auto databases = store.read_row("SYSSERVERS", server_key(c.arg(1), server));
        if (!databases) throw ProcError{"SSP302 No server " + server};
        const auto bonded =
            store.read_row("SYSBONDUSERS", bond_key(c.arg(1), server, c.session.user));
        if (!bonded || c.arg(3).empty() || *bonded != upper(c.arg(3)))
            throw ProcError{"SSP305 A login is needed for server " + server};
        for (std::string_view db : engine::split(*databases, engine::FIELD_MARK))
            if (!db.empty()) c.results.emplace_back(db);
    });
    // Compiles a calculated column's formula; a syntax error fails the
    // request with its line and text as output.
    e.register_native("TESTFORMULA", [](NativeCall& c) {
        const std::string source = formula_source(c.arg(1));
        if (source.empty()) return;
        try {
            engine::compile("TESTFORMULA", source);
        } catch (const CompileError& err) {
            throw ProcError{"Line " + std::to_string(err.line) + ": " + err.text};
        }
    });
    // A column of a dictionary's table definition: its dictionary row.
    e.register_native("WRITE_DICT_COLUMN", [](NativeCall& c) {
        if (c.arg(1).empty() || c.arg(2).empty()) throw ProcError{"WRITE_DICT_COLUMN: arguments"};
        c.engine.store().write_row(dict_key(c.arg(1)), c.arg(2), c.arg(3));
        c.results.push_back("1");
    });
    e.register_native("DELETE_DICT_COLUMN", [](NativeCall& c) { c.results.push_back("1"); });
    // The data types a table type takes: name and description per row.
    e.register_native("GET_VALID_DATA_TYPES", [](NativeCall& c) {
        static const char* const kTypes[][2] = {{"VARCHAR", "Text"},
                                                {"CHAR", "Fixed text"},
                                                {"INTEGER", "Integer"},
                                                {"DECIMAL", "Decimal"},
                                                {"DATE", "Date"}};
        for (const auto& t : kTypes)
            c.results.push_back(std::string(t[0]) + engine::FIELD_MARK + t[1]);
    });
    // The columns a table's temporary dictionary changes: the changed or
    // removed ones (VALUE_MARK list), FIELD_MARK, the new ones.
    e.register_native("GET_DICT_DELTA", [](NativeCall& c) {
        Store& store = c.engine.store();
        const std::string table = dict_key(c.arg(1)), temp = dict_key(c.arg(2));
        std::string changed, added;
        auto add = [](std::string& list, const std::string& name) {
            if (!list.empty()) list += engine::VALUE_MARK;
            list += name;
        };
        for (const auto& key : store.keys(table)) {
            if (key == "%FIELDS%") continue;
            if (store.read_row(temp, key) != store.read_row(table, key)) add(changed, key);
        }
        for (const auto& key : store.keys(temp))
            if (key != "%FIELDS%" && !store.read_row(table, key)) add(added, key);
        if (changed.empty() && added.empty())
            c.results.push_back("");
        else
            c.results.push_back(changed + engine::FIELD_MARK + added);
    });
    e.register_native("DICT_CLEANUP", [](NativeCall& c) { c.results.push_back("1"); });
    // The columns of a dictionary: the column name, then the fields of its
    // record, separated by RECORD_MARK.
    e.register_native("GET_DICT_INFO", [](NativeCall& c) {
        Store& store = c.engine.store();
        const std::string dict = dict_key(c.arg(1));
        for (const auto& key : store.keys(dict)) {
            if (key == "%FIELDS%") continue;
            c.results.push_back(key + engine::RECORD_MARK +
                                with_mark(store.read_row(dict, key).value_or(""),
                                          engine::FIELD_MARK, engine::RECORD_MARK));
        }
    });
}

}  // namespace engine
