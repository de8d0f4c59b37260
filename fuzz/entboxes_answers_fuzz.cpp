// The repository dialogs' readers over engine answers of any shape: the input
// is split at zero bytes into the answers of GET_ALL_TYPES, R_GET_REPOS_ENTITIES,
// LIST_USERS, the entity record, REPOSITORY 'GETAPPID', the application record
// and the classes of a type, then a type, a key and a native type list that
// the readers are asked about, then a check-out record, a list of check-out
// ids and their head states. Lists that do not end, entries without values,
// keys without their parts and unknown types are read without a crash. The
// entity record is also read value by value and changed as the properties
// dialog changes it, and each of its entries is laid into history cells.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "checkout_dialogs.h"
#include "checkout_record.h"
#include "common/divirude.h"
#include "engine/engine.h"
#include "engine/hlvshell.h"
#include "entboxes/entboxes.h"
#include "entity_text_rules.h"
#include "history_dialog.h"
#include "record_values.h"
#include "repository_layer.h"

namespace {

void answer(engine::Engine& e, const char* name, std::string text) {
    e.register_native(name, [text](engine::NativeCall& c) { c.results.push_back(text); });
}

constexpr std::size_t kParts = 13;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && parts.size() < kParts)
            parts.emplace_back();
        else
            parts.back().push_back(static_cast<char>(data[i]));
    }
    parts.resize(kParts);
    static engine::Engine& e = []() -> engine::Engine& {
        engine::Engine& started = engine::Engine::start({});
        HSHELLOPENSESSION("", "SYSPROG", "", "TUVENK", "");
        return started;
    }();
    answer(e, "GET_ALL_TYPES", parts[0]);
    answer(e, "R_GET_REPOS_ENTITIES", parts[1]);
    answer(e, "LIST_USERS", parts[2]);
    answer(e, "REPOS_REQUEST", parts[3]);
    answer(e, "REPOSITORY", parts[4]);
    answer(e, "READ_ROW", parts[5]);
    answer(e, "GET_REPOS_CLASSES", parts[6]);
    const std::string& type = parts[7];
    const std::string& key = parts[8];
    const std::string& natives = parts[9];

    using namespace entboxes;
    // The type cache and the names it translates.
    CMLOADTYPECACHE("APP");
    QVCFREE(CMTRANSLATEDISPTYPE(natives.c_str(), ","));
    QVCFREE(CMTRANSLATEDISPTYPE(natives.c_str(), "\xFE"));
    QVCFREE(CMMAPTONATIVETYPE(parts[0].c_str(), natives.c_str(), type.c_str()));
    QVCFREE(CMMAPTODISPTYPE(parts[0].c_str(), natives.c_str(), type.c_str()));
    // Entity lists with and without flags, for the type and the table types.
    for (const char* t : {type.c_str(), "DBTABLE", "DBCOLUMN"})
        for (win::WORD flags : {0, 1}) {
            std::uint32_t* words = nullptr;
            char* list = CMLOADREPOSITORYNONSYSENTITY("APP", t, key.c_str(), flags, &words, 0);
            if (list && flags) {
                // One word per kept name.
                const std::string names(list);
                std::size_t n = 1;
                for (char c : names) n += c == '\xFE';
                volatile std::uint32_t last = words[n - 1];
                (void)last;
            }
            QVCFREE(list);
            QVCFREE(words);
        }
    // Checks that read answers.
    CMLISTUSERLEVEL(type);
    CMCHECKPERMIT(1, key, type);
    CMCHECKPERMIT(2, key, type);
    CMGETCURRENTAPPID();
    CMFORMATDATETIME(key);
    for (int n = 1; n <= 5; ++n) key_part(key, n);
    // The entity record as the properties, notes and history read it.
    const std::string& record = parts[3];
    std::string changed = record;
    for (std::size_t n : {1u, 4u, 13u, 15u, 18u, 19u, 20u, 27u, 28u, 29u}) {
        const std::string value = record_value(record, n);
        changed = with_value(changed, n, value);
        for (const auto& entry : split_at(value, kValueMark)) key_part(entry, 3);
    }
    if (changed.size() < record.size()) std::abort();  // nothing is lost
    for (const auto& entry : split_at(record, kFieldMark)) {
        const auto cells = history_cells(entry);
        if (cells[0].size() > 25 || cells[1].size() > 15 || cells[2].size() > 20 ||
            cells[3].size() > 500)
            std::abort();
    }
    acceptable_name(key);
    plain_text(key);
    holds_marks(key);
    // Check-out records and lists as the check-in grids read them: every row
    // is exactly its width, whatever the record holds.
    const CheckoutRecord checkout = read_checkout_record(parts[10]);
    for (const GridRows& rows :
         {entity_state_rows(checkout, 120, 20, 110), entity_state_rows(checkout, 190, 40, 0),
          checkout_list_rows(split_at(parts[11], '\xFE'), parts[12], 190, 40, 20)})
        if (rows.bytes.size() != static_cast<std::size_t>(rows.count) * rows.width) std::abort();
    record_text(parts[10]);
    checkout_location(key);
    return 0;
}
