/*
 * Shows a print run's pages and records on one terminal line that is rewritten in place. Status
 * texts sent to a window made here give the record number, which the window procedure picks out,
 * while page_done() supplies the page count. Both meet in one static Shown, so only one Progress
 * can be in use at a time.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tpl/exports.h"
#include "win/messages.h"
#include "win/window.h"

namespace rptprint {
namespace {

constexpr const char* kClass = "RptprintProgress";
// The line is rewritten after this many records, so that a run of many
// records does not spend its time on the terminal.
constexpr long kRecordsPerLine = 250;

struct Shown {
    win::UINT set_message = 0;
    long records = 0;
    int pages = 0;
    bool line = false;
};

Shown& shown() {
    static Shown s;
    return s;
}

void show() {
    Shown& s = shown();
    std::fprintf(stderr, "\r%d pages, %ld records", s.pages, s.records);
    std::fflush(stderr);
    s.line = true;
}

win::LRESULT status_proc(win::HWND hwnd, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
    Shown& s = shown();
    // The test for 0 keeps message 0 from matching while no message number is registered.
    if (msg == s.set_message && s.set_message != 0 && lp) {
        const char* text = reinterpret_cast<const char*>(lp);
        constexpr char kRecord[] = "Processing Record ";
        if (std::strncmp(text, kRecord, sizeof kRecord - 1) == 0) {
            // The record named is the one about to be read.
            s.records = std::strtol(text + sizeof kRecord - 1, nullptr, 10);
            if (s.records > 0 && s.records % kRecordsPerLine == 0) show();
        }
        return 0;
    }
    return win::DefWindowProc(hwnd, msg, wp, lp);
}

}  // namespace

// When standard error is not a terminal no window is made, and page_done() then does nothing.
Progress::Progress() {
    if (!::isatty(STDERR_FILENO)) return;
    shown() = Shown{};
    TPLENABLE();
    shown().set_message = win::RegisterWindowMessage("reporter_SetMessage");
    win::WNDCLASS wc{};
    wc.lpfnWndProc = status_proc;
    wc.lpszClassName = kClass;
    win::RegisterClass(&wc);
    window_ = win::CreateWindow(kClass, "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
}

Progress::~Progress() {
    finish();
    if (window_) {
        win::DestroyWindow(window_);
        win::UnregisterClass(kClass, 0);
    }
}

void Progress::page_done(int page) {
    if (!window_) return;
    shown().pages = page;
    show();
}

void Progress::finish() {
    // The print run calls this before its closing messages and the destructor calls it again; the
    // cleared flag keeps the second call from adding an empty line.
    if (!shown().line) return;
    std::fputc('\n', stderr);
    shown().line = false;
}

}  // namespace rptprint
