/*
 * Checks the profile (.INI) calls in two directions: text put straight on the disk is read back
 * through the API, and API writes are compared byte for byte with the file they leave behind. The
 * fixture's helpers reach the WINDOWS directory under drive_c(), which is where the calls look for
 * a bare file name. The last test works on ProfileFile alone, in memory, and pins down how an edit
 * treats comments, blank lines and line ends.
 */
#include "win/profile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "qvtest/desktop_test.h"
#include "win/dos_paths.h"
#include "win/profile_file.h"

using namespace win;

class Profiles : public qvtest::DesktopTest {
  protected:
    // Binary mode keeps each \r\n as it is, so the comparisons cover line ends too. The name goes
    // to the host's file system unchanged, so its case must match where the host tells cases
    // apart. A file that cannot be opened gives an empty string.
    std::string file_text(const char* name) {
        std::ifstream in(drive_c() / "WINDOWS" / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The stream is a temporary, so the text is flushed and the file closed before the next
    // statement reads it. Earlier contents are replaced.
    void write_file(const char* name, const std::string& text) {
        std::ofstream(drive_c() / "WINDOWS" / name, std::ios::binary) << text;
    }
    std::string read(LPCSTR section, LPCSTR key, LPCSTR def = "^", LPCSTR file = "Quorvue.ini",
                     int size = 256) {
        // The buffer starts out full of 0x7F, so bytes the call counts but never wrote would show
        // up in the comparison.
        std::string buf(static_cast<std::size_t>(size), '\x7F');
        const int n = GetPrivateProfileString(section, key, def, buf.data(), size, file);
        // Cutting by the returned count, not at the first 0 byte, is what lets the same helper
        // return lists with 0 bytes inside them.
        return buf.substr(0, static_cast<std::size_t>(n));
    }
};

TEST_F(Profiles, ReadsWithThePlatformsRules) {
    // The file is created in capitals while read() asks for Quorvue.ini, so these reads also
    // depend on the name being found without regard to case. Blanks around keys, around unquoted
    // values and inside the section brackets are there to be trimmed.
    write_file("QUORVUE.INI",
               "; settings\r\n"
               "[Application Manager]\r\n"
               "  Application =  SALES   \r\n"
               "Login User=\"  jones \"\r\n"
               "Empty=\r\n"
               "application=second\r\n"
               "\r\n"
               "[ other ]\r\n"
               "Count=42 apples\r\n"
               "Negative=-5\r\n"
               "Word=abc\r\n");
    EXPECT_EQ(read("Application Manager", "Application"), "SALES");
    EXPECT_EQ(read("APPLICATION MANAGER", "application"),
              "SALES");  // case; the first of duplicates
    EXPECT_EQ(read("Application Manager", "Login User"), "  jones ");  // quotes taken off
    EXPECT_EQ(read("Application Manager", "Empty"), "");
    EXPECT_EQ(read("Application Manager", "LogonBanner_SALES"), "^");
    EXPECT_EQ(read("Application Manager", "Missing", "dflt   "),
              "dflt");  // trailing blanks of the default
    EXPECT_EQ(read("Application Manager", "Missing", nullptr), "");
    EXPECT_EQ(read("No Such Section", "Application"), "^");
    EXPECT_EQ(read("other", "Count"), "42 apples");
    EXPECT_EQ(read("Application Manager", "Application", "^", "Quorvue.ini", 4),
              "SAL");  // cut to size - 1

    // The number is taken from the leading digits, so "42 apples" gives 42. A value that is
    // present but does not start with a digit, such as "-5" or "abc", gives 0, while a missing key
    // or one with nothing after the equals sign gives the default 7.
    EXPECT_EQ(GetPrivateProfileInt("other", "Count", 7, "QUORVUE.INI"), 42u);
    EXPECT_EQ(GetPrivateProfileInt("other", "Negative", 7, "QUORVUE.INI"), 0u);
    EXPECT_EQ(GetPrivateProfileInt("other", "Word", 7, "QUORVUE.INI"), 0u);
    EXPECT_EQ(GetPrivateProfileInt("other", "Missing", 7, "QUORVUE.INI"), 7u);
    EXPECT_EQ(GetPrivateProfileInt("Application Manager", "Empty", 7, "QUORVUE.INI"), 7u);

    // Lists: each name ends with a 0 byte, the list with another.
    EXPECT_EQ(read(nullptr, nullptr), std::string("Application Manager\0other\0", 26));
    // The second "application" line is not listed again: 11 + 10 + 5 letters and three 0 bytes
    // make 29. The count takes in the last name's 0 byte but not the one that closes the list.
    EXPECT_EQ(read("Application Manager", nullptr),
              std::string("Application\0Login User\0Empty\0", 29));
    std::string small(8, 'x');
    // A list that does not fit is cut to size - 2, because two 0 bytes must still close it: 8 - 2
    // leaves the 6 letters "Applic".
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", small.data(), 8, "QUORVUE.INI"), 6);
    EXPECT_EQ(small, std::string("Applic\0\0", 8));
}

TEST_F(Profiles, WritesRoundTripThroughTheFile) {
    EXPECT_TRUE(
        WritePrivateProfileString("Application Manager", "Application", "SALES", "Quorvue.ini"));
    EXPECT_TRUE(
        WritePrivateProfileString("Application Manager", "Login User", "jones", "Quorvue.ini"));
    EXPECT_TRUE(WritePrivateProfileString("Application Manager", "LogonBanner_SALES", "BANNER.BMP",
                                          "Quorvue.ini"));
    EXPECT_TRUE(WritePrivateProfileString("Other", "Key", "1", "Quorvue.ini"));
    // Keys stand in the order they were written, and a new section is set off from the one before
    // by a blank line.
    EXPECT_EQ(file_text("Quorvue.ini"),
              "[Application Manager]\r\nApplication=SALES\r\nLogin "
              "User=jones\r\nLogonBanner_SALES=BANNER.BMP\r\n"
              "\r\n[Other]\r\nKey=1\r\n");
    // Replacing keeps the key where it was; a null value deletes the key.
    EXPECT_TRUE(
        WritePrivateProfileString("application manager", "APPLICATION", "STOCK", "QUORVUE.INI"));
    EXPECT_TRUE(WritePrivateProfileString("Application Manager", "LogonBanner_SALES", nullptr,
                                          "Quorvue.ini"));
    // Deleting a key that is not there still counts as success.
    EXPECT_TRUE(
        WritePrivateProfileString("Application Manager", "Missing", nullptr, "Quorvue.ini"));
    EXPECT_EQ(read("Application Manager", "Application"), "STOCK");
    EXPECT_EQ(read("Application Manager", "LogonBanner_SALES"), "^");
    // A null key deletes the section.
    EXPECT_TRUE(WritePrivateProfileString("Other", nullptr, nullptr, "Quorvue.ini"));
    // The replaced key keeps its first spelling, although the new value was written under
    // APPLICATION. The blank line ahead of [Other] went away with that section.
    EXPECT_EQ(file_text("Quorvue.ini"),
              "[Application Manager]\r\nApplication=STOCK\r\nLogin User=jones\r\n");
    // WIN.INI is the file of the profile functions.
    EXPECT_TRUE(WriteProfileString("intl", "sDate", "/"));
    char buf[8];
    EXPECT_EQ(GetProfileString("INTL", "sdate", ".", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "/");
    EXPECT_EQ(GetProfileInt("intl", "iDate", 0), 0u);
    EXPECT_EQ(file_text("WIN.INI"), "[intl]\r\nsDate=/\r\n");
}

TEST_F(Profiles, BadWritesChangeNothing) {
    EXPECT_TRUE(WritePrivateProfileString("S", "K", "V", "TEST.INI"));
    const std::string before = file_text("TEST.INI");
    // A line break inside a value or a section name would turn into extra lines of the file, here
    // a whole new section, so the write is refused.
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "two\r\n[Evil]\r\nx=1", "TEST.INI"));
    EXPECT_FALSE(WritePrivateProfileString("S\nT", "K", "v", "TEST.INI"));
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "K", "V", "TEST.INI"));
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "V", "D:\\NOWHERE\\X.INI"));  // unmapped drive
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "V", "C:\\NO\\DIR\\X.INI"));  // no directory
    EXPECT_EQ(file_text("TEST.INI"), before);
    // An explicit path is used as given, found without regard to case.
    std::filesystem::create_directories(drive_c() / "qv");
    // The directory exists as "qv" and is named as QV here; the file must land in that existing
    // directory, under the spelling given for the file itself.
    EXPECT_TRUE(WritePrivateProfileString("S", "K", "here", "C:\\QV\\APP.INI"));
    EXPECT_TRUE(std::filesystem::exists(drive_c() / "qv" / "APP.INI"));
    char buf[16];
    GetPrivateProfileString("S", "K", "", buf, sizeof buf, "c:\\qv\\app.ini");
    EXPECT_STREQ(buf, "here");
    // The Windows directory is made when it is missing.
    std::filesystem::remove_all(drive_c() / "WINDOWS");
    EXPECT_TRUE(WriteProfileString("windows", "device", "PDF,pdf,FILE:"));
    EXPECT_TRUE(std::filesystem::exists(drive_c() / "WINDOWS" / "WIN.INI"));
}

TEST_F(Profiles, ProfileFileKeepsWhatItDoesNotChange) {
    ProfileFile f = ProfileFile::parse("; top\n[A]\nx=1\n\n; about B\n[B]\ny=2");
    f.set("A", "z", "3");
    f.set("B", "y", "4");
    // The new key z goes after the last key of its section, ahead of the blank line that leads to
    // the next one. Bare \n line ends come out as \r\n, and the last line, which had no line end,
    // still has none.
    EXPECT_EQ(f.text(), "; top\r\n[A]\r\nx=1\r\nz=3\r\n\r\n; about B\r\n[B]\r\ny=4");
    EXPECT_TRUE(f.remove_key("a", "X"));
    // The answer tells whether a key was removed, so the second call gives false.
    EXPECT_FALSE(f.remove_key("a", "X"));
    EXPECT_EQ(f.keys("A"), (std::vector<std::string>{"z"}));
    // Sections that differ only in case are listed once, under the first spelling.
    EXPECT_EQ(ProfileFile::parse("[a]\n[A]\n[b]").sections(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ProfileFile::parse("no section\nk=v\n").get("", "k"), std::nullopt);
}
