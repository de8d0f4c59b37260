// The caret: one for the desktop, owned by the window that made it.
#include "win/clipboard.h"
#include "win/window.h"

namespace win {
namespace {

// Keeps one record of the caret: its owner window, size, position and a count of hides.
// CreateCaret replaces the record, while showing, hiding and moving need an owner to have any
// effect. state() first drops a record whose window is gone.
caret::State& st() {
    static caret::State s;
    return s;
}

UINT& blink() {
    static UINT ms = 500;
    return ms;
}

bool owned_by(HWND hwnd) {
    return st().owner && (hwnd == 0 || hwnd == st().owner) && IsWindow(st().owner);
}

}  // namespace

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
    if (!IsWindow(hwnd)) return FALSE;
    // The caret starts hidden with a count of 1, so one ShowCaret brings it to 0.
    st() = caret::State{hwnd, width ? width : 1, height, POINT{0, 0}, 1};
    return TRUE;
}

BOOL DestroyCaret() {
    st() = caret::State{};
    return TRUE;
}

void ShowCaret(HWND hwnd) {
    if (owned_by(hwnd) && st().hide_count > 0) --st().hide_count;
}

void HideCaret(HWND hwnd) {
    if (owned_by(hwnd)) ++st().hide_count;
}

void SetCaretPos(int x, int y) {
    if (st().owner) st().pos = POINT{x, y};
}

void GetCaretPos(POINT* p) {
    if (p) *p = st().pos;
}

void SetCaretBlinkTime(UINT ms) {
    blink() = ms;
}
UINT GetCaretBlinkTime() {
    return blink();
}

namespace caret {
State state() {
    if (st().owner && !IsWindow(st().owner)) st() = State{};
    return st();
}
}  // namespace caret

}  // namespace win
