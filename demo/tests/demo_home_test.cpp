// The demo home as the build made it: its window definition, and its event
// procedure handing a click to the handler, which asks the user.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "../../platform/engine/tests/client_loop.h"
#include "engine/dynamic_array.h"
#include "engine/test_engine.h"

namespace {

// Runs requests against a private copy of the demo store and compares what comes back: results,
// outputs, callbacks, final status and stored rows. The fixture opens one engine and one session
// per test, and the tests send command texts through run_request, some with a lambda that plays
// the client and answers the callbacks. Because the copy is made anew for each test, a customer
// saved or an application chosen in one test does not show in another.
class DemoHome : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side apart; overwrite_existing
        // takes care of a file left by a run that ended before TearDown.
        copy_ = std::filesystem::temp_directory_path() /
                ("qvdemo-" + std::to_string(::getpid()) + ".db");
        std::filesystem::copy_file(QV_DEMO_STORE, copy_,
                                   std::filesystem::copy_options::overwrite_existing);
        engine::Options o;
        o.store_path = copy_.string();
        eng_ = std::make_unique<engine::TestEngine>(o);
        session_ = eng_->open_session();
        // A fatal failure here makes gtest skip the test body, while TearDown still runs and
        // removes the copy.
        ASSERT_NE(session_, 0);
    }
    void TearDown() override {
        // The engine goes before the file, so that the store is no longer held by it when the copy
        // is removed.
        eng_.reset();
        std::filesystem::remove(copy_);
    }
    std::filesystem::path copy_;
    std::unique_ptr<engine::TestEngine> eng_;
    HSESSION session_ = 0;
};

TEST_F(DemoHome, StartsItsEntryWindow) {
    const auto out = enginetest::run_request(session_, "RUN START_QVWIN 'CUSTFORM'", {}, 1);
    ASSERT_EQ(out.results.size(), 1u);
    const auto defs = engine::split(out.results[0], engine::FIELD_MARK);
    // This has to be a fatal check, since the lines below index up to defs[7] without looking at
    // the size again.
    ASSERT_EQ(defs.size(), 12u);
    EXPECT_EQ(engine::field(defs[0], engine::VALUE_MARK, 3), "WINDOW");
    // This id, and the event text of the OK button below, are the same texts the click test passes
    // to RUN_EVENT.
    EXPECT_EQ(engine::field(defs[0], engine::VALUE_MARK, 22), "DEMO*QVWINEXE**CUSTFORM");
    EXPECT_EQ(engine::field(defs[1], engine::VALUE_MARK, 3), "MENU");
    EXPECT_EQ(engine::field(defs[3], engine::VALUE_MARK, 1), "CUSTFORM.NAME");
    EXPECT_EQ(engine::field(defs[7], engine::VALUE_MARK, 1), "CUSTFORM.OK");
    EXPECT_EQ(engine::field(defs[7], engine::VALUE_MARK, 21), "CLICK*CUST_OK");
}

TEST_F(DemoHome, AClickRunsItsHandlerWhichAsksTheUser) {
    const std::string PM(1, engine::PART_MARK);
    const auto out = enginetest::run_request(
        session_,
        "RUN RUN_EVENT 'DEMO*QVWINEXE**CUSTFORM', 'CUSTFORM.OK', 'PUSHBUTTON', 'CLICK*CUST_OK'",
        [&](const std::string& cb) -> std::string {
            if (cb == "$G" + PM + "CUSTFORM.NAME" + PM + "TEXT") return "Emmy Noether";
            if (cb.rfind("$G" + PM + "CUSTFORM.CITY", 0) == 0) return "Erlangen";
            // LIMIT must be matched before the next line, whose prefix test on CUSTFORM.LIST would
            // also match it and answer with a customer line.
            if (cb == "$G" + PM + "CUSTFORM.LIST" + PM + "LIMIT") return "2";
            if (cb.rfind("$G" + PM + "CUSTFORM.LIST", 0) == 0) return "Ada Lovelace, London";
            // After this answer the handler goes on to save: the callbacks that follow the
            // question and the row C4 checked at the end depend on it.
            if (cb.rfind("$B", 0) == 0) return "6";
            return "1";
        });
    EXPECT_EQ(out.final_status, 3);
    EXPECT_EQ(out.results, std::vector<std::string>{"1"});
    const std::string FM(1, engine::FIELD_MARK), RM(1, engine::RECORD_MARK);
    // The whole sequence is compared, so order counts: both fields are read, the question is
    // asked, and only then is the list read and written back with the new line after the old one.
    EXPECT_EQ(
        out.callbacks,
        (std::vector<std::string>{
            "$G" + PM + "CUSTFORM.NAME" + PM + "TEXT",
            "$G" + PM + "CUSTFORM.CITY" + PM + "TEXT",
            "$B" + PM + PM + "Save customer Emmy Noether, Erlangen?" + PM + "Customers" + PM + "4",
            "$G" + PM + "CUSTFORM.LIST" + PM + "LIST",
            "$S" + PM + "CUSTFORM.LIST" + RM + "CUSTFORM.NAME" + PM + "LIST" + RM + "TEXT" + PM +
                "Ada Lovelace, London" + FM + "Emmy Noether, Erlangen" + RM,
            "$G" + PM + "CUSTFORM.LIST" + PM + "LIMIT",
            "$S" + PM + "CUSTFORM.COUNT" + PM + "TEXT" + PM + "2 customers",
        }));
    // Reads the row straight from the store rather than through the session, which proves that the
    // handler wrote it: name, field mark, city.
    EXPECT_EQ((*eng_)->store().read_row("CUSTOMERS", "C4"),
              std::string("Emmy Noether") + engine::FIELD_MARK + "Erlangen");
}

TEST_F(DemoHome, AboutMakesItsWindowThroughTheSystemObject) {
    const auto out =
        enginetest::run_request(session_,
                                "RUN RUN_EVENT 'DEMO*QVWINEXE**CUSTFORM', 'CUSTFORM.ABOUTBTN', "
                                "'PUSHBUTTON', 'CLICK*CUST_ABOUT'",
                                [](const std::string&) { return std::string("2"); });
    ASSERT_EQ(out.callbacks.size(), 1u);
    const auto parts = engine::split(out.callbacks[0], engine::PART_MARK);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], "$U");
    EXPECT_EQ(parts[1], "CREATE");
    EXPECT_EQ(engine::field(parts[2], engine::VALUE_MARK, 9), "About the demo");
    EXPECT_EQ(out.results, std::vector<std::string>{"1"});
}

TEST_F(DemoHome, GreetingPrintsAndAnswers) {
    const auto out = enginetest::run_request(session_, "RUN GREETING ''");
    EXPECT_EQ(out.outputs, std::vector<std::string>{"Greeting world"});
    EXPECT_EQ(out.results, std::vector<std::string>{"Hello, world"});
}

}  // namespace

namespace {

// What the application manager reads of the demo repository.
TEST_F(DemoHome, HoldsARepositoryToBrowse) {
    using namespace std::string_literals;
    // A request without results yields "(none)", so a failing command shows up as a text mismatch
    // instead of an access to an empty vector.
    const auto one = [&](const std::string& text) {
        const auto out = enginetest::run_request(session_, text, {}, 1);
        return out.results.empty() ? std::string("(none)") : out.results[0];
    };
    // The s suffix keeps the zero bytes inside the expected text; a plain literal would end at the
    // first one, after DATA.
    EXPECT_EQ(one("RUN GET_REPOS_STORAGE_NAMES '' "),
              "DATA\0Data and documents\0DESIGN\0Application design\0\0"s);
    EXPECT_EQ(one("RUN QVNOTES_GET_REPOS_TYPES 'DESIGN'"),
              "FORMS\0QVWINEXE,POPUP,MSG\0LOGIC\0STPROC\0\0"s);
    EXPECT_EQ(one("RUN QVNOTES_GET_REPOS_TYPES 'DATA'"),
              "FILES\0DOC,IMAGE\0TABLES\0DBTABLE,DBCOLUMN\0\0"s);
    const auto types =
        enginetest::run_request(session_, "RUN GET_REPOS_TYPES 'INVENTORY', 1", {}, 1);
    EXPECT_EQ(types.results, (std::vector<std::string>{"DBTABLE", "DOC", "QVWINEXE", "STPROC"}));
    const auto apps = enginetest::run_request(session_, "RUN LIST_KEYS 'SYSAPPS'", {}, 1);
    EXPECT_EQ(apps.results, (std::vector<std::string>{"DEMO", "INVENTORY"}));
    // The special views of the application open (the empty id): what needs
    // evaluation, what has documents, what is checked out.
    EXPECT_EQ(one("RUN SETAPPID 'DEMO'"), "1");
    // The literal is split because E, like D and C below, is a hex digit and would otherwise be
    // read as part of the \xFD escape.
    EXPECT_EQ(one("RUN R_GET_REPOS_ENTITY_FLAGS '', '', 'E'"),
              "DEMO*STPROC**CUST_CLOSE\xFD"
              "E");
    EXPECT_EQ(one("RUN R_GET_REPOS_ENTITY_FLAGS '', '', 'D'"),
              "DEMO*QVWINEXE**CUSTFORM\xFD"
              "D");
    // The flag views are asked with empty ids and follow the application set last, so the next one
    // lists an entity of INVENTORY.
    EXPECT_EQ(one("RUN SETAPPID 'INVENTORY'"), "1");
    EXPECT_EQ(one("RUN R_GET_REPOS_ENTITY_FLAGS '', '', 'C'"),
              "INVENTORY*STPROC**REORDER\xFD"
              "C");
    EXPECT_EQ(one("RUN REPOSITORY 'COMPILE', 'INVENTORY*STPROC**REORDER', '0'"), "1");
}

}  // namespace
