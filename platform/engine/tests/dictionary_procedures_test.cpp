// The engine procedures of the table dictionary that the New Table and column
// dialogs ask: server logins and their bonds, table names, formulas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client_loop.h"
#include "engine/dynamic_array.h"
#include "engine/test_engine.h"

namespace {

using Strings = std::vector<std::string>;

class DictionaryProcedures : public ::testing::Test {
  protected:
    void SetUp() override {
        // The row's key is server type and server name, and its fields are the databases.
        // GET_SERVER_DBS later answers each field as a result of its own.
        eng.row("SYSSERVERS", "SQLSRV*ORA1", std::string("SALES") + engine::FIELD_MARK + "STOCK");
        eng.user("ORA1", "SCOTT", "tiger7");
        app = eng.open_session();
    }
    enginetest::Outcome run(HSESSION s, const std::string& command) {
        return enginetest::run_request(s, command);
    }
    engine::TestEngine eng;
    HSESSION app = 0;
};

TEST_F(DictionaryProcedures, AServerLoginIsASessionAndItsBondListsTheDatabases) {
    const std::string list = "RUN GET_SERVER_DBS 'SQLSRV','ORA1','SCOTT',''";
    // Before a bond exists the list fails. The same command from the same session succeeds further
    // down, so the bond alone makes the difference.
    EXPECT_EQ(run(app, list).final_status, engine::RQST_FAILED);
    EXPECT_EQ(run(app, "RUN GET_BOND_USER 'SQLSRV','ORA1'").results, Strings{});
    // Only a session logged in to the server as that user makes the bond.
    const std::string bond = "RUN SET_BOND_USER 'SQLSRV', 'ORA1','MASTER','TUVENK','SCOTT'";
    EXPECT_EQ(run(app, bond).final_status, engine::RQST_FAILED);
    // The two calls report in opposite ways: HSHELLOPENSESSION gives 0 for success, while
    // open_session of the test engine gives 0 for failure.
    EXPECT_NE(HSHELLOPENSESSION("", "ORA1", "", "SCOTT", "wrong"), 0);
    HSESSION login = eng.open_session("ORA1", "SCOTT", "tiger7");
    ASSERT_NE(login, 0);
    EXPECT_EQ(run(login, bond).final_status, engine::RQST_DONE);
    // The session is the one that has just made a bond, but NOSRV has no SYSSERVERS row and is not
    // the server it logged in to.
    EXPECT_EQ(
        run(login, "RUN SET_BOND_USER 'SQLSRV','NOSRV','MASTER','TUVENK','SCOTT'").final_status,
        engine::RQST_FAILED);

    // The bond was made in the login session and is read here from the application's session, so
    // it is not private to the session that made it. The answer has type, server and user, but not
    // the MASTER and TUVENK arguments.
    EXPECT_EQ(run(app, "RUN GET_BOND_USER 'SQLSRV','ORA1'").results,
              Strings{std::string("SQLSRV") + engine::FIELD_MARK + "ORA1" + engine::FIELD_MARK +
                      "SCOTT"});
    EXPECT_EQ(run(app, list).results, (Strings{"SALES", "STOCK"}));
    // The bond holds for SCOTT only; another user of the same server still gets no list.
    EXPECT_EQ(run(app, "RUN GET_SERVER_DBS 'SQLSRV','ORA1','OTHER',''").final_status,
              engine::RQST_FAILED);
    EXPECT_EQ(run(app, "RUN GET_SERVER_NAMES 'SQLSRV'").results, Strings{"ORA1"});
    EXPECT_EQ(run(app, "RUN GET_SERVER_NAMES 'RTP57'").results, Strings{});

    // A command that carries a password is refused: passwords go to the
    // session call only.
    const auto with_password = run(app, "RUN GET_SERVER_DBS 'SQLSRV','ORA1','SCOTT','tiger7'");
    // The command differs from the successful one above only in its fourth argument, which was
    // empty there.
    EXPECT_EQ(with_password.final_status, engine::RQST_FAILED);
    EXPECT_EQ(with_password.outputs, Strings{"SSP304 A password is not taken in a command"});
    EXPECT_EQ(run(login, bond + ",'tiger7'").final_status, engine::RQST_FAILED);
}

TEST_F(DictionaryProcedures, TableNamesAreMappedOrRefused) {
    // The third field is the mapped name: Orders_2 becomes ORDERS_2, while the second field keeps
    // the spelling that was asked.
    EXPECT_EQ(run(app, "RUN MAP_TABLENAME 'SQLSRV','Orders_2'").results,
              Strings{std::string("SQLSRV") + engine::FIELD_MARK + "Orders_2" + engine::FIELD_MARK +
                      "ORDERS_2"});
    // In order: a leading digit, a space inside, an empty name, and a name of 31 characters.
    for (const char* bad : {"2ORDERS", "ORD ERS", "", "A234567890123456789012345678901"}) {
        const auto out = run(app, std::string("RUN MAP_TABLENAME 'SQLSRV','") + bad + "'");
        EXPECT_EQ(out.final_status, engine::RQST_FAILED) << bad;
        EXPECT_EQ(out.outputs, Strings{std::string("REP131 Invalid table name ") + bad});
    }
}

TEST_F(DictionaryProcedures, FormulasCompileOrTellTheirSyntaxError) {
    // Returns the joined error texts, so an empty string means that the formula compiled. The
    // formula travels as argument 1 with its length and not inside the command, so its marks and
    // quotes need no quoting there.
    auto test = [&](const std::string& formula) {
        HRQST r = 0;
        const std::string command = "RUN TESTFORMULA #1";
        EXPECT_EQ(HCAPICREATEREQUEST(app, command.c_str(), static_cast<win::DWORD>(command.size()),
                                     5, 0, &r),
                  0);
        HCAPISETREQUESTARG(r, 1, formula.data(), static_cast<win::DWORD>(formula.size()));
        HCAPISTARTREQUEST(r);
        RQSTSTATUS status = 0;
        std::string output;
        // A failed request has a text of its own, so it is read on RQST_FAILED as well as on
        // RQST_OUTPUT, before the loop ends. A wait that returns nonzero also ends it, so a lost
        // request cannot keep the loop turning.
        do {
            if (HCAPIWAITREQUEST(r, &status) != 0) break;
            if (status == engine::RQST_FAILED || status == engine::RQST_OUTPUT)
                output += enginetest::output_text(r);
        } while (status != engine::RQST_DONE && status != engine::RQST_FAILED);
        HCAPIRELEASEREQUEST(r);
        return output;
    };
    EXPECT_EQ(test("PRICE * QTY"), "");
    // A value mark separates the lines of a formula, and the second line may use the T that the
    // first one assigned.
    EXPECT_EQ(test(std::string("T = PRICE * QTY") + engine::VALUE_MARK + "T + 1"), "");
    EXPECT_EQ(test(""), "");
    EXPECT_NE(test("PRICE * "), "");
    // The first line is correct and the error is in the second; lines are counted from 1.
    const std::string second_line = test(std::string("T = 1") + engine::VALUE_MARK + "T +* 2");
    EXPECT_TRUE(second_line.starts_with("Line 2: ")) << second_line;
}

}  // namespace
