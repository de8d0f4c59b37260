// A client's loop on the desktop, as the presentation server drives the
// engine: create, start, poll while pumping messages, answer each callback
// (a property set on a window, a message box the user answers), release.
#include <gtest/gtest.h>

#include <cstdio>

#include "client_loop.h"
#include "engine/test_engine.h"
#include "engine/dynamic_array.h"
#include "qvtest/desktop_test.h"
#include "win/user.h"

namespace {

using namespace win;

// Global because the window procedure has no other way to reach the test; the test resets it
// before posting.
int posted_seen = 0;

LRESULT form_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 7) {
        ++posted_seen;
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class EngineClientLoop : public qvtest::DesktopTest {};

// The answers a presentation server would give: $S sets the window's text
// and answers the old one; $B shows a task-modal box and answers its result.
std::string answer(HWND form, const std::string& callback) {
    // Dropping the two-character name leaves a text that begins with PART_MARK, so parts[0] is
    // empty. For $S the parts are "", "FORM", "TEXT" and the new text, which makes four; for $B
    // the message, title and style are parts 2, 3 and 4 of five.
    const std::string rest = callback.substr(2);
    const auto parts = engine::split(rest, engine::PART_MARK);
    if (callback.rfind("$S", 0) == 0 && parts.size() == 4) {
        // The old text is read before it is overwritten, because it is the reply.
        char old[128] = {};
        GetWindowText(form, old, sizeof old);
        SetWindowText(form, std::string(parts[3]).c_str());
        return old;
    }
    if (callback.rfind("$B", 0) == 0 && parts.size() == 5) {
        const UINT style = static_cast<UINT>(std::stoul(std::string(parts[4]))) | MB_TASKMODAL;
        char digits[8];
        std::snprintf(
            digits, sizeof digits, "%d",
            MessageBox(0, std::string(parts[2]).c_str(), std::string(parts[3]).c_str(), style));
        return digits;
    }
    // An unknown callback, or one with another number of parts, gets an empty reply.
    return {};
}

// Follows one request through both callbacks. Field 1 of the row becomes the window text, the old
// text "before" comes back as OLD, the box answers IDYES, which is 6, and the procedure joins them
// into "6,before".
TEST_F(EngineClientLoop, AStoredProcedureReadsARowSetsAPropertyAndAsksTheUser) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = form_proc;
    wc.lpszClassName = "TESTFORM";
    ASSERT_NE(RegisterClass(&wc), 0);
    const HWND form =
        CreateWindow("TESTFORM", "before", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
    ASSERT_NE(form, 0);

    engine::TestEngine eng;
    eng.row("CUSTOMERS", "C1", "Ada Lovelace\xFELondon");
    eng.procedure("ASK_SAVE",
                  "PROCEDURE ASK_SAVE(KEY)\n"
                  "REC = READ_ROW(\"CUSTOMERS\", KEY)\n"
                  "OLD = $S(\"FORM\", \"TEXT\", REC[1])\n"
                  "ANSWER = $B(\"Save \" : REC[1] : \"?\", \"Customers\", 4)\n"
                  "RETURN ANSWER : \",\" : OLD");
    const HSESSION session = eng.open_session();
    ASSERT_NE(session, 0);
    // The box's answer is set up in advance because the box opens inside the answer function,
    // while the request is running.
    user().answer_message_box("Save Ada Lovelace?", IDYES, "Customers");
    posted_seen = 0;
    // Posted before the request starts, so it stays in the queue until the pump dispatches it.
    PostMessage(form, WM_USER + 7, 0, 0);

    const auto out = enginetest::run_request(
        session, "RUN ASK_SAVE 'C1'", [&](const std::string& cb) { return answer(form, cb); }, 9,
        [] {
            // PeekMessage does not block, so the pump empties the queue and lets the loop go on to
            // its next poll.
            MSG msg;
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        });

    EXPECT_EQ(out.final_status, 3);
    EXPECT_EQ(out.results, std::vector<std::string>{"6,before"});
    EXPECT_EQ(posted_seen, 1);  // the loop kept the messages moving
    char text[64];
    GetWindowText(form, text, sizeof text);
    EXPECT_STREQ(text, "Ada Lovelace");
    ASSERT_EQ(user().message_boxes().size(), 1u);
    // The procedure passes only 4 as the style, so the task-modal bit seen here was added by the
    // answer function.
    EXPECT_EQ(user().message_boxes()[0].style & MB_TASKMODAL, MB_TASKMODAL);

    // The log holds the exact texts, in order.
    const std::string PM(1, engine::PART_MARK);
    std::vector<std::string> seen;
    // Entries of kind "shell" are left out so that the list holds only this request's steps.
    for (const auto& e : eng->log())
        if (e.kind != "shell") seen.push_back(e.kind + ":" + e.text);
    EXPECT_EQ(seen,
              (std::vector<std::string>{
                  "create:RUN ASK_SAVE 'C1' (mode 9)",
                  "start:",
                  "callback:$S" + PM + "FORM" + PM + "TEXT" + PM + "Ada Lovelace",
                  "reply:before",
                  "callback:$B" + PM + PM + "Save Ada Lovelace?" + PM + "Customers" + PM + "4",
                  "reply:6",
                  "result:6,before",
                  "done:",
                  "release:",
              }));
    // The window goes first, since a class cannot be unregistered while one of its windows exists.
    DestroyWindow(form);
    UnregisterClass("TESTFORM", 0);
}

// The engine waits in GET_EVENT: the client answers the callback only when
// the next event arrives, from inside its wait loop, on the same request.
HRQST waiting_request = 0;

// Replies to the waiting request from inside message dispatch. Clearing waiting_request ends the
// test's wait loop and keeps a second such message from replying again.
LRESULT event_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 101 && waiting_request) {
        // Four fields: the procedure returns the second, "FORM.OK", and the fourth, "CLICK*OK".
        // The literal breaks after \xFE before F because F is a hex digit.
        const std::string record = std::string(
                                       "RPST\xFE"
                                       "FORM.OK\xFEPUSHBUTTON\xFE") +
                                   "CLICK*OK";
        HCAPIREPLY(waiting_request, record.data(), static_cast<DWORD>(record.size()));
        waiting_request = 0;
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(EngineClientLoop, TheEventWaitIsAnsweredByTheNextEvent) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = event_proc;
    wc.lpszClassName = "EVENTFORM";
    ASSERT_NE(RegisterClass(&wc), 0);
    const HWND form =
        CreateWindow("EVENTFORM", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0, 0, nullptr);

    engine::TestEngine eng;
    eng.procedure("LOOP",
                  "PROCEDURE LOOP\nEV = GET_EVENT(\"FORM\", 0)\nRETURN EV[2] : \" \" : EV[4]");
    const HSESSION session = eng.open_session();
    HRQST r = 0;
    // The length is given as 0 although the text is not empty, so this call relies on the text
    // ending at its terminator.
    ASSERT_EQ(HCAPICREATEREQUEST(session, "RUN LOOP", 0, 9, 0, &r), 0);
    ASSERT_EQ(HCAPISTARTREQUEST(r), 0);
    std::string result;
    // Polls by hand instead of using run_request, because here the reply comes from the window
    // procedure and not from a returned answer.
    for (;;) {
        RQSTSTATUS st = 0;
        ASSERT_EQ(HCAPIPOLLREQUEST(r, &st), 0);
        if (st == 10) {
            // The wait: messages are dispatched until an event answers the request.
            waiting_request = r;
            // waiting_request must be set before this message is dispatched, or event_proc would
            // pass it on to DefWindowProc and send no reply.
            PostMessage(form, WM_USER + 101, 0, 0);
            MSG msg;
            while (waiting_request && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
            EXPECT_EQ(waiting_request, 0);
        } else if (st == 2) {
            result = enginetest::result_value(r, 1);
        } else if (st == 3 || st == 4) {
            break;
        }
    }
    HCAPIRELEASEREQUEST(r);
    EXPECT_EQ(result, "FORM.OK CLICK*OK");
    EXPECT_EQ(eng.logged("reply"), std::vector<std::string>{"RPST\xFE"
                                                            "FORM.OK\xFEPUSHBUTTON\xFE"
                                                            "CLICK*OK"});
    DestroyWindow(form);
    UnregisterClass("EVENTFORM", 0);
}

}  // namespace
