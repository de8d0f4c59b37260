/*
 * Plays a file of steps as the user of a headless run. load checks and queues the lines in steps_,
 * and both callbacks then take from the front of that one queue, so the order of the file is the
 * order in which windows must appear. idle hands one step per call to act, which drives the dialog
 * by messages to its controls. message_box draws no window: it turns an answer step straight into
 * a button code.
 */
#include "answer_script.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/hooks.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/text.h"
#include "win/window.h"

namespace nbx {
namespace {

using namespace win;

std::string without_ampersands(std::string text) {
    std::erase(text, '&');
    return text;
}

// Looks at direct children only. Ampersands are dropped from the caption but not from the wanted
// text, so the step "press Save" finds a button captioned "&Save"; case must match.
HWND child_with_text(HWND dialog, const std::string& text) {
    for (HWND c = GetWindow(dialog, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) {
        char buffer[256] = {};
        GetWindowText(c, buffer, sizeof buffer);
        if (without_ampersands(buffer) == text) return c;
    }
    return 0;
}

// Setting a control by message need not tell its dialog, so act sends the notification itself. The
// layout is that of 16-bit Windows: ID in wParam, control handle in the low word of lParam,
// notification code in the high word.
void command(HWND dialog, HWND control, WORD notification) {
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(control)),
                MAKELPARAM(control, notification));
}

// Carries out one step in the dialog.
void act(HWND dialog, const std::string& step) {
    std::istringstream in(step);
    std::string verb;
    in >> verb;
    std::string rest;
    int id = 0;
    if (verb == "type" || verb == "choose" || verb == "check") in >> id;
    // The rest of the line, after one blank.
    std::getline(in >> std::ws, rest);
    // An ID that is absent or not a number leaves id at 0, so control is 0 and a type, choose or
    // check step passes without effect.
    const HWND control = id != 0 ? GetDlgItem(dialog, id) : HWND{0};
    if (verb == "type" && control != 0) {
        SetWindowText(control, rest.c_str());
        command(dialog, control, EN_CHANGE);
    } else if (verb == "choose" && control != 0) {
        // The list and combo boxes take the same message number for this.
        SendMessage(control, LB_SELECTSTRING, 0xFFFF, reinterpret_cast<LPARAM>(rest.c_str()));
        command(dialog, control, LBN_SELCHANGE);
    } else if (verb == "check" && control != 0) {
        SendMessage(control, BM_SETCHECK, 1, 0);
        command(dialog, control, BN_CLICKED);
    } else if (verb == "press") {
        if (const HWND button = child_with_text(dialog, rest)) command(dialog, button, BN_CLICKED);
    } else if (verb == "answer") {
        // The n-th button of a message box drawn as a dialog.
        int n = std::atoi(rest.c_str());
        for (HWND c = GetWindow(dialog, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) {
            char cls[16] = {};
            GetClassName(c, cls, sizeof cls);
            // n drops for buttons only, because the class test comes first. With "answer 2" the
            // first button brings n to 1 and the second to 0, which presses it.
            if (text::equal_nocase(cls, "button") && --n == 0) {
                command(dialog, c, BN_CLICKED);
                break;
            }
        }
    } else if (verb == "escape") {
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    } else if (verb == "enter") {
        const LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
        // Without a default button of its own the dialog gets IDOK.
        const WORD id_default = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : WORD{IDOK};
        SendMessage(dialog, WM_COMMAND, id_default, 0);
    }
}

// Tests the verb alone; IDs and texts are not looked at until act runs the step.
bool known_step(const std::string& step) {
    std::istringstream in(step);
    std::string verb;
    in >> verb;
    for (const char* v : {"type", "choose", "check", "press", "escape", "enter", "answer"})
        if (verb == v) return true;
    return false;
}

}  // namespace

bool AnswerScript::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        // message_box looks for "answer" at the very start of a step, so leading blanks must go.
        line.erase(0, start);
        if (!known_step(line)) {
            error = path + ":" + std::to_string(number) + ": not a step";
            return false;
        }
        steps_.push_back(line);
    }
    return true;
}

// The low four bits of style pick the row of buttons, and a value above 5 counts as a lone OK.
// With style 4 and "answer 2" the row is Yes, No and the result IDNO. A number outside the row
// gives the first button.
int AnswerScript::message_box(HWND, std::string_view, std::string_view, UINT style) {
    static const std::vector<std::vector<int>> kButtons = {
        {IDOK},        {IDOK, IDCANCEL},   {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO}, {IDRETRY, IDCANCEL}};
    const std::vector<int>& buttons = kButtons[(style & 0xF) < 6 ? (style & 0xF) : 0];
    std::size_t n = 1;
    // Another kind of step stays queued for the next dialog, and the box gets its first button.
    if (!steps_.empty() && steps_.front().starts_with("answer")) {
        n = static_cast<std::size_t>(std::atoi(steps_.front().c_str() + 6));
        steps_.pop_front();
    }
    return buttons[n >= 1 && n <= buttons.size() ? n - 1 : 0];
}

bool AnswerScript::idle(HWND modal, int kind) {
    if (kind != MSGF_DIALOGBOX || modal == 0 || steps_.empty()) return false;
    const std::string step = steps_.front();
    // The step leaves the queue before it runs, since its messages can make the program open a
    // message box, which must find the following step in front.
    steps_.pop_front();
    act(modal, step);
    return true;
}

}  // namespace nbx
