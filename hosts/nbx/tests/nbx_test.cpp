// nbx as a person uses it: exit statuses, what goes to standard output and
// standard error, and compiled module files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// What one run of nbx left behind; status stays -1 when no exit status could be had.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Paths of this test's own, so tests can run side by side.
std::string temp_path(const std::string& name) {
    // Within one test the same name gives the same path, so a later run or script of that name
    // overwrites the earlier one.
    return ::testing::TempDir() + "nbx_test_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           std::to_string(::getpid()) + "_" + name;
}

// A file that cannot be opened reads as an empty string, so an empty result alone does not prove
// that the file exists.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the text is on file before a
// following run reads it. Old content is replaced.
void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Goes through the shell, which splits args into words. Both output files are read back before
// returning, since the next call in the same test reuses them.
Outcome nbx(const std::string& args) {
    std::string out = temp_path("out"), err = temp_path("err");
    // The runs are headless whatever display the tests were started on.
    std::string cmd =
        "QV_DISPLAY=headless " + std::string(NBX_PATH) + " " + args + " >" + out + " 2>" + err;
    int raw = std::system(cmd.c_str());
    Outcome o;
    // A shell ended by a signal has no exit status and gives -1.
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = slurp(out);
    o.err = slurp(err);
    return o;
}

// Runs nbx where no file may grow (ulimit -f 0, the signal ignored, so a write
// fails as on a full disk). Standard error goes through a pipe, which the
// limit does not cover; standard output is dropped.
Outcome nbx_without_room(const std::string& args) {
    // The order of the redirections matters: standard error is joined to the pipe first, and only
    // then is standard output dropped. The other way round, both would be dropped. The cat runs
    // outside the parentheses, so the limit does not stop it from writing the err file.
    std::string err = temp_path("err");
    std::string cmd = "(trap '' XFSZ; ulimit -f 0; QV_DISPLAY=headless " + std::string(NBX_PATH) +
                      " " + args + " 2>&1 >/dev/null; echo \"status $?\") | cat >" + err;
    std::system(cmd.c_str());
    Outcome o;
    o.err = slurp(err);
    // The pipe carries no exit status of nbx, so the shell echoes it as the last line. Searching
    // from the end finds that line even if a message contains the same word; "status 1" gives 1,
    // and the line is then cut from err.
    const std::size_t at = o.err.rfind("status ");
    if (at != std::string::npos) {
        o.status = std::stoi(o.err.substr(at + 7));
        o.err.erase(at);
    }
    return o;
}

std::string script(const std::string& name, const std::string& text) {
    std::string path = temp_path(name + ".nbx");
    write(path, text);
    return path;
}

// The factorial of 10 is 3628800, too large for 16 bits, so the recursion has to carry its LONG
// results intact.
TEST(Nbx, CleanRunExitsZeroAndPrintsProbes) {
    std::string f = script(
        "clean",
        "FUNCTION fact&(n AS LONG)\n IF n <= 1 THEN fact& = 1 ELSE fact& = n * fact&(n - 1)\n"
        "END FUNCTION\nSUB main\n probe fact&(10)\n probes \"done\"\nEND SUB\n");
    Outcome o = nbx("--test-extension run " + f);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "3628800\ndone\n");
    EXPECT_EQ(o.err, "");
}

// The semicolon after "open" leaves the line unfinished, and the text printed after ViewportOpen
// must continue it. Numbers print with a trailing space and a leading place for the sign: " 1 "
// but "-2.5 ".
TEST(Nbx, PrintGoesToStandardOutputWithAndWithoutAViewport) {
    std::string f = script("print",
                           "SUB main\n PRINT \"a\"; 1, \"b\"\n PRINT \"open\";\n ViewportOpen\n"
                           " PRINT \" line\"\n PRINT -2.5\nEND SUB\n");
    Outcome o = nbx("run " + f);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "a 1           b\nopen line\n-2.5 \n");
    EXPECT_EQ(o.err, "");
}

TEST(Nbx, ARunWithoutAnswersAsksForTheDisplayAndStaysHeadlessWithoutOne) {
    std::string f = script("display", "SUB main\n ViewportOpen\n PRINT \"shown\"\nEND SUB\n");
    const std::string out = temp_path("out"), err = temp_path("err");
    // The helper nbx() would force the headless display, so this run builds its own command. It
    // names an X display that is expected not to exist.
    std::system(("DISPLAY=:4321 QV_DISPLAY=x11 " + std::string(NBX_PATH) + " run " + f + " >" +
                 out + " 2>" + err)
                    .c_str());
    EXPECT_EQ(slurp(out), "shown\n");
    EXPECT_EQ(slurp(err), "The X display could not be opened; the desktop stays headless.\n");
}

TEST(Nbx, AHeadlessRunTakesTheAnswersOfItsWindowsFromAFile) {
    std::string f =
        script("answers",
               "SUB main\n BEGIN DIALOG D 0, 0, 100, 60, \"Form\"\n"
               "  TEXTBOX 1, 1, 60, 12, .who\n  CHECKBOX 1, 16, 60, 10, \"Member\", .m\n"
               "  OKBUTTON 1, 30, 30, 14\n END DIALOG\n DIM d AS D\n"
               " PRINT DIALOG(d); d.who; d.m\n PRINT AskPassword$(\"Key?\")\n"
               " PRINT MsgBox(\"Sure?\", 4)\nEND SUB\n");
    std::string steps = temp_path("steps.txt");
    // The steps are used up in order across three windows: the first three fill in and close the
    // form, the next two answer the password prompt, and the last presses the second button of the
    // message box. That button is No, hence the 7 in the output.
    write(steps, "# the form\ntype 3 Ada\ncheck 4\npress OK\ntype 101 s3cret\nenter\nanswer 2\n");
    Outcome o = nbx("--answers " + steps + " run " + f);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "-1 Ada 1 \ns3cret\n 7 \n");
    EXPECT_EQ(o.err.find("s3cret"), std::string::npos);  // the typed key is not written
    // A file with an unknown step makes the run fail with status 1.
    write(steps, "jump\n");
    o = nbx("--answers " + steps + " run " + f);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("not a step"), std::string::npos) << o.err;
}

TEST(Nbx, ProbedTextComesOutAsUtf8) {
    // Windows-1252: the euro sign, an unassigned byte (the replacement
    // character), a curly quote and an accented letter.
    std::string f = script(
        "utf8", "SUB main\n probes chr$(128) + chr$(129) + chr$(147) + chr$(233)\nEND SUB\n");
    Outcome o = nbx("--test-extension run " + f);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "\u20AC\uFFFD\u201C\u00E9\n");
}

// The result must reach probed as a double; an integer result would lose the .5.
TEST(Nbx, DoubleResultOfAnOverloadedBuiltInRunsClean) {
    std::string f =
        script("absd", "SUB main\n DIM d AS DOUBLE\n d = -2.5\n probed abs(d)\nEND SUB\n");
    Outcome o = nbx("--test-extension run " + f);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "2.5\n");
    EXPECT_EQ(o.err, "");
}

TEST(Nbx, CompileErrorExitsOneWithTheMessage) {
    Outcome o = nbx("run " + script("bad", "SUB main\n\n y = z\nEND SUB\n"));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "line 3 : 'z' is not a variable\r\n");
}

TEST(Nbx, RunTimeErrorExitsTwoWithTheReport) {
    // Adding 1 to 32767 overflows a 16-bit integer. The source compiles, so the status is 2, not
    // the 1 of a compile error.
    Outcome o = nbx("run " + script("overflow", "SUB main\n y = 32767\n y = y + 1\nEND SUB\n"));
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err.rfind("Error 201 in line 3: ", 0), 0u) << o.err;
}

// A source without main still compiles; it fails only when run, with status 2.
TEST(Nbx, NoMainIsARunTimeFailure) {
    Outcome o = nbx("run " + script("nomain", "SUB other\nEND SUB\n"));
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("has no SUB main"), std::string::npos);
}

TEST(Nbx, CompiledModuleFileDisassemblesLikeItsSource) {
    std::string f =
        script("mod", "SUB main\n x = 1\n DO WHILE x < 10\n  x = x * 2\n LOOP\nEND SUB\n");
    std::string mod = temp_path("mod.bin");
    Outcome c = nbx("compile " + f + " -o " + mod);
    ASSERT_EQ(c.status, 0) << c.err;
    std::string bytes = slurp(mod);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), "NBXM");
    Outcome from_file = nbx("dis " + mod);
    Outcome from_source = nbx("dis " + f);
    EXPECT_EQ(from_file.status, 0);
    EXPECT_EQ(from_file.out, from_source.out);
    // Two empty listings would also be equal, so one expected instruction is looked for as well.
    EXPECT_NE(from_file.out.find("SAVE FP"), std::string::npos);
}

TEST(Nbx, CorruptModuleFileIsRefused) {
    std::string f = script("corrupt", "SUB main\n x = 1\nEND SUB\n");
    std::string mod = temp_path("corrupt.bin");
    ASSERT_EQ(nbx("compile " + f + " -o " + mod).status, 0);
    std::string bytes = slurp(mod);
    // The code block starts at offset 8, after the mark and its length, so these bytes lie four
    // bytes into it. The lengths stay intact: the file still splits into its blocks, and it is the
    // code itself that is refused.
    bytes[12] = char(0xFF);  // the first instruction word of the code
    bytes[13] = char(0x03);
    write(mod, bytes);
    Outcome o = nbx("dis " + mod);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("is not a valid module"), std::string::npos) << o.err;
}

// Empty text compiles like any source that lacks a main, so the status is 2 and not 1.
TEST(Nbx, AnEmptySourceFileHasNoMain) {
    Outcome o = nbx("run " + script("empty", ""));
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_NE(o.err.find("has no SUB main"), std::string::npos) << o.err;
}

TEST(Nbx, ADirectoryIsNoFileToRead) {
    const std::string dir = ::testing::TempDir();
    for (const std::string& args :
         {"run " + dir, "compile " + dir + " -o " + temp_path("dir.bin"), "dis " + dir}) {
        Outcome o = nbx(args);
        EXPECT_EQ(o.status, 1) << args;
        EXPECT_NE(o.err.find("cannot read " + dir + ": it is a directory"), std::string::npos)
            << args << ": " << o.err;
    }
    // The refused compile must not have made its output file.
    EXPECT_FALSE(std::ifstream(temp_path("dir.bin")).good());
}

TEST(Nbx, AModuleThatCannotBeWrittenFailsAndLeavesNoFile) {
    std::string f = script("full", "SUB main\n x = 1\nEND SUB\n");
    // Opening /dev/full works, but writing to it fails for lack of space.
    Outcome full = nbx("compile " + f + " -o /dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("cannot write /dev/full"), std::string::npos) << full.err;

    // The write fails after the file was made.
    std::string fresh = temp_path("fresh.bin");
    Outcome o = nbx_without_room("compile " + f + " -o " + fresh);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("cannot write " + fresh), std::string::npos) << o.err;
    EXPECT_FALSE(std::ifstream(fresh).good()) << "a partial module was left";

    // A module already there must survive a failed compile with its content unchanged.
    std::string old = temp_path("old.bin");
    write(old, "the module of an earlier compile");
    EXPECT_EQ(nbx_without_room("compile " + f + " -o " + old).status, 1);
    EXPECT_EQ(slurp(old), "the module of an earlier compile");
}

TEST(Nbx, ATruncatedModuleFileIsNamedSo) {
    std::string f = script("whole", "SUB main\n x = 1\nEND SUB\n");
    std::string mod = temp_path("whole.bin");
    ASSERT_EQ(nbx("compile " + f + " -o " + mod).status, 0);
    const std::string bytes = slurp(mod);
    // Three cuts: after the mark, with no length following; two bytes into the code block, whose
    // length is still whole; and one byte short of the end.
    for (std::size_t keep : {std::size_t{4}, std::size_t{10}, bytes.size() - 1}) {
        write(mod, bytes.substr(0, keep));
        Outcome o = nbx("dis " + mod);
        EXPECT_EQ(o.status, 1) << keep;
        EXPECT_NE(o.err.find("is not a valid module: the module file is truncated"),
                  std::string::npos)
            << keep << ": " << o.err;
    }
    // One byte too many is refused as well, though all three blocks are complete.
    write(mod, bytes + "x");
    Outcome extra = nbx("dis " + mod);
    EXPECT_EQ(extra.status, 1);
    EXPECT_NE(extra.err.find("bytes after its last block"), std::string::npos) << extra.err;
}

// Status 64 marks a wrong command line, here no command at all and a compile without -o. A file
// that cannot be read gives 1.
TEST(Nbx, UsageAndMissingFiles) {
    EXPECT_EQ(nbx("").status, 64);
    EXPECT_EQ(nbx("compile x.nbx").status, 64);
    Outcome o = nbx("run " + temp_path("does_not_exist.nbx"));
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("cannot read"), std::string::npos);
}

}  // namespace

namespace {

// The debugger tests name lines of this text: 1 to 3 are addone, 7 is the loop body, 9 the call
// and 10 the probe. The loop leaves 1 + 2 + 3 = 6 in total%, and addone changes its caller's
// variable through n%.
const char* const kDebugged =
    "SUB addone(n%)\n n% = n% + 1\nEND SUB\nSUB main\n total% = 0\n FOR i% = 1 TO 3\n"
    "  total% = total% + i%\n NEXT i%\n addone total%\n probe total%\nEND SUB\n";

}  // namespace

// Follows total% through the session: 6 on entering addone, set to 40 through n%, 41 after the
// first call and 42 after the repeated one. The set command itself writes nothing to standard
// error.
TEST(Nbx, ADebuggedRunStopsStepsAndChangesItsVariables) {
    const std::string f = script("debugged", kDebugged);
    const std::string commands = temp_path("commands");
    write(commands,
          "# stop in the loop twice, then step into addone and out again\n"
          "break 7\ngo\nprint total%\ngo\nprint total%\nclear 7\nbreak 9\ngo\ntrace\n"
          "info\nstep\nprint n%\nset n% 40\nstep\nstep\nnext 9\nstep\nstep\nprint total%\ngo\n");
    Outcome o = nbx("--test-extension --debug " + commands + " run " + f);
    EXPECT_EQ(o.status, 0) << o.err;
    // addone runs twice: the next line went back to its call.
    EXPECT_EQ(o.out, "42\n");
    EXPECT_EQ(o.err,
              "break 7: set\nstop at line 7\ntotal% = 0\nstop at line 7\ntotal% = 1\n"
              "clear 7: cleared\nbreak 9: set\nstop at line 9\nstop at line 1\n"
              "lines 0 to 0, 0 variables, at line 1\nstop at line 2\nn% = 6\nstop at line 3\n"
              "stop at line 9\nnext 9: moved\nstop at line 9\nstop at line 10\ntotal% = 42\n");
}

// The first command is good and the second is not, yet nothing runs: the probe's output is
// missing.
TEST(Nbx, WrongDebuggerCommandsAreRefusedBeforeTheRun) {
    const std::string f = script("debugged", kDebugged);
    const std::string commands = temp_path("commands");
    write(commands, "break 7\nbreak seven\n");
    Outcome o = nbx("--test-extension --debug " + commands + " run " + f);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("debug command 2 is not understood"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
    // With dis, --debug is a wrong command line. That is found before the bad command in the file,
    // which would give 1.
    EXPECT_EQ(nbx("--debug " + commands + " dis " + f).status, 64);
}
