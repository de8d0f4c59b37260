// MsgBox (the statement 0 and the function 145) and AnswerBox (51): the run
// time's own message box with the buttons of the box's type or of the
// program's choosing.
#include <array>

#include "dialog_layout.h"
#include "run.h"
#include "tables.h"
#include "texts.h"
#include "win/gdi.h"

namespace vekrun::builtins {
namespace {

constexpr int kTextAbort = 1006;
constexpr int kTextRetry = 1007;
constexpr int kTextIgnore = 1008;
constexpr int kTextYes = 1009;
constexpr int kTextNo = 1010;

struct ButtonSet {
    std::array<int, 3> texts;  // string-table ids, 0 past the last
    std::array<int, 3> codes;
};

// The buttons of each type and the code each returns.
constexpr ButtonSet kButtonSets[] = {
    {{kTextOk, 0, 0}, {1, 0, 0}},
    {{kTextOk, kTextCancel, 0}, {1, 2, 0}},
    {{kTextAbort, kTextRetry, kTextIgnore}, {3, 4, 5}},
    {{kTextYes, kTextNo, kTextCancel}, {6, 7, 2}},
    {{kTextYes, kTextNo, 0}, {6, 7, 0}},
    {{kTextRetry, kTextCancel, 0}, {4, 2, 0}},
};

win::WORD icon_of(int type) {
    switch (type & 0xF0) {
        case 0x10:
            return win::IDI_HAND;
        case 0x20:
            return win::IDI_QUESTION;
        case 0x30:
            return win::IDI_EXCLAMATION;
        case 0x40:
            return win::IDI_ASTERISK;
        default:
            return 0;
    }
}

// The code of the button pressed (2 when the box was cancelled).
int message_box(tagRUNCONTEXT& ctx, int first) {
    const int given = arg_count(ctx);
    const int type = given > 1 ? static_cast<WORD>(arg_int(ctx, first + 1)) : 0;
    AnswerBox box;
    box.text = std::string(arg_ztext(ctx, first));
    if (given > 2) box.caption = std::string(arg_ztext(ctx, first + 2));
    const int kind = type & 0xF;
    const ButtonSet& set = kButtonSets[kind > 5 ? 0 : kind];
    for (std::size_t i = 0; i < 3; ++i)
        if (set.texts[i] != 0) box.buttons[i] = runtime_text(set.texts[i]);
    box.default_button = (type & 0xF00) == 0x100 ? 2 : (type & 0xF00) == 0x200 ? 3 : 1;
    box.icon = icon_of(type);
    box.system_modal = (type & 0x1000) != 0;
    const int r = run_answer_box(&ctx, box);
    if (r < 0) raise_error(ctx, 301, 1);
    return r == 0 ? 2 : set.codes[static_cast<std::size_t>(r - 1)];
}

void msgbox_statement(tagRUNCONTEXT* ctx) {
    message_box(*ctx, 0);
}

void msgbox_function(tagRUNCONTEXT* ctx) {
    result_int(*ctx, message_box(*ctx, 1));
}

void answer_box(tagRUNCONTEXT* ctx) {
    AnswerBox box;
    box.text = std::string(arg_ztext(*ctx, 1));
    const int given = arg_count(*ctx);
    for (int i = 1; i < given && i <= 3; ++i)
        box.buttons[static_cast<std::size_t>(i - 1)] = std::string(arg_ztext(*ctx, i + 1));
    const int r = run_answer_box(ctx, box);
    if (r < 0) raise_error(*ctx, 301, 1);
    result_int(*ctx, r);
}

constexpr Entry kEntries[] = {
    {0, msgbox_statement},
    {145, msgbox_function},
    {51, answer_box},
};

}  // namespace

std::span<const Entry> message_box_builtins() {
    return kEntries;
}

}  // namespace vekrun::builtins
