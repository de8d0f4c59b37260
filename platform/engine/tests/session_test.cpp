// Sessions, passwords, the shell, and the store across a restart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "client_loop.h"
#include "engine/password.h"
#include "engine/test_engine.h"
#include "engine/dynamic_array.h"

namespace {

TEST(EngineSession, PasswordsAreCheckedAndStoredAsSaltedHashes) {
    engine::TestEngine eng;
    eng.user("SALES", "ANN", "secret1", 2);
    eng.user("SALES", "BOB", "secret1", 1);
    // The two ways to open a session report in opposite senses: open_session returns a handle, 0
    // meaning failure, while HSHELLOPENSESSION returns an error code, 0 meaning success.
    EXPECT_EQ(eng.open_session("SALES", "ANN", "wrong"), 0);
    EXPECT_EQ(HSHELLOPENSESSION("", "SALES", "", "ANN", "wrong"), engine::ERR_LOGIN);
    char err[256];
    HSHELLGETLASTERROR(err, sizeof err);
    EXPECT_STREQ(err, "SSP301 Wrong user name or password for database SALES");
    // An unknown user gives the same code as a wrong password.
    EXPECT_EQ(HSHELLOPENSESSION("", "SALES", "", "NOBODY", ""), engine::ERR_LOGIN);
    // User names are matched without regard to case: ann opens the account stored as ANN.
    EXPECT_EQ(HSHELLOPENSESSION("", "SALES", "", "ann", "secret1"), 0);
    // The store holds no password, and equal passwords get different hashes.
    const auto ann = eng->store().user("SALES", "ANN");
    const auto bob = eng->store().user("SALES", "BOB");
    ASSERT_TRUE(ann && bob);
    EXPECT_EQ(ann->hash.find("secret1"), std::string::npos);
    EXPECT_NE(ann->salt, bob->salt);
    EXPECT_NE(ann->hash, bob->hash);
    EXPECT_EQ(ann->hash.size(), 64u);
    // A password can be checked only together with the salt stored beside its hash, so the two
    // must be kept and passed as a pair.
    EXPECT_TRUE(engine::check_password("secret1", {ann->salt, ann->hash}));
    EXPECT_FALSE(engine::check_password("secret2", {ann->salt, ann->hash}));
    // The boot user opens SYSPROG and, as a SYSPROG user, any database.
    EXPECT_NE(eng.open_session("SYSPROG", "TUVENK", ""), 0);
    EXPECT_NE(eng.open_session("SALES", "TUVENK", ""), 0);
}

// The options replace the default boot account and do not add a second one: TUVENK no longer gets
// in.
TEST(EngineSession, TheBootAccountComesFromTheOptions) {
    engine::Options o;
    o.boot_user = "KEEPER";
    o.boot_password = "long-secret";
    engine::TestEngine eng(o);
    EXPECT_EQ(eng.open_session("SYSPROG", "TUVENK", ""), 0);
    EXPECT_NE(eng.open_session("SYSPROG", "KEEPER", "long-secret"), 0);
}

// prepare_password gives a token that stands in for the password within a command's text and is
// accepted for the user it was made for.
TEST(EngineSession, PreparedPasswordsKeepTheClearTextOutOfCommands) {
    engine::TestEngine eng;
    eng.user("SALES", "ANN", "secret1", 2);
    const HSESSION s = eng.open_session();
    const std::string token = eng->prepare_password("ANN", "secret1");
    EXPECT_EQ(token.find("secret1"), std::string::npos);
    // BCHECKLEGALUSER answers in its result, "1" or "0", so a wrong password shows there and not
    // as a failed request.
    auto check = [&](const std::string& user, const std::string& pw) {
        return enginetest::run_request(
                   s, "RUN BCHECKLEGALUSER 'SALES', '" + user + "', '" + pw + "', 0")
            .results;
    };
    EXPECT_EQ(check("ANN", token), std::vector<std::string>{"1"});
    EXPECT_EQ(check("BOB", token), std::vector<std::string>{"0"});  // not her token
    EXPECT_EQ(check("ANN", "wrong"), std::vector<std::string>{"0"});
    // The log keeps the text of created commands, so a password written in clear into one of them
    // would turn up here.
    for (const auto& e : eng->log()) EXPECT_EQ(e.text.find("secret1"), std::string::npos);
}

TEST(EngineSession, ShellExecutesWithItsDelimiters) {
    engine::TestEngine eng;
    eng.row("SYSTABLES", "DICT.T",
            "C:\\DATA\xFE"
            "x\xFE"
            "DB1");
    // The key with a quote inside shows that LIST_KEYS puts the row delimiter between keys and
    // escapes nothing.
    eng.row("K", "a'1", "").row("K", "b", "");
    ASSERT_NE(eng.open_session(), 0);
    // A result is taken in two steps: HSHELLEXECUTE tells its length, then HSHELLFETCHRESULT fills
    // a buffer of that size and sets len again. Only status 3 has something to fetch; otherwise
    // len decides what is left, starting from 0.
    auto exec = [](const char* cmd) {
        win::DWORD len = 0;
        const win::WORD st = HSHELLEXECUTE(cmd, 0, &len);
        std::string buf(len, '\0');
        if (st == 3) HSHELLFETCHRESULT(buf.data(), &len);
        buf.resize(len);
        return std::make_pair(st, buf);
    };
    EXPECT_EQ(exec("RUN READ_ROW 'SYSTABLES', 'DICT.T', 0, 1"),
              std::make_pair(win::WORD{3}, std::string("C:\\DATA\xFE"
                                                       "x\xFE"
                                                       "DB1")));
    char saved[8];
    // The current delimiter is kept to be set back below, because the setting outlasts a single
    // call.
    HSHELLGETFIELDDELIM(saved);
    HSHELLSETFIELDDELIM(",");
    HSHELLSETROWDELIM("','");
    EXPECT_EQ(exec("RUN READ_ROW 'SYSTABLES', 'DICT.T'").second, "C:\\DATA,x,DB1");
    // The delimiter goes only between the keys, so a caller building a quoted list adds the first
    // and last quote itself.
    EXPECT_EQ(exec("RUN LIST_KEYS 'K'").second, "a'1','b");
    // An empty delimiter puts a zero byte between fields: 7 + 1 + 1 + 1 + 3 makes the 13 bytes
    // compared, with the length given because of the zeros.
    HSHELLSETFIELDDELIM("");
    EXPECT_EQ(exec("RUN READ_ROW 'SYSTABLES', 'DICT.T'").second,
              std::string("C:\\DATA\0x\0DB1", 13));
    HSHELLSETFIELDDELIM(saved);
    char now[8];
    HSHELLGETFIELDDELIM(now);
    EXPECT_STREQ(now, "\xFE");
    // No result, and failure with the reason in the last error.
    EXPECT_EQ(exec("RUN READ_ROW 'SYSTABLES', 'NONE'").first, 0);
    EXPECT_EQ(exec("RUN NO_SUCH_PROC").first, 4);
    char err[100];
    HSHELLGETLASTERROR(err, sizeof err);
    EXPECT_STREQ(err, "Procedure NO_SUCH_PROC not found");
    // A buffer of 5 holds four characters and the terminator.
    HSHELLGETLASTERROR(err, 5);
    EXPECT_STREQ(err, "Proc");
    // Without a session nothing runs.
    HSHELLCLOSESESSION();
    EXPECT_EQ(exec("RUN LIST_USERS").first, 4);
    HSESSION none = 0;
    EXPECT_NE(HSHELLGETSESSION(&none), 0);
}

// The fifth argument decides about rows the target already has: 0 keeps them, 2 replaces them.
TEST(EngineSession, CopyRowsTakesTheListedKeys) {
    engine::TestEngine eng;
    eng.row("T", "a", "1").row("T", "b", "2").row("T", "c", "3").row("U", "b", "old");
    ASSERT_NE(eng.open_session(), 0);
    // A listed key that the source lacks is passed over without an error, so only a and b end up
    // in U.
    EXPECT_EQ(HSHELLCOPYROWS("T", "['a','b','missing']", "U", "", 0, 1), 0);
    EXPECT_EQ(eng->store().keys("U"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(eng->store().read_row("U", "b"), std::string("old"));  // kept
    EXPECT_EQ(HSHELLCOPYROWS("T", "['b']", "U", "", 2, 1), 0);
    EXPECT_EQ(eng->store().read_row("U", "b"), std::string("2"));  // replaced
    // An empty list means every row, whereas the unclosed list below is refused.
    EXPECT_EQ(HSHELLCOPYROWS("T", "", "V", "", 0, 1), 0);
    EXPECT_EQ(eng->store().keys("V").size(), 3u);
    EXPECT_NE(HSHELLCOPYROWS("T", "['open", "V", "", 0, 1), 0);
    EXPECT_EQ(HSHELLDELETETABLE("V", 1), 0);
    EXPECT_TRUE(eng->store().keys("V").empty());
}

// The lock calls name no session; they act for the attached one, so HSHELLATTACHSESSION changes
// who is asking. The holder may lock its row again, while another session is refused until the
// lock is freed.
TEST(EngineSession, RowLocksBelongToTheirSession) {
    engine::TestEngine eng;
    const HSESSION first = eng.open_session();
    const HSESSION second = eng.open_session();
    ASSERT_TRUE(first && second);
    HSHELLATTACHSESSION(first);
    EXPECT_EQ(HSHELLLOCKROW("DICT.T", "%FIELDS%", 0, 0), 0);
    EXPECT_EQ(HSHELLLOCKROW("DICT.T", "%FIELDS%", 0, 0), 0);
    HSHELLATTACHSESSION(second);
    EXPECT_NE(HSHELLLOCKROW("DICT.T", "%FIELDS%", 0, 0), 0);
    HSHELLUNLOCKROW("DICT.T", "%FIELDS%", 0);  // not the holder: no effect
    EXPECT_NE(HSHELLLOCKROW("DICT.T", "%FIELDS%", 0, 0), 0);
    HSHELLATTACHSESSION(first);
    HSHELLCLOSESESSION();  // closing frees the session's locks
    // Closing leaves no session attached, so the second must be attached again before it can ask
    // for the lock.
    HSHELLATTACHSESSION(second);
    EXPECT_EQ(HSHELLLOCKROW("DICT.T", "%FIELDS%", 0, 0), 0);
}

// The two blocks make sure that the first engine is gone before the second opens the same file.
// Everything read in the second block, including ANN's password, must therefore come from the
// store.
TEST(EngineSession, StoreSurvivesARestartOnTheSameFile) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("qvengine-store-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::Options o;
    o.store_path = (dir / "VEXCORE.DB").string();
    {
        engine::TestEngine eng(o);
        eng.user("SALES", "ANN", "secret1", 2);
        eng.procedure("GREET", "PROCEDURE GREET(W)\nRETURN \"hi \" : W");
        const HSESSION s = eng.open_session();
        enginetest::run_request(s, "RUN WRITE_ROW 'ORDERS', '7', 'one\xFEtwo', 1");
    }
    {
        engine::TestEngine eng(o);
        const HSESSION s = eng.open_session("SALES", "ANN", "secret1");
        ASSERT_NE(s, 0);
        EXPECT_EQ(enginetest::run_request(s, "RUN READ_ROW 'ORDERS', '7'").results,
                  std::vector<std::string>{"one\xFEtwo"});
        EXPECT_EQ(enginetest::run_request(s, "RUN GREET 'you'").results,
                  std::vector<std::string>{"hi you"});
        // The boot user was made once, not again.
        EXPECT_EQ(eng->store().users("SYSPROG").size(), 1u);
    }
    std::filesystem::remove_all(dir);
}

TEST(EngineSession, AnEndlessProcedureIsStoppedInSynchronousCalls) {
    engine::Options o;
    // HSHELLEXECUTE polls the request itself until it ends. The low limit makes it give up on the
    // endless loop quickly, and the call then fails with 4 and a reason.
    o.sync_poll_limit = 3;
    engine::TestEngine eng(o);
    eng.procedure("FOREVER", "PROCEDURE FOREVER\nWHILE 1\nEND WHILE");
    ASSERT_NE(eng.open_session(), 0);
    win::DWORD len = 0;
    EXPECT_EQ(HSHELLEXECUTE("RUN FOREVER", 0, &len), 4);
    char err[100];
    HSHELLGETLASTERROR(err, sizeof err);
    EXPECT_STREQ(err, "The procedure did not end; it was stopped");
    // The engine is free again.
    EXPECT_EQ(HSHELLEXECUTE("RUN LIST_USERS", 0, &len), 3);
}

TEST(EngineSession, AnUnbootableEngineSaysWhy) {
    // An engine left from an earlier test would be used as it is. Shutting it down makes the next
    // HSHELLOPENSESSION boot a new one, which takes its home from the variable set here.
    engine::Engine::shut_down();
    ::setenv("QV_ENGINE_HOME", "/nonexistent-dir/x", 1);
    EXPECT_NE(HSHELLOPENSESSION("", "SYSPROG", "", "TUVENK", ""), 0);
    ::unsetenv("QV_ENGINE_HOME");
    char err[200];
    // The reason can be read although no engine came up.
    HSHELLGETLASTERROR(err, sizeof err);
    EXPECT_NE(std::string(err).find("Cannot open the engine store"), std::string::npos);
    // The failed start is cleared away so that later tests begin without it.
    engine::Engine::shut_down();
}

TEST(EngineSession, AnUnusableStoreIsAClearError) {
    engine::Options o;
    o.store_path = "/nonexistent-dir/x/VEXCORE.DB";
    // The constructor throws when the store cannot be opened, so ADD_FAILURE is reached only if it
    // wrongly succeeds.
    try {
        engine::Engine e(o);
        ADD_FAILURE() << "opened";
    } catch (const engine::StoreError& err) {
        EXPECT_NE(err.text.find("Cannot open the engine store"), std::string::npos);
    }
}

}  // namespace
