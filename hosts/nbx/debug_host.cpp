/*
 * Runs a prepared list of debugger commands against a running program. set_debug_commands fills
 * the queue g_commands before the run, and debug_hook empties it from the front at each stop until
 * a command lets the program go on or ends it. Print and set find a variable by name, then pass
 * its value as raw bytes, which value_text and parse_value convert according to the type word.
 * Findings go to standard error, apart from the program's own output.
 */
#include "debug_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "basic/value_types.h"
#include "console_text.h"
#include "vekrun/exports.h"

namespace nbx {
namespace {

// Shared by the stops of a run: what one stop leaves is where the next begins.
std::deque<DebugCommand> g_commands;

// The index of a variable of the current SUB (names compared without regard
// to case), or -1.
int find_variable(tagRUNCONTEXT* ctx, const std::string& name, win::WORD& type) {
    // VARINFO ends the loop by a result other than 0 for an index past the last variable. It fills
    // type on the way, so on a match type belongs to the index returned.
    char buffer[48];
    for (std::int16_t i = 0; VARINFO(ctx, i, &type, buffer, sizeof buffer) == 0; ++i)
        if (strcasecmp(buffer, name.c_str()) == 0) return i;
    return -1;
}

// Copies the bytes out with memcpy, as the buffer has no alignment for the wider types. The array
// flag is tested before the mask removes it; otherwise an array would be shown as a single
// element.
std::string value_text(tagRUNCONTEXT* ctx, win::WORD type, const unsigned char* bytes) {
    char text[64];
    if (type & basic::BT_ARRAY) return "(array)";
    switch (type & basic::BT_TYPEMASK) {
        case basic::BT_INTEGER: {
            std::int16_t v;
            std::memcpy(&v, bytes, 2);
            return std::to_string(v);
        }
        case basic::BT_LONG: {
            std::int32_t v;
            std::memcpy(&v, bytes, 4);
            return std::to_string(v);
        }
        case basic::BT_SINGLE: {
            float v;
            std::memcpy(&v, bytes, 4);
            // Seven digits are what a float holds reliably: 0.1 prints as 0.1, where more digits
            // would show 0.100000001.
            std::snprintf(text, sizeof text, "%.7g", static_cast<double>(v));
            return text;
        }
        case basic::BT_DOUBLE: {
            double v;
            std::memcpy(&v, bytes, 8);
            std::snprintf(text, sizeof text, "%.15g", v);
            return text;
        }
        case basic::BT_STRING: {
            win::WORD handle;
            std::memcpy(&handle, bytes, 2);
            // The bytes hold a handle, not the text. The length comes from STRINGLEN, so a zero
            // byte inside the string does not cut it short, and a null pointer shows as an empty
            // string.
            const char* t = LOCKSTRING(ctx, handle);
            return "\"" + to_utf8(t != nullptr ? std::string(t, STRINGLEN(t)) : "") + "\"";
        }
        default:
            return "(record)";
    }
}

// The value text as the variable's bytes; false when it is no value of the type.
bool parse_value(tagRUNCONTEXT* ctx, win::WORD type, const std::string& text,
                 unsigned char* bytes) {
    char* end = nullptr;
    // The whole type word is compared here, flags included, so an array matches no case and is
    // refused.
    switch (type) {
        case basic::BT_INTEGER:
        case basic::BT_LONG: {
            const long v = std::strtol(text.c_str(), &end, 10);
            // Anything left after the number refuses the value: "12x" stops at the x.
            if (*end != '\0') return false;
            if (type == basic::BT_INTEGER) {
                // Checked before the cast, which would otherwise turn 40000 into -25536.
                if (v < -32768 || v > 32767) return false;
                const auto i = static_cast<std::int16_t>(v);
                std::memcpy(bytes, &i, 2);
            } else {
                if (v < INT32_MIN || v > INT32_MAX) return false;
                const auto l = static_cast<std::int32_t>(v);
                std::memcpy(bytes, &l, 4);
            }
            return true;
        }
        case basic::BT_SINGLE:
        case basic::BT_DOUBLE: {
            const double d = std::strtod(text.c_str(), &end);
            if (*end != '\0') return false;
            if (type == basic::BT_SINGLE) {
                const auto f = static_cast<float>(d);
                std::memcpy(bytes, &f, 4);
            } else {
                std::memcpy(bytes, &d, 8);
            }
            return true;
        }
        case basic::BT_STRING: {
            // The old string stays with the run's heap until the run ends.
            const std::string t = text.size() >= 2 && text.front() == '"' && text.back() == '"'
                                      ? text.substr(1, text.size() - 2)
                                      : text;
            // One pair of enclosing quotes has been dropped by now, which lets a value be empty or
            // begin with blanks; a lone quote is kept as text. Handle 0 means that no string was
            // made.
            const win::WORD handle = CREATESTRING(ctx, t.c_str());
            if (handle == 0) return false;
            std::memcpy(bytes, &handle, 2);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

// Replaces whatever an earlier list had left.
void set_debug_commands(std::vector<DebugCommand> commands) {
    g_commands.assign(commands.begin(), commands.end());
}

std::int16_t debug_hook(tagRUNCONTEXT* ctx, std::int16_t line) {
    using Kind = DebugCommand::Kind;
    if (line < 0) return 0;
    if (line > 0) std::fprintf(stderr, "stop at line %d\n", line);
    while (!g_commands.empty()) {
        const DebugCommand c = g_commands.front();
        g_commands.pop_front();
        win::WORD type = 0;
        // Eight bytes hold the widest value parse_value writes, a double.
        unsigned char bytes[8] = {};
        switch (c.kind) {
            case Kind::kBreak:
                std::fprintf(
                    stderr, "break %d: %s\n", c.line,
                    SETBREAKPOINT(ctx, static_cast<std::int16_t>(c.line)) ? "set" : "no code");
                break;
            case Kind::kClear:
                std::fprintf(stderr, "clear %d: %s\n", c.line,
                             CLEARBREAKPOINT(ctx, static_cast<std::int16_t>(c.line)) ? "cleared"
                                                                                     : "not set");
                break;
            case Kind::kNext:
                std::fprintf(
                    stderr, "next %d: %s\n", c.line,
                    SETNEXTLINE(ctx, static_cast<std::int16_t>(c.line)) ? "moved" : "refused");
                break;
            case Kind::kPrint: {
                const int i = find_variable(ctx, c.name, type);
                // The index is tested first, so GETVARVALUE is never asked for variable -1.
                if (i < 0 || GETVARVALUE(ctx, static_cast<std::int16_t>(i), bytes) != 0)
                    std::fprintf(stderr, "%s: no such variable here\n", c.name.c_str());
                else
                    std::fprintf(stderr, "%s = %s\n", c.name.c_str(),
                                 value_text(ctx, type, bytes).c_str());
                break;
            }
            case Kind::kSet: {
                const int i = find_variable(ctx, c.name, type);
                if (i < 0)
                    std::fprintf(stderr, "%s: no such variable here\n", c.name.c_str());
                else if (!parse_value(ctx, type, c.value, bytes))
                    std::fprintf(stderr, "%s: not a value for it\n", c.name.c_str());
                else
                    SETVARVALUE(ctx, static_cast<std::int16_t>(i), bytes);
                break;
            }
            case Kind::kInfo: {
                win::WORD info[4] = {};
                DEBUGINFO(ctx, info, 0);
                std::fprintf(stderr, "lines %d to %d, %d variables, at line %d\n", info[0], info[1],
                             info[2], info[3]);
                break;
            }
            // Step, trace and go leave the loop with the later commands still queued; those wait
            // for the next stop.
            case Kind::kStep:
                STEPLINE(ctx);
                return 1;
            case Kind::kTrace:
                TRACELINE(ctx);
                return 1;
            case Kind::kGo:
                return 1;
            case Kind::kQuit:
                return 0;
        }
    }
    // With the queue empty the program goes on, and further stops write just their line.
    return 1;
}

}  // namespace nbx
