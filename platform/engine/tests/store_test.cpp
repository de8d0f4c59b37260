#include "engine/store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "client_loop.h"
#include "engine/test_engine.h"

namespace {

namespace fs = std::filesystem;

TEST(EngineStore, TransactionsKeepTheirWritesOnlyWhenCommittedAndNest) {
    engine::Store store(":memory:");
    {
        engine::Store::Transaction outer(store);
        store.write_row("T", "a", "1");
        {
            engine::Store::Transaction inner(store);
            store.write_row("T", "b", "2");
        }  // not committed: b goes, a stays
        {
            engine::Store::Transaction inner(store);
            store.write_row("T", "c", "3");
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(store.keys("T"), (std::vector<std::string>{"a", "c"}));
    {
        engine::Store::Transaction failed(store);
        store.delete_all("T");
    }
    EXPECT_EQ(store.keys("T").size(), 2u);
}

// A folder of its own for one test, removed at the end.
struct Home {
    fs::path dir = fs::temp_directory_path() / ("qvengine-kill-" + std::to_string(::getpid()));
    Home() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Home() { fs::remove_all(dir); }
    std::string db() const { return (dir / "VEXCORE.DB").string(); }
};

// Runs `operation` on an engine on the file, and kills the process with
// SIGKILL right after its n-th row write; with fewer writes it ends with 0.
void kill_after_writes(const std::string& db, int n, const std::function<void()>& operation) {
    engine::Options o;
    o.store_path = db;
    engine::Engine& e = engine::Engine::start(o);
    int writes = 0;
    e.store().set_write_observer([&] {
        if (++writes == n) ::raise(SIGKILL);
    });
    operation();
    ::_exit(0);  // fewer writes than n: the operation ran to its end
}

// The child of a death test is a fork that goes on from the statement, so it
// finds the rows the test wrote before it.
class EngineStoreKilled : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
    Home home;
};

TEST_F(EngineStoreKilled, ACopyOfRowsIsAllThereOrNotAtAllAfterAKill) {
    {
        engine::TestEngine eng(engine::Options{home.db()});
        for (int k = 1; k <= 5; ++k) eng.row("FROM", std::to_string(k), "rec" + std::to_string(k));
    }
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EXIT(kill_after_writes(home.db(), n,
                                      [] {
                                          HSHELLOPENSESSION("", "SYSPROG", "", "TUVENK", "");
                                          HSHELLCOPYROWS("FROM", "", "TO", "", 2, 0);
                                      }),
                    ::testing::KilledBySignal(SIGKILL), "")
            << "after write " << n;
        engine::Store store(home.db());
        EXPECT_TRUE(store.keys("TO").empty()) << "after write " << n;
    }
    // Not killed, the copy is whole.
    EXPECT_EXIT(kill_after_writes(home.db(), 100,
                                  [] {
                                      HSHELLOPENSESSION("", "SYSPROG", "", "TUVENK", "");
                                      HSHELLCOPYROWS("FROM", "", "TO", "", 2, 0);
                                  }),
                ::testing::ExitedWithCode(0), "");
    engine::Store store(home.db());
    EXPECT_EQ(store.keys("TO").size(), 5u);
}

TEST_F(EngineStoreKilled, AProcedureWritingSeveralRowsLeavesAllOrNoneOfThem) {
    // A dictionary copied for editing: its column rows and its table row.
    {
        engine::TestEngine eng(engine::Options{home.db()});
        eng.row("SYSTABLES", "DICT.ORDERS", "VOL*C:\\DATA");
        for (int k = 1; k <= 4; ++k) eng.row("DICT.ORDERS", "COL" + std::to_string(k), "x");
    }
    auto copy = [] {
        HSHELLOPENSESSION("", "SYSPROG", "", "TUVENK", "");
        win::DWORD len = 0;
        HSHELLEXECUTE("RUN CREATETEMPDICT 'ORDERS', '', '', 'TEMP_ORDERS'", 0, &len);
    };
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EXIT(kill_after_writes(home.db(), n, copy), ::testing::KilledBySignal(SIGKILL), "")
            << "after write " << n;
        engine::Store store(home.db());
        EXPECT_TRUE(store.keys("DICT.TEMP_ORDERS").empty()) << "after write " << n;
        EXPECT_FALSE(store.read_row("SYSTABLES", "DICT.TEMP_ORDERS")) << "after write " << n;
    }
    EXPECT_EXIT(kill_after_writes(home.db(), 100, copy), ::testing::ExitedWithCode(0), "");
    engine::Store store(home.db());
    EXPECT_EQ(store.keys("DICT.TEMP_ORDERS").size(), 4u);
    EXPECT_TRUE(store.read_row("SYSTABLES", "DICT.TEMP_ORDERS"));
}

TEST_F(EngineStoreKilled, AFailingProcedureKeepsNoneOfItsWrites) {
    engine::TestEngine eng(engine::Options{home.db()});
    eng.native("HALF", [](engine::NativeCall& c) {
        c.engine.store().write_row("T", "1", "one");
        throw engine::ProcError{"stopped halfway"};
    });
    const HSESSION s = eng.open_session();
    EXPECT_EQ(enginetest::run_request(s, "RUN HALF").final_status, engine::RQST_FAILED);
    EXPECT_FALSE(eng->store().read_row("T", "1"));
}

TEST_F(EngineStoreKilled, ASecondStoreOnTheSameFileReadsBesideAWriter) {
    engine::Store writer(home.db());
    writer.write_row("T", "kept", "1");
    engine::Store reader(home.db());
    {
        engine::Store::Transaction unit(writer);
        writer.write_row("T", "new", "2");
        // The reader is not kept waiting and sees only what was committed.
        EXPECT_EQ(reader.keys("T"), std::vector<std::string>{"kept"});
        unit.commit();
    }
    EXPECT_EQ(reader.keys("T").size(), 2u);
    reader.write_row("T", "third", "3");
    EXPECT_TRUE(writer.read_row("T", "third"));
}

}  // namespace
