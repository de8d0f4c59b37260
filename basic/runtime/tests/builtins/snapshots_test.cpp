// Pictures of the run time's windows: a user dialog, a message box and the
// viewport are drawn with their texts (kept as PNG files when QV_SNAPSHOT_DIR
// names a directory).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "qvtest/desktop_test.h"
#include "qvtest/dialog_script.h"
#include "script_fixture.h"
#include "win/gdi.h"
#include "win/paint.h"
#include "win/window.h"

namespace vekrun::testing {
namespace {

class Snapshots : public qvtest::DesktopTest {};

// Draws the window into a PNG; answers the recorded drawing calls.
std::string snapshot(win::HWND hwnd, const std::string& name) {
    const char* dir = std::getenv("QV_SNAPSHOT_DIR");
    // The process id keeps test processes that run side by side from writing the same file.
    const auto path =
        std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) /
        ("nbx-" + name + "-" + std::to_string(::getpid()) + ".png");
    // Lines left from an earlier window would otherwise be found in this one's text.
    win::diag::clear_drawing_record();
    win::diag::start_drawing_record();
    // Writing the picture is what draws the window, so the recording has to be on around this
    // call.
    EXPECT_TRUE(win::gdi::write_window_png(hwnd, path.string()));
    win::diag::stop_drawing_record();
    std::string all;
    for (const std::string& line : win::diag::drawing_record()) all += line + "\n";
    win::diag::clear_drawing_record();
    if (!dir) std::filesystem::remove(path);
    return all;
}

TEST_F(Snapshots, ADialogAMessageBoxAndTheViewportAreDrawnWithTheirTexts) {
    std::string dialog, box;
    // Both scripted users are set up before the run, because the dialogs open and wait for an
    // answer inside run_main.
    qvtest::when_dialog("Order", [&](qvtest::DialogUser& d) {
        dialog = snapshot(d.dialog(), "dialog");
        d.press("OK");
    });
    qvtest::when_dialog("Note", [&](qvtest::DialogUser& d) {
        box = snapshot(d.dialog(), "msgbox");
        d.press("Yes");
    });
    // In the MsgBox flags, 4 asks for Yes and No buttons and 32 for the question mark icon.
    ScriptRun r = run_main(R"(
  DIM a$(1)
  a$(0) = "Red" : a$(1) = "Blue"
  BEGIN DIALOG Order 10, 10, 180, 90, "Order"
    TEXT 5, 5, 40, 10, "Name:"
    TEXTBOX 50, 5, 100, 12, .who
    CHECKBOX 5, 22, 80, 10, "Member", .member
    LISTBOX 5, 36, 60, 30, a$, .colour
    OKBUTTON 100, 70, 36, 14
    CANCELBUTTON 140, 70, 36, 14
  END DIALOG
  DIM d AS Order
  d.who = "Ada"
  DIALOG d
  probe MsgBox("Save the order?", 4 + 32, "Note")
  ViewportOpen "Output"
  PRINT "first line"
  PRINT "second", 2)");
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    for (const char* part :
         {"\"Order\"", "\"Name:\"", "\"Member\"", "\"Ada\"", "\"Red\"", "\"OK\""})
        EXPECT_NE(dialog.find(part), std::string::npos) << part;
    // The captions are recorded with the & that marks their access key, while press takes the text
    // without it.
    for (const char* part : {"\"Note\"", "\"Save the order?\"", "\"&Yes\"", "\"&No\""})
        EXPECT_NE(box.find(part), std::string::npos) << part;
    // The viewport stays open after its program has ended, so it can be found by its window class.
    // "second" is looked for without a closing quote, since the same PRINT goes on with a 2 after
    // it.
    const std::string viewport = snapshot(win::FindWindow("NBX_Viewport", nullptr), "viewport");
    for (const char* part : {"\"Output\"", "\"first line\"", "\"second"})
        EXPECT_NE(viewport.find(part), std::string::npos) << part;
    // It takes another program to close the window that the first one left open.
    run_main("ViewportClose");
}

}  // namespace
}  // namespace vekrun::testing
