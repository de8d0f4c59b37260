/*
 * Checks the Windows kernel calls: atoms, DOS paths, module strings and resources, tasks,
 * libraries, temporary names and file handles, and last the conversion between the OEM and ANSI
 * character sets. The path and file tests write real files below drive_c() and then reach them by
 * DOS path, so case and 8.3 rules are tried against the disk. Work for a second task goes through
 * tasks::run_as, which runs a function as that task. The diag live counts are compared with fixed
 * numbers, so those tests need a start with nothing of that kind alive.
 */
#include "win/kernel.h"

#include <gtest/gtest.h>

#include <fstream>

#include "qvtest/desktop_test.h"
#include "win/atoms.h"
#include "win/code_page.h"
#include "win/dos_paths.h"
#include "win/files.h"
#include "win/resources.h"
#include "win/tasks.h"
#include "win/window_constants.h"

using namespace win;

class Kernel : public qvtest::DesktopTest {};

TEST_F(Kernel, AtomsCountReferencesAndCompareWithoutCase) {
    // Adding the name again in another case gives the same atom and a second reference, so it
    // takes two deletes before the name is gone. DeleteAtom returns 0 on success and the atom
    // itself on failure, as the third delete shows.
    const ATOM a = AddAtom("Click");
    EXPECT_GE(a, 0xC000);
    EXPECT_EQ(AddAtom("CLICK"), a);
    EXPECT_EQ(FindAtom("click"), a);
    char name[8];
    EXPECT_EQ(GetAtomName(a, name, sizeof name), 5u);
    EXPECT_STREQ(name, "Click");  // as first added
    EXPECT_EQ(GetAtomName(a, name, 3), 2u);
    EXPECT_STREQ(name, "Cl");
    EXPECT_EQ(DeleteAtom(a), 0);
    EXPECT_EQ(FindAtom("Click"), a);  // one reference left
    EXPECT_EQ(DeleteAtom(a), 0);
    EXPECT_EQ(FindAtom("Click"), 0);
    EXPECT_EQ(DeleteAtom(a), a);  // no such atom
    // Integer atoms.
    EXPECT_EQ(AddAtom("#123"), 123);
    // Integer atoms are plain numbers below 0xC000 with no reference count, so 123 reads back as
    // "#123" and deleting it succeeds. Zero and 49152, which is 0xC000, fall outside the range and
    // give 0.
    EXPECT_EQ(AddAtom(MAKEINTATOM(0x7FFF)), 0x7FFF);
    EXPECT_EQ(GetAtomName(123, name, sizeof name), 4u);
    EXPECT_STREQ(name, "#123");
    EXPECT_EQ(DeleteAtom(123), 0);
    EXPECT_EQ(AddAtom("#0"), 0);
    EXPECT_EQ(AddAtom("#49152"), 0);
    EXPECT_EQ(AddAtom(""), 0);
    EXPECT_EQ(AddAtom(std::string(256, 'x').c_str()), 0);
    // String atoms never take the 0x8000 marker.
    for (int i = 0; i < 50; ++i) EXPECT_NE(AddAtom(("n" + std::to_string(i)).c_str()), 0x8000);
    for (int i = 0; i < 50; ++i) DeleteAtom(FindAtom(("n" + std::to_string(i)).c_str()));
    EXPECT_EQ(diag::live_local_atoms(), 0u);
}

TEST_F(Kernel, LocalAtomsBelongToTheTaskGlobalOnesToAll) {
    const HTASK other = tasks::create_task("SECOND.EXE");
    const ATOM local = AddAtom("PS");
    EXPECT_EQ(tasks::run_as(other, [] { return FindAtom("PS"); }), 0);
    const ATOM global = GlobalAddAtom("RUN START_WINDOW ''");
    EXPECT_EQ(tasks::run_as(other, [] { return GlobalFindAtom("run start_window ''"); }), global);
    char text[64];
    tasks::run_as(other, [&] { GlobalGetAtomName(global, text, sizeof text); });
    EXPECT_STREQ(text, "RUN START_WINDOW ''");
    EXPECT_EQ(GlobalDeleteAtom(global), 0);
    EXPECT_EQ(GlobalFindAtom("RUN START_WINDOW ''"), 0);
    // A task's local atoms go when it ends.
    tasks::run_as(other, [] { AddAtom("Theirs"); });
    // "PS" of the first task and "Theirs" of the second; ending the second leaves 1.
    EXPECT_EQ(diag::live_local_atoms(), 2u);
    tasks::end_task(other, 0);
    EXPECT_EQ(diag::live_local_atoms(), 1u);
    DeleteAtom(local);
}

TEST_F(Kernel, DosPathsResolveThroughTheDriveMap) {
    std::filesystem::create_directories(drive_c() / "Data" / "reports");
    std::ofstream(drive_c() / "Data" / "Cust.dbf") << "x";
    std::ofstream(drive_c() / "Data" / "longfilename.txt") << "x";
    EXPECT_EQ(dos::to_linux("C:\\DATA\\CUST.DBF"), drive_c() / "Data" / "Cust.dbf");
    // Existing directories take the spelling on disk, while a last part that does not exist yet
    // keeps the caller's, so a path for a new file still resolves.
    EXPECT_EQ(dos::to_linux("c:/data/REPORTS/new.txt"), drive_c() / "Data" / "reports" / "new.txt");
    EXPECT_EQ(dos::to_linux("C:\\DATA\\LONGFILE.TXT"),
              drive_c() / "Data" / "longfilename.txt");  // 8.3 form
    // An unmapped drive, a climb above the root and a wildcard each give nullopt instead of a
    // path.
    EXPECT_EQ(dos::to_linux("D:\\X"), std::nullopt);
    EXPECT_EQ(dos::to_linux("C:\\..\\etc\\passwd"), std::nullopt);
    EXPECT_EQ(dos::to_linux("C:\\DATA\\*.DBF"), std::nullopt);
    // Here .. removes qv and . drops out, the drive letter becomes upper case and the rest keeps
    // its spelling.
    EXPECT_EQ(dos::full_path("c:\\qv\\..\\Data\\.\\x"), "C:\\Data\\x");
    EXPECT_TRUE(dos::set_current_directory("C:\\DATA"));
    EXPECT_EQ(dos::current_directory(), "C:\\DATA");
    EXPECT_EQ(dos::full_path("HLVBOOT"), "C:\\DATA\\HLVBOOT");
    EXPECT_EQ(dos::full_path("\\ROOT.TXT"), "C:\\ROOT.TXT");
    EXPECT_FALSE(dos::set_current_directory("C:\\MISSING"));
    EXPECT_EQ(dos::short_name("longfilename.text"), "LONGFILE.TEX");
    char dir[32];
    EXPECT_EQ(GetWindowsDirectory(dir, sizeof dir), 10u);
    EXPECT_STREQ(dir, "C:\\WINDOWS");
    EXPECT_EQ(GetWindowsDirectory(dir, 5), 11u);  // the size it needs
}

TEST_F(Kernel, StringTablesAndResourcesOfAModule) {
    const HMODULE module = tasks::register_module("QUORVUE.EXE");
    static const StringEntry kStrings[] = {{15, "Quorvex boot up failed."}, {61, "QVLOGON.BMP"}};
    resources::register_strings(module, kStrings);
    static const BYTE kBuiltins[] = {1, 2, 3, 4};
    resources::register_resource(module, RT_RCDATA, "BUILTINS", kBuiltins);

    // A task of the module finds its strings through its own instance.
    const HTASK task = tasks::create_task("C:\\QV\\quorvue.exe");
    // The task is tied to the module by file name, without directory or case. Its instance is a
    // handle of its own, which the resource calls trace back to the module.
    const HINSTANCE instance = tasks::instance_of(task);
    EXPECT_NE(instance, module);
    EXPECT_EQ(tasks::module_of(instance), module);
    char buf[64];
    EXPECT_EQ(LoadString(instance, 15, buf, sizeof buf), 23);
    EXPECT_STREQ(buf, "Quorvex boot up failed.");
    EXPECT_EQ(LoadString(instance, 61, buf, 5), 4);
    EXPECT_STREQ(buf, "QVLO");
    // A missing id returns 0 and also empties the buffer, which still held "QVLO".
    EXPECT_EQ(LoadString(instance, 99, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");

    const HRSRC r = FindResource(instance, "builtins", MAKEINTRESOURCE(10));
    ASSERT_TRUE(r);
    EXPECT_EQ(SizeofResource(instance, r), 4u);
    const HGLOBAL h = LoadResource(instance, r);
    const auto* p = static_cast<const BYTE*>(LockResource(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[3], 4);
    GlobalUnlock(h);
    FreeResource(h);
    EXPECT_EQ(FindResource(instance, "#5", RT_RCDATA), 0);
    tasks::end_task(task, 0);
    resources::unregister(module);
}

namespace {
HTASK notified_task = 0;
DWORD notified_data = 0;
// Toolhelp callback that keeps the task current at the time of the call, which shows whose context
// it ran in. FALSE says the notification was not handled.
BOOL on_notify(WORD id, DWORD data) {
    if (id == NFY_EXITTASK) {
        notified_task = GetCurrentTask();
        notified_data = data;
    }
    return FALSE;
}
}  // namespace

TEST_F(Kernel, TasksWinExecAndExitNotification) {
    std::string started_with;
    tasks::register_program("EDITOR.EXE", [&](const tasks::ProgramStart& s) {
        started_with = s.command_line;
        EXPECT_EQ(GetCurrentTask(), s.task);
        EXPECT_EQ(s.show, SW_SHOWNORMAL);
    });
    // The line splits at the space: "c:\tools\editor" loses its directory and gains .EXE to match
    // the registered program, and the rest becomes its command line. The program body has run by
    // the time WinExec returns, so its effects can be checked at once.
    const UINT instance = WinExec("c:\\tools\\editor notes.txt", SW_SHOWNORMAL);
    EXPECT_GE(instance, 32u);
    EXPECT_EQ(started_with, "notes.txt");
    EXPECT_EQ(GetCurrentTask(), tasks::first_task());
    HTASK editor = 0;
    for (HTASK t : tasks::list())
        if (tasks::instance_of(t) == instance) editor = t;
    ASSERT_TRUE(editor);
    TASKENTRY entry{};
    entry.dwSize = sizeof entry;
    ASSERT_TRUE(TaskFindHandle(&entry, editor));
    EXPECT_STREQ(entry.szModule, "EDITOR");
    EXPECT_EQ(entry.hInst, instance);
    int walked = 0;
    for (BOOL ok = TaskFirst(&entry); ok; ok = TaskNext(&entry)) ++walked;
    EXPECT_EQ(walked, 2);

    ASSERT_TRUE(NotifyRegister(0, on_notify, NF_NORMAL));
    // The low byte of the exit code reaches the callback: 0x1234 arrives as 0x34.
    tasks::end_task(editor, 0x1234);
    EXPECT_EQ(notified_task, editor);  // the callback runs as the ending task
    EXPECT_EQ(notified_data, 0x34u);
    EXPECT_FALSE(IsTask(editor));
    EXPECT_TRUE(NotifyUnRegister(0));
    // Not registered: the scripted user records it.
    EXPECT_EQ(WinExec("NOTES.EXE", SW_SHOW), 33u);
    EXPECT_EQ(user().programs().size(), 1u);
    // The registered lambda refers to started_with, so it must be gone before this function
    // returns.
    tasks::unregister_program("editor.exe");
}

TEST_F(Kernel, LibrariesByFileName) {
    const HMODULE rodezi = tasks::register_module("RODEZI.DLL");
    static int marker = 0;
    tasks::register_export(rodezi, "RtfInit", &marker, 3);
    EXPECT_EQ(LoadLibrary("C:\\WINDOWS\\rodezi.dll"), rodezi);
    // Registering a module does not count as a use; LoadLibrary adds one. GetModuleHandle adds
    // none, so a single FreeLibrary brings the count to 0.
    EXPECT_EQ(GetModuleUsage(rodezi), 1);
    EXPECT_EQ(GetProcAddress(rodezi, "RTFINIT"), &marker);
    EXPECT_EQ(GetProcAddress(rodezi, MAKEINTRESOURCE(3)), &marker);
    EXPECT_EQ(GetProcAddress(rodezi, "Other"), nullptr);
    EXPECT_LT(LoadLibrary("MISSING.DLL"), 32);
    EXPECT_EQ(GetModuleHandle("RODEZI"), rodezi);
    FreeLibrary(rodezi);
    EXPECT_EQ(GetModuleUsage(rodezi), 0);
}

TEST_F(Kernel, TemporaryFileNamesAndHeapFigures) {
    char name[144];
    // A nonzero number is used as given, in four hex digits after the upper-cased prefix, and no
    // file is made. With 0 the call picks a number and creates the file, which keeps the next call
    // from taking the same name.
    EXPECT_EQ(GetTempFileName(0, "mtx", 0x1A, name), 0x1A);
    EXPECT_STREQ(name, "C:\\~MTX001A.TMP");  // no C:\TEMP: the root
    EXPECT_FALSE(std::filesystem::exists(drive_c() / "~MTX001A.TMP"));
    std::filesystem::create_directories(drive_c() / "temp");
    const int n = GetTempFileName(0, "xtb", 0, name);
    ASSERT_NE(n, 0);
    EXPECT_EQ(std::string(name).substr(0, 12), "C:\\TEMP\\~XTB");
    const auto made = dos::to_linux(name);
    ASSERT_TRUE(made);
    EXPECT_TRUE(std::filesystem::exists(*made));
    // The next one does not take the same name.
    char second[144];
    GetTempFileName(0, "xtb", 0, second);
    EXPECT_STRNE(name, second);

    EXPECT_EQ(LocalCompact(0), 32768u);
    memory::set_local_heap_free(2000);
    EXPECT_EQ(LocalCompact(0), 2000u);
    // Restores the figure seen at first, so the reduced one does not carry over.
    memory::set_local_heap_free(32768);
    EXPECT_GT(GlobalCompact(0), 65536u);
}

TEST_F(Kernel, FilesByDosPath) {
    std::filesystem::create_directories(drive_c() / "bmps");
    std::ofstream(drive_c() / "bmps" / "QvLogon.bmp", std::ios::binary) << "BM0123456789";
    OFSTRUCT of;
    dos::set_current_directory("C:\\");
    // OF_PARSE fills in the full path without looking for the file, so it succeeds though HLVBOOT
    // does not exist.
    EXPECT_EQ(OpenFile("hlvboot", &of, OF_PARSE), 0);
    EXPECT_STREQ(of.szPathName, "C:\\HLVBOOT");
    EXPECT_EQ(OpenFile("HLVBOOT", &of, OF_EXIST), HFILE_ERROR);
    // DOS error 2 is file not found; 3, below, is path not found, for a missing directory.
    EXPECT_EQ(of.nErrCode, 2u);
    EXPECT_EQ(OpenFile("C:\\NODIR\\X", &of, OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, 3u);
    EXPECT_NE(OpenFile("BMPS\\QVLOGON.BMP", &of, OF_EXIST), HFILE_ERROR);
    EXPECT_STREQ(of.szPathName, "C:\\BMPS\\QVLOGON.BMP");
    EXPECT_EQ(diag::live_files(), 0u);  // OF_EXIST closes again

    const HFILE f = _lopen("c:\\bmps\\qvlogon.bmp", READ);
    ASSERT_NE(f, HFILE_ERROR);
    char buf[32] = {};
    EXPECT_EQ(_lread(f, buf, 2), 2u);
    EXPECT_STREQ(buf, "BM");
    // Origin 2 is the end of the file, which gives its size of 12; origin 0 is the start. From 10,
    // two bytes are left to read.
    EXPECT_EQ(_llseek(f, 0, 2), 12);
    EXPECT_EQ(_llseek(f, 10, 0), 10);
    EXPECT_EQ(_lread(f, buf, sizeof buf), 2u);                      // only what is there
    EXPECT_EQ(_lwrite(f, "x", 1), static_cast<UINT>(HFILE_ERROR));  // opened for reading
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(_lclose(f), HFILE_ERROR);
    EXPECT_EQ(_lread(f, buf, 1), static_cast<UINT>(HFILE_ERROR));

    const HFILE out = _lcreat("C:\\NEW.TXT", 0);
    ASSERT_NE(out, HFILE_ERROR);
    EXPECT_EQ(_lwrite(out, "abc", 3), 3u);
    _lclose(out);
    EXPECT_EQ(std::filesystem::file_size(drive_c() / "NEW.TXT"), 3u);
    EXPECT_EQ(OpenFile("C:\\NEW.TXT", &of, OF_DELETE), 1);
    EXPECT_FALSE(std::filesystem::exists(drive_c() / "NEW.TXT"));
    EXPECT_EQ(_lopen("C:\\..\\..\\etc\\passwd", READ), HFILE_ERROR);
}

TEST(CodePages, OemAndAnsiTextsConvertByteForByte) {
    struct Row {
        const char* oem;
        const char* ansi;
    };
    // é, ß, Ñ and ° exist in both sets; a box-drawing line has no ANSI byte.
    for (const Row& r : {Row{"C:\\CAF\x82", "C:\\CAF\xE9"}, Row{"\xE1\xA5\xF8", "\xDF\xD1\xB0"},
                         Row{"a\xC4z", "a_z"}, Row{"PLAIN.TXT", "PLAIN.TXT"}}) {
        char out[32] = {};
        // Characters map one byte to one byte, and one with no counterpart becomes an underscore,
        // so the output is as long as the input. That is what lets the same buffer serve as source
        // and target below.
        win::OemToAnsi(r.oem, out);
        EXPECT_STREQ(out, r.ansi) << r.oem;
    }
    char text[] = "CAF\xE9 \x80";  // the euro sign has no OEM byte
    win::AnsiToOem(text, text);    // in place
    EXPECT_STREQ(text, "CAF\x82 _");
}
