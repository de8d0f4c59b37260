/*
 * Tests how a command and its arguments become an engine request, and how the loop that serves the
 * request handles output, callbacks, errors and halts. Most tests register a small procedure or
 * native, submit a command, and then compare the answer with the monitor's text and the engine's
 * log. Callbacks and message boxes are answered by functions that run inside the loop, which is
 * how nested submits and halts are brought about. The last tests cover the input flush and
 * requests that arrive as global memory blocks.
 */
#include "request_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_api.h"
#include "request_fixture.h"
#include "startup.h"
#include "system_monitor.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/message_box.h"
#include "win/user.h"

namespace quorvue::testing {
namespace {

using RequestLayer = RequestTest;

win::HGLOBAL submit(const char* command, const char* list = nullptr, win::BOOL monitor = 0) {
    // The request layer writes into the argument list it is given, so it gets a copy here. A null
    // list is passed on as null, which differs from an empty one.
    std::string copy = list ? list : "";
    return PM_SUBMITREQUEST(HSESSION, command, list ? copy.data() : nullptr, 9, monitor);
}

// The native records the arguments as they reach the engine's side, so the quoting in the command
// text and its undoing are both checked.
TEST_F(RequestLayer, BuildsTheEngineTextAndAnswersTheFirstValue) {
    std::vector<std::string> args;
    eng().register_native("X", [&](engine::NativeCall& call) {
        args = call.args;
        call.results = {"AB", "C"};
    });
    // Two marks make three arguments, the last one empty. The quote inside "it's" is doubled in
    // the command and comes out single in the native.
    EXPECT_EQ(take_text(submit("RUN X", "a\xFEit's\xFE")), "AB");
    EXPECT_EQ(logged("create"), std::vector<std::string>{"RUN X 'a','it''s','' (mode 9)"});
    EXPECT_EQ(args, (std::vector<std::string>{"a", "it's", ""}));
    EXPECT_EQ(HRQST, NO_HANDLE);
    // An empty or null command answers no block, and the helper's callers need not free anything.
    EXPECT_EQ(submit(""), 0);
    EXPECT_EQ(submit(nullptr), 0);
}

TEST_F(RequestLayer, TheArgumentListLosesItsMarks) {
    eng().register_native("X", [](engine::NativeCall&) {});
    // An array and not a literal, because the call overwrites its marks.
    char list[] =
        "a\xFE"
        "b";
    win::GlobalFree(PM_SUBMITREQUEST(HSESSION, "RUN X", list, 9, 0));
    // The mark has become a zero byte. The length is given explicitly, as a plain C string would
    // end at that byte and hide the "b".
    EXPECT_EQ(std::string(list, sizeof list - 1), std::string("a\0b", 3));
}

TEST_F(RequestLayer, MonitorModeShowsOutputValuesAndTheEnd) {
    eng().put_procedure("SHOW", "PROCEDURE SHOW\nPRINT \"working\"\nRETURN \"AB\", \"C\"");
    // The caller still gets only the first value, while the monitor lists both and closes with a
    // line holding a full stop.
    EXPECT_EQ(take_text(submit("RUN SHOW", nullptr, 1)), "AB");
    EXPECT_EQ(monitor_output(), "\r\nworking\r\nAB, C\r\n.");
    // The output area shows the same.
    char shown[64] = {};
    win::GetWindowText(monitor_output_area(), shown, sizeof shown);
    EXPECT_STREQ(shown, "\r\nworking\r\nAB, C\r\n.");
}

TEST_F(RequestLayer, AFailedRequestShowsItsErrorAndAnswersNothing) {
    eng().put_procedure("BAD", "PROCEDURE BAD\nRETURN \"kept\"");
    EXPECT_EQ(submit("RUN NOSUCH"), 0);
    EXPECT_NE(monitor_output().find("\r\nProcedure NOSUCH not found"), std::string::npos)
        << monitor_output();
}

// A procedure that waits in GET_EVENT must receive the next command as its event. The submit is
// made from inside the callback, at the time the first request is still running.
TEST_F(RequestLayer, AWaitingGetEventIsAnsweredWithoutANewRequest) {
    eng().put_procedure("WAIT", "PROCEDURE WAIT\nE = GET_EVENT()\nRETURN E");
    std::string inner = "<not run>";
    set_callback_answerer('U', [](win::LPSTR, win::WORD) {
        // The flag says that an event is awaited, and it makes the submit below hand over its text
        // instead of starting a request.
        PSFLAGS |= PSF_GETEVENT;
        char list[] =
            "'x'\xFE"
            "b";
        // The answer is 0 because the nested command has no result of its own; its text goes to
        // the waiting procedure.
        EXPECT_EQ(PM_SUBMITREQUEST(HSESSION, "RUN RUN_EVENT ", list, 9, 0), 0);
    });
    // Command and list arrive joined as they were, with the quotes and the mark untouched, unlike
    // the arguments of a normal request.
    EXPECT_EQ(take_text(submit("RUN WAIT")),
              "RUN RUN_EVENT 'x'\xFE"
              "b");
    // Only the outer command created a request, and the waiting flag was used up.
    EXPECT_EQ(logged("create").size(), 1u);
    EXPECT_EQ(PSFLAGS & PSF_GETEVENT, 0);
}

// A window that keeps what EM_REPLACESEL puts in.
std::vector<std::string> replaced;
win::LRESULT receiver_proc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::EM_REPLACESEL) {
        replaced.emplace_back(reinterpret_cast<const char*>(lParam));
        return 0;
    }
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

// Runs three results past a window set as receiver, then destroys the window and submits again to
// see that the stale handle is dropped.
TEST_F(RequestLayer, TheReceiverGetsLaterValuesAndALongFirstOne) {
    win::WNDCLASS wc{};
    wc.lpfnWndProc = receiver_proc;
    wc.hInstance = hInstQuorvue;
    wc.lpszClassName = "TestReceiver";
    ASSERT_TRUE(win::RegisterClass(&wc));
    const win::HWND receiver =
        win::CreateWindow("TestReceiver", "", 0, 0, 0, 10, 10, 0, 0, hInstQuorvue, nullptr);
    hwndReceiver = receiver;

    struct Case {
        std::vector<std::string> values;
        std::vector<std::string> appended;
    };
    // A first value of one character is held back and only the later values are appended, each
    // after a tab. A longer first value is appended too, after a line break. A single empty value
    // appends nothing.
    const Case cases[] = {
        {{"1", "X"}, {"\t", "X"}},
        {{"AB", "C"}, {"\r\n", "AB", "\t", "C"}},
        {{""}, {}},
    };
    for (const Case& c : cases) {
        // The record grows with every message, so each case starts it afresh.
        replaced.clear();
        eng().register_native("X", [&](engine::NativeCall& call) { call.results = c.values; });
        win::GlobalFree(submit("RUN X"));
        EXPECT_EQ(replaced, c.appended) << c.values.front();
    }

    win::DestroyWindow(receiver);
    // The handle is cleared when a value is next to be delivered, so one more request is needed
    // after the window has gone.
    eng().register_native("X", [](engine::NativeCall& call) { call.results = {"AB"}; });
    win::GlobalFree(submit("RUN X"));
    EXPECT_EQ(hwndReceiver, 0);  // forgotten once it is gone
    win::UnregisterClass("TestReceiver", hInstQuorvue);
}

TEST_F(RequestLayer, MessageBoxCallbacksAreTaskModalAndAnsweredInDecimal) {
    eng().put_procedure("ASK", "PROCEDURE ASK(S)\nX = $B(\"Save it?\", \"Notes\", S)\nRETURN X");
    struct Case {
        const char* style;
        win::UINT shown;
        int answer;
    };
    // A style that names no modality has the task-modal bit added, and one that is already system
    // modal is left alone. The style may be written in decimal or hex, and an empty one counts as
    // 0, a plain OK box.
    const Case cases[] = {
        {"4", win::MB_YESNO | win::MB_TASKMODAL, win::IDYES},
        {"0x1004", win::MB_YESNO | win::MB_SYSTEMMODAL, win::IDNO},
        {"", win::MB_OK | win::MB_TASKMODAL, win::IDOK},
    };
    for (const Case& c : cases) {
        // Clears the boxes of the case before, so that the count below is 1 each time.
        user().clear();
        user().answer_message_box("Save it?", c.answer, "Notes");
        const std::string list = c.style;
        EXPECT_EQ(take_text(submit("RUN ASK", list.c_str())), std::to_string(c.answer));
        ASSERT_EQ(user().message_boxes().size(), 1u);
        EXPECT_EQ(user().message_boxes()[0].style, c.shown) << c.style;
        EXPECT_EQ(user().message_boxes()[0].owner, 0);
        EXPECT_EQ(user().message_boxes()[0].caption, "Notes");
    }
    // Events may be held back while a box is up, but the bit has to be off again afterwards.
    EXPECT_EQ(PSFLAGS & PSF_BLOCKEVENTS, 0);
}

// Covers message boxes with missing arguments and callbacks for which no answerer was set. The
// brackets in the result make the empty reply visible, and the procedure still runs to its end.
TEST_F(RequestLayer, ShortOrUnknownCallbacksGetAnEmptyReply) {
    const char* procedures[] = {
        "PROCEDURE P\nX = $B(\"only text\")\nRETURN \"[\" : X : \"]\"",
        "PROCEDURE P\nX = $B()\nRETURN \"[\" : X : \"]\"",
        "PROCEDURE P\nX = $G(\"W.TEXT\")\nRETURN \"[\" : X : \"]\"",
        "PROCEDURE P\nX = $M(\"W\", \"SHOW\")\nRETURN \"[\" : X : \"]\"",
    };
    for (const char* source : procedures) {
        eng().put_procedure("P", source);
        EXPECT_EQ(take_text(submit("RUN P")), "[]") << source;
    }
    EXPECT_TRUE(user().message_boxes().empty());
}

TEST_F(RequestLayer, CallbacksReachTheirAnswerer) {
    eng().put_procedure("P", "PROCEDURE P\nRETURN $G(\"W\", \"TEXT\")");
    // Static, because the answerer is a plain function pointer and its lambda cannot capture a
    // local.
    static std::string seen;
    set_callback_answerer('G', [](win::LPSTR text, win::WORD request) {
        seen = text;
        reply_request(request, "hello", 5);
        reply_request(request, "twice", 5);  // a second answer is not sent
    });
    EXPECT_EQ(take_text(submit("RUN P")), "hello");
    // Each argument arrives with a mark in front of it, the first one included.
    EXPECT_EQ(seen, "\x04W\x04TEXT");
}

// The second submit comes from the answer to a message box, while the first request is waiting for
// that box.
TEST_F(RequestLayer, ANestedSubmitIsRefusedWhileTheFirstGoesOn) {
    eng().put_procedure("ASK", "PROCEDURE ASK\nX = $B(\"Go?\", \"C\", 0)\nRETURN \"first \" : X");
    eng().register_native("X", [](engine::NativeCall& call) { call.results = {"nested"}; });
    user().add({"message box", "submit from inside the box", nullptr, [](const qvtest::Request&) {
                    EXPECT_EQ(submit("RUN X"), 0);
                    return win::IDOK;
                }});
    // The refusal must not disturb the outer request, which still gets the box's answer, 1 for OK.
    EXPECT_EQ(take_text(submit("RUN ASK")), "first 1");
    EXPECT_EQ(monitor_output(), "\r\nRecursive request");
    EXPECT_EQ(logged("create").size(), 1u);
}

// The monitor flag decides how the user is told: without it a line and a beep, with it a message
// box. In both cases no request is created.
TEST_F(RequestLayer, ABusyEngineGivesTheLineOrTheBox) {
    eng().script_state(engine::EngineState::Busy);
    EXPECT_EQ(submit("RUN X"), 0);
    EXPECT_EQ(monitor_output(), "\r\nEngine is busy");
    EXPECT_EQ(user().beeps().size(), 1u);

    user().answer_message_box("Engine is busy", win::IDOK, "Busy");
    EXPECT_EQ(submit("RUN X", nullptr, 1), 0);
    ASSERT_EQ(user().message_boxes().size(), 1u);
    EXPECT_EQ(user().message_boxes()[0].text,
              "Engine is busy.\r\nComplete an active process and try again");
    EXPECT_EQ(user().message_boxes()[0].style, win::MB_TASKMODAL | win::MB_ICONHAND);
    EXPECT_TRUE(logged("create").empty());
    // Ends the scripted state, so that the teardown meets an engine that answers normally.
    eng().script_state(std::nullopt);
}

TEST_F(RequestLayer, AnEndedEngineOffersToCloseEveryWindow) {
    eng().script_state(engine::EngineState::Ended);
    user().answer_message_box("terminated unexpectedly", win::IDYES, "Terminate");
    EXPECT_EQ(submit("RUN X"), 0);
    ASSERT_EQ(user().message_boxes().size(), 1u);
    EXPECT_EQ(user().message_boxes()[0].text,
              "The Engine has terminated unexpectedly.\r\nDo you want to close all open windows?");
    EXPECT_EQ(user().message_boxes()[0].style,
              win::MB_TASKMODAL | win::MB_ICONHAND | win::MB_YESNO);
    // No request handle may remain after the failure, or later submits would be taken for nested
    // ones.
    EXPECT_EQ(HRQST, NO_HANDLE);
    eng().script_state(std::nullopt);
}

// The session handle was never opened, so the engine's state cannot be read for it.
TEST_F(RequestLayer, AnUnreadableStateGivesTheRequestLineAndTheTerminateBox) {
    user().answer_message_box("terminated unexpectedly", win::IDNO, "Terminate");
    EXPECT_EQ(PM_SUBMITREQUEST(0x7777, "RUN X", nullptr, 9, 0), 0);
    // Only the start of the line is compared, because the error text after it is the engine's.
    const std::string line = "\r\nRqst: -1 (-1), ApiError: ";
    EXPECT_EQ(monitor_output().substr(0, line.size()), line) << monitor_output();
    EXPECT_FALSE(user().beeps().empty());
    EXPECT_TRUE(logged("create").empty());
}

TEST_F(RequestLayer, AHaltInsideTheLoopEndsTheRequestOnce) {
    eng().put_procedure("ASK", "PROCEDURE ASK\nX = $B(\"Go?\", \"C\", 0)\nRETURN X");
    // The halt comes while the loop is still inside the callback, so the loop finds its request
    // gone when the box returns.
    user().add({"message box", "halt from inside the box", nullptr, [](const qvtest::Request&) {
                    PM_HALT(nullptr);
                    return win::IDOK;
                }});
    EXPECT_EQ(submit("RUN ASK"), 0);
    EXPECT_EQ(monitor_output(), "\r\nPending request halted");
    EXPECT_EQ(HRQST, NO_HANDLE);
    // One release shows that the halt and the end of the loop do not both free the request. The
    // open callback is still answered, with an empty text.
    EXPECT_EQ(logged("release").size(), 1u);
    EXPECT_EQ(logged("reply"), std::vector<std::string>{""});
}

TEST_F(RequestLayer, TheFlushDropsEventsAndKeysAndDispatchesTheRest) {
    win::WNDCLASS wc{};
    static int dispatched = 0;
    // Reset by hand, since a static keeps its value if the test is run again in the same process.
    dispatched = 0;
    wc.lpfnWndProc = [](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
        if (m == win::WM_USER + 50) ++dispatched;
        return win::DefWindowProc(h, m, w, l);
    };
    wc.hInstance = hInstQuorvue;
    wc.lpszClassName = "TestTarget";
    ASSERT_TRUE(win::RegisterClass(&wc));
    const win::HWND target =
        win::CreateWindow("TestTarget", "", 0, 0, 0, 10, 10, 0, 0, hInstQuorvue, nullptr);
    // Each round queues two events with a key and a private message between them, so order and
    // kind both matter to the result.
    auto queue = [&] {
        win::PostMessage(target, PM_EVENTMESSAGE, 0, 0);
        win::PostMessage(target, win::WM_KEYDOWN, 'A', 0);
        win::PostMessage(target, win::WM_USER + 50, 0, 0);
        win::PostMessage(target, PM_EVENTMESSAGE, 0, 0);
    };

    queue();
    // The result counts the dropped events only: the key is removed without being counted, and the
    // private message reaches its window.
    EXPECT_EQ(PM_FLUSHINPUT(0, 0), 2);
    EXPECT_EQ(dispatched, 1);

    queue();
    // A SKIP of 1 on the window uses up the first event, which is then not counted, and the
    // property is taken away.
    win::SetProp(target, "SKIP", 1);
    EXPECT_EQ(PM_FLUSHINPUT(0, 0), 1);  // the first event only spent the skip
    EXPECT_EQ(win::GetProp(target, "SKIP"), 0);

    queue();
    EXPECT_EQ(PM_FLUSHINPUT(0, 1), 0);  // events stay queued
    win::MSG msg;
    int events = 0;
    // Empties the queue and counts the events still in it, adding 1 for each match.
    while (win::PeekMessage(&msg, 0, 0, 0, win::PM_REMOVE))
        events += msg.message == PM_EVENTMESSAGE;
    EXPECT_EQ(events, 2);

    win::DestroyWindow(target);
    win::UnregisterClass("TestTarget", hInstQuorvue);
}

// Each call answers the bit as it stood before: 0 at first, then set, and still set for the call
// that clears it.
TEST_F(RequestLayer, BlockEventsAnswersThePreviousBit) {
    EXPECT_EQ(PM_BLOCKEVENTS(1), 0);
    EXPECT_EQ(PM_BLOCKEVENTS(1), PSF_BLOCKEVENTS);
    EXPECT_EQ(PM_BLOCKEVENTS(0), PSF_BLOCKEVENTS);
    EXPECT_EQ(PSFLAGS, 0);
}

// The text is far longer than a usual fixed print buffer, and every character must arrive.
TEST_F(RequestLayer, MonitorLinesAreNotCut) {
    const std::string longText(2000, 'x');
    PM_MONITORPRINTF("\r\n%s", longText.c_str());
    EXPECT_EQ(monitor_output(), "\r\n" + longText);
}

// The handle list of a request from another process.
struct IpcBlocks {
    std::vector<win::HGLOBAL> blocks;
    win::HGLOBAL list = 0;
    IpcBlocks(const std::string& command, const std::vector<std::string>& args) {
        blocks.push_back(block_of(command + '\0'));
        for (const auto& a : args) {
            // An argument starts with its length in two bytes, low byte first: "it's" is stored as
            // 04 00 and four letters. With a stated length an argument may itself contain zero
            // bytes.
            std::string bytes(2, '\0');
            bytes[0] = static_cast<char>(a.size() & 0xFF);
            bytes[1] = static_cast<char>(a.size() >> 8);
            blocks.push_back(block_of(bytes + a));
        }
        std::string words;
        for (win::HGLOBAL h : blocks)
            words += {static_cast<char>(h & 0xFF), static_cast<char>(h >> 8)};
        // The list holds the handles as 16-bit words, command first, and a zero word ends it.
        list = block_of(words + std::string(2, '\0'));
    }
    ~IpcBlocks() {
        for (win::HGLOBAL h : blocks) win::GlobalFree(h);
        win::GlobalFree(list);
    }
    static win::HGLOBAL block_of(const std::string& bytes) { return win::new_text_block(bytes, 0); }
};

TEST_F(RequestLayer, RequestsFromOtherProcessesCarryTheirArguments) {
    std::vector<std::string> args;
    eng().register_native("X", [&](engine::NativeCall& call) {
        args = call.args;
        call.results = {"done"};
    });
    // "#1" and "#2" stand for the arguments by number. One has a quote and the other a zero byte,
    // and both must arrive unchanged.
    IpcBlocks ipc("RUN X #1, #2", {"it's", std::string("a\0b", 3)});
    EXPECT_EQ(take_text(PM_SUBMITIPCREQUEST(ipc.list)), "done");
    EXPECT_EQ(args, (std::vector<std::string>{"it's", std::string("a\0b", 3)}));
    // The value is also shown on the monitor with the closing full stop, as in monitor mode.
    EXPECT_EQ(monitor_output(), "\r\ndone\r\n.");
    EXPECT_EQ(PM_SUBMITIPCREQUEST(0), 0);
}

TEST_F(RequestLayer, ABadRequestFromAnotherProcessChangesNothing) {
    IpcBlocks ipc("RUN X #1", {"abc"});
    // The argument block claims more bytes than it holds.
    win::GlobalLocked<win::BYTE>(ipc.blocks[1])[0] = 200;
    EXPECT_EQ(PM_SUBMITIPCREQUEST(ipc.list), 0);
    EXPECT_NE(monitor_output().find("\r\nRqst: -1 (-1)"), std::string::npos);
    // The bad length is found before the engine starts anything, so the native is never reached.
    EXPECT_TRUE(logged("start").empty());
}

}  // namespace
}  // namespace quorvue::testing
