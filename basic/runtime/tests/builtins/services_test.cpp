// The shared services of the built-ins, called directly: number text, the
// number reader, digits, the tokenizer, full paths, the PATH search and the
// 8.3 pattern match.
#include "builtins/services.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "builtins/dos_dir.h"
#include "builtins/environment.h"
#include "builtins/number_text.h"
#include "win/dos_paths.h"

namespace vekrun::builtins {
namespace {

// Calls the shared services directly, without a compiled script. Number text, digits, tokens and
// patterns are checked on plain values. The path tests need DOS state that belongs to the whole
// process, so the Paths fixture maps a temporary directory as drive C for each test and clears the
// drives and the environment afterwards.
TEST(NumberText, DigitsPointAndExponentForms) {
    // blank reserves a place for the sign of a number that is not negative: " 5" beside "-5".
    // Plain form is used while the number fits the digits: with 15, 1e14 is written out but 1e15
    // turns to an exponent. Small values follow the same limit after the point, so 1e-15 stays
    // plain, while 1.25e-14 would need 16 places and does not.
    struct Case {
        double value;
        int digits;
        bool blank;
        const char* text;
    } cases[] = {
        {5, 15, true, " 5"},
        {-5, 15, true, "-5"},
        {0.5, 15, true, " .5"},
        {0.5, 15, false, ".5"},
        {0, 15, true, " 0"},
        {0, 7, false, "0"},
        {1e20, 15, true, " 1E+20"},
        {1e15, 15, false, "1E+15"},
        {1e14, 15, false, "100000000000000"},
        {1.5e-20, 15, false, "1.5E-20"},
        {0.001, 15, false, ".001"},
        {-123.25, 15, true, "-123.25"},
        {12345678, 7, true, " 1.234568E+7"},
        {1234567, 7, false, "1234567"},
        {0.1f, 7, false, ".1"},
        {1.0 / 3, 15, false, ".333333333333333"},
        {2.0 / 3, 7, false, ".6666667"},
        {1e-15, 15, false, ".000000000000001"},
        {1e-16, 15, false, "1E-16"},
        {1.25e-14, 15, false, "1.25E-14"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(number_to_text(c.value, c.digits, c.blank), c.text) << c.value;
}

TEST(NumberText, TextToNumberForms) {
    // Text that is no number gives 0 without an error, so a caller cannot tell "abc" from "0". A
    // second sign, as in "+-3", also makes the text no number.
    struct Case {
        const char* text;
        double value;
        int error;
    } cases[] = {
        {"&HFFFF", -1, 0},
        {"&hfffff", 1048575, 0},
        {"&H7FFF", 32767, 0},
        {"&O177777", 65535, 0},
        {"&HA B", 171, 0},
        {"&H123456789", 0, 201},
        {"&O40000000000", 0, 201},
        {"&O37777777777", -1, 0},
        {" \t\r\n12", 12, 0},
        {"1 2 3", 123, 0},
        {"12abc", 12, 0},
        {"abc", 0, 0},
        {"1E3", 1000, 0},
        {"-2.5", -2.5, 0},
        {"", 0, 0},
        {"&X12", 0, 0},
        {"007", 7, 0},
        {"+-3", 0, 0},
        {"1E999", 0, 201},
        {"-1E999", 0, 201},
    };
    for (const Case& c : cases) {
        // Starting from -1 proves that success writes 0 itself.
        int error = -1;
        const double v = text_to_number(c.text, error);
        EXPECT_EQ(error, c.error) << c.text;
        // The value column means nothing in rows that expect an error.
        if (error == 0) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Services, DigitsAndTokens) {
    bool stopped = true;
    EXPECT_EQ(digits_to_long("123", stopped), 123);
    EXPECT_FALSE(stopped);
    // The result is 2, the digits after the letter, and not 1 or 12; stopped tells the caller that
    // a non-digit was met.
    EXPECT_EQ(digits_to_long("1a2", stopped), 2);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(digits_to_long("", stopped), 0);

    Tokenizer t;
    // start answers true when the text holds no token at all, as "---" shows below. Each character
    // of the second argument is a separator by itself.
    EXPECT_FALSE(t.start("12-25/93", "-/"));
    EXPECT_EQ(t.next_number(), 12);
    EXPECT_EQ(t.next_number(), 25);
    EXPECT_EQ(t.next_number(), 93);
    EXPECT_EQ(t.next_number(), 0);  // a missing token
    // Leading and doubled separators do not make empty tokens.
    EXPECT_FALSE(t.start("--12--25", "-/"));
    EXPECT_EQ(t.next_number(), 12);
    bool at_end = false;
    // at_end is set together with the last token, not by a further call.
    EXPECT_EQ(t.next(at_end), "25");
    EXPECT_TRUE(at_end);
    EXPECT_TRUE(t.start("---", "-"));
    const std::string long_token(200, 'x');  // the tokenizer reads the text in place
    EXPECT_FALSE(t.start(long_token, "-"));
    EXPECT_EQ(t.next(at_end).size(), 81u);  // an overlong token is cut
}

class Paths : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name and the process id keep tests running at the same time out of each
        // other's directories.
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("vekrun_paths_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        for (const char* d : {"WORK", "A", "WINDOWS/SYSTEM", "TOOLS"})
            std::filesystem::create_directories(dir_ / d);
        win::dos::reset();
        // The drive is mapped after the reset, which would drop it, and before the two directories
        // that are named on it.
        win::dos::map_drive('C', dir_);
        win::dos::set_windows_directory("C:\\WINDOWS");
        win::dos::set_current_directory("C:\\WORK");
    }
    void TearDown() override {
        dos_environment().clear();
        win::dos::reset();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(Paths, FullPathNames) {
    EXPECT_EQ(full_path_name("name.txt"), "C:\\WORK\\NAME.TXT");
    EXPECT_EQ(full_path_name("..\\x.txt"), "C:\\X.TXT");
    // "." and ".." are resolved in the text, so B need not exist, and the name is cut to eight and
    // three characters.
    EXPECT_EQ(full_path_name("C:\\A\\.\\B\\..\\LONGFILENAME.TEXT"), "C:\\A\\LONGFILE.TEX");
    EXPECT_EQ(full_path_name("\\"), "C:\\");
    // From C:\WORK the first ".." reaches the root. Going further up gives an empty result, not
    // the root.
    EXPECT_EQ(full_path_name("..\\..\\..\\ESCAPE"), "");
    EXPECT_EQ(full_pattern("*.txt"), "C:\\WORK\\*.TXT");
    EXPECT_EQ(full_pattern("..\\a?.*"), "C:\\A?.*");
}

bool exists_on_drive(const std::string& full) {
    const auto p = win::dos::to_linux(full);
    // A name that has no Linux path counts as missing, and p is not dereferenced.
    return p && std::filesystem::exists(*p);
}

TEST_F(Paths, FindFileOnPathSearchesInOrder) {
    // BOTH.EXE is in two places to show that the Windows directory is searched before PATH.
    // TOOL.EXE can be found through PATH alone.
    std::ofstream(dir_ / "WINDOWS" / "BOTH.EXE") << "x";
    std::ofstream(dir_ / "TOOLS" / "BOTH.EXE") << "x";
    std::ofstream(dir_ / "TOOLS" / "TOOL.EXE") << "x";
    EXPECT_EQ(find_file_on_path("TOOL.EXE", exists_on_drive), "");  // no PATH yet
    // The variable's name is accepted in mixed case, and neither the missing directory nor the
    // empty entry between the semicolons stops the search.
    dos_environment() = {"Path=C:\\NONE;;C:\\TOOLS"};
    EXPECT_EQ(find_file_on_path("BOTH.EXE", exists_on_drive), "C:\\WINDOWS\\BOTH.EXE");
    EXPECT_EQ(find_file_on_path("TOOL.EXE", exists_on_drive), "C:\\TOOLS\\TOOL.EXE");
    EXPECT_EQ(find_file_on_path("NONE.EXE", exists_on_drive), "");
    // The file holds just "x" and no program header, which gives 3; a missing file gives 4.
    EXPECT_EQ(executable_kind("C:\\TOOLS\\TOOL.EXE"), 3);
    EXPECT_EQ(executable_kind("C:\\TOOLS\\NONE.EXE"), 4);
}

TEST(Patterns, WildcardsFillTheirPart) {
    EXPECT_TRUE(matches_pattern("*.*", "A.TXT"));
    EXPECT_TRUE(matches_pattern("*.*", "README"));
    EXPECT_TRUE(matches_pattern("*", "README"));
    // A star fills its own part of the name and does not cross the point, so "*" asks for an empty
    // extension. "*.*" still accepts a name without one.
    EXPECT_FALSE(matches_pattern("*", "A.TXT"));
    EXPECT_TRUE(matches_pattern("?.TXT", "A.TXT"));
    EXPECT_FALSE(matches_pattern("?.TXT", "AB.TXT"));
    EXPECT_TRUE(matches_pattern("A*.T?T", "ABC.TXT"));
    EXPECT_TRUE(matches_pattern("a*.txt", "ABC.TXT"));
    EXPECT_TRUE(matches_pattern("ABCDEFGHX.TXT", "ABCDEFGH.TXT"));  // cut to 8.3 as DOS does
    EXPECT_EQ(dos_name_of("readme.txt"), "README.TXT");
    // A name too long for 8.3 is refused with an empty text, whereas a pattern is cut to fit.
    EXPECT_EQ(dos_name_of("a long name.text"), "");
}

}  // namespace
}  // namespace vekrun::builtins
