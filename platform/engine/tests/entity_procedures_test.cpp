// The repository requests that make and change entities: new entities and
// their descriptions, copies alone and with what they use, pointer entities,
// the classes of a type, and the history every change leaves.
#include <gtest/gtest.h>

#include <optional>

#include "engine/dynamic_array.h"
#include "engine/hlvshell.h"
#include "engine/test_engine.h"
#include "shell_commands.h"

namespace {

using engine_test::last_error;
using engine_test::shell;

// Two applications, A and B, share one store. B's form uses one procedure of its own application
// and one of C, which is what sets COPY and TCOPY apart.
class EntityProcedures : public ::testing::Test {
  protected:
    void SetUp() override {
        // A key is application, type, class and name, joined by stars. An empty class leaves two
        // stars together, as here; the DOC entity below has the class TXT.
        eng.row("SYSREPOS", "A*QVWINEXE**MAIN", "ANN\xFE$PUBLIC\xFE");
        eng.row("SYSREPOS", "B*QVWINEXE**FORM", "BOB\xFE$PUBLIC\xFE");
        eng.row("SYSREPOS", "B*STPROC**CALC", "BOB\xFE$PUBLIC\xFE");
        eng.row("SYSREPOS", "B*DOC*TXT*README", "BOB\xFE$PUBLIC\xFE");
        eng.row("SYSREPOSUSES", "B*QVWINEXE**FORM",
                "B*STPROC**CALC\xFE"
                "C*STPROC**ELSEWHERE");
        eng.row("SYSREPOSDOCS", "B*QVWINEXE**FORM", "B*DOC*TXT*README");
        eng.procedure("CALC", "PROCEDURE CALC(X)\nRETURN X");
        eng.user("BDB", "ANN", "secret1", 1);
        session = eng.open_session();
        ASSERT_NE(session, 0);
    }
    // Fields count from 1. A missing row reads as empty text, just like an empty field, so a test
    // for "" does not prove that the row exists.
    std::string value(const char* key, std::size_t n) {
        return std::string(
            engine::field(eng->store().read_row("SYSREPOS", key).value_or(""), '\xFE', n));
    }
    engine::TestEngine eng;
    HSESSION session = 0;
};

TEST_F(EntityProcedures, NewEntitiesTakeTheirValuesAndAHistoryLine) {
    ASSERT_TRUE(
        shell("RUN REPOSITORY 'NEW', 'A*QVWINEXE**ORDERS', '0', '1', '0', '','','', "
              "'$PUBLIC', 'ANN\xFD"
              "BOB', 'Orders', 'SUB'"));
    // The expected user is taken from the session itself, because fields 1 and 26 and the history
    // line must all name whoever sent the request.
    const std::string user = eng->session(session)->user;
    EXPECT_EQ(value("A*QVWINEXE**ORDERS", 1), user);
    EXPECT_EQ(value("A*QVWINEXE**ORDERS", 2), "$PUBLIC");
    // The value mark inside the argument survives, so several names share field 3.
    EXPECT_EQ(value("A*QVWINEXE**ORDERS", 3),
              "ANN\xFD"
              "BOB");
    EXPECT_EQ(value("A*QVWINEXE**ORDERS", 4), "SUB");
    EXPECT_EQ(value("A*QVWINEXE**ORDERS", 20), "0");
    EXPECT_EQ(value("A*QVWINEXE**ORDERS", 21), "1");
    EXPECT_EQ(value("A*QVWINEXE**ORDERS", 26), user);
    EXPECT_EQ(value("A*QVWINEXE**ORDERS", 27), "Orders");
    EXPECT_NE(value("A*QVWINEXE**ORDERS", 25), "");
    const std::string history = *eng->store().read_row("SYSREPOSHIST", "A*QVWINEXE**ORDERS");
    // A history line is split by tabs: the action, the user, then the short description given to
    // NEW.
    EXPECT_NE(history.find("\tCreate\t" + user + "\tOrders"), std::string::npos);
    // The long description goes to field 28 with its line break intact, apart from the short one
    // in field 27.
    ASSERT_TRUE(shell("RUN REPOSITORY 'SETDESCRIPTION', 'A*QVWINEXE**ORDERS', 'Line 1\r\nLine 2'"));
    EXPECT_EQ(value("A*QVWINEXE**ORDERS", 28), "Line 1\r\nLine 2");

    // Twice, or without a whole key: refused.
    EXPECT_FALSE(shell("RUN REPOSITORY 'NEW', 'A*QVWINEXE**ORDERS', '0', '1', '1'"));
    EXPECT_NE(last_error().find("REP121"), std::string::npos);
    // This key ends after its second star, so it has no name part; a whole key has three stars.
    EXPECT_FALSE(shell("RUN REPOSITORY 'NEW', 'A*QVWINEXE*', '0', '1', '1'"));
    EXPECT_FALSE(shell("RUN REPOSITORY 'SETDESCRIPTION', 'A*QVWINEXE**NONE', 'x'"));
}

TEST_F(EntityProcedures, CopiesAloneAndWithWhatTheyUse) {
    // The new key comes first and the source second, for COPY and TCOPY alike.
    ASSERT_TRUE(shell("RUN REPOSITORY 'COPY', 'A*QVWINEXE**FORM2', 'B*QVWINEXE**FORM'"));
    // A plain copy takes the list of uses as it stands, so A's new form still uses B's CALC and no
    // CALC appears in A.
    EXPECT_EQ(eng->store().read_row("SYSREPOSUSES", "A*QVWINEXE**FORM2"),
              "B*STPROC**CALC\xFE"
              "C*STPROC**ELSEWHERE");
    EXPECT_EQ(eng->store().read_row("SYSREPOSDOCS", "A*QVWINEXE**FORM2"), "B*DOC*TXT*README");
    EXPECT_FALSE(eng->store().read_row("SYSREPOS", "A*STPROC**CALC"));

    // With its uses: what the source's application holds comes along under
    // its own name, and the copy uses those.
    ASSERT_TRUE(shell("RUN REPOSITORY 'TCOPY', 'A*QVWINEXE**FORM3', 'B*QVWINEXE**FORM'"));
    // B*STPROC**CALC belongs to the source's application, so it is copied as A*STPROC**CALC and
    // the new form's list is changed to match. C*STPROC**ELSEWHERE belongs to another application
    // and stays as it was.
    EXPECT_TRUE(eng->store().read_row("SYSREPOS", "A*STPROC**CALC"));
    EXPECT_EQ(eng->store().read_row("SYSREPOSUSES", "A*QVWINEXE**FORM3"),
              "A*STPROC**CALC\xFE"
              "C*STPROC**ELSEWHERE");
    EXPECT_NE(eng->store().read_row("SYSREPOSHIST", "A*STPROC**CALC")->find("B*STPROC**CALC"),
              std::string::npos);
    // A stored procedure copied under a new name brings its source.
    ASSERT_TRUE(shell("RUN REPOSITORY 'COPY', 'A*STPROC**CALC2', 'B*STPROC**CALC'"));
    // Sources are stored under the procedure's name alone, without the application, so a copy
    // named CALC2 needs a source of its own.
    EXPECT_TRUE(eng->store().procedure_source("CALC2"));

    EXPECT_FALSE(shell("RUN REPOSITORY 'COPY', 'A*QVWINEXE**X', 'B*QVWINEXE**NONE'"));
    EXPECT_NE(last_error().find("REP120"), std::string::npos);
}

TEST_F(EntityProcedures, PointersOnlyToShareableEntitiesForUsersOfTheirDatabase) {
    // The form's row from SetUp has no field 20, which counts as not shareable.
    EXPECT_FALSE(shell("RUN BCREATE_POINTER_ENTITY 'A*QVWINEXE**P', 'B*QVWINEXE**FORM', 'BDB'"));
    EXPECT_NE(last_error().find("REP123"), std::string::npos);
    std::string shareable = "BOB\xFE$PUBLIC\xFE";
    // Field 20 is the shareable flag. The row has only three fields so far, and the missing ones
    // up to 20 are filled in.
    shareable = engine::replace_field(shareable, '\xFE', 20, "1");
    eng.row("SYSREPOS", "B*QVWINEXE**FORM", shareable);
    EXPECT_EQ(shell("RUN BCREATE_POINTER_ENTITY 'A*QVWINEXE**P', 'B*QVWINEXE**FORM', 'BDB'"), "1");
    // The pointer's SYSPTRS row names its target and the database given in the request.
    EXPECT_EQ(eng->store().read_row("SYSPTRS", "A*QVWINEXE**P"),
              "B*QVWINEXE**FORM\xFE"
              "BDB");
    // The target is marked too: fields 13 and 14 take the application and the name of the pointer,
    // here A and P.
    EXPECT_EQ(value("B*QVWINEXE**FORM", 13), "A");
    EXPECT_EQ(value("B*QVWINEXE**FORM", 14), "P");
    // The pointer does not inherit the flag of its target.
    EXPECT_EQ(value("A*QVWINEXE**P", 20), "0");

    // A developer who is no user of the source's database gets "0".
    eng.user("SYSPROG", "DEV", "devpass1", 1);
    HSHELLCLOSESESSION();
    ASSERT_EQ(HSHELLOPENSESSION("", "SYSPROG", "", "DEV", "devpass1"), 0);
    // This request succeeds and answers "0", whereas the entity that was not shareable made the
    // request itself fail. Callers must check both.
    EXPECT_EQ(shell("RUN BCREATE_POINTER_ENTITY 'A*QVWINEXE**Q', 'B*QVWINEXE**FORM', 'bdb'"), "0");
    EXPECT_FALSE(eng->store().read_row("SYSREPOS", "A*QVWINEXE**Q"));
}

TEST_F(EntityProcedures, ClassesOfAType) {
    // The classes come from the keys of the application's own entities: B holds a DOC of class
    // TXT, A holds no DOC.
    EXPECT_EQ(shell("RUN GET_ALL_CLASSES 'DOC', 'B'"), "TXT");
    EXPECT_EQ(shell("RUN GET_ALL_CLASSES 'doc', 'A'"), "");
    // BMP and ICO are answered although no row here holds an image.
    EXPECT_EQ(shell("RUN GET_ALL_CLASSES 'IMAGE', 'A'"), "BMP\xFEICO");
    EXPECT_EQ(shell("RUN GET_ALL_CLASSES 'STPROC', 'B'"), "");
    eng.row("SYSREPOSCLASSES", "REPORT",
            "LIST\xFE"
            "FORM");
    // A SYSREPOSCLASSES row gives the classes of its type even with an empty application, and the
    // answer is sorted: LIST, FORM becomes FORM, LIST.
    EXPECT_EQ(shell("RUN GET_ALL_CLASSES 'REPORT', ''"), "FORM\xFELIST");
}

TEST_F(EntityProcedures, AWholeRecordWrittenIsStampedAndLogged) {
    ASSERT_TRUE(shell("RUN REPOS_REQUEST 24, 'A*QVWINEXE**MAIN', 'ANN\xFE$PUBLIC'"));
    // The record sent has only two fields, so field 26 must have been filled in by the engine.
    EXPECT_EQ(value("A*QVWINEXE**MAIN", 26), eng->session(session)->user);
    EXPECT_NE(eng->store().read_row("SYSREPOSHIST", "A*QVWINEXE**MAIN")->find("\tUpdate\t"),
              std::string::npos);
}

}  // namespace
