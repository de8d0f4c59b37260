// Key strings into journal records: the exact key events of every item form,
// the modifiers and the Alt-keypad path, the syntax errors, and the queue's
// limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/event_queue.h"
#include "qvtest/desktop_test.h"
#include "win/input.h"
#include "win/messages.h"

namespace vekrun::testing {
namespace {

using namespace win;
using builtins::tagEVENTQUEUE;

// Feeds key strings to queue_key_string and compares the journal records left in the queue with
// the expected key events. parse runs one string on a fresh queue, has events_of turn the records
// into short text, and then frees the queue, so the tests work on plain values. The limit test
// also fills a queue by hand through queue_event.
class KeyStrings : public qvtest::DesktopTest {};

// One key event as "D 1C0D" (D down, U up, SD / SU the system forms).
std::vector<std::string> events_of(const tagEVENTQUEUE& q) {
    std::vector<std::string> out;
    for (WORD i = 0; i < q.count; ++i) {
        const EVENTMSG e = builtins::get_event_record(q.records + i * builtins::kEventRecordSize);
        const char* kind = e.message == WM_KEYDOWN      ? "D"
                           : e.message == WM_KEYUP      ? "U"
                           : e.message == WM_SYSKEYDOWN ? "SD"
                           : e.message == WM_SYSKEYUP   ? "SU"
                                                        : "?";
        char buf[32];
        // The high byte is the scan code and the low byte the virtual key: 1C0D is scan code 1C
        // with key 0D, Enter.
        std::snprintf(buf, sizeof buf, "%s %04X", kind, e.paramL);
        out.emplace_back(buf);
        EXPECT_EQ(e.paramH, 1u);
        // The time is the same for each record, not a running total, so it can be checked here and
        // left out of the text.
        EXPECT_EQ(e.time, GetDoubleClickTime() + 2);
    }
    return out;
}

struct Parsed {
    WORD error;
    std::vector<std::string> events;
};

Parsed parse(std::string_view keys, bool down = true, bool up = true) {
    tagEVENTQUEUE q;
    const WORD e = builtins::queue_key_string(q, keys, down, up);
    // The events are copied out before the queue is freed, and also after an error, which lets a
    // test see what was queued before the bad part.
    Parsed p{e, events_of(q)};
    builtins::free_event_queue(q);
    return p;
}

using Events = std::vector<std::string>;

// A character without a key of its own is typed as Alt plus keypad digits. For E9, which is 233,
// the keys are 0, 2, 3, 3 (522D, 5028, 5122, 5122) with Alt held. A "%" in front changes nothing,
// since Alt is already down.
TEST_F(KeyStrings, ItemsBecomeTheKeysAPersonPresses) {
    struct Row {
        const char* keys;
        Events events;
        bool down = true, up = true;
    };
    // A count repeats the press but not the release: "{ENTER 3}" is three downs and one up.
    // Modifiers go up in the reverse of the order they went down. Alt alone gives the system
    // forms, but with Ctrl also held, as in "^%a", the plain forms are used.
    const Row rows[] = {
        {"a", {"D 1E41", "U 1E41"}},
        {"{ENTER 3}", {"D 1C0D", "D 1C0D", "D 1C0D", "U 1C0D"}},
        {"{a 3}", {"D 1E41", "D 1E41", "D 1E41", "U 1E41"}},
        {"{enter}", {"D 1C0D", "U 1C0D"}},
        {"~", {"D 1C0D", "U 1C0D"}},
        {"{F10}{f1}", {"D 4479", "U 4479", "D 3B70", "U 3B70"}},
        {"{[}", {"D 1ADB", "U 1ADB"}},
        {"}", {"D 2A10", "D 1BDD", "U 1BDD", "U 2A10"}},
        {"A", {"D 2A10", "D 1E41", "U 1E41", "U 2A10"}},
        {"%f", {"SD 3812", "SD 2146", "SU 2146", "SU 3812"}},
        {"^%a", {"D 1D11", "D 3812", "D 1E41", "U 1E41", "U 3812", "U 1D11"}},
        {"+(ab)", {"D 2A10", "D 1E41", "U 1E41", "D 3042", "U 3042", "U 2A10"}},
        {"\xE9",
         {"SD 3812", "SD 522D", "SU 522D", "SD 5028", "SU 5028", "SD 5122", "SU 5122", "SD 5122",
          "SU 5122", "SU 3812"}},
        {"%\xE9",
         {"SD 3812", "SD 522D", "SU 522D", "SD 5028", "SU 5028", "SD 5122", "SU 5122", "SD 5122",
          "SU 5122", "SU 3812"}},
        // One direction: an upper-case letter gets no Shift, a modifier is an
        // item of its own.
        {"A", {"D 1E41"}, true, false},
        {"^a", {"D 1D11", "D 1E41"}, true, false},
        {"{ENTER 2}", {"U 1C0D"}, false, true},
        {"", {}},
    };
    for (const Row& r : rows) {
        const Parsed p = parse(r.keys, r.down, r.up);
        EXPECT_EQ(p.error, 0) << r.keys;
        EXPECT_EQ(p.events, r.events) << r.keys;
    }
    // The zero byte inside a string.
    const Parsed z = parse(std::string_view("a\0b", 3));
    // The explicit length 3 keeps the view from ending at the zero byte. That byte adds no event
    // and does not end the string, so b is still typed.
    EXPECT_EQ(z.events, (Events{"D 1E41", "U 1E41", "D 3042", "U 3042"}));
}

TEST_F(KeyStrings, BadKeyStringsAre348AndKeepWhatCameBefore) {
    // A lone "}" is missing from this list because it is an ordinary key, while a lone "]" or ")"
    // is an error.
    for (const char* keys : {"[", "]", ")", "{}}", "{}", "^", "a+", "(ab", "{ENTER", "{a 1x}",
                             "{nope}", "{ENTER 3", "(", "{"}) {
        const Parsed p = parse(keys);
        EXPECT_EQ(p.error, 348) << keys;
    }
    // A group needs both directions.
    EXPECT_EQ(parse("(a)", true, false).error, 348);
    EXPECT_EQ(parse("ab{x", true, true).events, (Events{"D 1E41", "U 1E41", "D 3042", "U 3042"}));
    // Deep nesting is refused, not run into the stack.
    EXPECT_EQ(parse(std::string(100000, '(')).error, 348);
    // This string ends in a key, so unlike the row of open parentheses it cannot be refused merely
    // for being unfinished.
    EXPECT_EQ(parse(std::string(100000, '^') + "a").error, 348);
}

TEST_F(KeyStrings, TheQueueHoldsAtMost6552Events) {
    tagEVENTQUEUE q;
    const EVENTMSG e{WM_MOUSEMOVE, 1, 2, 3};
    for (int i = 0; i < 6552; ++i) ASSERT_EQ(builtins::queue_event(q, e), 0) << i;
    // The refused event must leave count at 6552.
    EXPECT_EQ(builtins::queue_event(q, e), 347);
    EXPECT_EQ(q.count, 6552);
    builtins::free_event_queue(q);
    EXPECT_EQ(q.block, 0);
    // The string is well formed, so the parser passes on the queue's 347 and not the syntax error
    // 348.
    EXPECT_EQ(parse("{a 9999}").error, 347);
}

}  // namespace
}  // namespace vekrun::testing
