// Compile messages: building one message and delivering it to the host.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "compiler.h"
#include "messages.h"
#include "tokens.h"
#include "win/message_box.h"

namespace vekcom {
namespace {

// The limit counts characters of the finished text. It is applied both when a message is started
// and again after the expected list has been appended.
constexpr size_t kMessageMax = 1023;

// The desktop's own box, owned by the compile's window, without caption.
int default_message_box(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    return win::MessageBox(owner, text, caption, style);
}
// Never null: set_message_box_seam puts the default back when given null, so show_message_box
// calls through it without a test.
MessageBoxSeam g_message_box = default_message_box;

// Token groups summarised in expected lists, tried in this order. A group is
// summarised when every one of its tokens is expected.
// clang-format off
constexpr int kExpressionGroup[] = {
    '(', '-', T_NOT,
    T_INTLIT, T_STRLIT, T_LONGLIT, T_IDENT,
    T_FUNCTION_NAME, T_SCRIPT_FUNCTION_NAME, T_EXTERNAL_FUNCTION_NAME,
    T_MSGBOX, T_CLIPBOARD, T_DOEVENTS, T_DATE, T_TIME, T_ERR, T_MID, T_INPUTS, T_CHR, T_DIALOG};
// '-' is also in the expression group, which is tried first and removes what it matches, so taking
// that group can keep this one from being complete.
constexpr int kOperatorGroup[] = {
    '*', '+', '-', '/', '=', '\\', '^', T_XOR, T_OR, T_AND,
    T_NE, T_GT, T_GE, T_LT, T_LE, T_MOD};
constexpr int kStatementGroup[] = {
    T_LABEL, T_IDENT, T_LET, T_IF, T_END, T_GOTO, T_EXIT, T_WHILE, T_FOR, T_DO, T_DIM, T_ON,
    T_ERROR, T_RESUME, T_NAME, T_SELECT, T_REM, T_CALL, T_OPEN, T_INPUT, T_LINE, T_PRINT,
    T_SEEK, T_WRITE, T_CLOSE, T_MID, T_REDIM, T_STOP, T_GOSUB, T_RETURN, T_DIALOG, T_BEGIN,
    T_COMMAND_NAME, T_SUB_NAME, T_SCRIPT_FUNCTION_NAME, T_EXTERNAL_SUB_NAME,
    T_MSGBOX, T_CLIPBOARD, T_DOEVENTS, T_DATE, T_TIME, T_ERR};
// clang-format on

std::string format_text(std::string_view fmt, std::string_view a, std::string_view b, unsigned u,
                        int number) {
    // Both the format and the finished text are held to 255 characters.
    std::string f(fmt.substr(0, 255));
    // A message without text still tells its number: message 42 gives "Error 42".
    if (f.empty()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "Error %d", number);
        return buf;
    }
    std::string sa(a), sb(b);
    char buf[1024];
    // The formats are the message table's own; script names only ever arrive
    // as arguments.
    size_t strings = 0;
    // The number of %s decides how many arguments are passed, since snprintf would otherwise read
    // arguments that are not there.
    for (size_t i = 0; i + 1 < f.size(); ++i)
        if (f[i] == '%' && f[i + 1] == 's') ++strings;
    // Tested before the %s count. The text argument is passed ahead of the number, so a format
    // with %u must have exactly one %s, placed before it.
    if (f.find("%u") != std::string::npos)
        std::snprintf(buf, sizeof buf, f.c_str(), sa.c_str(), u);
    else if (strings == 2)
        std::snprintf(buf, sizeof buf, f.c_str(), sa.c_str(), sb.c_str());
    else if (strings == 1)
        std::snprintf(buf, sizeof buf, f.c_str(), sa.c_str());
    else
        std::snprintf(buf, sizeof buf, "%s", f.c_str());
    std::string out(buf);
    if (out.size() > 255) out.resize(255);
    return out;
}

}  // namespace

// Null restores the default box.
void set_message_box_seam(MessageBoxSeam seam) {
    g_message_box = seam ? seam : default_message_box;
}
int show_message_box(HWND owner, const char* text) {
    return g_message_box(owner, text, nullptr, win::MB_OK);
}

// Starts a new message, dropping what an undelivered one held. Nothing reaches the host until
// deliver() runs.
void Compiler::start_message(const std::string& text) {
    message_started = true;
    int at = line;
    if (last_token == T_EOL && at > 1) --at;
    error_line = at;
    char buf[32];
    std::snprintf(buf, sizeof buf, "line %d ", at);
    message = buf;
    message += ": ";
    message += text;
    message += "\r\n";
    if (message.size() > kMessageMax) message.resize(kMessageMax);
}

void Compiler::report(int msg, const std::string& formatted) {
    (void)msg;
    start_message(formatted);
    deliver();
}

void Compiler::fail(int msg) {
    fail(msg, std::string_view{}, std::string_view{});
}
void Compiler::fail(int msg, std::string_view a) {
    fail(msg, a, std::string_view{});
}
// Does not return. The message is delivered before the throw, so whoever catches CompileStop has
// nothing left to show.
void Compiler::fail(int msg, std::string_view a, std::string_view b) {
    report(msg, format_text(message_text(msg), a, b, 0, msg));
    throw CompileStop{2};
}
void Compiler::fail(int msg, std::string_view a, unsigned u) {
    report(msg, format_text(message_text(msg), a, {}, u, msg));
    throw CompileStop{2};
}

// First of three steps: this call, then add_expected for each acceptable token, then
// deliver_syntax_error. The width of the text is kept in column for the line break decided there.
void Compiler::start_syntax_error(int token) {
    expected.clear();
    start_message(std::string(phrase(211)));
    std::string piece = "encountered: " + token_name(token) + "\n";
    message += piece;
    column = int(piece.size());
}

void Compiler::add_expected(int token) {
    // Tokens past the 74th are dropped silently.
    if (token == kErrorToken || expected.size() >= 74) return;
    expected.push_back(token);
}

void Compiler::deliver_syntax_error() {
    std::vector<std::string> items;
    auto take_group = [&](const int* group, size_t n, int phrase_id) {
        // The whole group is checked before anything is erased, so an incomplete group leaves
        // expected untouched and its tokens are listed one by one.
        for (size_t i = 0; i < n; ++i)
            if (std::find(expected.begin(), expected.end(), group[i]) == expected.end()) return;
        for (size_t i = 0; i < n; ++i)
            expected.erase(std::find(expected.begin(), expected.end(), group[i]));
        items.emplace_back(phrase(phrase_id));
    };
    take_group(kExpressionGroup, std::size(kExpressionGroup), 207);
    take_group(kOperatorGroup, std::size(kOperatorGroup), 208);
    take_group(kStatementGroup, std::size(kStatementGroup), 209);
    for (int t : expected) items.push_back(token_name(t));
    for (size_t i = 0; i < items.size(); ++i) {
        if (i == 0) {
            std::string head = "expecting: " + items[0];
            // 11 is the length of "expecting: ". With column at 17, an item of 48 characters gives
            // 76 and stays on the line, and one of 49 gives 77 and moves to a new one. Only the
            // first item is tested; later ones are simply appended.
            if (column + 11 + int(items[0].size()) >= 77) {
                message += "\r\n";
                column = 1;
            } else {
                message += "  ";
                column += 2;
            }
            message += head;
            column += int(head.size());
        } else {
            message += ", " + items[i];
            column += int(items[i].size()) + 2;
        }
    }
    // The list was added after start_message made its cut, so the limit is applied again.
    if (message.size() > kMessageMax) message.resize(kMessageMax);
    deliver();
    expected.clear();
}

void Compiler::deliver() {
    if (!message_started) return;
    // The state is reset before the host is called, so a second deliver() without a new message
    // does nothing.
    message_started = false;
    std::string text = std::move(message);
    message.clear();
    // Without an owner window the message is discarded, and error_proc is not called either.
    if (owner == 0) return;
    if (error_proc)
        error_proc(owner, int16_t(error_line), text.c_str());
    else
        show_message_box(owner, text.c_str());
}

// Does not return, as each branch ends in a throwing fail(). Call it only with math_error set: a
// zero code would be reported as the general math error.
void Compiler::report_math_error() {
    int code = math_error;
    // Cleared before the throw, because check_math ignores new errors while a code is pending.
    math_error = 0;
    if (code == 131) fail(MSG_DIVISION_BY_ZERO);
    if (code == 132) fail(MSG_OVERFLOW);
    fail(MSG_MATH_ERROR);
}

}  // namespace vekcom
