// Reading the engine's check-out answers into the rows the check-in grids
// show: the check-out record (ten FIELD_MARK fields; keys, states and texts
// parallel VALUE_MARK lists), the list of ids with their head states.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "list_moves.h"
#include "record_values.h"

namespace entboxes {

struct CheckoutRecord {
    std::vector<std::string> fields;               // always ten
    std::vector<std::string> keys, states, texts;  // states and texts as many as keys
};
CheckoutRecord read_checkout_record(std::string_view text);

// The rows of the check-out list: per id the heading (up to the head state's
// first VALUE_MARK), the id's time stamp as the engine shows it and the state
// text, in fields of the widths given; none without head states.
GridRows checkout_list_rows(const std::vector<std::string>& ids, std::string_view heads,
                            int heading_bytes, int time_bytes, int state_bytes);
// One row per entity: key, lock state text and (when text_bytes is not 0) the
// check-out text, each cut to its field.
GridRows entity_state_rows(const CheckoutRecord& record, int key_bytes, int state_bytes,
                           int text_bytes);

}  // namespace entboxes
