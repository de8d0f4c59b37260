/*
 * Executes object code on one value stack shared by a chain of call frames. The first step()
 * enters the program, and each step then runs instructions until the budget is spent or an output,
 * callback, end or failure returns an event. After a callback, reply() must push the answer before
 * the next step. Errors are thrown from wherever they arise and become Failed events in step(),
 * with the frames still standing so that the place can be named. At a debugger stop the variables
 * are copied into engine memory, the debugger runs, and its edits are copied back.
 */
#include "run.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/dynamic_array.h"
#include "engine/runtime_errors.h"

namespace engine {

namespace {

// Allows 200 live frames; entering one more raises RT001.
constexpr std::size_t kMaxDepth = 200;
// Tested before each instruction rather than at each push. That is enough because an instruction
// leaves at most one value more than it found.
constexpr std::size_t kMaxStack = 10000;
// Bounds the result of a concatenation, which a loop could otherwise keep doubling.
constexpr std::size_t kMaxText = 16u * 1024 * 1024;

// A runtime error: its code and arguments. The debugger is shown every one
// but the abort it asked for itself.
struct RuntimeError {
    std::string code;
    std::vector<std::string> args;
    // False for the abort raised in line(), where the debugger has just run; step() then skips
    // error_stop(), so the debugger is not called a second time.
    bool stops = true;
};

// Compares as numbers only if both sides are numeric, otherwise byte by byte as text. So 10 is
// above 9, but "10" is below "9A", because the character 1 sorts before 9.
int compare(const Value& a, const Value& b) {
    if (a.numeric() && b.numeric()) {
        const double x = a.num(), y = b.num();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const int c = a.str().compare(b.str());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Turns a value into a position from 0 to 1000000, dropping any fraction, so 2.9 gives 2. Anything
// outside that range or not finite gives -1, which callers must turn into their own error. The
// range test comes before the cast because casting a double that does not fit an int is undefined.
int position(const Value& v) {
    const double n = v.num();
    if (!std::isfinite(n) || n < 0 || n > 1e6) return -1;
    return static_cast<int>(n);
}

}  // namespace

// Only stores the program and its arguments. Entering it waits for step(), so that a failure
// there, such as too many arguments, is reported as an event.
Run::Run(Engine& engine, WORD session, std::shared_ptr<LoadedProgram> entry,
         std::vector<std::string> args)
    : engine_(engine), session_(session), entry_(std::move(entry)) {
    for (auto& a : args) entry_args_.push_back(Value::of(std::move(a)));
}

// Opens a frame for a program whose arguments have already been taken off the stack. Missing
// arguments leave their locals at the default value, while surplus ones raise RT002. Parameters
// take the first local slots, so a program must have at least as many locals as parameters.
void Run::enter(std::shared_ptr<LoadedProgram> prog, std::vector<Value> args) {
    if (frames_.size() >= kMaxDepth) error("RT001");
    Frame f;
    f.locals.resize(prog->program.locals.size());
    const std::size_t params = prog->program.params;
    if (args.size() > params)
        error("RT002", {prog->program.name, std::to_string(args.size()), std::to_string(params)});
    for (std::size_t i = 0; i < args.size(); ++i) f.locals[i] = std::move(args[i]);
    f.pc = kCodeHeader;
    // The height at entry becomes the floor for pop(), so the callee cannot consume values its
    // caller still has on the stack.
    f.base = stack_.size();
    f.prog = std::move(prog);
    frames_.push_back(std::move(f));
    // Done after the push so that the depth given to engine memory includes the new frame. The
    // line is 0 until the first line instruction runs.
    engine_.memory().set_current(frames_.back().prog->program.name, 0,
                                 static_cast<int>(frames_.size()));
}

void Run::error(const char* code, std::vector<std::string> args) {
    throw RuntimeError{code, std::move(args)};
}

// Takes the top value but does not go below the current frame's base: with base 3 and three values
// on the stack, it raises RT003.
Value Run::pop() {
    if (stack_.size() <= (frames_.empty() ? 0 : frames_.back().base)) error("RT003");
    Value v = std::move(stack_.back());
    stack_.pop_back();
    return v;
}

// Ignored unless a callback is pending. The answer is pushed as the callback's value, and the
// program counter already stands behind that instruction, so the next step simply goes on.
void Run::reply(std::string text) {
    if (!waiting_) return;
    waiting_ = false;
    stack_.push_back(Value::of(std::move(text)));
}

// Finds a common variable and grows its area when the index lies past the end. Indexes start at 1.
// Block 0 is this run's own blank common; other block numbers index the current program's list of
// names, and the area itself is kept in the session under that name. Programs can therefore share
// an area even if they number it differently. The reference is good only until the area grows
// again.
Value& Run::common(std::uint16_t block, std::uint16_t index) {
    if (index == 0) error("RT004");
    std::vector<Value>* area = &blank_;
    if (block) {
        const auto& names = frames_.back().prog->program.commons;
        if (block > names.size()) error("RT006");
        Session* s = engine_.session(session_);
        if (!s) error("RT005");
        area = &s->commons[names[block - 1]];
    }
    if (area->size() < index) area->resize(index);
    return (*area)[index - 1];
}

// Records the current line and calls the debugger if it has to stop here. Without a breakpoint,
// the first two control characters decide: "00" runs on, "10" and "01" both stop.
void Run::line(std::uint16_t number, bool breakpoint, std::size_t at) {
    Frame& f = frames_.back();
    f.line = number;
    EngineMemory& mem = engine_.memory();
    mem.set_line(number, static_cast<int>(frames_.size()));
    if (!debugging_ || !engine_.debugger() || !engine_.debugger_enabled()) return;
    const std::string control = mem.control();
    const bool stop =
        breakpoint || (control.size() > 1 && (control[0] == '1' || control[1] != '0'));
    if (!stop) return;
    // The three calls belong together: the debugger sees only what was published, and collecting
    // must follow at once, even before an abort, because it also releases the published memory.
    publish_stop(at);
    const int answer = engine_.debugger()();
    collect_stop();
    // Answer 1 turns the debugger off for the rest of this run, including for runtime errors.
    if (answer == 1) debugging_ = false;
    // Read again because the debugger may have changed the control text while it ran.
    const std::string after = mem.control();
    if (after.size() > 4 && after[3] == '1' && after[4] == '1')
        throw RuntimeError{"RT007", {}, false};
}

namespace {

// Stores a value in a descriptor and notes the descriptor for later clearing. Whole numbers within
// 32 bits become longs, other numbers doubles: 3.0 is a long, while 2.5 and 3000000000 are
// doubles. Texts are cut at 65535 bytes.
void write_value(EngineMemory& mem, FarPtr desc, const Value& v, std::vector<FarPtr>& written) {
    written.push_back(desc);
    if (v.is_number) {
        const double n = v.number;
        if (n == std::floor(n) && n >= -2147483648.0 && n <= 2147483647.0)
            mem.set_long(desc, static_cast<std::int32_t>(n));
        else
            mem.set_double(desc, n);
    } else {
        mem.set_string(desc, v.text.size() > 0xFFFF ? v.text.substr(0, 0xFFFF) : v.text);
    }
}

// Copies a descriptor back into a variable. If the descriptor cannot be reached or has no text
// form, the variable keeps its old value. Numbers of either kind come back through their text
// form.
void read_value(EngineMemory& mem, FarPtr desc, Value& v) {
    const std::uint8_t* d = mem.arena().at(desc, kDescSize);
    if (!d) return;
    const std::uint16_t type = static_cast<std::uint16_t>(d[0] | (d[1] << 8));
    std::string text;
    if (!mem.value_text(desc, text)) return;
    // For a text of 70000 bytes the debugger had the first 65535. If those come back unchanged the
    // full text stays; if they were edited, the shorter text replaces it.
    if (type == DESC_STRING) {
        // A text longer than a descriptor holds was cut when published: keep the original.
        if (!(v.text.size() > 0xFFFF && v.text.compare(0, 0xFFFF, text) == 0)) v = Value::of(text);
    } else {
        double n = 0;
        parse_number(text, n);
        v = Value::of(n);
    }
}

}  // namespace

// Copies the variables into arena blocks and links the frames for the debugger. The walk goes from
// the outermost frame inwards, so each activation can point to its caller's call block. With A
// calling B, the chain runs from B's call to B's activation, to A's call, to A's activation, and
// ends in 0. It needs at least one frame, and collect_stop() must follow to free the blocks.
void Run::publish_stop(std::size_t at) {
    EngineMemory& mem = engine_.memory();
    Arena& arena = mem.arena();
    auto block = [&](std::size_t size) {
        const FarPtr p = arena.alloc(size);
        // Each block is noted as soon as it is allocated, so collect_stop() can free it without
        // knowing the layout.
        stop_blocks_.push_back(p);
        return p;
    };
    published_.clear();
    FarPtr caller_call = 0, frame_block = 0;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        Frame& f = frames_[i];
        const Program& prog = f.prog->program;
        Published pub;
        // A 32-byte head, then one descriptor per local and one spare, so a frame without locals
        // still has room for one.
        frame_block = block(32 + kDescSize * (f.locals.size() + 1));
        pub.locals = frame_block + 32;
        for (std::size_t n = 0; n < f.locals.size(); ++n)
            write_value(mem, pub.locals + static_cast<FarPtr>(kDescSize * n), f.locals[n],
                        stop_descs_);
        if (!prog.commons.empty()) {
            const FarPtr table = block(4 * prog.commons.size());
            mem.put_far(frame_block + 20, table);
            Session* s = engine_.session(session_);
            for (std::size_t b = 0; s && b < prog.commons.size(); ++b) {
                auto& area = s->commons[prog.commons[b]];
                // Commons grow only when used, so the area is brought to its declared size here;
                // variables not touched yet can then be shown and edited too.
                if (area.size() < prog.common_sizes[b]) area.resize(prog.common_sizes[b]);
                // Variables beyond the limit are neither shown nor read back, so they keep their
                // values.
                const std::size_t shown = std::min(area.size(), kMaxLocals);
                const FarPtr values = block(kDescSize * (shown + 1));
                for (std::size_t n = 0; n < shown; ++n)
                    write_value(mem, values + static_cast<FarPtr>(kDescSize * n), area[n],
                                stop_descs_);
                mem.put_far(table + static_cast<FarPtr>(4 * b), values);
                pub.commons.emplace_back(prog.commons[b], values);
            }
        }
        const FarPtr activation = block(28);
        mem.put_far(activation + 0, caller_call);
        mem.put_far(activation + 4, mem.program_element(f.prog->element));
        // Frames are numbered from 1, the outermost being 1.
        mem.put_word(activation + 24, static_cast<std::uint16_t>(i + 1));
        const FarPtr call = block(8);
        mem.put_far(call + 4, activation);
        caller_call = call;
        published_.push_back(std::move(pub));
    }
    const FarPtr state = mem.state();
    // After the loop both pointers belong to the innermost frame, which is where the debugger
    // starts.
    mem.put_far(state + STATE_CALL, caller_call);
    mem.put_far(state + STATE_FRAME, frame_block);
    // Stays 0 if there is no blank common to show, and collect_stop() then skips it.
    published_blank_ = 0;
    if (!blank_.empty() || frames_.back().prog->program.blank_size) {
        if (blank_.size() < frames_.back().prog->program.blank_size)
            blank_.resize(frames_.back().prog->program.blank_size);
        published_blank_ = block(kDescSize * (std::min(blank_.size(), kMaxLocals) + 1));
        for (std::size_t n = 0; n < std::min(blank_.size(), kMaxLocals); ++n)
            write_value(mem, published_blank_ + static_cast<FarPtr>(kDescSize * n), blank_[n],
                        stop_descs_);
    }
    mem.put_far(state + STATE_BLANK_COMMON, published_blank_);
    const FarPtr code = mem.program_block(frames_.back().prog->element);
    // For a line stop, at is the offset of the opcode, so the pointer lies one byte behind it:
    // opcode offset 40 gives the block's start plus 41. Without a code block the pointer is 0.
    mem.put_far(state + STATE_IP, code ? code + static_cast<FarPtr>(at + 1) : 0);
}

// Reads the variables back, frees what publish_stop() allocated, and resets the stop's state.
// Locals are found again by their index, so frames and their locals must not change in number
// between the two calls.
void Run::collect_stop() {
    EngineMemory& mem = engine_.memory();
    Session* s = engine_.session(session_);
    for (std::size_t i = 0; i < published_.size() && i < frames_.size(); ++i) {
        auto& locals = frames_[i].locals;
        for (std::size_t n = 0; n < locals.size(); ++n)
            read_value(mem, published_[i].locals + static_cast<FarPtr>(kDescSize * n), locals[n]);
        for (const auto& [name, values] : published_[i].commons) {
            // Without a session there is nowhere to put the commons, but the locals and the blank
            // common are still read back.
            if (!s) break;
            auto& area = s->commons[name];
            for (std::size_t n = 0; n < std::min(area.size(), kMaxLocals); ++n)
                read_value(mem, values + static_cast<FarPtr>(kDescSize * n), area[n]);
        }
    }
    if (published_blank_)
        for (std::size_t n = 0; n < std::min(blank_.size(), kMaxLocals); ++n)
            read_value(mem, published_blank_ + static_cast<FarPtr>(kDescSize * n), blank_[n]);
    // The descriptors own their texts: free those, then the blocks.
    for (FarPtr d : stop_descs_) mem.clear(d);
    for (FarPtr b : stop_blocks_) mem.arena().free(b);
    stop_descs_.clear();
    stop_blocks_.clear();
    const FarPtr state = mem.state();
    // Zeroed so that the engine's state does not go on pointing into blocks that were just freed.
    for (std::size_t off : {STATE_CALL, STATE_FRAME, STATE_BLANK_COMMON, STATE_IP})
        mem.put_far(state + static_cast<FarPtr>(off), 0);
    published_.clear();
    published_blank_ = 0;
}

namespace {

// The error text of a stop (context entry 173): two bytes, then the code and
// each argument closed by a zero byte (a zero inside one would end it early,
// so it is cut there).
std::string error_record(const std::string& code, const std::vector<std::string>& args) {
    // The length is given because a plain literal would end at its first zero byte and yield an
    // empty string. Code RT015 with the argument "ab" makes 11 bytes: two zeros, RT015, a zero,
    // ab, a zero.
    std::string out("\0\0", 2);
    auto add = [&](const std::string& part) {
        out += part.substr(0, part.find('\0'));
        out.push_back('\0');
    };
    add(code);
    for (const std::string& a : args) add(a);
    return out;
}

}  // namespace

// Runs the debugger once on an error that is about to fail the request. It returns to step() in
// any case, which then reports the original error. If no frame was entered yet there is nothing to
// show, so it does nothing.
void Run::error_stop(const std::string& code, const std::vector<std::string>& args) {
    if (frames_.empty() || !debugging_ || !engine_.debugger() || !engine_.debugger_enabled())
        return;
    EngineMemory& mem = engine_.memory();
    auto mark = [&](char c) {
        std::string control = mem.control();
        // A shorter control text is padded with zeros, so that positions 3 and 4 exist before they
        // are written.
        if (control.size() < 5) control.resize(5, '0');
        control[3] = control[4] = c;
        mem.set_control(control);
    };
    try {
        // The stand-in's runtime errors are all fatal: the statement cannot go on.
        mark('1');
        mem.set_string(mem.context_entry(CTX_ERROR), error_record(code, args));
        const Frame& f = frames_.back();
        // The failing instruction may already have read operands, so this offset need not be that
        // of its opcode. The test for 0 keeps the subtraction from wrapping around.
        publish_stop(f.pc > 0 ? f.pc - 1 : 0);
        const int answer = engine_.debugger()();
        collect_stop();
        if (answer == 1) debugging_ = false;
    } catch (...) {
        // The request fails with the error all the same.
    }
    // The error text and the marks are taken back even if the debugger or the publishing threw;
    // left set, the two marks would read as an abort at the next stop in line().
    mem.set_string(mem.context_entry(CTX_ERROR), "");
    mark('0');
}

// Runs one slice and turns the exceptions caught here into Failed events. Done leaves no frame,
// and execute() needs one, so a run must not be stepped again after Done or Failed.
RunEvent Run::step(int budget) {
    try {
        // Moving from entry_ leaves it null, so the program is entered once and later steps go
        // straight to execute().
        if (entry_) enter(std::move(entry_), std::move(entry_args_));
        return execute(budget);
    } catch (const RuntimeError& e) {
        if (e.stops) error_stop(e.code, e.args);
        // The throw did not remove any frames, so the last one still names the program and line of
        // the error. It is null when entering the first program failed.
        const Frame* f = frames_.empty() ? nullptr : &frames_.back();
        const std::string where =
            f ? " in " + f->prog->program.name + " line " + std::to_string(f->line) : "";
        return {RunEvent::Failed,
                "Runtime error" + where + ": " + runtime_error_message(e.code, e.args),
                {}};
    } catch (const ProcError& e) {
        return {RunEvent::Failed, e.text, {}};
    } catch (const StoreError& e) {
        return {RunEvent::Failed, e.text, {}};
    } catch (const CompileError& e) {
        return {RunEvent::Failed,
                "Compile error in line " + std::to_string(e.line) + ": " + e.text,
                {}};
    } catch (const std::exception& e) {
        // Engine memory exhausted and the like: the request fails, the engine goes on.
        return {RunEvent::Failed, std::string("Engine error: ") + e.what(), {}};
    }
}

// The instruction loop. A budget of 0 or less returns Continue without running anything. Most
// instructions go on to the next round, while output, callback, failure and the outermost return
// leave early and give up the rest of the budget.
RunEvent Run::execute(int budget) {
    if (waiting_) error("RT022");
    while (budget-- > 0) {
        // Fetched anew each round, because entering or leaving a program changes the vector and
        // can leave this reference dangling. No case may use f after such a change.
        Frame& f = frames_.back();
        if (f.prog->stale) error("RT008", {f.prog->program.name});
        std::size_t len = 0;
        // The code is looked up for each instruction, so no pointer into engine memory is kept
        // across a native procedure or a debugger stop.
        const std::uint8_t* code = engine_.memory().program_code(f.prog->element, len);
        if (!code) error("RT009");
        // Must precede each read from the code: with 20 bytes and the counter at 18, two more
        // bytes are allowed and three raise RT010.
        auto need = [&](std::size_t n) {
            if (f.pc + n > len) error("RT010");
        };
        auto u8 = [&]() {
            need(1);
            return code[f.pc++];
        };
        auto u16 = [&]() {
            need(2);
            const std::uint16_t v = static_cast<std::uint16_t>(code[f.pc] | (code[f.pc + 1] << 8));
            f.pc += 2;
            return v;
        };
        if (stack_.size() > kMaxStack) error("RT011");
        const std::uint8_t op = u8();
        switch (op) {
            case OP_LINE:
            case OP_BREAK: {
                // The opcode has just been read, so it lies one byte back; u16() then moves the
                // counter past the line number.
                const std::size_t at = f.pc - 1;
                const std::uint16_t number = u16();
                line(number, op == OP_BREAK, at);
            } break;
            case OP_NUM: {
                need(8);
                double d;
                // Copied bytewise because the eight bytes need not be aligned for a double in the
                // code.
                std::memcpy(&d, code + f.pc, 8);
                f.pc += 8;
                stack_.push_back(Value::of(d));
                break;
            }
            case OP_STR: {
                // The explicit length lets a literal contain zero bytes.
                const std::uint16_t n = u16();
                need(n);
                stack_.push_back(
                    Value::of(std::string(reinterpret_cast<const char*>(code + f.pc), n)));
                f.pc += n;
                break;
            }
            case OP_LOADL: {
                const std::uint16_t s = u16();
                if (s >= f.locals.size()) error("RT012");
                stack_.push_back(f.locals[s]);
                break;
            }
            case OP_STOREL: {
                const std::uint16_t s = u16();
                if (s >= f.locals.size()) error("RT012");
                f.locals[s] = pop();
                break;
            }
            case OP_LOADC: {
                const std::uint16_t b = u16(), i = u16();
                stack_.push_back(common(b, i));
                break;
            }
            case OP_STOREC: {
                // The block comes before the index in the code; the two declarations are evaluated
                // from left to right, so they read the operands in that order.
                const std::uint16_t b = u16(), i = u16();
                Value v = pop();
                common(b, i) = std::move(v);
                break;
            }
            case OP_EXTRACT:
            case OP_REPLACE: {
                // The stack holds the array, then its positions, then for a replacement the new
                // text on top, so they are popped in reverse. With depth 2 and positions 3 and 1,
                // p becomes 3, 1, 0; levels not given stay 0.
                const int depth = u8();
                if (depth < 1 || depth > 3) error("RT010");
                Value with;
                if (op == OP_REPLACE) with = pop();
                int p[3] = {0, 0, 0};
                for (int i = depth - 1; i >= 0; --i) {
                    p[i] = position(pop());
                    if (p[i] < 0) error("RT013");
                }
                const std::string array = pop().str();
                if (op == OP_EXTRACT) {
                    stack_.push_back(Value::of(extract(array, p[0], p[1], p[2])));
                } else {
                    // Only the first position is refused at 0, since the lower ones are 0 whenever
                    // they are left out.
                    if (p[0] == 0) error("RT014");
                    stack_.push_back(Value::of(replace(array, p[0], p[1], p[2], with.str())));
                }
                break;
            }
            case OP_ADD:
            case OP_SUB:
            case OP_MUL:
            case OP_DIV: {
                // The right operand was pushed last and so comes off first. Swapping the two would
                // turn 7 - 2 into 2 - 7.
                const Value b = pop(), a = pop();
                // Empty text is let through as an operand; any other text that is not numeric
                // raises RT015 with that text.
                if (!a.numeric() && !a.str().empty()) error("RT015", {a.str()});
                if (!b.numeric() && !b.str().empty()) error("RT015", {b.str()});
                const double x = a.num(), y = b.num();
                double r = 0;
                if (op == OP_ADD) r = x + y;
                if (op == OP_SUB) r = x - y;
                if (op == OP_MUL) r = x * y;
                if (op == OP_DIV) {
                    if (y == 0) error("RT016");
                    r = x / y;
                }
                stack_.push_back(Value::of(r));
                break;
            }
            case OP_CAT: {
                const Value b = pop(), a = pop();
                std::string s = a.str();
                const std::string t = b.str();
                // Tested before joining, so the oversized text is never built. Exactly 16 MiB is
                // still allowed.
                if (s.size() + t.size() > kMaxText) error("RT017");
                stack_.push_back(Value::of(s + t));
                break;
            }
            case OP_NEG:
                stack_.push_back(Value::of(-pop().num()));
                break;
            case OP_EQ:
            case OP_NE:
            case OP_LT:
            case OP_GT:
            case OP_LE:
            case OP_GE: {
                const Value b = pop(), a = pop();
                const int c = compare(a, b);
                bool r = false;
                if (op == OP_EQ) r = c == 0;
                if (op == OP_NE) r = c != 0;
                if (op == OP_LT) r = c < 0;
                if (op == OP_GT) r = c > 0;
                if (op == OP_LE) r = c <= 0;
                if (op == OP_GE) r = c >= 0;
                stack_.push_back(Value::of(r ? 1.0 : 0.0));
                break;
            }
            case OP_AND:
            case OP_OR: {
                // Both operands are popped before they are combined, so the stack stays balanced
                // whatever the first one is; there is no short circuit.
                const bool b = pop().truth(), a = pop().truth();
                stack_.push_back(Value::of((op == OP_AND ? (a && b) : (a || b)) ? 1.0 : 0.0));
                break;
            }
            case OP_NOT:
                stack_.push_back(Value::of(pop().truth() ? 0.0 : 1.0));
                break;
            case OP_JMP: {
                const std::uint16_t t = u16();
                // Targets are absolute offsets into the code. Jumping back is allowed, and an
                // endless loop still hands control back when the budget runs out.
                if (t >= len) error("RT010");
                f.pc = t;
                break;
            }
            case OP_JF: {
                const std::uint16_t t = u16();
                // Checked even when the jump is not taken, so a damaged target is found at once.
                if (t >= len) error("RT010");
                if (!pop().truth()) f.pc = t;
                break;
            }
            case OP_CALL:
            case OP_CALLI: {
                const int argc = u8();
                std::string name;
                // A direct call has its name in the code, behind a length byte. An indirect call
                // has it on the stack below the arguments, so it can be popped only after them.
                if (op == OP_CALL) {
                    const int n = u8();
                    need(static_cast<std::size_t>(n));
                    name.assign(reinterpret_cast<const char*>(code + f.pc),
                                static_cast<std::size_t>(n));
                    f.pc += static_cast<std::size_t>(n);
                }
                std::vector<Value> args(static_cast<std::size_t>(argc));
                for (int i = argc - 1; i >= 0; --i) args[static_cast<std::size_t>(i)] = pop();
                if (op == OP_CALLI) {
                    name = pop().str();
                    for (char& ch : name)
                        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
                    // 255 is also the longest name that the length byte of a direct call can
                    // express.
                    if (name.empty() || name.size() > 255) error("RT018", {name});
                }
                // Native procedures are looked up first, so one hides a program of the same name.
                // It runs to its end within this single instruction, whatever the budget.
                if (const NativeProc* native = engine_.native(name)) {
                    Session* s = engine_.session(session_);
                    if (!s) error("RT005");
                    NativeCall call{engine_, *s, {}, {}};
                    for (auto& a : args) call.args.push_back(a.str());
                    (*native)(call);
                    // The results become one value, as with a program that returns several, so the
                    // calling code need not know which kind it called.
                    stack_.push_back(Value::of(engine::join(call.results, engine::FIELD_MARK)));
                    break;
                }
                auto prog = engine_.program(name);
                if (!prog) error("RT019", {name});
                // The callee starts in the next round, and its return pushes the call's value.
                enter(std::move(prog), std::move(args));
                break;
            }
            case OP_CALLBACK: {
                const char letter = static_cast<char>(u8());
                const int argc = u8();
                std::vector<std::string> args(static_cast<std::size_t>(argc));
                for (int i = argc - 1; i >= 0; --i) args[static_cast<std::size_t>(i)] = pop().str();
                std::string text = "$";
                // With | for the mark and one argument a, E sends "$U|GET_EVENT|a", B sends
                // "$B||a", and another letter X sends "$X|a".
                if (letter == 'E') {
                    text += "U";
                    text += engine::PART_MARK;
                    text += "GET_EVENT";
                } else {
                    text += letter;
                    if (letter == 'B') text += engine::PART_MARK;  // the unused first part
                }
                for (const auto& a : args) {
                    text += engine::PART_MARK;
                    text += a;
                }
                // Until reply() clears this, another step fails with RT022 rather than running on
                // without the callback's value.
                waiting_ = true;
                return {RunEvent::Callback, std::move(text), {}};
            }
            case OP_BUILTIN: {
                const int id = u8();
                const int argc = u8();
                std::vector<Value> a(static_cast<std::size_t>(argc));
                for (int i = argc - 1; i >= 0; --i) a[static_cast<std::size_t>(i)] = pop();
                auto mark = [&](const Value& v) {
                    const std::string s = v.str();
                    if (s.size() != 1) error("RT020");
                    return s[0];
                };
                switch (id) {
                    case BI_LEN:
                        stack_.push_back(Value::of(static_cast<double>(a[0].str().size())));
                        break;
                    case BI_DCOUNT: {
                        const std::string s = a[0].str();
                        // Empty text counts as 0 parts, and its separator is then not checked.
                        stack_.push_back(Value::of(
                            s.empty() ? 0.0
                                      : static_cast<double>(engine::count_parts(s, mark(a[1])))));
                        break;
                    }
                    case BI_UPCASE: {
                        std::string s = a[0].str();
                        for (char& c : s)
                            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
                        stack_.push_back(Value::of(std::move(s)));
                        break;
                    }
                    case BI_FIELD: {
                        const int n = position(a[2]);
                        if (n < 0) error("RT021");
                        // The copy is made within the same expression, while the temporary text
                        // that the field may refer to still exists.
                        stack_.push_back(Value::of(std::string(
                            engine::field(a[0].str(), mark(a[1]), static_cast<std::size_t>(n)))));
                        break;
                    }
                    case BI_NUM:
                        stack_.push_back(Value::of(a[0].numeric() ? 1.0 : 0.0));
                        break;
                    case BI_TRIM: {
                        std::string s = a[0].str();
                        const auto b = s.find_first_not_of(' ');
                        const auto e = s.find_last_not_of(' ');
                        // Trims the outer spaces only: "  a b " has its first other character at 2
                        // and its last at 4, which gives "a b". A text of nothing but spaces has
                        // neither and becomes empty.
                        stack_.push_back(Value::of(
                            b == std::string::npos ? std::string() : s.substr(b, e - b + 1)));
                        break;
                    }
                    default:
                        error("RT010");
                }
                break;
            }
            case OP_PRINT:
                return {RunEvent::Output, pop().str(), {}};
            case OP_FAIL:
                // A failure the program asks for itself is returned directly, so error_stop() does
                // not show it to the debugger.
                return {RunEvent::Failed, pop().str(), {}};
            case OP_POP:
                pop();
                break;
            case OP_RET: {
                const int n = u8();
                std::vector<Value> values(static_cast<std::size_t>(n));
                for (int i = n - 1; i >= 0; --i) values[static_cast<std::size_t>(i)] = pop();
                // Drops what the callee left behind, after its return values were taken. With base
                // 3, height 6 and one value returned, the stack goes to 5, then 3, then 4 with the
                // result.
                stack_.resize(f.base);
                frames_.pop_back();
                if (frames_.empty()) {
                    RunEvent done{RunEvent::Done, {}, {}};
                    for (auto& v : values) done.values.push_back(v.str());
                    return done;
                }
                // A single value is passed on as it is, so a number stays a number. With several
                // or none, the joined text is pushed, so a call leaves exactly one value.
                if (values.size() == 1) {
                    stack_.push_back(std::move(values[0]));
                } else {
                    // A call's value holds every value returned, at FIELD_MARK.
                    std::vector<std::string> texts;
                    for (const auto& v : values) texts.push_back(v.str());
                    stack_.push_back(Value::of(engine::join(texts, engine::FIELD_MARK)));
                }
                Frame& caller = frames_.back();
                // Engine memory still names the callee, so the caller's name, line and depth are
                // put back.
                engine_.memory().set_current(caller.prog->program.name, caller.line,
                                             static_cast<int>(frames_.size()));
                break;
            }
            default:
                error("RT023", {std::to_string(op)});
        }
    }
    return {RunEvent::Continue, {}, {}};
}

}  // namespace engine
