// Numbers read from text (val), array bounds, the program's view of the
// current error (err, erl, error, Error$) and doevents.
#include "desktop.h"
#include "frame.h"
#include "number_text.h"
#include "tables.h"
#include "texts.h"

namespace vekrun::builtins {
namespace {

void val(tagRUNCONTEXT* c) {
    int error = 0;
    const double v = text_to_number(arg_text(*c, 1), error);
    if (error != 0) raise_error(*c, static_cast<WORD>(error));
    result_double(*c, v);
}

// The (upper, lower) pair of a dimension of the array in slot 1; the pairs
// follow the dimension count and the element size, the last dimension first.
void bound(tagRUNCONTEXT* c, bool upper) {
    const WORD handle = param_get_word(*c, 1);
    const int dimension = arg_count(*c) >= 2 ? arg_int(*c, 2) : 1;
    StringHeap& heap = *run_of(*c).heap;
    const WORD dims = heap.block_size(handle) >= 4 ? basic::get_word(heap.at(handle)) : 0;
    if (dimension < 1 || dimension > dims) raise_error(*c, 308);
    const DWORD pair = 4 + 4 * static_cast<DWORD>(dims - dimension);
    if (pair + 4 > heap.block_size(handle)) raise_fatal(*c);
    result_int(*c, basic::get_word(heap.at(static_cast<WORD>(handle + pair + (upper ? 0 : 2)))));
}

void ubound(tagRUNCONTEXT* c) {
    bound(c, true);
}

void lbound(tagRUNCONTEXT* c) {
    bound(c, false);
}

void array_dims(tagRUNCONTEXT* c) {
    const WORD handle = param_get_word(*c, 1);
    StringHeap& heap = *run_of(*c).heap;
    result_int(*c, heap.block_size(handle) >= 2 ? basic::get_word(heap.at(handle)) : 0);
}

void err_function(tagRUNCONTEXT* c) {
    result_int(*c, c->wErrValue);
}

void err_statement(tagRUNCONTEXT* c) {
    const WORD n = param_get_word(*c, 0);
    c->wErrValue = n;
    c->wErrCode = n;
}

// No line is recorded for erl: its result slot keeps the zero the call
// frame was made with.
void erl(tagRUNCONTEXT*) {}

void error_statement(tagRUNCONTEXT* c) {
    const WORD n = param_get_word(*c, 0);
    // Code 0 cannot be carried by the error's unwinding: error 0 raises the
    // "Unknown or user error code" number instead of doing nothing silently.
    if (n == 0) raise_error(*c, kTextUnknownError);
    raise_error(*c, n);
}

void error_text(tagRUNCONTEXT* c) {
    const WORD n = arg_count(*c) >= 1 ? param_get_word(*c, 1) : c->wErrValue;
    if (n == 0) return result_int(*c, 0);
    const char* text = runtime_text(n);
    if (text == nullptr || *text == '\0') text = runtime_text(kTextUnknownError);
    result_text(*c, text ? text : "");
}

// Lets Windows run: every waiting message is dispatched, until the queue is
// empty or a stop is requested. WM_QUIT stops the run as the pump does.
void pump_waiting(tagRUNCONTEXT& c) {
    Desktop& d = desktop();
    PumpMessage msg;
    while (c.wStopFlag == 0 && d.peek_message(msg)) {
        if (msg.message == kWM_QUIT) {
            Run& r = run_of(c);
            c.wStopFlag = 1;
            r.quit_seen = true;
            r.quit_code = static_cast<std::int16_t>(msg.wParam);
            break;
        }
        d.dispatch(msg);
    }
}

void doevents_statement(tagRUNCONTEXT* c) {
    pump_waiting(*c);
}

void doevents_function(tagRUNCONTEXT* c) {
    pump_waiting(*c);
    result_int(*c, 0);
}

constexpr Entry kEntries[] = {
    {95, val},
    {67, ubound},
    {68, lbound},
    {26, array_dims},
    {171, err_function},
    {172, err_statement},
    {173, erl},
    {174, error_statement},
    {175, error_text},
    {182, doevents_statement},
    {256, doevents_function},
};

}  // namespace

std::span<const Entry> value_builtins() {
    return kEntries;
}

}  // namespace vekrun::builtins
