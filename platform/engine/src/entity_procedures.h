// The repository requests that create and change entities: new entities and
// their descriptions, copies (alone or with the entities they use), pointer
// entities, the classes of a type, and the stamp and history line every
// change of an entity record leaves.
#pragma once

#include <string>
#include <string_view>

#include "engine/engine.h"

namespace engine {

void register_entity_procedures(Engine& e);

// Serves the REPOSITORY verbs NEW, SETDESCRIPTION, COPY and TCOPY; false for
// any other verb.
bool serve_entity_request(NativeCall& c, const std::string& verb);

// After an entity record was written whole: its last-update time and user
// (values 25 and 26) are set and a history line is added.
void note_entity_update(NativeCall& c, std::string_view key);

}  // namespace engine
