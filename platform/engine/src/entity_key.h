// The repository key of an entity inside the engine: application, type, class
// and name joined by "*" (the class may be empty, the name is everything after
// the third "*").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct EntityKey {
    std::string application, type, klass, name;
    std::string text() const { return application + "*" + type + "*" + klass + "*" + name; }
};

inline std::optional<EntityKey> parse_key(std::string_view key) {
    EntityKey id;
    for (std::string* part : {&id.application, &id.type, &id.klass}) {
        const std::size_t star = key.find('*');
        if (star == std::string_view::npos) return std::nullopt;
        part->assign(key.substr(0, star));
        key.remove_prefix(star + 1);
    }
    id.name.assign(key);
    return id;
}

}  // namespace engine
