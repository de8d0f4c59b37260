// Engine access: stop snapshot, debug control string, routines called by name,
// programs, the call chain and variables, read through BIG.
#include "hlvapi.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "assert_failed.h"
#include "qv/marks.h"
#include "win/global_lock.h"
#include "win/kernel.h"
#include "win/message_box.h"

namespace hlv {

namespace {

// Offsets of the engine state block.
constexpr FARPTR kStackTop = 342, kCall = 346, kBlankCommon = 350, kContext = 354, kFrame = 358,
                 kIp = 364, kStepDepth = 402, kStepLevel = 404;
// Size in bytes of one descriptor, the engine's 16-byte value cell. Its first word is the type.
// For type 2 the length is at +2 and a far pointer to the bytes at +4; type 5 holds a long at +8,
// and type 0 a far pointer to another descriptor at +8.
constexpr FARPTR kDesc = 16;
constexpr std::uint8_t kFieldMark = 0xFE;
// Context entries used here.
constexpr int kLoadedNames = 11, kObjectCode = 12, kProcName = 36, kLine = 37, kResult = 39,
              kControl = 50, kApplication = 103, kError = 173;

// Far address of the engine state block. It is 0 until ReadStopState or SetDebuggerEnabled fetches
// it, and context(), stack_top() and activation() then give 0 as well.
FARPTR g_state = 0;
// Taken by ReadStopState and kept until its next call, so SaveStepDepth and SaveStepLevel store
// the values of the stop and not values read later.
win::WORD g_stop_depth = 0, g_stop_level = 0;
bool g_enabled = true;

std::uint16_t get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// Low byte first: 78 56 34 12 gives 0x12345678. The top byte is widened to unsigned before its
// shift, because a value of 0x80 or more shifted by 24 would not fit a signed int.
std::uint32_t get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) |
           (static_cast<std::uint32_t>(p[3]) << 24);
}

// A far pointer stored at a far address; 0 when the address cannot be read.
FARPTR far_at(FARPTR at) {
    const std::uint8_t* p = EngineBytes(at, 4);
    return p ? get32(p) : 0;
}
std::uint16_t word_at(FARPTR at) {
    const std::uint8_t* p = EngineBytes(at, 2);
    return p ? get16(p) : 0;
}
void put_word(FARPTR at, std::uint16_t v) {
    if (std::uint8_t* p = EngineBytes(at, 2)) {
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
    }
}

FARPTR context() {
    return g_state ? far_at(g_state + kContext) : 0;
}
// Entries are numbered from 1, so entry 37 starts 36 * 16 = 576 bytes into the context. Gives 0
// while there is no context.
FARPTR entry(int n) {
    const FARPTR c = context();
    return c ? c + kDesc * static_cast<FARPTR>(n - 1) : 0;
}

// The bytes of a string descriptor (not terminated); null with length 0 when
// it is not a readable string.
const std::uint8_t* string_bytes(FARPTR desc, win::WORD* length) {
    *length = 0;
    const std::uint8_t* d = EngineBytes(desc, kDesc);
    if (!d || get16(d) != 2) return nullptr;
    const win::WORD n = get16(d + 2);
    // An empty string returns a non-null pointer with length 0, which lets callers tell it from a
    // descriptor that is no string.
    if (n == 0) return reinterpret_cast<const std::uint8_t*>("");
    const std::uint8_t* bytes = EngineBytes(get32(d + 4), n);
    if (bytes) *length = n;
    return bytes;
}

// A number read from a descriptor: long as it is, double truncated.
std::int32_t number_of(FARPTR desc) {
    const FARPTR n = desc ? BIGGETNUMBER(desc) : 0;
    const std::uint8_t* d = EngineBytes(n, kDesc);
    if (!d) return 0;
    // Type 5 carries a long; any other type that comes back is read as a double from the same
    // offset 8.
    if (get16(d) == 5) return static_cast<std::int32_t>(get32(d + 8));
    double v = 0;
    std::memcpy(&v, d + 8, 8);
    // The bounds apply before truncation: -2147483648.5 still passes and becomes -2147483648. NaN,
    // infinities and values out of range give 0, since converting them to a 32-bit integer would
    // be undefined.
    if (!std::isfinite(v) || v >= 2147483648.0 || v <= -2147483649.0) return 0;
    return static_cast<std::int32_t>(std::trunc(v));
}

// The control string's bytes (writable), its length in *length.
std::uint8_t* control_bytes(win::WORD* length) {
    // The pointer leads into the engine's own string, so what write_control stores there changes
    // the engine's copy in place.
    return const_cast<std::uint8_t*>(string_bytes(entry(kControl), length));
}

// Writes the positions of the control string; '-' leaves one unchanged.
void write_control(const char* positions) {
    win::WORD n = 0;
    std::uint8_t* c = control_bytes(&n);
    if (!c) return;
    // The five characters go to string positions 0, 1, 3, 4 and 5; position 2 is never written.
    // "00110" therefore puts '1' at positions 3 and 4. Positions beyond the string's end are
    // skipped, so the string never grows.
    static constexpr int kPos[5] = {0, 1, 3, 4, 5};
    for (int i = 0; i < 5; ++i)
        if (positions[i] != '-' && kPos[i] < n)
            c[kPos[i]] = static_cast<std::uint8_t>(positions[i]);
}

FARPTR stack_top() {
    return g_state ? far_at(g_state + kStackTop) : 0;
}
void set_stack_top(FARPTR top) {
    if (std::uint8_t* p = EngineBytes(g_state + kStackTop, 4)) std::memcpy(p, &top, 4);
}

// Argument pushes onto the engine's argument stack.
void push_string(const std::uint8_t* bytes, win::WORD length, bool skip_empty_bytes) {
    // The argument is built in the cell at the current top, and the top moves up by one descriptor
    // only afterwards. Pushes must therefore run in argument order, directly before the
    // BIGCALLBYNAME that uses them.
    const FARPTR top = stack_top();
    BIGMAKESTRING(top, length);
    if (!(skip_empty_bytes && length == 0)) BIGPUTBYTES(top, 0, bytes, length);
    set_stack_top(top + kDesc);
}
void push_text(const char* text, bool skip_empty_bytes = false) {
    // A null text is pushed as an empty string, and a text over 65535 bytes is cut there because
    // the length is a 16-bit word.
    const std::size_t n = text ? std::strlen(text) : 0;
    push_string(reinterpret_cast<const std::uint8_t*>(text ? text : ""),
                static_cast<win::WORD>(n > 0xFFFF ? 0xFFFF : n), skip_empty_bytes);
}
void push_long(win::LONG v) {
    const FARPTR top = stack_top();
    BIGSTORELONG(top, v);
    set_stack_top(top + kDesc);
}

// The result text of the last call (context entry 39).
const std::uint8_t* result_text(win::WORD* length) {
    return string_bytes(entry(kResult), length);
}

// Follows a reference at most twice.
FARPTR follow(FARPTR desc) {
    // The fixed limit keeps a descriptor that refers to itself from looping forever. An unreadable
    // descriptor is returned unchanged, so callers still have to check the result with
    // EngineBytes.
    for (int i = 0; i < 2 && desc; ++i) {
        const std::uint8_t* d = EngineBytes(desc, kDesc);
        if (!d || get16(d) != 0) break;
        desc = get32(d + 8);
    }
    return desc;
}

// The current activation (call record +4), or 0.
FARPTR activation() {
    const FARPTR call = g_state ? far_at(g_state + kCall) : 0;
    return call ? far_at(call + 4) : 0;
}

}  // namespace

std::uint8_t* EngineBytes(FARPTR p, win::DWORD length) {
    if (!p) return nullptr;
    // A length of 0 is checked as 1 byte, so the address itself is still tested when a string or
    // block is empty.
    return static_cast<std::uint8_t*>(BIGADDRESS(p, length ? length : 1));
}

// Stop snapshot.

void ReadStopState() {
    // The state address has to be fetched first, because entry() and activation() below both start
    // from it.
    g_state = BIGGETENGINESTATE();
    g_stop_depth =
        static_cast<win::WORD>(static_cast<std::uint32_t>(number_of(entry(kLine))) >> 16);
    const FARPTR act = activation();
    g_stop_level = act ? word_at(act + 24) : 0;
}
win::WORD GetStopDepth() {
    return g_stop_depth;
}
win::WORD GetStopLevel() {
    return g_stop_level;
}
void SaveStepDepth() {
    if (g_state) put_word(g_state + kStepDepth, g_stop_depth);
}
void SaveStepLevel() {
    if (g_state) put_word(g_state + kStepLevel, g_stop_level);
}
// Takes the low word of entry 37 less one. When the entry cannot be read the number is 0 and the
// result is -1.
std::int16_t GetCurrentLine() {
    return static_cast<std::int16_t>(
        (static_cast<std::uint32_t>(number_of(entry(kLine))) & 0xFFFF) - 1);
}
// Returns a pointer into engine memory: it is not terminated, its length comes back separately,
// and the caller must not free it.
const std::uint8_t* GetProcName(win::WORD* length) {
    return string_bytes(entry(kProcName), length);
}
std::uint8_t GetLastOpcode() {
    // Reads the byte just before the address stored at kIp. A result of 0 can also mean that the
    // address could not be read.
    const FARPTR ip = g_state ? far_at(g_state + kIp) : 0;
    const std::uint8_t* p = ip ? EngineBytes(ip - 1, 1) : nullptr;
    return p ? *p : 0;
}
char* GetAppId(win::WORD* length) {
    win::WORD n = 0;
    const std::uint8_t* text = string_bytes(entry(kApplication), &n);
    *length = n;
    // The block is zero-filled, so the copy is terminated wherever it stops. It ends at the first
    // 0xFE byte, while *length keeps the length of the whole entry and can be larger than the
    // returned text. The caller releases the block with FreeLocked.
    char* out = static_cast<char*>(AllocLocked(static_cast<win::DWORD>(n) + 1));
    if (!out) return nullptr;
    for (win::WORD i = 0; text && i < n && text[i] != kFieldMark; ++i)
        out[i] = static_cast<char>(text[i]);
    return out;
}
const std::uint8_t* GetErrorArgs() {
    win::WORD n = 0;
    const std::uint8_t* text = string_bytes(entry(kError), &n);
    // The first two bytes of the entry are skipped. GetErrorArgsLength applies the same limit, so
    // a null pointer here goes with a length of 0 there.
    return text && n > 2 ? text + 2 : nullptr;
}
win::WORD GetErrorArgsLength() {
    win::WORD n = 0;
    string_bytes(entry(kError), &n);
    return n > 2 ? static_cast<win::WORD>(n - 2) : 0;
}

// Debug control string.

win::WORD ReadControlBits() {
    win::WORD n = 0;
    const std::uint8_t* c = control_bytes(&n);
    if (!c) return 0;
    // A '1' at string position p sets bit 1 << p: "000110" has it at positions 3 and 4 and gives
    // 0x08 | 0x10 = 0x18. Positions 1 and 2 are not reported, and a short string simply leaves its
    // missing bits clear.
    win::WORD bits = 0;
    if (n > 0 && c[0] == '1') bits |= STOP_BREAK;
    if (n > 3 && c[3] == '1') bits |= STOP_ERROR;
    if (n > 4 && c[4] == '1') bits |= STOP_FATAL;
    if (n > 5 && c[5] == '1') bits |= STOP_CHANGED;
    return bits;
}
void ResetControl() {
    write_control("00000");
}
void ControlAbort() {
    write_control("00110");
}
void ControlTrace() {
    // The closing '-' keeps position 5, the one read as STOP_CHANGED. Tracing and stepping over
    // differ only in the '1' or '2' at position 1.
    write_control("0100-");
}
void ControlStepOver() {
    write_control("0200-");
}
void ControlBreak() {
    write_control("1000-");
}

// Engine routines called by name.

win::HGLOBAL LoadRecord(const char* key, win::WORD* length) {
    if (!g_state) return 0;
    push_text(key);
    BIGCALLBYNAME("HLV_LOADREC", 1);
    win::WORD n = 0;
    const std::uint8_t* text = result_text(&n);
    if (!text || n == 0) return 0;
    // The result is copied into a block of its own because entry 39 is reused by later calls and
    // by DescToText. The caller owns the handle; *length is set only on success.
    const win::HGLOBAL h =
        win::new_text_block(std::string_view(reinterpret_cast<const char*>(text), n));
    if (!h) return 0;
    *length = n;
    return h;
}

// Pushes the command, the result flag, the argument count and then the arguments, so the engine
// sees count + 3 values. Null arguments go as empty strings. With want_result set the caller gets
// a terminated copy to release with FreeLocked, empty when the result is no string; null means no
// result was wanted, no engine state or no memory.
char* CallDebugProc(const char* command, std::int16_t want_result, std::int16_t count,
                    const char* const* args) {
    if (!g_state) return nullptr;
    const FARPTR before = stack_top();
    push_text(command, true);
    push_long(want_result);
    push_long(count);
    for (int i = 0; i < count; ++i) push_text(args ? args[i] : nullptr, true);
    BIGCALLBYNAME("HLVDEBUGPROC", static_cast<win::WORD>(count + 3));
    // The call is expected to take all its arguments off the stack; a top that differs from the
    // one before the pushes is signalled with a beep.
    if (stack_top() != before) win::MessageBeep(0);
    if (!want_result) return nullptr;
    win::WORD n = 0;
    const std::uint8_t* text = result_text(&n);
    char* out = static_cast<char*>(AllocLocked(static_cast<win::DWORD>(n) + 1));
    if (out && text) std::memcpy(out, text, n);
    return out;
}

void SetDebuggerEnabled(std::int16_t flag) {
    g_enabled = flag != 0;
    // This can run before the first stop, so the state address is fetched here if needed. The flag
    // is already recorded for DebuggerEnabled even when no engine state is available.
    if (!g_state) g_state = BIGGETENGINESTATE();
    if (!g_state) return;
    push_long(23);
    push_long(flag);
    push_text("");
    push_text("");
    BIGCALLBYNAME("HLV_SET_ENV", 4);
}
bool DebuggerEnabled() {
    return g_enabled;
}

FARPTR GetProgramCode(const std::uint8_t* name, win::WORD name_length, win::WORD* code_length) {
    *code_length = 0;
    win::WORD position = 0, offset = 0;
    // A name missing from the loaded list is passed to RTP27 and looked up once more; a second
    // miss gives 0.
    if (!FindLoadedProgram(name, name_length, &position, &offset)) {
        push_string(name, name_length, false);
        BIGCALLBYNAME("RTP27", 1);
        if (!FindLoadedProgram(name, name_length, &position, &offset)) return 0;
    }
    const win::WORD subs[2] = {position, offset};
    const FARPTR element = BIGGETELEMENT(entry(kObjectCode), subs);
    const std::uint8_t* d = EngineBytes(element, kDesc);
    if (!d || get16(d) != 2) return 0;
    const FARPTR code = get32(d + 4);
    if (!EngineBytes(code, get16(d + 2))) return 0;
    *code_length = get16(d + 2);
    return code;
}

int ReplaceVariable(const tagVARREFREC* ref, win::WORD sub1, win::WORD sub2, win::WORD sub3,
                    const std::uint8_t* value, win::WORD value_length) {
    // The engine takes the variable as a reference to its descriptor: a copy of
    // the value could not tell it which variable to change.
    const FARPTR top = stack_top();
    BIGMAKESTRING(top, 0);
    if (std::uint8_t* slot = EngineBytes(top, kDesc)) {
        const FARPTR target = GetVariableDesc(ref);
        // Clearing the cell sets its type word to 0, which together with the far pointer at +8
        // forms the reference that follow() recognises. If ref->type is 4, the target is the
        // element at ref->row and ref->column.
        std::memset(slot, 0, kDesc);
        std::memcpy(slot + 8, &target, 4);
    }
    set_stack_top(top + kDesc);
    push_long(sub1);
    push_long(sub2);
    push_long(sub3);
    push_string(value, value_length, false);
    BIGCALLBYNAME("HLV_REPLACEOP", 5);
    return 1;
}

int ReplaceProperty(const char* ref, std::int16_t sub1, std::int16_t sub2, std::int16_t sub3,
                    const char* value) {
    // The subscripts travel as text. These strings must outlive the call, since args holds only
    // pointers into them.
    const std::string s1 = std::to_string(sub1), s2 = std::to_string(sub2),
                      s3 = std::to_string(sub3);
    const char* args[5] = {ref, s1.c_str(), s2.c_str(), s3.c_str(), value};
    CallDebugProc("HLV_REPLACE_PROPERTY", 0, 5, args);
    return 0;
}

// Programs and the call chain.

int FindLoadedProgram(const std::uint8_t* name, win::WORD length, win::WORD* position,
                      win::WORD* offset) {
    win::WORD total = 0;
    const std::uint8_t* text = string_bytes(entry(kLoadedNames), &total);
    if (!text || !name || length == 0) return 0;
    // Each entry is a length byte, the name and one separator byte. In 03 FOO FE 02 AB FE, a
    // search for AB skips 3 + 2 = 5 bytes and finds position 2, offset 5. A name matches only if
    // at least one byte follows it, so the walk cannot read past the list.
    std::size_t remaining = total, at = 0;
    for (win::WORD pos = 1;; ++pos) {
        if (remaining == 0) return 0;
        const std::size_t d = text[at];
        if (d + 1 >= remaining) return 0;
        // Length and last byte are compared first, which avoids the full comparison for most names
        // that differ.
        if (d == length && text[at + d] == name[length - 1] &&
            BIGCOMPAREBYTES(text + at + 1, name, length)) {
            *position = pos;
            *offset = static_cast<win::WORD>(at);
            return 1;
        }
        if (d + 2 > remaining) return 0;
        remaining -= d + 2;
        at += d + 2;
    }
}

FARPTR GetCurrentCode(win::WORD* length) {
    *length = 0;
    const FARPTR act = activation();
    const FARPTR prog = act ? far_at(act + 4) : 0;
    const std::uint8_t* d = EngineBytes(prog, kDesc);
    if (!d) return 0;
    const FARPTR code = get32(d + 4);
    if (!EngineBytes(code, get16(d + 2))) return 0;
    *length = get16(d + 2);
    return code;
}

win::WORD GetLocalCount() {
    win::WORD n = 0;
    const FARPTR code = GetCurrentCode(&n);
    // The count is the word at bytes 1 and 2 of the code, hence the minimum of three bytes.
    return code && n >= 3 ? word_at(code + 1) : 0;
}

// Walks from the current activation outwards and packs each program name as a length byte plus its
// characters, innermost first. The caller frees the block. A chain without names gives a valid
// block with *total 0, while 0 means failure.
win::HGLOBAL GetCallChainNames(win::WORD* total) {
    *total = 0;
    win::HGLOBAL h = win::GlobalAlloc(win::GMEM_MOVEABLE, 1);
    if (!h) return 0;
    win::WORD names_length = 0;
    const std::uint8_t* names = string_bytes(entry(kLoadedNames), &names_length);
    const std::uint8_t* array = EngineBytes(entry(kObjectCode), kDesc);
    const FARPTR data = array ? get32(array + 4) : 0;
    win::WORD filled = 0;
    std::set<FARPTR> seen;
    for (FARPTR act = activation(); act;) {
        const FARPTR caller = far_at(act);
        // An activation without a caller ends the walk, and its own name is not added.
        if (!caller) break;
        // A chain that comes back to an activation never ends: refused.
        if (!seen.insert(act).second) {
            win::GlobalFree(h);
            return 0;
        }
        const FARPTR prog = far_at(act + 4);
        // The program must be a descriptor inside the object code array, in the same segment and
        // not before its start. Otherwise the walk stops and keeps the names found so far.
        if ((prog >> 16) != (data >> 16) || prog < data || !names) break;
        // The distance in descriptors is the program's number in the name list: 48 bytes in is
        // element 3, so the search below is asked for field mark 2 and the name's length byte
        // follows that mark. Element 0 has no name.
        const win::WORD element = static_cast<win::WORD>((prog - data) / kDesc);
        if (element == 0) break;
        const win::WORD field =
            BIGFINDFIELD(names, qv::FIELD_MARK, names_length, static_cast<win::WORD>(element - 1));
        if (field > names_length) {
            win::GlobalFree(h);
            return 0;
        }
        if (field == names_length) break;
        const win::WORD at = field == 0 ? 0 : static_cast<win::WORD>(field + 1);
        if (at >= names_length || at + 1u + names[at] > names_length) {
            win::GlobalFree(h);
            return 0;
        }
        const win::WORD len = names[at];
        // The total must fit a 16-bit word. One byte more than is written gets reserved: a name of
        // 5 characters adds 6 bytes but asks for filled + 7.
        if (filled + len + 2u > 0xFFFF) {
            win::GlobalFree(h);
            return 0;
        }
        const win::HGLOBAL bigger = win::GlobalReAlloc(h, filled + len + 2u, win::GMEM_MOVEABLE);
        // A failed GlobalReAlloc leaves the old block valid, so it still has to be freed here.
        if (!bigger) {
            win::GlobalFree(h);
            return 0;
        }
        h = bigger;
        const win::GlobalLocked<std::uint8_t> p(h);
        if (!p) {
            win::GlobalFree(h);
            return 0;
        }
        std::memcpy(p.get() + filled, names + at, len + 1u);
        filled = static_cast<win::WORD>(filled + len + 1);
        // The caller's call record holds its activation at +4, just as activation() reads it for
        // the current one.
        act = far_at(caller + 4);
    }
    *total = filled;
    return h;
}

// Variables.

namespace {
// The address `offset` bytes into the engine block at base when `size` bytes
// there lie inside that block; 0 otherwise (an offset never carries into
// another segment).
FARPTR inside(FARPTR base, std::uint32_t offset, std::uint32_t size) {
    // The low 16 bits of base are its offset in the segment. With offset 0xFFF0, a 16-byte cell
    // ends exactly at 0x10000 and passes; one byte further is refused.
    if (!base || (base & 0xFFFF) + offset + size > 0x10000) return 0;
    return EngineBytes(base + offset, size) ? base + offset : 0;
}
FARPTR slot_in(FARPTR base, std::uint32_t offset) {
    return inside(base, offset, kDesc);
}
}  // namespace

FARPTR GetVariableSlot(const tagVARREFREC* ref) {
    if (!ref || !g_state) return 0;
    // Numbered from 1 in the context and the commons, from 0 among the locals.
    const std::uint32_t from_one = ref->index ? kDesc * (ref->index - 1u) : 0;
    switch (ref->kind) {
        case 0:
            return ref->index ? slot_in(context(), from_one) : 0;
        case 1:
            return ref->index ? slot_in(far_at(g_state + kBlankCommon), from_one) : 0;
        case 2: {
            // The frame holds at +20 a table of far pointers, one for each labeled common. For
            // common 3, index 2, the pointer is at byte 8 of the table and the slot 16 bytes into
            // that common.
            if (!ref->index || !ref->common) return 0;
            const FARPTR frame = far_at(g_state + kFrame);
            const FARPTR table = frame ? far_at(frame + 20) : 0;
            const FARPTR entry = inside(table, 4u * (ref->common - 1u), 4);
            return entry ? slot_in(far_at(entry), from_one) : 0;
        }
        case -1:
            // The limit comes from the running program's code. Local slots start 32 bytes into the
            // frame, so index 2 lies at 32 + 2 * 16 = 64.
            if (ref->index >= GetLocalCount()) return 0;
            return slot_in(far_at(g_state + kFrame), 32 + kDesc * ref->index);
        default:
            return 0;
    }
}

// Fills in ref->type, row and column, and so belongs before GetVariableDesc, which picks an array
// element only when the type is 4. Returns -1 and leaves ref unchanged when the variable cannot be
// read.
std::int16_t GetVariableType(tagVARREFREC* ref) {
    const FARPTR slot = GetVariableSlot(ref);
    const std::uint8_t* d = EngineBytes(follow(slot), kDesc);
    if (!d) return -1;
    const std::uint16_t type = get16(d);
    ref->type = static_cast<std::uint8_t>(type);
    ref->row = type == 4 ? get16(d + 12) : 0;
    ref->column = type == 4 ? get16(d + 14) : 0;
    return static_cast<std::int16_t>(type);
}

FARPTR GetVariableDesc(const tagVARREFREC* ref) {
    const FARPTR desc = follow(GetVariableSlot(ref));
    // A non-zero desc also proves that ref is not null, because GetVariableSlot gives 0 for a null
    // ref.
    if (desc && ref->type == 4) {
        const win::WORD subs[2] = {ref->row, ref->column};
        return BIGGETELEMENT(desc, subs);
    }
    return desc;
}

win::HGLOBAL DescToText(FARPTR desc, std::int16_t want_text, win::WORD* length) {
    *length = 0;
    if (!desc) return 0;
    // Without want_text the result 1 only says that a descriptor exists. It is not a handle and
    // must not be locked or freed.
    if (!want_text) return 1;
    desc = follow(desc);
    const std::uint8_t* d = EngineBytes(desc, kDesc);
    if (!d) return 0;
    const std::uint8_t* bytes = nullptr;
    win::WORD n = 0;
    const std::uint16_t type = get16(d);
    if (type == 2) {
        bytes = string_bytes(desc, &n);
    } else if (type == 3 || type == 5) {
        // The number is copied to entry 39 and converted from there, so the conversion is not
        // handed the variable's own descriptor. This overwrites the result of the last engine
        // call. Types other than 2, 3 and 5 yield no text.
        const FARPTR result = entry(kResult);
        BIGCOPYDESC(result, desc);
        bytes = string_bytes(BIGGETSTRING(result), &n);
    }
    if (!bytes) return 0;
    const win::HGLOBAL h =
        win::new_text_block(std::string_view(reinterpret_cast<const char*>(bytes), n));
    if (!h) return 0;
    *length = n;
    return h;
}

win::HGLOBAL GetVariableText(const tagVARREFREC* ref, std::int16_t want_text, win::WORD* length) {
    return DescToText(GetVariableDesc(ref), want_text, length);
}

// Memory helpers.

void* AllocLocked(win::DWORD size) {
    // GHND makes the block movable and zero-filled; GetAppId, CallDebugProc and DupString rely on
    // the zeros as terminators. Only the locked pointer is returned, and FreeLocked finds the
    // handle again from it. Size 0 becomes 1 because an empty movable block cannot be locked.
    const win::HGLOBAL h = win::GlobalAlloc(win::GHND, size ? size : 1);
    if (!h) return nullptr;
    void* p = win::GlobalLock(h);
    if (!p) win::GlobalFree(h);
    return p;
}
win::DWORD LockedSize(const void* p) {
    const win::HGLOBAL h = p ? win::GlobalHandle(p) : 0;
    // GlobalSize may report more than was requested, so this is the block's capacity and not the
    // length of a text in it.
    return h ? win::GlobalSize(h) : 0;
}
void FreeLocked(void* p) {
    const win::HGLOBAL h = p ? win::GlobalHandle(p) : 0;
    if (!h) return;
    win::GlobalUnlock(h);
    win::GlobalFree(h);
}
char* DupString(const char* text) {
    if (!text) {
        AssertFailed("lpStr != NULL", "hlvapi", 874);
        return nullptr;
    }
    const std::size_t n = std::strlen(text);
    char* out = static_cast<char*>(AllocLocked(static_cast<win::DWORD>(n + 1)));
    // Only the characters are copied; the extra byte is already zero.
    if (out) std::memcpy(out, text, n);
    return out;
}

}  // namespace hlv
