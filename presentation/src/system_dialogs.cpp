/*
 * Opens the common colour, font, file and printer dialogs for callers that pass and receive plain
 * text, and starts programs and help. Each dialog function fills its structure from the argument
 * fields, holds a ModalWhileOpen during the call and turns the outcome into text. run_program can
 * leave a watch on the monitor window, a property named after the started task. PM_NOTIFYCALLBACK
 * looks it up when that task ends and either stores the exit code in word 0 of the server window
 * or posts the monitor a message. The kept colour, custom colours and font are shared by
 * successive calls.
 */
#include "system_dialogs.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "control_properties.h"
#include "fonts.h"
#include "object_registry.h"
#include "ps_flags.h"
#include "qv/marks.h"
#include "request_layer.h"
#include "system_monitor.h"
#include "system_properties.h"
#include "win/commdlg.h"
#include "win/global_lock.h"
#include "win/help.h"
#include "win/shell.h"
#include "win/tasks.h"
#include "win/text.h"
#include "win/timers.h"
#include "win/window.h"

namespace quorvue {

namespace {

constexpr std::size_t kFileRoom = 240;
constexpr win::DWORD kDefaultFileFlags = 0x80E;
constexpr win::DWORD kDefaultFontFlags = win::CF_SCREENFONTS | win::CF_INITTOLOGFONTSTRUCT;

win::COLORREF keptColour = 0;
std::array<win::COLORREF, 16> customColours{};
// ChooseFont works directly on this structure, so a call without a font text opens with what the
// previous one left here.
win::LOGFONT keptFont{};

// Modal for the application while a dialog is open.
class ModalWhileOpen {
  public:
    explicit ModalWhileOpen(win::HWND owner) { PM_SETMODAL(owner, 1); }
    // Runs at the closing brace around each dialog call, so the modal state has ended before the
    // result is looked at, confirmed or not.
    ~ModalWhileOpen() { PM_SETMODAL(0, 0); }
    ModalWhileOpen(const ModalWhileOpen&) = delete;
    ModalWhileOpen& operator=(const ModalWhileOpen&) = delete;
};

}  // namespace

std::string choose_colour(win::HWND owner, const std::string& colour) {
    if (!colour.empty()) {
        const win::DWORD value = static_cast<win::DWORD>(value_long(colour));
        // Black is written as 1 in the texts, so 0 and 1 both become colour 0, and the reply below
        // turns 0 back into "1". A colour passed in stays kept even if the dialog is then
        // cancelled.
        keptColour = value > 1 ? value : 0;
    }
    win::CHOOSECOLOR cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = owner;
    cc.rgbResult = keptColour;
    cc.lpCustColors = customColours.data();
    // CC_RGBINIT makes the dialog start on rgbResult; without it the kept colour would not be
    // preselected.
    cc.Flags = win::CC_RGBINIT;
    bool chosen = false;
    {
        ModalWhileOpen modal(owner);
        chosen = win::ChooseColor(&cc);
    }
    if (!chosen) return {};
    keptColour = cc.rgbResult;
    return std::to_string(keptColour ? keptColour : 1);
}

std::string choose_font(win::HWND owner, const std::string& arguments) {
    const std::string font = value_field(arguments, 1);
    if (!font.empty()) keptFont = logfont_of_text(font);
    const win::DWORD flags = static_cast<win::DWORD>(value_long(value_field(arguments, 2)));
    win::CHOOSEFONT cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = owner;
    cf.lpLogFont = &keptFont;
    // Flags from the caller replace the defaults entirely, so they must include
    // CF_INITTOLOGFONTSTRUCT themselves if the dialog is to open on keptFont.
    cf.Flags = flags ? flags : kDefaultFontFlags;
    cf.nFontType = win::SCREEN_FONTTYPE;
    bool chosen = false;
    {
        ModalWhileOpen modal(owner);
        chosen = win::ChooseFont(&cf);
    }
    return chosen ? PM_FONTTEXTOFLOGFONT(0, &keptFont) : std::string();
}

std::string choose_file(win::HWND owner, const std::string& arguments) {
    const bool save = value_short(value_field(arguments, 1)) != 0;
    std::string filter = value_field(arguments, 2);
    // The filter's last character separates its parts.
    if (!filter.empty()) {
        // The dialog expects null-separated parts and one more null at the end. "Text|*.txt|"
        // becomes Text, null, *.txt, null, and the null appended below closes the list.
        const char separator = filter.back();
        for (char& c : filter)
            if (c == separator) c = '\0';
        filter += '\0';
    }
    std::array<char, kFileRoom + 1> file{};
    // At most 239 characters go into the zeroed buffer of 241, so the initial name stays
    // null-terminated and within the 240 announced in nMaxFile.
    const std::string initial = value_field(arguments, 4).substr(0, kFileRoom - 1);
    std::memcpy(file.data(), initial.data(), initial.size());
    const std::string directory = value_field(arguments, 6);
    const win::DWORD flags = static_cast<win::DWORD>(value_long(value_field(arguments, 5)));
    win::OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    // The structure only borrows its pointers: filter, file and directory must stay alive and
    // unchanged until the dialog has returned.
    ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = static_cast<win::DWORD>(value_short(value_field(arguments, 3)));
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = kFileRoom;
    ofn.lpstrInitialDir = directory.empty() ? nullptr : directory.c_str();
    ofn.Flags = flags ? flags : kDefaultFileFlags;
    bool chosen = false;
    {
        ModalWhileOpen modal(owner);
        chosen = save ? win::GetSaveFileName(&ofn) : win::GetOpenFileName(&ofn);
    }
    return chosen ? std::string(file.data()) : std::string();
}

std::string print_setup(win::HWND owner) {
    win::PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = owner;
    pd.Flags = win::PD_PRINTSETUP;
    bool confirmed = false;
    {
        ModalWhileOpen modal(owner);
        confirmed = win::PrintDlg(&pd);
    }
    // PrintDlg leaves these global blocks to its caller. Only the confirmation is reported, so
    // both are freed on either outcome.
    if (pd.hDevMode) win::GlobalFree(pd.hDevMode);
    if (pd.hDevNames) win::GlobalFree(pd.hDevNames);
    return confirmed ? "1" : "0";
}

std::string run_help(const std::string& file, const std::string& arguments) {
    const win::HWND owner = find_object(value_field(arguments, 1));
    win::UINT command = static_cast<win::WORD>(value_short(value_field(arguments, 2)));
    const std::string data = value_field(arguments, 3);
    if (command == 0 || command == 513 || command == 515) command = 3;
    win::BOOL result = 0;
    // These three commands hand WinHelp the data as text; for the others it is converted to a
    // number first.
    if (command == 257 || command == 258 || command == 261)
        result = win::WinHelp(owner, file.c_str(), command, std::string_view(data));
    else
        result =
            win::WinHelp(owner, file.c_str(), command, static_cast<win::DWORD>(value_long(data)));
    return std::to_string(result);
}

win::BOOL PM_NOTIFYCALLBACK(win::WORD id, win::DWORD data) {
    if (id != win::NFY_EXITTASK) return win::FALSE;
    const win::HWND monitor = monitor_window();
    if (!monitor) return win::FALSE;
    // The notification arrives in the context of the ending task, so the current task is the one
    // whose watch is wanted.
    const win::HTASK task = win::GetCurrentTask();
    const std::string name = exit_watch_name(task);
    const win::HANDLE watch = win::GetProp(monitor, name.c_str());
    if (!watch) return win::FALSE;
    // Only the low byte is taken as the exit code: data of 0x0103 gives 3.
    const win::WORD code = static_cast<win::WORD>(data & 0xFF);
    // This marker means run_program is waiting. The code is stored before the property is removed,
    // because the loop there takes the missing property as the sign that word 0 is ready.
    if (watch == kExitCodeWatch) {
        win::SetWindowWord(server_window(), 0, code);
        win::RemoveProp(monitor, name.c_str());
    } else {
        // Posted, so the exit command runs from the monitor's message handling and not inside the
        // notification. The property stays, because PM_TASKEXITCOMMAND still needs its text block
        // and frees it.
        win::PostMessage(monitor, win::WM_USER + 2, task, code);
    }
    return win::FALSE;
}

void free_exit_watches(win::HWND monitor) {
    // The names are collected first and removed afterwards, so the property list does not change
    // while it is being enumerated.
    std::vector<std::string> names;
    win::EnumProps(monitor, [&](win::HWND, win::LPCSTR key, win::HANDLE) {
        // A watch is recognised by its key alone: one to four upper-case hexadecimal digits, as
        // exit_watch_name makes them. A key such as "IDLP" fails the test and is left alone.
        if (key && !win::IS_INTATOM(key) && key[0] &&
            std::isxdigit(static_cast<unsigned char>(key[0])) && std::strlen(key) <= 4 &&
            std::strspn(key, "0123456789ABCDEF") == std::strlen(key))
            names.emplace_back(key);
        return win::TRUE;
    });
    for (const std::string& name : names)
        if (const win::HANDLE watch = win::RemoveProp(monitor, name.c_str());
            watch && watch != kExitCodeWatch)
            win::GlobalFree(watch);
}

std::string run_program(const std::string& commandLine, const std::string& arguments) {
    const std::string showText = value_field(arguments, 1);
    int show = showText.empty() ? 1 : value_short(showText);
    // A negative show value asks for waiting, and its absolute value is the real one: -1 waits and
    // shows the program with 1.
    const bool wait = show < 0;
    if (wait) show = -show;
    std::string exitCommand = value_field(arguments, 2);
    // FIELD_MARK already separates the arguments, so the exit command uses VALUE_MARK in its
    // place. PM_TASKEXITCOMMAND later splits the converted text at its first FIELD_MARK.
    for (char& c : exitCommand)
        if (c == qv::VALUE_MARK) c = qv::FIELD_MARK;

    // The program, and the command as it is run.
    const std::size_t blank = commandLine.find(' ');
    const std::string program = commandLine.substr(0, blank);
    const std::string rest =
        blank == std::string::npos ? std::string() : commandLine.substr(blank + 1);
    char found[260] = {};
    const win::UINT findResult =
        static_cast<win::UINT>(win::FindExecutable(program.c_str(), nullptr, found));
    std::string command = commandLine;
    const bool foundOne = findResult > 32;
    if (foundOne) {
        const std::string path(found);
        const std::size_t slash = program.find_last_of("\\/:");
        const std::string own = program.substr(slash == std::string::npos ? 0 : slash + 1);
        const bool hasExtension = own.find('.') != std::string::npos;
        const bool endsInOwn = path.size() >= own.size() &&
                               win::text::equal_nocase(path.substr(path.size() - own.size()), own);
        // If the executable itself was named, its full path replaces the name and the remaining
        // arguments follow. If a document was named, the path found belongs to another program and
        // the whole command line becomes its argument: "notes.txt" gives the path of the
        // associated program, a blank and notes.txt.
        command = hasExtension && endsInOwn ? path + (rest.empty() ? "" : " " + rest)
                                            : path + " " + commandLine;
    }
    const win::HWND active = win::GetActiveWindow();
    if (wait) PM_SETMODAL(0, 1);
    win::UINT result = findResult;
    win::HTASK task = 0;
    win::HMODULE module = 0;
    if (foundOne) {
        result = win::WinExec(command.c_str(), static_cast<win::UINT>(show));
        // Above 32 the result is the new program's instance handle, which is looked up in the task
        // list. Otherwise the start failed, task stays 0 and no watch is set.
        if (result > 32) {
            win::TASKENTRY entry{};
            entry.dwSize = sizeof entry;
            for (bool more = win::TaskFirst(&entry); more; more = win::TaskNext(&entry))
                if (entry.hInst == static_cast<win::HINSTANCE>(result)) {
                    task = entry.hTask;
                    module = entry.hModule;
                    break;
                }
        }
    }
    const win::HWND monitor = monitor_window();
    const std::string name = exit_watch_name(task);
    bool watching = false;
    if (task && monitor && (wait || !exitCommand.empty())) {
        if (wait) {
            watching = win::SetProp(monitor, name.c_str(), kExitCodeWatch);
        } else if (const win::HGLOBAL block = win::new_text_block("RUN " + exitCommand)) {
            // Once SetProp succeeds the property owns the block; until then it has to be freed
            // here.
            if (!win::SetProp(monitor, name.c_str(), block)) win::GlobalFree(block);
        }
        win::NotifyRegister(0, PM_NOTIFYCALLBACK, win::NF_NORMAL);
    }
    if (!wait)
        return command + qv::FIELD_MARK + std::to_string(result) + qv::FIELD_MARK +
               std::to_string(module) + qv::FIELD_MARK + std::to_string(task);
    if (watching) {
        win::MSG msg;
        while (win::GetProp(monitor, name.c_str())) {
            // Catches a task that has ended while its watch is still set, which would otherwise
            // keep this loop going. The 0xFFFF comes back from the final conversion as -1.
            if (!win::IsTask(task)) {
                win::SetWindowWord(server_window(), 0, 0xFFFF);
                win::RemoveProp(monitor, name.c_str());
                break;
            }
            win::WaitMessage();
            bool quit = false;
            // Messages are still dispatched during the wait, so this program's windows go on
            // painting and the monitor keeps working.
            while (!quit && win::PeekMessage(&msg, 0, 0, 0, win::PM_REMOVE)) {
                if (msg.message == win::WM_QUIT) {
                    // The program ends: the quit is left for its main loop.
                    win::PostQuitMessage(static_cast<int>(msg.wParam));
                    quit = true;
                    break;
                }
                win::TranslateMessage(&msg);
                win::DispatchMessage(&msg);
            }
            if (quit) {
                // With the marker gone, a later exit of the task finds no watch and leaves word 0
                // alone.
                win::RemoveProp(monitor, name.c_str());
                break;
            }
        }
    }
    PM_SETMODAL(0, 0);
    if (active && win::IsWindow(active)) win::SetActiveWindow(active);
    return std::to_string(static_cast<win::SHORT>(win::GetWindowWord(server_window(), 0)));
}

}  // namespace quorvue
