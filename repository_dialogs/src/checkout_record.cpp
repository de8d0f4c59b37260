// Reading the engine's check-out answers into grid rows.
#include "checkout_record.h"

#include <algorithm>
#include <cstring>

#include "qv/marks.h"
#include "repository_layer.h"

namespace entboxes {

namespace {

// Turns engine answers into fixed-width, zero-filled grid rows. read_checkout_record splits one
// record into fields and parallel lists, which entity_state_rows lays out one row per key.
// checkout_list_rows does the same for a list of ids and their head states. Both write through
// put, which relies on the buffer being zeroed beforehand.
constexpr int kRecordFields = 10;

// An empty field gives no values rather than one empty value, so a record without entities yields
// no rows.
std::vector<std::string> values_of(const std::string& field) {
    return field.empty() ? std::vector<std::string>{} : split_at(field, kValueMark);
}

// The text in its field of the row, cut to leave the terminator.
void put(std::vector<char>& rows, std::size_t at, int width, const std::string& text) {
    // A width of 0 leaves the column out.
    if (width <= 0) return;
    // With a width of 5, "ABCDEFG" is stored as "ABCD", and the zero already in the buffer ends
    // it.
    std::memcpy(rows.data() + at, text.data(), std::min(text.size(), std::size_t(width - 1)));
}

}  // namespace

CheckoutRecord read_checkout_record(std::string_view text) {
    CheckoutRecord r;
    r.fields = split_at(text, kFieldMark);
    r.fields.resize(kRecordFields);
    r.keys = values_of(r.fields[3]);
    r.states = values_of(r.fields[4]);
    r.texts = values_of(r.fields[5]);
    // The key list decides the length: with three keys and one state, two empty states are added,
    // and surplus ones are dropped.
    r.states.resize(r.keys.size());
    r.texts.resize(r.keys.size());
    return r;
}

GridRows checkout_list_rows(const std::vector<std::string>& ids, std::string_view heads,
                            int heading_bytes, int time_bytes, int state_bytes) {
    GridRows rows;
    rows.width = heading_bytes + time_bytes + state_bytes;
    if (heads.empty()) return rows;
    const std::vector<std::string> head = split_at(heads, kFieldMark);
    rows.bytes.assign(ids.size() * static_cast<std::size_t>(rows.width), 0);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::size_t at = i * static_cast<std::size_t>(rows.width);
        // An id without a head state still gets its row, with an empty heading.
        const std::string h = i < head.size() ? head[i] : std::string();
        const std::size_t mark = h.find(kValueMark);
        put(rows.bytes, at, heading_bytes, h.substr(0, mark));
        put(rows.bytes, at + heading_bytes, time_bytes, CMFORMATDATETIME(key_part(ids[i], 3)));
        // The state code is what follows the first VALUE_MARK; without a mark the whole head is
        // the heading.
        const std::string code = mark == std::string::npos ? "" : h.substr(mark + 1);
        put(rows.bytes, at + heading_bytes + time_bytes, state_bytes,
            CMCHECKOUTSTATETEXT(code).value_or(std::string()));
    }
    rows.count = static_cast<int>(ids.size());
    return rows;
}

GridRows entity_state_rows(const CheckoutRecord& record, int key_bytes, int state_bytes,
                           int text_bytes) {
    GridRows rows;
    rows.width = key_bytes + state_bytes + text_bytes;
    rows.count = static_cast<int>(record.keys.size());
    rows.bytes.assign(record.keys.size() * static_cast<std::size_t>(rows.width), 0);
    for (std::size_t i = 0; i < record.keys.size(); ++i) {
        const std::size_t at = i * static_cast<std::size_t>(rows.width);
        put(rows.bytes, at, key_bytes, record.keys[i]);
        put(rows.bytes, at + key_bytes, state_bytes,
            CMLOCKSTATETEXT(record.states[i]).value_or(std::string()));
        put(rows.bytes, at + key_bytes + state_bytes, text_bytes, record.texts[i]);
    }
    return rows;
}

}  // namespace entboxes
