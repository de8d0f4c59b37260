// "Jotter", a small application of the desktop for programs that drive other
// applications: its own task with a main window ("Jotter - Untitled"), a
// menu bar, a multi-line edit control filling the window, a modeless "Open"
// dialog, and a DDE server (service "JOTTER", topic "Document"). Started with
// WinExec("JOTTER.EXE") once registered.
//
// Menu: &File (&New, &Open..., Save &As...<tab>Ctrl+S, separator, E&xit),
// &Edit (&Undo, grayed; &Word Wrap, checked), and the system menu.
// The Open dialog: the label "File &name:" and its edit field, the label
// "&Files:" and a list box, the check box "&Read only", the option buttons
// "&Text" and "&Binary", and the buttons "OK" and "Cancel".
// DDE: execute "[new]" clears the text, "[append x]" appends x, "[busy]"
// answers busy, anything else is refused; the item "Text" is the edit text
// for poke and request; any other item is refused.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace qvtest::jotter {

constexpr const char* kProgram = "JOTTER.EXE";
constexpr const char* kTitle = "Jotter - Untitled";
constexpr win::WORD kEditId = 100;
constexpr win::WORD kNew = 1, kOpen = 2, kSaveAs = 3, kExit = 4, kUndo = 5, kWordWrap = 6;
constexpr win::WORD kNameId = 201, kFilesId = 202, kReadOnlyId = 203, kTextId = 204,
                    kBinaryId = 205;

// What the application saw, for the checks of tests.
struct Record {
    std::vector<win::WORD> commands;       // menu commands, in order
    std::vector<win::WPARAM> syscommands;  // WM_SYSCOMMAND codes
    std::vector<std::string> executes;     // DDE command texts
    std::string opened;                    // the file name when OK closed the dialog
    bool read_only = false;
    bool dialog_cancelled = false;
};
Record& record();

// Registers the program with the desktop (again after a desktop reset).
void register_program();
// Starts it and answers its main window.
win::HWND start();
win::HWND main_window();
win::HWND edit_window();
// The Open dialog while it is shown, else 0.
win::HWND open_dialog();
std::string text_of(win::HWND hwnd);

}  // namespace qvtest::jotter
