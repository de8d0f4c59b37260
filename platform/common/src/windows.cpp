// Wait cursor, dialog centring, window activation and the close question.
#include <vector>

#include "common/divirude.h"
#include "win/resources.h"
#include "win/user.h"

using namespace win;

namespace {
// Holds the cursor that each open QVCBEGINWAIT replaced, the latest on top.
std::vector<HCURSOR>& wait_stack() {
    static std::vector<HCURSOR> cursors;
    return cursors;
}
}  // namespace

extern "C" {

void QVCBEGINWAIT(HWND) {
    // SetCursor returns the cursor it replaces. Pushing that lets waits nest: a second begin saves
    // the hourglass, and its end shows the hourglass again until the outer wait ends.
    wait_stack().push_back(SetCursor(LoadCursor(0, MAKEINTRESOURCE(IDC_WAIT))));
}

void QVCENDWAIT() {
    if (wait_stack().empty()) return;
    SetCursor(wait_stack().back());
    wait_stack().pop_back();
}

void QVCCENTERDIALOG(HWND dialog, WORD) {
    if (!IsWindow(dialog)) return;
    RECT box, area;
    GetWindowRect(dialog, &box);
    const HWND owner = GetParent(dialog);
    if (owner && IsWindow(owner)) {
        GetWindowRect(owner, &area);
    } else {
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    const int w = box.right - box.left, h = box.bottom - box.top;
    // With an owner from 100 to 500 and a dialog 100 wide, x is 100 + (400 - 100) / 2 = 250.
    int x = area.left + ((area.right - area.left) - w) / 2;
    int y = area.top + ((area.bottom - area.top) - h) / 2;
    // Keep it on the screen.
    x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - w));
    // The max is applied last, so a dialog larger than the screen is placed at 0 and keeps its top
    // left corner visible.
    y = std::max(0, std::min(y, GetSystemMetrics(SM_CYSCREEN) - h));
    MoveWindow(dialog, x, y, w, h, TRUE);
}

BOOL QVCACTIVATEWINDOW(const char* class_name) {
    if (!class_name) return FALSE;
    const HWND w = FindWindow(class_name, nullptr);
    if (!w) return FALSE;
    BringWindowToTop(w);
    SetActiveWindow(w);
    return TRUE;
}

BOOL QVCQUERYCLOSE(HWND window) {
    // A window whose own WM_QUERYENDSESSION asks here again is not asked twice.
    static HWND asking = 0;
    if (!IsWindow(window) || window == asking) return TRUE;
    // The previous value is kept because the message can lead to a question about a different
    // window; restoring it afterwards leaves the outer window still marked as being asked.
    const HWND outer = asking;
    asking = window;
    const BOOL answer = SendMessage(window, WM_QUERYENDSESSION, 0, 0) != 0;
    asking = outer;
    return answer;
}

}  // extern "C"
