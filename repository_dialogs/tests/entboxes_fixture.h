// The fixture of the library's tests: a desktop, an engine in memory with a
// small repository (two applications on their databases, entity types with
// display names, entities of several types and classes, users), the shell's
// session open as the boot user.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "common/divirude.h"
#include "engine/test_engine.h"
#include "entboxes/entboxes.h"
#include "qv/marks.h"
#include "qvtest/desktop_test.h"

namespace entboxes_test {

inline std::string fm(std::initializer_list<std::string> parts, char mark = '\xFE') {
    std::string out;
    bool first = true;
    for (const auto& p : parts) {
        if (!first) out += mark;
        out += p;
        first = false;
    }
    return out;
}

// An entity record: author, access and update permits, then title at 27.
inline std::string entity(const std::string& author, const std::string& access = "$PUBLIC",
                          const std::string& update = "") {
    std::string rec = author + '\xFE' + access + '\xFE' + update;
    for (int v = 4; v <= 26; ++v) rec += '\xFE';
    return rec + '\xFE' + "Title";
}

// An application record: title, database, ..., author (6), ..., entry point (13).
inline std::string application(const std::string& title, const std::string& database,
                               const std::string& author, const std::string& entry) {
    return fm({title, database, "", "", "", author, "", "The abstract", "", "", "", "", entry});
}

class EntboxesTest : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        qvtest::DesktopTest::SetUp();
        WEP(0);  // no type cache or application owner from an earlier test
        eng.row("SYSAPPS", "SALESAPP", application("Sales", "SALES", "ANN", "ORDERS"));
        eng.row("SYSAPPS", "STOCK", application("", "STOCKDB", "BOB", "ITEMS"));
        eng.row("SYSAPPS", "NODB", application("No database", "NOWHERE", "ANN", ""));
        eng.user("SALES", "ANN", "secret1", 1);
        eng.user("SALES", "BOB", "bobpass", 1);
        eng.user("SALES", "LOCKED", "lockedpw", -1);
        eng.user("STOCKDB", "BOB", "bobpass", 1);
        eng.user("STOCKDB", "ANN", "secret1", 1);
        eng.row("SYSREPOSTYPES", "QVWINEXE",
                fm({"Window", "Windows", fm({"EXECUTE", "COMPILE"}, '\xFD')}));
        eng.row("SYSREPOSTYPES", "STPROC", fm({"Stored procedure", "Procedures", "COMPILE"}));
        eng.row("SYSREPOSTYPES", "DBTABLE", fm({"Table", "Tables", ""}));
        eng.row("SYSREPOSTYPES", "DOC", fm({"", "Documents", "GETDOCUMENT"}));
        for (const char* key :
             {"SALESAPP*QVWINEXE**ORDERS", "SALESAPP*QVWINEXE**CUSTOMERS",
              "SALESAPP*STPROC**ADD_ORDER", "SALESAPP*DOC*TXT*README", "SALESAPP*DOC*BMP*LOGO",
              "SALESAPP*DBTABLE**DICT.ORDERS", "SALESAPP*DBTABLE**ORDERS",
              "SALESAPP*DBTABLE**SYSAPPS", "SALESAPP*DBTABLE**!ORDERS_IX", "STOCK*QVWINEXE**ITEMS"})
            eng.row("SYSREPOS", key, entity("ANN"));
        session = eng.open_session();
        ASSERT_NE(session, 0);
        // The session works in SALESAPP, as after opening it: an empty
        // application id names it.
        SETAPPID("SALESAPP");
        eng->clear_log();
    }

    // The commands the shell ran since the log was cleared.
    std::vector<std::string> commands() {
        std::vector<std::string> out;
        for (const auto& t : eng.logged("shell"))
            if (t.rfind("RUN ", 0) == 0) out.push_back(t);
        return out;
    }
    // Whether any log entry holds the text.
    bool logged_anywhere(const std::string& text) {
        for (const auto& e : eng->log())
            if (e.text.find(text) != std::string::npos) return true;
        return false;
    }
    // The text of a block of the common library, and the block freed.
    static std::string take(char* p) {
        std::string out = p ? p : "";
        QVCFREE(p);
        return out;
    }

    engine::TestEngine eng;
    HSESSION session = 0;
};

// The caller's texts of an open or run, freed at the end.
struct CallerTexts {
    char* application = nullptr;
    char* database = nullptr;
    char* user = nullptr;
    char* password = nullptr;
    char* entry = nullptr;
    CallerTexts(const char* app, const char* user_name, const char* pw) {
        application = app ? QVCDUPSTRING(app) : nullptr;
        user = user_name ? QVCDUPSTRING(user_name) : nullptr;
        password = pw ? QVCDUPSTRING(pw) : nullptr;
    }
    ~CallerTexts() {
        for (char* p : {application, database, user, password, entry}) QVCFREE(p);
    }
    static std::string s(const char* p) { return p ? p : "(null)"; }
};

}  // namespace entboxes_test
