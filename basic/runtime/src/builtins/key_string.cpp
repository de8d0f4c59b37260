// Key strings: plain characters, {NAME n} named keys and repeats, ^ + % for
// Ctrl, Shift and Alt on the next item, (...) groups and ~ for Enter, turned
// into the journal records of the keys a person would press.
#include <array>
#include <cstdio>
#include <string>

#include "event_queue.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/text.h"

namespace vekrun::builtins {
namespace {

using win::BYTE;
using win::WORD;

constexpr WORD kBadKeys = 348;
constexpr BYTE kCtrl = 1, kShift = 2, kAlt = 4;
// A key word holds the scan code in its high byte and the virtual key in its low byte, so Ctrl is
// scan code 0x1D with key 0x11.
constexpr WORD kCtrlKey = 0x1D11, kShiftKey = 0x2A10, kAltKey = 0x3812, kEnterKey = 0x1C0D;
// Groups and modifiers nest by recursion; a string deeper than this is refused
// rather than run the stack out.
constexpr int kMaxNesting = 200;

struct KeyName {
    const char* name;
    WORD key;
};

// Names are matched without regard to case. Each has at least two characters, because braces()
// takes a single character as itself before it looks here.
constexpr KeyName kKeyNames[] = {
    {"BACKSPACE", 0x0E08},  {"BS", 0x0E08},      {"BREAK", 0x4513},   {"CAPSLOCK", 0x3A14},
    {"CLEAR", 0x530C},      {"DELETE", 0x532E},  {"DEL", 0x532E},     {"DOWN", 0x5028},
    {"END", 0x4F23},        {"ENTER", 0x1C0D},   {"ESCAPE", 0x011B},  {"ESC", 0x011B},
    {"HELP", 0x3B2F},       {"HOME", 0x4724},    {"INSERT", 0x522D},  {"LEFT", 0x4B25},
    {"NUMLOCK", 0x4590},    {"NUMPAD0", 0x5260}, {"NUMPAD1", 0x4F61}, {"NUMPAD2", 0x5062},
    {"NUMPAD3", 0x5163},    {"NUMPAD4", 0x4B64}, {"NUMPAD5", 0x4C65}, {"NUMPAD6", 0x4D66},
    {"NUMPAD7", 0x4767},    {"NUMPAD8", 0x4868}, {"NUMPAD9", 0x4969}, {"NUMPAD/", 0x356F},
    {"NUMPAD*", 0x376A},    {"NUMPAD-", 0x4A6D}, {"NUMPAD+", 0x4E6B}, {"NUMPAD.", 0x536E},
    {"PGDN", 0x5122},       {"PGUP", 0x4921},    {"PRTSC", 0x012C},   {"RIGHT", 0x4D27},
    {"SCROLLLOCK", 0x4691}, {"TAB", 0x0F09},     {"UP", 0x4826},      {"F1", 0x3B70},
    {"F2", 0x3C71},         {"F3", 0x3D72},      {"F4", 0x3E73},      {"F5", 0x3F74},
    {"F6", 0x4075},         {"F7", 0x4176},      {"F8", 0x4277},      {"F9", 0x4378},
    {"F10", 0x4479},        {"F11", 0x577A},     {"F12", 0x587B},     {"F13", 0x597C},
    {"F14", 0x607D},        {"F15", 0x617E},     {"F16", 0x627F},
};
static_assert(std::size(kKeyNames) == 55);

// The keypad keys of the digits 0 to 9 with Num Lock off.
constexpr std::array<WORD, 10> kKeypadDigits = {0x522D, 0x4F23, 0x5028, 0x5122, 0x4B25,
                                                0x530C, 0x4D27, 0x4724, 0x4826, 0x4921};

// A recursive descent parser that queues events as it reads. Every method answers 0 or an error,
// which is passed straight up, so parsing stops at the first failure and events queued before it
// stay in the queue. The held modifiers live in the queue itself, where nested items see them.
class KeyParser {
  public:
    KeyParser(tagEVENTQUEUE& q, std::string_view s, bool down, bool up)
        : q_(q), s_(s), down_(down), up_(up), time_(win::GetDoubleClickTime() + 2) {}

    // Each item that succeeds moves pos forward, which is what ends this loop. Zero bytes between
    // items are skipped.
    WORD walk() {
        std::size_t pos = 0;
        while ((pos = skip_zeros(pos)) < s_.size()) {
            if (const WORD e = item(pos, 0)) return e;
        }
        return 0;
    }

  private:
    std::size_t skip_zeros(std::size_t pos) const {
        while (pos < s_.size() && s_[pos] == '\0') ++pos;
        return pos;
    }

    // With Alt held and Ctrl not, keys are system keys.
    bool system_keys() const { return (q_.modifiers & (kCtrl | kAlt)) == kAlt; }
    // All events are queued through here with a repeat count of 1 and the same time value.
    WORD key(WORD message, WORD key_word) {
        return queue_event(q_, win::EVENTMSG{message, key_word, 1, time_});
    }
    WORD key_down(WORD key_word) {
        return key(system_keys() ? win::WM_SYSKEYDOWN : win::WM_KEYDOWN, key_word);
    }
    WORD key_up(WORD key_word) {
        return key(system_keys() ? win::WM_SYSKEYUP : win::WM_KEYUP, key_word);
    }

    // Parses the item at pos and moves pos after it; answers 0 or the error.
    WORD item(std::size_t& pos, int depth) {
        // Callers must pass a pos inside the string, since the character is read without a further
        // check. Depth 200 is still accepted.
        if (depth > kMaxNesting) return kBadKeys;
        const char c = s_[pos];
        switch (c) {
            case '(':
                return group(pos, depth);
            case '{':
                return braces(pos);
            case '^':
                return modifier(pos, depth, kCtrl, kCtrlKey);
            case '+':
                return modifier(pos, depth, kShift, kShiftKey);
            case '%':
                return modifier(pos, depth, kAlt, kAltKey);
            case '~':
                ++pos;
                if (down_)
                    if (const WORD e = key_down(kEnterKey)) return e;
                return up_ ? key_up(kEnterKey) : 0;
            // A closing parenthesis is consumed by group(), so one seen here has no opening
            // partner. These characters can be typed by naming them in braces, as in {)}.
            case ')':
            case '[':
            case ']':
                return kBadKeys;
            default:
                ++pos;
                return character(static_cast<BYTE>(c), 1);
        }
    }

    // Counts as one item, so a modifier before it covers the whole content: ^(ab) holds Ctrl over
    // both keys. It needs presses and releases together, and a string that ends before the closing
    // parenthesis is an error.
    WORD group(std::size_t& pos, int depth) {
        if (!(down_ && up_)) return kBadKeys;
        ++pos;
        for (;;) {
            pos = skip_zeros(pos);
            if (pos >= s_.size()) return kBadKeys;
            if (s_[pos] == ')') {
                ++pos;
                return 0;
            }
            if (const WORD e = item(pos, depth + 1)) return e;
        }
    }

    WORD braces(std::size_t& pos) {
        const std::size_t start = pos + 1;
        std::size_t end = start;
        while (end < s_.size() && s_[end] != ' ' && s_[end] != '}') ++end;
        if (end >= s_.size() || end == start) return kBadKeys;
        const std::string_view name = s_.substr(start, end - start);
        unsigned count = 1;
        if (s_[end] == ' ') {
            std::size_t close = end + 1;
            // The digits replace the default of 1. A space without digits leaves 0, which queues
            // no press at all but still the release when up_ is set.
            count = 0;
            for (; close < s_.size() && s_[close] != '}'; ++close) {
                const char d = s_[close];
                if (d < '0' || d > '9') return kBadKeys;
                // Every count above the queue's size overflows it all the same.
                if (count < kQueueLimit) count = count * 10 + static_cast<unsigned>(d - '0');
            }
            if (close >= s_.size()) return kBadKeys;
            end = close;
        }
        pos = end + 1;
        if (name.size() == 1) return character(static_cast<BYTE>(name[0]), count);
        for (const KeyName& k : kKeyNames) {
            if (!win::text::equal_nocase(name, k.name)) continue;
            // A count repeats only the press, like a key held down: {TAB 3} queues three presses
            // and one release.
            if (down_)
                for (unsigned i = 0; i < count; ++i)
                    if (const WORD e = key_down(k.key)) return e;
            return up_ ? key_up(k.key) : 0;
        }
        return kBadKeys;
    }

    // The flag is set before the press and cleared after the release, so Alt alone travels as
    // system key messages both ways. The next item is parsed in between only when presses and
    // releases are both wanted; otherwise it is left to the caller and sees no held modifier. The
    // flag is cleared on errors too.
    WORD modifier(std::size_t& pos, int depth, BYTE flag, WORD key_word) {
        ++pos;
        q_.modifiers |= flag;
        WORD e = down_ ? key_down(key_word) : 0;
        if (e == 0 && down_ && up_) {
            pos = skip_zeros(pos);
            e = pos >= s_.size() ? kBadKeys : item(pos, depth + 1);
        }
        if (e == 0 && up_) e = key_up(key_word);
        q_.modifiers &= static_cast<BYTE>(~flag);
        return e;
    }

    // On a US layout 'A' has scan code 0x1E, virtual key 0x41 and the Shift bit, giving key word
    // 0x1E41 between a press and a release of Shift. Shift is not added when a '+' already holds
    // it.
    WORD character(BYTE c, unsigned count) {
        const int vk = win::VkKeyScan(c) & 0xFF;
        const win::DWORD oem = win::OemKeyScan(c);
        if (oem != 0xFFFFFFFF) {
            const WORD key_word = static_cast<WORD>((oem & 0xFF) << 8 | vk);
            // The shift state says Shift in its bit of value 1.
            const bool press_shift =
                (oem >> 16 & 1) != 0 && !(q_.modifiers & kShift) && down_ && up_;
            if (press_shift)
                if (const WORD e = key(win::WM_KEYDOWN, kShiftKey)) return e;
            if (down_)
                for (unsigned i = 0; i < count; ++i)
                    if (const WORD e = key_down(key_word)) return e;
            if (up_)
                if (const WORD e = key_up(key_word)) return e;
            return press_shift ? key(win::WM_KEYUP, kShiftKey) : 0;
        }
        // No key types it: Alt and the character's code on the keypad.
        const bool press_alt = !(q_.modifiers & kAlt) && down_ && up_;
        if (press_alt)
            if (const WORD e = key(win::WM_SYSKEYDOWN, kAltKey)) return e;
        char digits[8];
        // The leading zero makes Windows read the number as an ANSI code: byte 200 becomes the
        // keys 0, 2, 0, 0. The longest text, "0255", fits the buffer.
        std::snprintf(digits, sizeof digits, "0%d", static_cast<int>(c));
        for (const char* d = digits; *d; ++d) {
            const WORD key_word = kKeypadDigits[static_cast<std::size_t>(*d - '0')];
            // The message is named outright because the Alt pressed above is not recorded in the
            // modifiers, so key_down() would choose the plain one.
            if (down_)
                if (const WORD e = key(win::WM_SYSKEYDOWN, key_word)) return e;
            if (up_)
                if (const WORD e = key(win::WM_SYSKEYUP, key_word)) return e;
        }
        // Releasing Alt is what makes Windows produce the character from the digits.
        return press_alt ? key(win::WM_SYSKEYUP, kAltKey) : 0;
    }

    // The queue and the text are only referred to, so both must outlive the parser.
    tagEVENTQUEUE& q_;
    std::string_view s_;
    bool down_;
    bool up_;
    win::DWORD time_;
};

}  // namespace

// The modifiers are cleared after success and failure alike, so no held key carries over into the
// next string.
WORD queue_key_string(tagEVENTQUEUE& q, std::string_view keys, bool down, bool up) {
    const WORD e = KeyParser(q, keys, down, up).walk();
    q.modifiers = 0;
    return e;
}

}  // namespace vekrun::builtins
