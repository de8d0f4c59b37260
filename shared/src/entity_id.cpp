/*
 * Converts between a four-part entity id and its single-string form, where the parts run
 * application, type, klass, name with one separator between neighbours.
 */
#include "qv/entity_id.h"

namespace qv {

std::string EntityId::text() const { return make_entity_id(application, type, klass, name); }

std::optional<EntityId> EntityId::parse(std::string_view text) {
    EntityId id;
    std::string* parts[] = {&id.application, &id.type, &id.klass};
    std::size_t start = 0;
    for (std::string* part : parts) {
        const std::size_t end = text.find(kEntityIdSeparator, start);
        // Fewer than three separators refuses the whole text, as with "A*B*C"; an empty part
        // between two separators is accepted.
        if (end == std::string_view::npos) return std::nullopt;
        part->assign(text.substr(start, end - start));
        start = end + 1;
    }
    // Whatever follows the third separator is the name, further separators included, so
    // "A*B*C*N*X" gives "N*X".
    id.name.assign(text.substr(start));
    return id;
}

std::string make_entity_id(std::string_view application, std::string_view type,
                           std::string_view klass, std::string_view name) {
    std::string out;
    out.reserve(application.size() + type.size() + klass.size() + name.size() + 3);
    out.append(application).push_back(kEntityIdSeparator);
    out.append(type).push_back(kEntityIdSeparator);
    out.append(klass).push_back(kEntityIdSeparator);
    out.append(name);
    return out;
}

}  // namespace qv
