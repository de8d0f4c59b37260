// Quorvue's command line of any shape: its switches are read into the login
// record and the line is made ready to hand over to a Quorvue already
// running. The password never travels.
//
// Input: the command line up to its first zero byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app_login.h"
#include "common/divirude.h"
#include "engine/command.h"
#include "engine/engine.h"
#include "engine_api.h"
#include "instance_channel.h"
#include "manager_seams.h"
#include "qv/marks.h"
#include "server_setup.h"
#include "win/global_lock.h"
#include "win/kernel.h"

namespace {

void set_up_once() {
    if (!quorvue::fuzzing::start_presentation_server()) return;
}

// The value of a switch; false when it is absent.
bool has_switch(const std::string& line, const char* name, std::string& value) {
    const win::HGLOBAL block = QVCGETSWITCH(line.c_str(), name);
    if (!block) return false;
    value = win::block_text(block);
    win::GlobalFree(block);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    set_up_once();
    const std::string line(reinterpret_cast<const char*>(data),
                           strnlen(reinterpret_cast<const char*>(data), size));

    // The password never travels to another Quorvue.
    const std::string handover = quorvue::handover_text(line);
    std::string value;
    if (handover.size() > quorvue::kHandoverMax ||
        (has_switch(handover, "PW", value) && !value.empty()))
        std::abort();

    quorvue::tagAPPLOGINREC& login = quorvue::appLogin;
    quorvue::AM_PARSECOMMANDLINE(&login, line.c_str(), win::TRUE);
    if (login.user && !login.application) std::abort();  // a user needs an application

    quorvue::free_login(login);
    return 0;
}
