// The repository key of an entity: application, type, class and name joined
// by "*", as in "DEMO*QVWINEXE**POPUP_MAIN" (the class may be empty).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv {

constexpr char kEntityIdSeparator = '*';

struct EntityId {
    std::string application;
    std::string type;
    std::string klass;
    std::string name;

    std::string text() const;
    // Reads a key of exactly four parts; anything else is no key. The name is
    // everything after the third separator, so a name may itself hold "*".
    static std::optional<EntityId> parse(std::string_view text);

    friend bool operator==(const EntityId&, const EntityId&) = default;
};

std::string make_entity_id(std::string_view application, std::string_view type,
                           std::string_view klass, std::string_view name);

}  // namespace qv
