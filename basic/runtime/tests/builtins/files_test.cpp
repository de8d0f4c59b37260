// Files, directories, the environment, shell, command$, the clipboard, the
// file queries, the directory lists and ArraySort, run from compiled scripts
// on a mapped drive C:.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "builtins/environment.h"
#include "script_fixture.h"
#include "win/dos_paths.h"

namespace vekrun::testing {
namespace {

// Runs scripts that work on directories, files, the environment, the clipboard and arrays, and
// checks their probes and errors. SetUp maps C: and D: to sibling host directories, with OUTSIDE
// beside them on neither drive. put() and exists() go to the host directory behind C: directly, so
// effects are verified without the path code under test. The cases of one check_cases call share
// the same files, and some depend on what earlier cases left behind, so their order matters.
class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("vekrun_files_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "WORK");
        std::filesystem::create_directories(dir_ / "OUTSIDE");
        std::filesystem::create_directories(dir_ / "C");
        // DATA gives D: a directory to change into, for telling the current directory of a drive
        // from the current drive.
        std::filesystem::create_directories(dir_ / "D" / "DATA");
        win::dos::reset();
        win::dos::map_drive('C', dir_ / "C");
        win::dos::map_drive('D', dir_ / "D");
        win::dos::set_current_directory("C:\\");
    }
    void TearDown() override {
        // A test fills this environment directly and it outlives the fixture, so it is emptied for
        // the next test.
        builtins::dos_environment().clear();
        win::dos::reset();
        std::filesystem::remove_all(dir_);
    }
    void put(const std::string& name, const std::string& bytes) {
        std::filesystem::path p = dir_ / "C" / name;
        // Lets a name such as SUB/D.TXT create its directory on the way.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    bool exists(const std::string& name) { return std::filesystem::exists(dir_ / "C" / name); }
    std::filesystem::path dir_;
};

TEST_F(Files, DirectoriesAndTheCurrentDirectory) {
    check_cases({
        {"probes curdir$\nMKDIR \"WORK\"\nCHDIR \"WORK\"\nprobes curdir$\nprobes "
         "curdir$(\"c\")\nCHDIR \"..\"\n"
         "probes curdir$\nRMDIR \"WORK\"",
         {"C:\\", "C:\\WORK", "C:\\WORK", "C:\\"}},
        {"probes curdir$(\"Q\")", {}, "Error 326 in line 2: Invalid drive"},
        {"CHDIR \"D:\\DATA\"\nprobes curdir$\nprobes curdir$(\"D\")\nCHDRIVE \"D\"\nprobes "
         "curdir$\nCHDIR \"\\\"\n"
         "probes curdir$(\"C\")\nCHDRIVE \"C\"\nprobes curdir$\nprobes curdir$(\"d\")",
         {"C:\\", "D:\\DATA", "D:\\DATA", "C:\\", "C:\\", "D:\\"}},
        {"CHDRIVE \"Q:\"", {}, "Error 326 in line 2: Invalid drive"},
        {"CHDIR \"NONE\"", {}, "Error 349 in line 2: Unable to complete operation"},
        {"MKDIR \"A\"\nMKDIR \"A\"", {}, "Error 349 in line 3: Unable to complete operation"},
        {"RMDIR \"NONE\"", {}, "Error 315 in line 2: Unable to remove directory"},
        {"CHDIR STRING$(81, 65)", {}, "Error 310 in line 2: Invalid parameter"},
    });
    // A stays from the first MKDIR, as the second one failed without harming it.
    EXPECT_TRUE(exists("A"));
    EXPECT_FALSE(exists("WORK"));
}

TEST_F(Files, PathsStayOnTheirDrive) {
    check_cases({
        {"MKDIR \"..\\..\\OUTSIDE\\X\"", {}, "Error 349 in line 2: Unable to complete operation"},
        {"probe FileExists(\"..\\..\\C\\NOTHERE\")", {"0"}},
        {"NAME \"A.TXT\" AS \"..\\..\\OUTSIDE\\A.TXT\"",
         {},
         "Error 313 in line 2: Unable to rename file"},
    });
    // Looks at the host directory itself, since an error in the script alone would not prove that
    // nothing was created there.
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "OUTSIDE"));
}

TEST_F(Files, KillNameAndDir) {
    put("A.TXT", "1");
    put("B.TXT", "22");
    put("C.DAT", "333");
    put("SUB/D.TXT", "4");
    // dir$ with a pattern starts a search and dir$ alone continues it. The end is reported once as
    // an empty string, and a further call is error 307. The later cases build on each other: C.DAT
    // becomes E.DAT, which then cannot take the name of the existing A.TXT, and the last case
    // deletes both the file in SUB and the .TXT files in the root.
    check_cases({
        {"probes dir$(\"*.TXT\")\nprobes dir$\nprobes \"[\" + dir$ + \"]\"",
         {"A.TXT", "B.TXT", "[]"}},
        {"probes dir$(\"*.TXT\")\nprobes dir$\nprobes dir$\nprobes dir$",
         {"A.TXT", "B.TXT", ""},
         "Error 307 in line 5: Illegal function call"},
        {"probes \"[\" + dir$(\"*.XYZ\") + \"]\"", {"[]"}},
        {"KILL \"*.XYZ\"", {}, "Error 332 in line 2: File not found"},
        {"NAME \"C.DAT\" AS \"E.DAT\"\nprobe FileExists(\"E.DAT\")\nprobe FileExists(\"C.DAT\")",
         {"-1", "0"}},
        {"NAME \"E.DAT\" AS \"A.TXT\"", {}, "Error 313 in line 2: Unable to rename file"},
        {"KILL \"SUB\\*.*\"\nprobes curdir$\nKILL \"?.TXT\"\nprobe FileExists(\"A.TXT\")",
         {"C:\\", "0"}},
    });
    EXPECT_FALSE(exists("SUB/D.TXT"));
    EXPECT_FALSE(exists("B.TXT"));
    EXPECT_TRUE(exists("E.DAT"));
}

TEST_F(Files, FileStampLengthAndAttributes) {
    put("F.TXT", "hello");
    std::filesystem::create_directories(dir_ / "C" / "DIR");
    // 10:20:30 on 3 March 1994, local time.
    std::tm tm{};
    // struct tm counts years from 1900 and months from 0, so 94 and 2 mean March 1994.
    tm.tm_year = 94;
    tm.tm_mon = 2;
    tm.tm_mday = 3;
    tm.tm_hour = 10;
    tm.tm_min = 20;
    tm.tm_sec = 30;
    // A negative value lets mktime work out whether daylight saving applies; a wrong fixed value
    // could shift the hour.
    tm.tm_isdst = -1;
    const std::time_t when = std::mktime(&tm);
    // last_write_time expects a time of the file clock, whose epoch may differ from that of the
    // system clock.
    const auto ft = std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when));
    std::filesystem::last_write_time(dir_ / "C" / "F.TXT", ft);
    // Attribute 32 is the archive bit and 1 is read-only. After SetAttr 1 the result is 33, so the
    // archive bit stays set, and SetAttr 32 clears read-only again. FileLen treats a directory as
    // a file not found.
    check_cases({
        {"DIM d AS DOUBLE\nd = FileDateTime(\"F.TXT\")\nprobe Year(d)\nprobe Month(d)\nprobe "
         "Day(d)\nprobe Hour(d)\n"
         "probe Minute(d)\nprobe Second(d)\nprobe FileLen(\"F.TXT\")\nprobe GetAttr(\"F.TXT\")",
         {"1994", "3", "3", "10", "20", "30", "5", "32"}},
        {"SetAttr \"F.TXT\", 1\nprobe GetAttr(\"F.TXT\")\nSetAttr \"F.TXT\", 32\nprobe "
         "GetAttr(\"F.TXT\")",
         {"33", "32"}},
        {"probe FileLen(\"NONE.TXT\")", {}, "Error 332 in line 2: File not found"},
        {"probe FileLen(\"DIR\")", {}, "Error 332 in line 2: File not found"},
        {"SetAttr \"NONE.TXT\", 1", {}, "Error 332 in line 2: File not found"},
    });
}

TEST_F(Files, EnvironmentShellAndCommand) {
    builtins::dos_environment() = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\WINDOWS;C:\\DOS"};
    // Looking up by name ignores case and returns only the value, while looking up by number
    // counts from 1 and returns the whole NAME=value entry. A number past the end or an unknown
    // name gives an empty string, but 0 is an error.
    check_cases({
        {"probes environ$(\"path\")\nprobes environ$(\"Path\")\nprobes environ$(1)\nprobes \"[\" + "
         "environ$(3) + \"]\"\n"
         "probes \"[\" + environ$(\"NONE\") + \"]\"\nprobes \"[\" + command$ + \"]\"",
         {"C:\\WINDOWS;C:\\DOS", "C:\\WINDOWS;C:\\DOS", "COMSPEC=C:\\COMMAND.COM", "[]", "[]",
          "[]"}},
        {"probes environ$(0)", {}, "Error 310 in line 2: Invalid parameter"},
    });
}

TEST_F(Files, Clipboard) {
    // In the second case "copied" is stored first, so the empty result shows that assigning an
    // empty string replaces the old text.
    check_cases({
        {"CLIPBOARD$ \"copied\"\nprobes CLIPBOARD$\nClipboardClear\nprobes \"[\" + CLIPBOARD$ + "
         "\"]\"",
         {"copied", "[]"}},
        // The empty string (handle 0) is written as a block holding only its zero byte.
        {"DIM s AS STRING\nCLIPBOARD$ \"copied\"\nCLIPBOARD$ s\nprobes \"[\" + CLIPBOARD$ + "
         "\"]\"\nClipboardClear",
         {"[]"}},
    });
}

TEST_F(Files, FileQueries) {
    put("T.TXT", "text");
    // These 62 bytes end before the four-byte header offset at 0x3C is complete, so no newer
    // header can be found and the type is 1.
    put("DOS.EXE", std::string("MZ") + std::string(60, '\0'));
    // 2 + 58 bytes reach offset 0x3C, where a little-endian 0x50 points to the new header. The
    // length 4 is given because the literal contains zero bytes. Padding to 0x50 then puts "NE"
    // exactly there, which makes the type 2.
    std::string win =
        std::string("MZ") + std::string(58, '\0') + std::string("\x50\x00\x00\x00", 4);
    win.resize(0x50);
    win += "NE";
    put("WIN.EXE", win);
    std::filesystem::create_directories(dir_ / "C" / "D1");
    // FileExists is false for the directory D1. FileParse$ needs no existing file: it completes
    // the name from the current directory, changes it to upper case and cuts the extension to
    // three letters, so name.text becomes C:\D1\NAME.TEX. Parts 1 to 5 are drive, directory, file
    // name, base name and extension. Free space depends on the host, so only its sign is probed.
    check_cases({
        {"probe FileExists(\"T.TXT\")\nprobe FileExists(\"none.txt\")\nprobe FileExists(\"D1\")\n"
         "probe FileType(\"T.TXT\")\nprobe FileType(\"DOS.EXE\")\nprobe FileType(\"WIN.EXE\")",
         {"-1", "0", "0", "3", "1", "2"}},
        {"probe FileExists(STRING$(81, 65))", {}, "Error 310 in line 2: Invalid parameter"},
        {"probe FileType(\"NONE.EXE\")", {}, "Error 332 in line 2: File not found"},
        {"CHDIR \"D1\"\nprobes FileParse$(\"name.text\")\nprobes FileParse$(\"name.txt\", 1)\n"
         "probes FileParse$(\"name.txt\", 2)\nprobes FileParse$(\"name.txt\", 3)\nprobes "
         "FileParse$(\"name.txt\", 4)\n"
         "probes FileParse$(\"name.txt\", 5)\nprobes FileParse$(\"\\x.txt\", 2)\nprobes \"[\" + "
         "FileParse$(\"\\x\", 5) + \"]\"",
         {"C:\\D1\\NAME.TEX", "C", "C:\\D1", "NAME.TXT", "NAME", "TXT", "C:\\", "[]"}},
        {"probes FileParse$(\"x\", 6)", {}, "Error 310 in line 2: Invalid parameter"},
        {"probe sgn(DiskFree)\nprobe sgn(DiskFree(\"c\"))", {"1", "1"}},
        {"probe DiskFree(\"Q\")", {}, "Error 326 in line 2: Invalid drive"},
    });
}

TEST_F(Files, DirectoryListsIntoArrays) {
    for (int k = 0; k < 150; ++k) put("F" + std::to_string(k) + ".TXT", "");
    std::filesystem::create_directories(dir_ / "C" / "SUB" / "INNER");
    // The lists resize the array and keep its lower bound: 1 TO 2 becomes 1 TO 150, while an array
    // without dimensions starts at 0. With no match the array is left without dimensions. FileDirs
    // returns directories only, so the root gives just SUB despite its 150 files. An array of two
    // dimensions is refused.
    check_cases({
        {"DIM a(1 TO 2) AS STRING\nFileList a, \"*.TXT\"\nprobe lbound(a)\nprobe ubound(a)\nprobes "
         "a(1)\n"
         "FileList a, \"*.XYZ\"\nprobe ArrayDims(a)",
         {"1", "150", "F0.TXT", "0"}},
        {"DIM a() AS STRING\nFileDirs a\nprobe ubound(a)\nprobes a(0)\nFileDirs a, "
         "\"SUB\\*.*\"\nprobe ubound(a)\n"
         "probes a(0)",
         {"0", "SUB", "0", "INNER"}},
        {"DIM d() AS STRING\nDiskDrives d\nprobe ubound(d)\nprobes d(0) + d(1)", {"1", "CD"}},
        {"DIM a(2, 2) AS STRING\nFileList a",
         {},
         "Error 311 in line 3: Invalid dimensions on passed array"},
    });
}

TEST_F(Files, ArraySort) {
    // Strings sort by character code, so "B" comes before "a". The integers include a repeated 3,
    // which must appear twice, and the longs lie outside the 16-bit range. Sorting an array
    // without elements does nothing; the probe after it shows that the script went on.
    check_cases({
        {"DIM s(1 TO 3) AS STRING\ns(1) = \"b\"\ns(2) = \"a\"\ns(3) = \"B\"\nArraySort s\nprobes "
         "s(1) + s(2) + s(3)",
         {"Bab"}},
        {"DIM i(4) AS INTEGER\ni(0) = 3\ni(1) = -1\ni(2) = 7\ni(3) = 3\ni(4) = 0\nArraySort i\n"
         "probe i(0)\nprobe i(1)\nprobe i(2)\nprobe i(3)\nprobe i(4)",
         {"-1", "0", "3", "3", "7"}},
        {"DIM l(2) AS LONG\nl(0) = 70000\nl(1) = -70000\nl(2) = 5\nArraySort l\nprobe l(0)\nprobe "
         "l(2)",
         {"-70000", "70000"}},
        {"DIM d(2) AS DOUBLE\nd(0) = 2.5\nd(1) = -1.5\nd(2) = 0\nArraySort d\nprobed d(0)\nprobed "
         "d(2)",
         {"-1.5", "2.5"}},
        {"DIM f(1) AS SINGLE\nf(0) = 2\nf(1) = 1\nArraySort f\nprobed f(0)", {"1"}},
        {"DIM e() AS STRING\nArraySort e\nprobe 1", {"1"}},
        {"DIM m(2, 2) AS INTEGER\nArraySort m",
         {},
         "Error 311 in line 3: Invalid dimensions on passed array"},
    });
}

}  // namespace
}  // namespace vekrun::testing
