// ADD_REPOS_APP: an application's record written into the repository.
#pragma once

namespace engine {

class Engine;
void register_application_record_procedures(Engine& engine);

}  // namespace engine
