// Runtime error messages from HLVERROR.DAT with the error's arguments.
#include <gtest/gtest.h>

#include <fstream>

#include "debugger_fixture.h"
#include "win/dos_paths.h"
#include "win/global_lock.h"
#include "win/kernel.h"

namespace {

using namespace hlv;

std::string err(std::string_view code, std::initializer_list<std::string_view> args) {
    std::string s(code);
    s.push_back('\0');
    for (auto a : args) {
        s.append(a);
        s.push_back('\0');
    }
    return s;
}

TEST(ErrorText, MessagesAreFoundAndFilledIn) {
    const std::string file =
        "RT100: Variable %1% is not assigned in %2%\r\n"
        "RT200: Only the second %2% here\n"
        "RT300: Both %1% and %1% again, %3% missing\r\n"
        "RT400: no line end";
    struct Case {
        std::string error, shown;
    } cases[] = {
        {err("RT100", {"X", "MAIN"}), "RT100: Variable X is not assigned in MAIN"},
        {err("RT200", {"ONE"}), "RT200: Only the second ONE here"},
        {err("RT300", {"A"}), "RT300: Both A and %1% again, %3% missing"},
        {err("RT999", {"A"}), "RT999"},                             // not in the file
        {err("RT400", {}), "RT400"},                                // no line feed after it
        {err("ABCDEFGHIJKLMNOPQRST", {}), "ABCDEFGHIJKLMNOPQRST"},  // 20 characters
        {err("RT10", {}), "RT10"},  // a prefix of a code is no match
    };
    for (const Case& c : cases) EXPECT_EQ(FormatErrorText(file, c.error), c.shown) << c.shown;
    // The first line is found without a line feed before it.
    EXPECT_EQ(FindErrorEntry("RT100", file), "RT100: Variable %1% is not assigned in %2%");
    EXPECT_EQ(FormatErrorText(file, ""), "");
}

TEST(ErrorText, MorePlaceholdersThanArgumentsStay) {
    std::string out;
    AppendWithArgs("%1% %2% %3%", std::string("X\0", 2), out);
    EXPECT_EQ(out, "X %2% %3%");
}

// Placeholders are looked for in the message only: an argument that looks like
// one is shown as it is and takes no other argument's place.
TEST(ErrorText, ArgumentsAreNotSearchedForPlaceholders) {
    struct Case {
        std::string message, args, shown;
    } cases[] = {
        {"%1% then %2%", std::string("%2%\0B\0", 6), "%2% then B"},
        {"%1% %3%", std::string("%2%\0B\0", 6), "%2% B"},  // no %2% in the message
        {"[%1%]", std::string("%1%\0", 4), "[%1%]"},
        // None is made from an argument and the message after it.
        {"%1%% then %2%", std::string("%2\0B\0", 5), "%2% then B"},
    };
    for (const Case& c : cases) {
        std::string out;
        AppendWithArgs(c.message, c.args, out);
        EXPECT_EQ(out, c.shown) << c.message;
    }
}

class ErrorStop : public hlvtest::DebuggerTest {
  protected:
    // The library's folder: the desktop knows it by its bare name, so it
    // stands in the system directory.
    std::filesystem::path library_folder() {
        const auto folder = drive_c() / "WINDOWS" / "SYSTEM";
        std::filesystem::create_directories(folder);
        return folder;
    }
    void write_file(const std::string& text, std::size_t size = 0) {
        write_file_in(library_folder(), text, size);
    }
    static void write_file_in(const std::filesystem::path& folder, const std::string& text,
                              std::size_t size = 0) {
        std::ofstream f(folder / "HLVERROR.DAT", std::ios::binary);
        f << text;
        for (std::size_t n = text.size(); n < size; ++n) f << 'x';
    }
    void set_error(const std::string& text) {
        ReadStopState();
        mem().set_string(mem().context_entry(engine::CTX_ERROR), "\x01\x02" + text);
    }
    std::string build() {
        win::WORD n = 0;
        const win::HGLOBAL h = BuildErrorText(&n);
        if (!h) return "<none>";
        const std::string s = win::block_text(h);
        EXPECT_EQ(n, s.size() + 1);
        win::GlobalFree(h);
        return s;
    }
};

TEST_F(ErrorStop, TheStopsErrorTextIsFormattedFromTheFile) {
    write_file("RT100: Variable %1% is not assigned in %2%\r\n");
    set_error(err("RT100", {"X", "MAIN"}));
    EXPECT_EQ(build(), "RT100: Variable X is not assigned in MAIN");
}

TEST_F(ErrorStop, NoFileOrNoErrorTextGivesNoMessage) {
    set_error(err("RT100", {"X"}));
    EXPECT_EQ(LoadErrorFile(), 14);
    EXPECT_EQ(build(), "<none>");
    write_file("RT100: x\n");
    mem().set_string(mem().context_entry(engine::CTX_ERROR), "");
    EXPECT_EQ(build(), "<none>");
}

// The file comes from the library's own folder, never from the current
// directory or another place a search would look.
TEST_F(ErrorStop, TheFileIsTakenOnlyFromTheLibrarysFolder) {
    set_error(err("RT100", {"X"}));
    write_file_in(drive_c(), "RT100: planted %1%\n");  // the current directory
    std::filesystem::create_directories(drive_c() / "WORK");
    write_file_in(drive_c() / "WORK", "RT100: planted %1%\n");
    ASSERT_TRUE(win::dos::set_current_directory("C:\\WORK"));
    std::filesystem::create_directories(drive_c() / "WINDOWS");
    write_file_in(drive_c() / "WINDOWS", "RT100: planted %1%\n");
    EXPECT_EQ(LoadErrorFile(), 14);
    EXPECT_EQ(build(), "<none>");
    write_file("RT100: Variable %1%\n");
    EXPECT_EQ(build(), "RT100: Variable X");
}

TEST_F(ErrorStop, ALargeFileIsReadAsItsFirst65530Bytes) {
    write_file("RT1: first\n", 70000);
    ASSERT_EQ(LoadErrorFile(), 0);
    const char* text = LockErrorFile();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::strlen(text), 65530u);
    UnlockErrorFile();
}

}  // namespace
