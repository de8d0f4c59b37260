// ADD_REPOS_APP application, record, flag: writes the application's SYSAPPS
// row. Flag "0" updates an existing application, which only its author or an
// administrator may; any other flag adds one that is not there yet, which
// needs the right to change SYSAPPS.
#include "application_record_procedures.h"

#include <string>

#include "engine/dynamic_array.h"
#include "engine/engine.h"
#include "rights.h"
#include "win/text.h"

namespace engine {

void register_application_record_procedures(Engine& e) {
    e.register_native("ADD_REPOS_APP", [](NativeCall& c) {
        Store& s = c.engine.store();
        const std::string app = win::text::upper(c.arg(1));
        if (app.empty()) throw ProcError{"REP160 Application  not found"};
        const auto row = s.read_row("SYSAPPS", app);
        if (c.arg(3) == "0") {
            if (!row) throw ProcError{"REP160 Application " + app + " not found"};
            if (field(*row, FIELD_MARK, 6) != c.session.user &&
                c.session.level < rights::kAdministratorLevel)
                throw ProcError{"REP162 User " + c.session.user + " may not change " + app};
        } else {
            if (row) throw ProcError{"REP163 Application " + app + " exists"};
            rights::check_row_change(c.session, "SYSAPPS", false);
        }
        s.write_row("SYSAPPS", app, c.arg(2));
        c.results.push_back("1");
    });
}

}  // namespace engine
