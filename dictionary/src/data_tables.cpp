// The data tables of an open dictionary, through the engine shell's table
// operations; their status goes into the last status.
#include "data_tables.h"

#include <string>

#include "dictionary.h"
#include "engine/hlvshell.h"
#include "engine_calls.h"
#include "module_state.h"
#include "win/global_lock.h"

namespace dictkit {

namespace {

// Creates, closes, fills, deletes and aliases the data tables of a dictionary. An operation locks
// the dictionary record, builds quoted names and list texts from it, calls the engine shell and,
// where it tracks the outcome, stores the status that decides its result. The attached flags in
// the record follow successful creation and deletion. alias_temp_table and unalias_temp_table form
// a pair that shares a flag telling whether the dictionary row must be locked again.
constexpr win::DWORD kTable = 16, kTemporary = 32;
constexpr win::DWORD kLongestKeyList = 65000;

// Whether the %FIELDS% row was held when the alias was made.
win::WORD& alias_flag() {
    // One flag serves the whole module, so it describes the latest alias that got as far as the
    // lock check.
    static win::WORD flag = 0;
    return flag;
}

void set_status(win::WORD status) {
    module().last_status = static_cast<std::int16_t>(status);
}

// The location and type as the shell takes them.
std::string table_list(const DictionaryRec& d) {
    // Location LOC and type T give ['LOC','T'], or [['LOC'],'T'] when the table type takes its
    // location as a list.
    const std::string location = quoted(view(d.location)), type = quoted(view(d.table_type));
    return d.as_list ? "[['" + location + "'],'" + type + "']"
                     : "['" + location + "','" + type + "']";
}

// A dictionary name with a leading "DICT." kept and a volume prefix removed.
std::string data_name(std::string_view name) {
    // "DICT." is set aside first, since its dot would otherwise be taken for the end of the
    // volume: "DICT.VOL.ORDERS" gives "DICT.ORDERS" and "VOL.ORDERS" gives "ORDERS".
    std::string prefix;
    if (name.starts_with("DICT.")) {
        prefix = "DICT.";
        name.remove_prefix(5);
    }
    if (const auto dot = name.find('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
    return prefix + std::string(name);
}

// Unlike data_name, this gives "DICT." no special treatment: "DICT.ORDERS" becomes "ORDERS".
std::string after_first_dot(std::string_view name) {
    const auto dot = name.find('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(dot + 1));
}

// The second attach is made only when the record says that the data table was attached.
void attach_again(DictionaryRec& d) {
    attach_table(&d, 17);
    if (d.table_attached) attach_table(&d, 18);
}

}  // namespace

win::WORD create_data_table(HDICT h, win::DWORD kind) {
    win::GlobalLocked<DictionaryRec> d(h);
    if (!d || refused_read_only(*d)) return 0;
    // Clears an earlier status, because the result is read from it: a table that is already
    // attached skips both branches and must still return 1.
    set_status(0);
    const std::string list = table_list(*d);
    if (kind == kTable && !d->table_attached) {
        const std::string name = data_name(view(d->table_name));
        set_status(HSHELLCREATETABLE(list.c_str(), name.c_str(), 0, nullptr,
                                     d->attributes.text ? d->attributes.text : "", 0));
        // The flag is set only after both the creation and the attach succeeded, and the
        // dictionary row is locked in the same step.
        if (module().last_status == 0 && attach_table(&*d, 18)) {
            LockDictRow(view(d->table_name));
            d->table_attached = 1;
        }
    } else if (kind == kTemporary && !d->temp_data_attached) {
        const std::string name = data_name(view(d->temp_name));
        set_status(HSHELLCREATETABLE(list.c_str(), name.c_str(), 0,
                                     d->database_name.text ? d->database_name.text : "",
                                     d->attributes.text ? d->attributes.text : "", 0));
        if (module().last_status == 0 && attach_table(&*d, 34)) d->temp_data_attached = 1;
    }
    return module().last_status == 0 ? 1 : 0;
}

// The attached flags stay as they were and the shell's answer is not stored. Kind 0 returns 0;
// other kinds return 1 once the dictionary is locked, even when there was no name to close.
win::WORD close_data_table(HDICT h, win::DWORD kind) {
    if (!kind) return 0;
    win::GlobalLocked<DictionaryRec> d(h);
    if (!d) return 0;
    if (kind == kTable && d->table_name.text) HSHELLCLOSETABLE(d->table_name.text);
    if (kind == kTemporary && d->temp_name.text) HSHELLCLOSETABLE(d->temp_name.text);
    return 1;
}

// Lists the keys of the temporary table, rebuilds them as a quoted list and has the shell copy
// those rows into the table.
win::WORD transfer_temp_data(HDICT h, win::WORD replace) {
    win::GlobalLocked<DictionaryRec> d(h);
    if (!d || refused_read_only(*d) || !d->temp_name.text || !d->table_name.text) return 0;
    const auto keys = exec_command("RUN LIST_KEYS '" + quoted(view(d->temp_name)) + "'", "','");
    // The limit is measured on the joined keys as received, before quotes are doubled.
    if (!keys || keys->size() > kLongestKeyList) return 0;
    // The shell joins the keys with "','"; each key's own quotes are doubled
    // here so that the list stays a list of texts whatever the keys hold.
    std::string body;
    constexpr std::string_view kJoin = "','";
    // Splits at the joiner, quotes each piece and joins again. The keys A and O'B arrive as
    // A','O'B and leave as A','O''B, which makes the list ['A','O''B'].
    for (std::size_t start = 0;;) {
        const auto at = keys->find(kJoin, start);
        // start is 0 for the first piece alone, so the joiner goes between pieces and not before
        // them.
        if (start) body += kJoin;
        body += quoted(
            std::string_view(*keys).substr(start, at == std::string::npos ? at : at - start));
        if (at == std::string::npos) break;
        start = at + kJoin.size();
    }
    const std::string list = "['" + body + "']";
    set_status(HSHELLCOPYROWS(d->temp_name.text, list.c_str(), d->table_name.text, "",
                              replace ? 2 : 0, 1));
    return module().last_status == 0 ? 1 : 0;
}

win::WORD destroy_data_table(HDICT h, win::DWORD kind) {
    if (!kind) return 0;
    win::GlobalLocked<DictionaryRec> d(h);
    if (!d || refused_read_only(*d)) return 0;
    // Any nonzero kind other than 16 means the temporary table here.
    const bool table = kind == kTable;
    const HeldText& name = table ? d->table_name : d->temp_name;
    const std::string data = "DATA." + std::string(view(name));
    set_status(HSHELLDELETETABLE(data.c_str(), 1));
    if (module().last_status != 0) return 0;
    // Reached only after a successful delete, so a failed one leaves the table marked as attached.
    if (table)
        d->table_attached = 0;
    else
        d->temp_data_attached = 0;
    return 1;
}

win::WORD data_table_exists(HDICT h, win::DWORD kind) {
    win::GlobalLocked<DictionaryRec> d(h);
    if (!d) return 0;
    return kind == kTemporary ? d->temp_data_attached : d->table_attached;
}

win::WORD alias_temp_table(HDICT h) {
    win::GlobalLocked<DictionaryRec> d(h);
    if (!d || refused_read_only(*d) || !d->temp_name.text || !d->table_name.text) return 0;
    std::string alias(view(d->temp_name));
    // Only the first dot is changed: "VOL.TMP" becomes "VOL@TMP".
    if (const auto dot = alias.find('.'); dot != std::string::npos) alias[dot] = '@';
    const std::string base = after_first_dot(view(d->table_name));
    const std::string dict = "DICT." + std::string(view(d->table_name));
    // A dictionary this task holds for writing by its row keeps that lock: it
    // is not probed (a probe that the engine grants to its holder would
    // release it).
    if (d->rw_attached && !d->read_only && uses_row_lock(*d)) {
        // Held by this task, so unalias_temp_table has to take the lock again.
        alias_flag() = 1;
    } else if (HSHELLLOCKROW(dict.c_str(), "%FIELDS%", 0, 0) == 0) {
        // The probe got the lock, so the row was free; it is released at once and no lock is due
        // later.
        HSHELLUNLOCKROW(dict.c_str(), "%FIELDS%", 0);
        alias_flag() = 0;
    } else {
        alias_flag() = 1;
    }
    set_status(HSHELLCLOSETABLE(d->table_name.text));
    const std::string list = table_list(*d);
    set_status(HSHELLALIASTABLE(list.c_str(), d->database_name.text ? d->database_name.text : "",
                                alias.c_str(), base.c_str()));
    // The table was closed above, so a failed alias has to attach it again.
    if (module().last_status != 0) attach_again(*d);
    return module().last_status == 0 ? 1 : 0;
}

// Closes the aliased table, attaches the real one and takes the row lock again if the flag asks
// for it. It returns 1 whatever the shell answers; the status of the close goes into the last
// status.
win::WORD unalias_temp_table(HDICT h) {
    win::GlobalLocked<DictionaryRec> d(h);
    if (!d || !d->table_name.text) return 0;
    set_status(HSHELLCLOSETABLE(d->table_name.text));
    attach_again(*d);
    if (alias_flag() == 1) LockDictRow(view(d->table_name));
    return 1;
}

}  // namespace dictkit
