/*
 * Turns the selected outline item or a menu command into work for the engine: entities are run or
 * designed, tools and builders launched, an application deleted, and a second start's command line
 * acted on. The selection becomes a repository key or a command-line switch, which then travels as
 * RUN text, as tool arguments or as a WM_COMMAND back to the main window. Keys, logins and tool
 * arguments are handed out as blocks that the caller must release with QVCFREE. The methods share
 * the login in appLogin and one nested busy count, so each begin needs its matching end.
 */
#include "manager_actions.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common_api.h"
#include "controls/hlvstat.h"
#include "controls/trv.h"
#include "controls/trv_expansion.h"
#include "controls/trv_functions.h"
#include "engine_api.h"
#include "entboxes/entboxes.h"
#include "main_window.h"
#include "manager_applications.h"
#include "manager_bars.h"
#include "manager_messages.h"
#include "manager_resources.h"
#include "manager_state.h"
#include "ps_conversation.h"
#include "quorvue_resources.h"
#include "qv/marks.h"
#include "request_layer.h"
#include "settings_file.h"
#include "startup.h"
#include "system_monitor.h"
#include "win/atoms.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/message_box.h"
#include "win/resources.h"
#include "win/tasks.h"
#include "win/user.h"

namespace quorvue {

namespace {

// Depth of nested busy sections. Just the step from 0 to 1 and the step back to 0 change the
// display.
int busyCount = 0;
// Taken at the outermost AM_BEGINBUSY and read at the last AM_ENDBUSY, so a status line that was
// hidden before stays hidden afterwards.
bool sixFieldWasVisible = false;

// A separate program: the menu command that asks for it, the index QVCLAUNCHTOOL takes, and the
// name inserted in a launch error.
struct Tool {
    win::WORD command;
    win::WORD index;
    const char* name;
};
constexpr Tool kTools[] = {
    {8245, 2, "Table Manager"}, {8240, 3, "Database Manager"}, {8241, 4, "Window Form Designer"},
    {8242, 5, "Table Browser"}, {8243, 6, "System Editor"},    {8286, 8, "Report Designer"},
};

// A builder that runs as a window inside the engine. The window text is a repository key with %s
// for the application. argumentWhen is searched for literally, its asterisks being key separators
// and not wildcards.
struct Builder {
    win::WORD command;
    const char* window;
    const char* argumentWhen;
};
constexpr Builder kBuilders[] = {
    {8246, "%s*QVWINEXE**POPUP_MAIN", "*POPUP*"},
    {8247, "%s*QVWINEXE**MSGDES", "*MSG*"},
    {8248, "%s*QVWINEXE**ORMAIN", "*QVREPORT*RBLAYOUT*"},
    {8249, "%s*QVWINEXE**APNDES", "*APPNOTE*"},
    {8288, "%s*QVWINEXE**REGISTER_NOTES", "*NOTESDB"},
};

std::string text_of(const char* text) {
    return text ? text : "";
}

std::string application() {
    return text_of(appLogin.application);
}

// The text with its first "%s" replaced (the formats here name one text).
std::string with_text(const char* format, const std::string& value) {
    // Only the first %s is replaced and the inserted value is not scanned again, so a value that
    // itself holds %s stays as it is.
    std::string out = format;
    const std::size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, value);
    return out;
}

// An argument in single quotes, its embedded quotes doubled.
std::string quoted(const std::string& text) {
    // The doubling keeps a quote inside a name from ending the RUN argument early: O'NEIL goes out
    // as 'O''NEIL'.
    return "'" + qv::quote_argument(text) + "'";
}

// The selected item when it is an entity, else 0.
win::WORD selected_entity() {
    if (!hOutline) return 0;
    const win::WORD item = TRVGETSELITEM(hwndOutliner);
    return TRVGETITEMLEVEL(hOutline, item) == kLevelEntity ? item : 0;
}

std::string item_text(win::WORD item) {
    return text_of(TRVGETITEMTEXT(hOutline, item));
}

// The key of the selected entity in a type view: application, type, class
// (empty for "<null class>") and name.
std::string type_view_key(win::WORD item) {
    // An entity's parent is its class and the class's parent is its type, so this may only be
    // called with an item of entity level. ORDERS of type QVWIN without a class, in application
    // SALES, gives SALES*QVWIN**ORDERS; the empty class still keeps its place between the
    // asterisks.
    const win::WORD klass = TRVGETPARENT(hOutline, item);
    const win::WORD type = TRVGETPARENT(hOutline, klass);
    const std::string className = item_text(klass);
    return application() + "*" + item_text(type) + "*" +
           (className == kNullClass ? std::string() : className) + "*" + item_text(item);
}

// Allocates at least size bytes, more when the text needs it. The copy leaves out the terminator,
// so this relies on QVCALLOC returning zeroed memory. The result may be null and is released with
// QVCFREE.
char* new_text(const std::string& text, std::size_t size) {
    char* block =
        static_cast<char*>(QVCALLOC(static_cast<win::DWORD>(std::max(size, text.size() + 1))));
    if (block) std::memcpy(block, text.data(), text.size());
    return block;
}

// Takes ownership of the error block: it is freed here even when it is empty and no box is shown.
void show_error_text(win::HWND owner, char* error) {
    if (!error) return;
    if (*error) win::MessageBox(owner, error, kManagerCaption, win::MB_OK);
    QVCFREE(error);
}

// On success an error text that came back as well is dropped unseen; on failure it is shown and
// released by show_error_text.
bool run_checked(win::HWND owner, const char* command) {
    char* error = nullptr;
    if (QVCRUNCOMMANDCHECKED(owner, command, &error)) {
        if (error) QVCFREE(error);
        return true;
    }
    show_error_text(owner, error);
    return false;
}

}  // namespace

// Null when no entity is selected. In a type view the key is put together from the item's
// ancestors; in the other views the item's text is used as the key unchanged. The caller frees the
// block.
char* AM_SELECTEDKEY(win::WORD view) {
    const win::WORD item = selected_entity();
    if (!item) return nullptr;
    return new_text(is_type_view(view) ? type_view_key(item) : item_text(item), 256);
}

// Climbs from the selected item to its type: no step from a type, one from a class, two from an
// entity. Any other level gives null. The pointer is the one the outline returned, not a new block
// as from AM_SELECTEDKEY.
const char* AM_SELECTEDTYPE() {
    if (!hOutline) return nullptr;
    win::WORD item = TRVGETSELITEM(hwndOutliner);
    switch (TRVGETITEMLEVEL(hOutline, item)) {
        case kLevelType:
            break;
        case kLevelClass:
            item = TRVGETPARENT(hOutline, item);
            break;
        case kLevelEntity:
            item = TRVGETPARENT(hOutline, TRVGETPARENT(hOutline, item));
            break;
        default:
            return nullptr;
    }
    return TRVGETITEMTEXT(hOutline, item);
}

// The match is exact and case-sensitive. Null and unlisted types both give 0, which
// AM_TOOLARGUMENT treats as a case of its own, so a type added here changes the path it takes
// there.
int AM_TYPECODE(const char* type) {
    static const struct {
        const char* name;
        int code;
    } kCodes[] = {{"QVWIN", 1},      {"QVWINEXE", 2},   {"DBCOLUMN", 15},  {"DBTABLE", 14},
                  {"STPROCEXE", 11}, {"STPROCDBG", 12}, {"STPROC", 10},    {"APPNOTE", 16},
                  {"MSG", 17},       {"POPUP", 18},     {"STPROCINS", 19}, {"WINEXE", 8}};
    if (!type) return 0;
    for (const auto& c : kCodes)
        if (std::strcmp(type, c.name) == 0) return c.code;
    return 0;
}

// A null argument is left out of the command, while an empty one is sent as ''. The text is copied
// into a writable, terminated buffer for PM_EXECUTECOMMAND.
win::WORD AM_EXECUTEKEY(const char* key, const char* argument) {
    std::string command = "RUN REPOSITORY 'EXECUTE', " + quoted(text_of(key));
    if (argument) command += ", " + quoted(argument);
    std::vector<char> text(command.begin(), command.end());
    text.push_back('\0');
    return PM_EXECUTECOMMAND(text.data(), 0) ? 1 : 0;
}

// Chooses by type code: windows, notes, messages and popups run through AM_EXECUTEKEY, known
// programs become menu commands, and the rest falls through to the general EXECUTE at the end,
// which reports a failure itself.
win::BOOL AM_EXECUTEENTITY(win::WORD view) {
    const win::WORD item = selected_entity();
    if (!item) return win::FALSE;
    const win::WORD klass = TRVGETPARENT(hOutline, item);
    const win::WORD type = TRVGETPARENT(hOutline, klass);
    const int code = AM_TYPECODE(TRVGETITEMTEXT(hOutline, type));
    const std::string name = item_text(item);
    if (code == 1 || code == 2 || code == 16 || code == 17 || code == 18) {
        const std::string key = is_type_view(view) ? type_view_key(item) : name;
        return AM_EXECUTEKEY(key.c_str(), nullptr);
    }
    if (code == 8) {
        // These names lead to the same command numbers as kTools, so the launch takes the main
        // window's usual path. A program not listed here goes on to the general EXECUTE below.
        static const struct {
            const char* name;
            win::WORD command;
        } kPrograms[] = {{"FORMDES", 8241},       {"LB", 8240},  {"YXK", 8243},
                         {"PLNQ", 8242},          {"XTU", 8245}, {"REPORTER", 8286},
                         {"REPORTDESIGNER", 8286}};
        for (const auto& p : kPrograms)
            if (name == p.name) {
                // TRUE only says that the command was delivered; the message's result is not
                // looked at.
                win::SendMessage(hwndMain, win::WM_COMMAND, p.command, 0);
                return win::TRUE;
            }
        if (name == "VXCORE" || name == "QUORVUE") {
            win::MessageBeep(0);
            return win::FALSE;
        }
    }
    // STPROCEXE entities are not run from here. The caller gets FALSE and no message appears.
    if (code == 11) return win::FALSE;
    char* key = AM_SELECTEDKEY(view);
    if (!key) return win::FALSE;
    // Unlike AM_EXECUTEKEY with a null argument, this passes an explicit empty second argument.
    const std::string command = "RUN REPOSITORY 'EXECUTE', " + quoted(key) + ", ''";
    std::vector<char> text(command.begin(), command.end());
    text.push_back('\0');
    const bool started = PM_EXECUTECOMMAND(text.data(), 0) != 0;
    if (!started) AM_MESSAGEBOX(hwndMain, IDS_EXECUTEFAILED, kManagerCaption, win::MB_OK, key);
    QVCFREE(key);
    return started ? win::TRUE : win::FALSE;
}

// Windows open in the form designer (8241), procedures and inserts in the editor (8243), tables
// and columns in the table manager (8245). The other types are left to the repository's DESIGN
// request, for which the key is needed.
void AM_DESIGNENTITY(win::HWND main, win::WORD view) {
    const win::WORD item = selected_entity();
    if (!item) return;
    const int code =
        AM_TYPECODE(TRVGETITEMTEXT(hOutline, TRVGETPARENT(hOutline, TRVGETPARENT(hOutline, item))));
    if (code == 1 || code == 2) return void(win::SendMessage(main, win::WM_COMMAND, 8241, 0));
    if (code == 10 || code == 11 || code == 12 || code == 19)
        return void(win::SendMessage(main, win::WM_COMMAND, 8243, 0));
    if (code == 14 || code == 15) return void(win::SendMessage(main, win::WM_COMMAND, 8245, 0));
    char* key = AM_SELECTEDKEY(view);
    if (!key) return;
    // The main window's handle goes along as a decimal number in quotes, since the command is
    // plain text.
    const std::string command =
        "RUN REPOSITORY 'DESIGN', " + quoted(key) + ", '" + std::to_string(main) + "'";
    if (code == 16 || code == 17 || code == 18) {
        std::vector<char> text(command.begin(), command.end());
        text.push_back('\0');
        if (!PM_EXECUTECOMMAND(text.data(), 0))
            AM_MESSAGEBOX(hwndMain, IDS_EXECUTEFAILED, kManagerCaption, win::MB_OK, key);
    } else {
        // For the remaining types the answer matters, so the request is submitted to the session
        // directly instead of through PM_EXECUTECOMMAND. The reply ENT_PROP_DLGBOX asks this side
        // to open a dialog, done by sending command 8221. Without a session nothing happens.
        win::WORD session = 0;
        if (HSHELLGETSESSION(&session) == 0 && session) {
            if (const win::HGLOBAL result =
                    PM_SUBMITREQUEST(session, command.c_str(), nullptr, 9, 0)) {
                if (win::block_text(result) == "ENT_PROP_DLGBOX")
                    win::SendMessage(main, win::WM_COMMAND, 8221, 0);
                win::GlobalFree(result);
            }
        }
    }
    QVCFREE(key);
}

// Works in two steps: GETDOCUMENT is asked for the entity, then the first field of its answer is
// executed as a key of its own. A missing answer or field ends quietly; a failed execution is
// reported with the document's key.
void AM_OPENDOCUMENT(win::WORD view) {
    char* key = AM_SELECTEDKEY(view);
    if (!key) return;
    const std::string command = "RUN REPOSITORY 'GETDOCUMENT', " + quoted(key);
    QVCFREE(key);
    win::WORD status = 0;
    char* answer = QVCRUNCOMMAND(command.c_str(), nullptr, nullptr, &status);
    if (!answer) return;
    char* document = QVCEXTRACTFIELD(answer, qv::FIELD_MARK, 1);
    QVCFREE(answer);
    if (!document) return;
    const std::string execute = "RUN REPOSITORY 'EXECUTE', " + quoted(document);
    std::vector<char> text(execute.begin(), execute.end());
    text.push_back('\0');
    if (!PM_EXECUTECOMMAND(text.data(), 0))
        AM_MESSAGEBOX(hwndMain, IDS_EXECUTEFAILED, kManagerCaption, win::MB_OK, document);
    QVCFREE(document);
}

// Builds the login switches, skipping each value that is null or empty. Application SALES with
// user USER1 and nothing else gives " /AP=SALES /UN=USER1".
char* AM_TOOLLOGIN() {
    std::string line;
    auto add = [&](const char* format, const char* value) {
        if (value && *value) line += with_text(format, value);
    };
    add(" /AP=%s", appLogin.application);
    add(" /DB=%s", appLogin.database);
    add(" /UN=%s", appLogin.user);
    // Must follow the user switch, because it looks for UN= in the line built so far. Without a
    // login user the tool is started as SYSPROG.
    if (line.find("UN=") == std::string::npos) line += " /UN=SYSPROG ";
    // The tools take the login on their command line: the password goes there
    // and nowhere else (no log, no message, no file).
    add(" /PW=%s", appLogin.password);
    // 199 characters and the terminator fill the 200-byte block exactly.
    if (line.size() > 199) line.resize(199);
    return line.empty() ? nullptr : new_text(line, 200);
}

// The result depends on both the selected type and the tool. No selected entity, or a WINEXE
// entity, gives null. A type the tool has no use for, such as a window with command 8240, gives an
// empty block that must still be freed.
char* AM_TOOLARGUMENT(win::WORD command) {
    const win::WORD item = selected_entity();
    if (!item) return nullptr;
    const win::WORD klass = TRVGETPARENT(hOutline, item);
    const win::WORD type = TRVGETPARENT(hOutline, klass);
    const int code = AM_TYPECODE(TRVGETITEMTEXT(hOutline, type));
    std::string name = item_text(item);
    std::string argument;
    if (code == 8) return nullptr;
    if ((code == 1 || code == 2) && command == 8241) {
        argument = " /WN=" + name;
    } else if ((code == 10 || code == 11 || code == 12) && command == 8243) {
        argument = with_text(" /TN=%s*STPROC**", application()) + name;
    } else if (code == 19 && command == 8243) {
        argument = with_text(" /TN=%s*STPROCINS**", application()) + name;
    } else if ((code == 14 || code == 15) && (command == 8245 || command == 8242)) {
        // A column is named by its table, a dot and the column, and the tools want the table:
        // ORDERS.DATE becomes ORDERS. A name without a dot is kept whole, as find then returns
        // npos. A leading DICT. is dropped next, so DICT.ORDERS also ends as ORDERS.
        if (code == 15) name = name.substr(0, name.find('.'));
        if (name.compare(0, 5, "DICT.") == 0) name.erase(0, 5);
        argument = " /TN=" + name;
    } else if (code == 0 || code == 16 || code == 17 || code == 18) {
        // These are the types the builders take, and AM_LAUNCHTOOL searches this full key for the
        // builder's argumentWhen text.
        argument = type_view_key(item);
    }
    return new_text(argument, name.size() + 256);
}

// Joins login and argument with a space: login " /AP=SALES /UN=USER1" and window ORDERS for
// command 8241 end in "/UN=USER1  /WN=ORDERS". If no login block comes back, the editor (8243)
// still gets a user switch.
std::string tool_command_line(win::WORD command) {
    char* login = AM_TOOLLOGIN();
    std::string line = login ? login : (command == 8243 ? " /UN=SYSPROG " : "");
    if (login) QVCFREE(login);
    if (char* argument = AM_TOOLARGUMENT(command)) {
        line += ' ';
        line += argument;
        QVCFREE(argument);
    }
    return line;
}

// No command number stands in both tables, so at most one entry of the two loops acts. A nonzero
// answer from QVCCHECKENGINE stops the launch before anything is built.
void AM_LAUNCHTOOL(win::HWND main, win::WORD command) {
    if (QVCCHECKENGINE(main, kManagerCaption)) return;
    char* argument = AM_TOOLARGUMENT(command);
    for (const Builder& b : kBuilders) {
        if (b.command != command) continue;
        const std::string key = with_text(b.window, application());
        // The selection is handed over only if it fits the builder. With SALES*POPUP**COLORS
        // selected, 8246 receives the key, while 8247 finds no *MSG* in it and opens without an
        // argument.
        const bool hand = argument && std::strstr(argument, b.argumentWhen);
        AM_EXECUTEKEY(key.c_str(), hand ? argument : nullptr);
    }
    for (const Tool& t : kTools) {
        if (t.command != command) continue;
        AM_BEGINBUSY(main);
        const std::string line = tool_command_line(command);
        // A disabled window takes no mouse or keyboard input, so the side bar cannot start another
        // tool while this launch is under way.
        if (hwndSideBar) win::EnableWindow(hwndSideBar, win::FALSE);
        const win::UINT code = QVCLAUNCHTOOL(main, t.index, line.c_str(), 5, 0);
        if (hwndSideBar) win::EnableWindow(hwndSideBar, win::TRUE);
        AM_ENDBUSY();
        // Follows the WinExec convention, in which values below 32 are errors. The busy state has
        // already ended, so the message box appears over the normal display.
        if (code < 32) AM_LAUNCHERROR(code, t.name);
    }
    if (argument) QVCFREE(argument);
}

// 0 and 8 mean too little memory, 2 and 3 a file or path that was not found; the other values
// below 32 share one general message. Returns 1 if a message was shown and 0 for a successful
// start.
win::WORD AM_LAUNCHERROR(win::UINT code, const char* tool) {
    win::UINT id = 0;
    if (code == 0 || code == 8)
        id = IDS_NOMEMORY;
    else if (code == 2 || code == 3)
        id = IDS_NOEXECUTABLE;
    else if (code < 32)
        id = IDS_CANNOTEXECUTE;
    if (!id) return 0;
    AM_MESSAGEBOX(win::GetFocus(), id, kManagerCaption, win::MB_OK, tool);
    return 1;
}

void AM_RUNNOTES() {
    AM_BEGINBUSY(hwndMain);
    win::WinExec("NOTES.EXE", win::SW_SHOW);
    AM_ENDBUSY();
}

void AM_ADVANCEDCOMMAND(win::HWND owner, win::WORD command) {
    const char* text = nullptr;
    bool ask = true;
    switch (command) {
        case 8273: {
            // The environment call only prepares the debugger. Its result is ignored and its error
            // text dropped, so RUN DEBUG follows in either case.
            char* error = nullptr;
            QVCRUNCOMMANDCHECKED(owner, "RUN SET_ENV 23, 1", &error);
            if (error) QVCFREE(error);
            text = "RUN DEBUG";
            ask = false;
            break;
        }
        case 8281:
            text = "RUN SYNCH_REPOS_DATABASE ''";
            break;
        case 8282:
            text = "RUN SYNCH_REPOS_PROCS ''";
            break;
        case 8283:
            text = "RUN REBUILD_SYSREPOS_IX ''";
            break;
        case 8284:
            text = "RUN DELETE_ROW 'SYSREPOSLOG', '*'";
            ask = false;
            break;
        default:
            return;
    }
    // The lengthy repository jobs ask first, with No as the default button, so pressing Enter by
    // habit does not start them.
    if (ask && AM_MESSAGEBOX(owner, IDS_LENGTHY, kManagerCaption,
                             win::MB_YESNO | win::MB_DEFBUTTON2) != win::IDYES)
        return;
    // The index update belongs to the rebuild of 8283 and runs only when that rebuild succeeded.
    if (run_checked(owner, text) && command == 8283)
        run_checked(owner, "RUN UPDATE_INDEX 'SYSREPOSLOCKS', '', 1");
}

// Returns 1 only after the application has been deleted and closed. A refused close, a failed
// query, a No or a failed deletion returns 0 and leaves the application open.
win::WORD AM_DELETEAPPLICATION(win::HWND main, win::HWND owner) {
    if (!QVCQUERYCLOSE(owner)) return 0;
    // A copy of the name, because it is still needed for the settings after AM_CLOSEAPPLICATION
    // has ended the login.
    const std::string app = application();
    AM_BEGINBUSY(main);
    win::WORD status = 0;
    char* affected =
        QVCRUNCOMMAND(("RUN GetEffectedApps " + quoted(app)).c_str(), nullptr, nullptr, &status);
    if (!affected) {
        AM_ENDBUSY();
        AM_MESSAGEBOX(owner, IDS_DELETEFAILED, kManagerCaption, win::MB_OK);
        return 0;
    }
    // The busy state ends before the question, so the wait display is not up while the user
    // decides; it begins again for the deletion itself.
    AM_ENDBUSY();
    char format[256] = {};
    std::string question;
    // A non-empty answer lists the applications that are affected too. Each field gets an indented
    // line of its own between the opening text and the closing question; an empty answer leads to
    // the short question.
    if (*affected) {
        win::LoadString(hInstQuorvue, IDS_DELETEINHERITED, format, sizeof format);
        question = with_text(format, app);
        for (std::string_view field : qv::split(affected, qv::FIELD_MARK)) {
            question += "\r\n      ";
            question += field;
        }
        win::LoadString(hInstQuorvue, IDS_CONTINUEDELETE, format, sizeof format);
        question += "\r\r\n";
        question += format;
    } else {
        win::LoadString(hInstQuorvue, IDS_DELETEAPP, format, sizeof format);
        question = with_text(format, app);
    }
    QVCFREE(affected);
    if (win::MessageBox(owner, question.c_str(), kManagerCaption,
                        win::MB_YESNO | win::MB_DEFBUTTON2) != win::IDYES)
        return 0;
    AM_BEGINBUSY(main);
    char* answer =
        QVCRUNCOMMAND(("Run DeleteApplication " + quoted(app)).c_str(), nullptr, nullptr, &status);
    if (!answer) {
        AM_ENDBUSY();
        char error[200] = {};
        HSHELLGETLASTERROR(error, sizeof error);
        // The cause is known only from the engine's error text, so the missing authority is
        // recognised by its code REP119. Other errors return 0 without a message from here.
        if (std::strstr(error, "REP119"))
            AM_MESSAGEBOX(owner, IDS_NOAUTHORITY, kManagerCaption, win::MB_OK,
                          appLogin.user ? appLogin.user : "");
        return 0;
    }
    QVCFREE(answer);
    AM_CLOSEAPPLICATION(main);
    AM_SWAPTOSYSPROG(win::FALSE);
    AM_ENDBUSY();
    write_setting(("LogonBanner_" + app).c_str(), nullptr);
    write_setting("Login User", nullptr);
    write_setting("Application", nullptr);
    return 1;
}

// May be nested: when a launch begins inside another busy section the count goes from 1 to 2 and
// the display stays untouched. A null window stands for the main window.
void AM_BEGINBUSY(win::HWND window) {
    if (busyCount == 0) {
        QVCBEGINWAIT(window ? window : hwndMain);
        // The visibility has to be read before the status line is hidden, or AM_ENDBUSY would
        // never bring it back. If it was not visible, the one-field line is not shown either.
        sixFieldWasVisible = shown(hwndStatus);
        if (sixFieldWasVisible) {
            win::ShowWindow(hwndStatus, win::SW_HIDE);
            if (hwndStatusOne) {
                win::ShowWindow(hwndStatusOne, win::SW_SHOW);
                HSTATSETTEXT(hwndStatusOne, 200, status_text(63));
            }
        }
    }
    ++busyCount;
}

// A surplus call at count 0 is ignored, so the count cannot go negative. Inner calls only count
// down; the last one swaps the status lines back and ends the wait.
void AM_ENDBUSY() {
    if (busyCount == 0) return;
    if (--busyCount) return;
    if (sixFieldWasVisible) {
        if (hwndStatus) win::ShowWindow(hwndStatus, win::SW_SHOW);
        if (hwndStatusOne) win::ShowWindow(hwndStatusOne, win::SW_HIDE);
    }
    QVCENDWAIT();
}

int busy_count() {
    return busyCount;
}

void AM_CENTERDIALOG(win::HWND window) {
    win::RECT r{};
    win::GetWindowRect(window, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    // Half of the space left over goes on each side: a 400-pixel dialog on a 640-pixel screen
    // starts at (640 - 400) / 2 = 120. SWP_NOSIZE and SWP_NOZORDER make the zero size and the zero
    // window order be ignored.
    win::SetWindowPos(window, 0, (win::GetSystemMetrics(win::SM_CXSCREEN) - width) / 2,
                      (win::GetSystemMetrics(win::SM_CYSCREEN) - height) / 2, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOREDRAW);
}

win::BOOL ABOUTPROC(win::HWND dialog, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
        case win::WM_INITDIALOG: {
            char title[128] = {};
            win::LoadString(hInstQuorvue, IDS_PRODUCT, title, sizeof title);
            win::SetDlgItemText(dialog, 226, title);
            AM_CENTERDIALOG(dialog);
            return win::TRUE;
        }
        case win::WM_COMMAND:
            if (wParam == win::IDOK || wParam == win::IDCANCEL) {
                win::EndDialog(dialog, 1);
                return win::TRUE;
            }
            // In this message layout wParam is the control's number and the high word of lParam
            // its notification code.
            if (wParam == 250 && win::HIWORD(lParam) == win::BN_DOUBLECLICKED)
                win::WinExec("ZYCUP TLYJJ GFWKR", win::SW_SHOW);
            return win::FALSE;
        default:
            return win::FALSE;
    }
}

// Runs another application's entry point in this already running manager, if the handed-over line
// passes every check. The checks go from cheap to costly, with the engine asked last. It returns 0
// on every path, and the parameter openMode hides the global of the same name.
win::WORD AM_STARTFROMINSTANCE(const tagAPPLOGINREC& manager, win::ATOM atom, win::WORD openMode) {
    char line[257] = {};
    // The text must be read before the atom is released, since the last release discards it. The
    // atom is used up here and cannot be read again by the caller.
    win::GlobalGetAtomName(atom, line, 257);
    win::GlobalDeleteAtom(atom);
    tagAPPLOGINREC given;
    AM_PARSECOMMANDLINE(&given, line, 1);
    // Whether /UN was given: the parse only keeps the user with an application.
    const win::HGLOBAL userSwitch = QVCGETSWITCH(line, "UN");
    const bool userGiven = userSwitch != 0;
    if (userSwitch) win::GlobalFree(userSwitch);
    const win::HWND main = hwndMain;
    auto message = [&](win::UINT id, auto... arguments) {
        AM_MESSAGEBOX(main, id, kManagerCaption, win::MB_OK, arguments...);
    };
    // Every exit before the record's fields are extracted goes through this, so the parsed login
    // is freed.
    auto finish = [&] {
        free_login(given);
        return static_cast<win::WORD>(0);
    };
    if (!given.application || !*given.application) {
        message(IDS_NOAPPSWITCH);
        return finish();
    }
    const std::string app = given.application;
    // The requested application is already the open one, so its window is just brought to the
    // front.
    if (manager.application && app == manager.application) {
        QVCACTIVATEWINDOW(kMainClass);
        return finish();
    }
    if (given.flags & ALF_DEVELOP) {
        message(IDS_NODEVELOPSWITCH);
        return finish();
    }
    if (openMode == 0) {
        message(IDS_DEVELOPMENTMODE);
        return finish();
    }
    std::string user, password;
    // A given user must be the one already logged in, but the password is then taken from the
    // line. Without /UN the manager's own user and password are used, and the user is told so.
    if (userGiven) {
        user = text_of(given.user);
        if (user != text_of(manager.user)) {
            message(IDS_OTHERUSER, user.c_str());
            return finish();
        }
        password = text_of(given.password);
    } else {
        user = text_of(manager.user);
        password = text_of(manager.password);
        message(IDS_SAMEUSER, user.c_str());
    }
    char* record = QVCGETAPPRECORD(app.c_str());
    if (!record) {
        message(IDS_NOAPPRECORD, app.c_str());
        return finish();
    }
    char* database = QVCEXTRACTFIELD(record, qv::FIELD_MARK, 2);
    char* entry = QVCEXTRACTFIELD(record, qv::FIELD_MARK, 13);
    QVCFREE(record);
    // Replaces finish as the way out once database and entry exist, for these two blocks must be
    // freed as well.
    auto release = [&] {
        if (database) QVCFREE(database);
        if (entry) QVCFREE(entry);
        return finish();
    };
    if (!database || !*database) return release();
    // The new application has to live in the database the manager has open; a null on either side
    // compares as empty text.
    if (text_of(database) != text_of(manager.database)) {
        message(IDS_OTHERDATABASE, database, app.c_str());
        return release();
    }
    char* prepared = QVCPREPAREPASSWORD(user.c_str(), password.c_str());
    const bool legal = prepared && BCHECKLEGALUSER(database, user.c_str(), prepared, 0);
    if (prepared) QVCFREE(prepared);
    if (!legal) {
        message(IDS_ILLEGALUSER, user.c_str(), app.c_str());
        return release();
    }
    if (!entry || !*entry) {
        message(IDS_NOENTRYPOINT, app.c_str());
        return release();
    }
    // The application ID must be set before the entry point runs. For SALES with entry MAIN the
    // key is SALES*QVWINEXE**MAIN, its class part left empty.
    if (SETAPPID(app.c_str())) {
        const std::string key = app + "*QVWINEXE**" + entry;
        AM_EXECUTEKEY(key.c_str(), nullptr);
    }
    return release();
}

}  // namespace quorvue
