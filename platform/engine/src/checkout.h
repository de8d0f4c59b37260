// The remote repositories of check-outs: a directory that holds a repository
// file of its own, attached to the engine for the procedures that read it.
#pragma once

#include <memory>

#include "engine/engine.h"
#include "engine/store.h"

namespace engine {

// The repository attached last (REPOS_ATTACH_TRANS); a ProcError when none
// is attached or its file is gone.
std::unique_ptr<Store> open_attached_repository(Engine& engine);
// REPOSITORY 'GETSUB_TRANS': the uses of an entity of the attached repository.
void remote_uses(NativeCall& call);

void register_checkout_procedures(Engine& engine);

}  // namespace engine
