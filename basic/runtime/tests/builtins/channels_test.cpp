// The file channels, run from compiled scripts on a mapped drive C:.
#include <filesystem>
#include <fstream>

#include "script_fixture.h"
#include "win/dos_paths.h"
#include "win/files.h"

namespace vekrun::testing {
namespace {

class Channels : public ::testing::Test {
  protected:
    void SetUp() override {
        // Test name and process id keep tests running in parallel out of one another's
        // directories.
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("vekrun_channels_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + std::to_string(::getpid()));
        // A process id can come round again, so leftovers of an aborted run are removed first.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        win::dos::reset();
        win::dos::map_drive('C', dir_);
        win::dos::set_current_directory("C:\\");
        files_before_ = win::diag::live_files();
    }
    void TearDown() override {
        EXPECT_EQ(win::diag::live_files(), files_before_) << "a channel stayed open";
        win::dos::reset();
        std::filesystem::remove_all(dir_);
    }
    void put(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before a script opens the file. Binary mode keeps CR, LF and Ctrl-Z as given.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    std::string get(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        // A missing file also reads as the empty string, so a comparison with "" would not prove
        // that the file exists.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path dir_;
    std::size_t files_before_ = 0;
};

TEST_F(Channels, OpenRefusesBadNumbersPathsAndModes) {
    put("A.TXT", "x");
    // Numbers outside the range, a number already in use and a number never opened all give error
    // 330. STRING$(81, 65) is a name of 81 letters A, too long for a path; OPEN reports it as a
    // file not found. The "..\..\" case must fail, or the script would write above the directory
    // mapped as C:.
    check_cases({
        {"OPEN \"A.TXT\" FOR INPUT AS #256", {}, "Error 330 in line 2: Bad file number"},
        {"OPEN \"A.TXT\" FOR INPUT AS #-1", {}, "Error 330 in line 2: Bad file number"},
        {"OPEN \"A.TXT\" FOR INPUT AS #1\nOPEN \"A.TXT\" FOR INPUT AS #1",
         {},
         "Error 330 in line 3: Bad file number"},
        {"OPEN STRING$(81, 65) FOR INPUT AS #1", {}, "Error 332 in line 2: File not found"},
        {"OPEN \"NONE.TXT\" FOR INPUT AS #1", {}, "Error 332 in line 2: File not found"},
        {"OPEN \"NODIR\\X.TXT\" FOR OUTPUT AS #1", {}, "Error 333 in line 2: Can't create file"},
        {"OPEN \"..\\..\\ESCAPE.TXT\" FOR OUTPUT AS #1",
         {},
         "Error 333 in line 2: Can't create file"},
        {"CLOSE #3", {}, "Error 330 in line 2: Bad file number"},
        {"probe eof(4)", {}, "Error 330 in line 2: Bad file number"},
    });
}

TEST_F(Channels, WriteAndPrintFormatTheirItems) {
    check_cases(
        {{"DIM s AS SINGLE\ns = 2.5\nOPEN \"W.TXT\" FOR OUTPUT AS #1\nWRITE #1, 1, \"a\", s\nCLOSE "
          "#1",
          {}}});
    // WRITE # puts commas between items and quotes around strings. The INTEGER has no leading
    // blank, but the SINGLE keeps one.
    EXPECT_EQ(get("W.TXT"), "1,\"a\", 2.5\r\n");
    check_cases(
        {{"DIM s AS SINGLE\ns = 1.5\nOPEN \"P.TXT\" FOR OUTPUT AS #1\nPRINT #1, \"a\", \"b\"\n"
          "PRINT #1, 1; -2; \"x\"\nPRINT #1, s\nPRINT #1, \"z\";\nPRINT #1, \"y\"\nCLOSE",
          {}}});
    // Print zones are 14 columns wide, so "a" is followed by 13 blanks. Numbers get a sign column
    // and a trailing blank: 1; -2; "x" gives " 1 -2 x". A SINGLE has one more leading blank, and a
    // closing semicolon holds back the line end, which joins "z" and "y".
    EXPECT_EQ(get("P.TXT"), "a" + std::string(13, ' ') + "b\r\n 1 -2 x\r\n  1.5 \r\nzy\r\n");
    // A PRINT # without items pads the zone a trailing comma left open.
    check_cases(
        {{"OPEN \"Z.TXT\" FOR OUTPUT AS #1\nPRINT #1, \"a\",\nPRINT #1,\nPRINT #1, \"b\"\nPRINT "
          "#1,",
          {}}});
    // Neither bare PRINT # ends a line, and the last one, at the start of a line, adds nothing.
    EXPECT_EQ(get("Z.TXT"), "a" + std::string(13, ' ') + "b\r\n");
}

TEST_F(Channels, ReadingStopsAtTheEndAndAtCtrlZ) {
    put("EMPTY.TXT", "");
    // The literal is split because a hex escape takes in all hex digits that follow, and d, e and
    // f are hex digits.
    put("Z.TXT",
        "abc\x1A"
        "def");
    put("LAST.TXT", "one\r\ntwo");
    // Ctrl-Z ends the text: "def" is never read and eof is already true after "abc". LAST.TXT
    // shows that a last line without CR LF is still returned whole, and that only the read after
    // it fails. Its lof of 8 is 3 + 2 + 3 bytes.
    check_cases({
        {"OPEN \"EMPTY.TXT\" FOR INPUT AS #1\nprobe eof(1)\nDIM a AS INTEGER\nINPUT #1, a",
         {"-1"},
         "Error 337 in line 5: Input past end of file"},
        {"DIM t AS STRING\nOPEN \"Z.TXT\" FOR INPUT AS #1\nLINE INPUT #1, t\nprobes t\nprobe "
         "eof(1)",
         {"abc", "-1"}},
        {"DIM t AS STRING\nOPEN \"LAST.TXT\" FOR INPUT AS #1\nLINE INPUT #1, t\nprobes t\nprobe "
         "eof(1)\n"
         "LINE INPUT #1, t\nprobes t\nprobe eof(1)\nprobe lof(1)\nLINE INPUT #1, t",
         {"one", "0", "two", "-1", "8"},
         "Error 337 in line 11: Input past end of file"},
    });
}

TEST_F(Channels, InputReadsNumbersAndQuotedStrings) {
    // The first INPUT # uses up line one, with the comma inside "a,b" kept as text. t receives q
    // there and is overwritten by the last INPUT #, so only its second value is probed.
    put("I.TXT", "-5, 1.5E+3,\"a,b\",  \"q\"\r\n42\r\nrun, on\r\nto the end");
    // An unquoted string runs on across commas and lines to the end of the file.
    check_cases(
        {{"DIM i AS INTEGER, d AS DOUBLE, s AS STRING, t AS STRING, l AS LONG\n"
          "OPEN \"I.TXT\" FOR INPUT AS #1\nINPUT #1, i, d, s, t\nINPUT #1, l\nINPUT #1, t\n"
          "probe i\nprobed d\nprobes s\nprobes t\nprobe l\nprobe eof(1)",
          {"0", "1500", "a,b", "run, on\r\nto the end", "42", "-1"}}});
}

TEST_F(Channels, InputCharsSeekLocAndAttributes) {
    put("S.TXT", "abcdefghij");
    // Positions count from 1: after three characters SEEK gives 4, and seeking to 0 is refused.
    // From position 8 only "hij" remains, so INPUT$(10) returns three characters without an error.
    // Using a channel in the wrong direction gives 331 for PRINT # but 335 for INPUT$.
    check_cases({
        {"OPEN \"S.TXT\" FOR INPUT AS #1\nprobes INPUT$(3, #1)\nprobe SEEK(1)\nSEEK #1, 8\nprobes "
         "INPUT$(10, #1)\n"
         "probe eof(1)\nprobe fileattr(1, 1)\nprobe loc(1)",
         {"abc", "4", "hij", "-1", "1", "0"}},
        {"OPEN \"S.TXT\" FOR INPUT AS #1\nSEEK #1, 0",
         {},
         "Error 336 in line 3: Invalid seek position"},
        {"OPEN \"S.TXT\" FOR INPUT AS #1\nprobe fileattr(1, 3)",
         {},
         "Error 310 in line 3: Invalid parameter"},
        {"OPEN \"S.TXT\" FOR INPUT AS #1\nPRINT #1, 1", {}, "Error 331 in line 3: Bad file mode"},
        {"OPEN \"N.TXT\" FOR OUTPUT AS #1\nprobes INPUT$(1, #1)",
         {},
         "Error 335 in line 3: Unknown or user error code"},
    });
}

TEST_F(Channels, AppendReplacesOneTrailingCtrlZ) {
    put("ONE.TXT", "ab\x1A");
    put("TWO.TXT", "ab\x1A\x1A");
    check_cases(
        {{"OPEN \"ONE.TXT\" FOR APPEND AS #1\nOPEN \"TWO.TXT\" FOR APPEND AS #2\nPRINT #1, \"c\";\n"
          "PRINT #2, \"c\";\nprobe lof(1)\nprobe SEEK(2)\nCLOSE #1, #2\nOPEN \"NEW.TXT\" FOR "
          "APPEND AS #3\n"
          "PRINT #3, \"n\"",
          {"4", "5"}}});
    EXPECT_EQ(get("ONE.TXT"), "abc");
    // Only the last Ctrl-Z gives way to "c"; the one before it stays as data. That makes four
    // bytes, which is why SEEK(2) was 5.
    EXPECT_EQ(get("TWO.TXT"),
              "ab\x1A"
              "c");
    EXPECT_EQ(get("NEW.TXT"), "n\r\n");  // closed by the end of the run
}

TEST_F(Channels, FreefileAndClose) {
    put("A.TXT", "x");
    // freefile gives the lowest free number: 3 while 1 and 2 are open, and 1 again once #1 is
    // closed. RESET closes the open channels, so #1 can be opened anew.
    check_cases({
        {"probe freefile\nOPEN \"A.TXT\" FOR INPUT AS #1\nOPEN \"A.TXT\" FOR INPUT AS #2\nprobe "
         "freefile\nCLOSE #1\n"
         "probe freefile",
         {"1", "3", "1"}},
        {"OPEN \"A.TXT\" FOR INPUT AS #1\nCLOSE #1, #2",
         {},
         "Error 330 in line 3: Bad file number"},
        {"OPEN \"A.TXT\" FOR INPUT AS #1\nRESET\nprobe freefile\nOPEN \"A.TXT\" FOR INPUT AS #1",
         {"1"}},
    });
}

TEST_F(Channels, LongOutputGoesThroughTheBuffer) {
    // Each line is "abc" plus CR LF, 5 bytes, and 300 of them make 1500. lof must report the full
    // length before CLOSE, whatever part is still buffered, and again after reopening.
    check_cases(
        {{"DIM k AS INTEGER\nOPEN \"BIG.TXT\" FOR OUTPUT AS #1\nFOR k = 1 TO 300\nPRINT #1, "
          "\"abc\"\nNEXT k\n"
          "probe lof(1)\nCLOSE\nOPEN \"BIG.TXT\" FOR INPUT AS #1\nprobe lof(1)",
          {"1500", "1500"}}});
}

}  // namespace
}  // namespace vekrun::testing
