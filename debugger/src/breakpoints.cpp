// The breakpoint table, patching and the stop decision.
#include "breakpoints.h"

#include <cstring>

#include "debug_state.h"
#include "hlvapi.h"
#include "source_cache.h"
#include "win/kernel.h"

namespace hlv {

namespace {

// Keeps a fixed table of procedures, each with a linked list of breakpoints, and keeps the patched
// opcodes in the loaded code in step with it. SetLineBreakpoint and ClearLineBreakpoint change
// both sides: HasLineMap comes first, then PatchLine, then the table. The high bit of a
// procedure's first code byte marks a patched copy, which lets RecheckBreakpoints notice a fresh
// one. At a stop, ShouldStop weighs the run mode against the remembered step depth and level, and
// asks BreakpointDecision when a breakpoint opcode was hit.
tagBPSLOTREC g_slots[kBreakpointSlots] = {};
// The number of nodes in all slots together; it must change with each node added or removed, as
// the dialogs use it to walk the table.
win::WORD g_total = 0;
// The baseline of a step, against which ShouldStop compares the depth and level of each later
// stop.
win::WORD g_step_depth = 0, g_step_level = 0;

bool same_name(const tagBPSLOTREC& s, const char* name, win::WORD length) {
    return s.name && s.length == length && std::memcmp(s.name, name, length) == 0;
}

int find_slot(const char* name, win::WORD length) {
    for (int i = 0; i < kBreakpointSlots; ++i)
        if (same_name(g_slots[i], name, length)) return i;
    return -1;
}

// Takes the first slot without a name, and returns -1 when all ten are in use or memory runs out.
// The slot comes back with an empty list, so the caller has to link a node at once.
int AllocBreakpointSlot(const char* name, win::WORD length) {
    for (int i = 0; i < kBreakpointSlots; ++i) {
        tagBPSLOTREC& s = g_slots[i];
        if (s.name) continue;
        // GHND zeroes the block, so the extra byte ends the name and it can also be used as a C
        // string.
        const win::HGLOBAL h = win::GlobalAlloc(win::GHND, length + 1u);
        if (!h) return -1;
        s.name = static_cast<char*>(win::GlobalLock(h));
        std::memcpy(s.name, name, length);
        s.hName = h;
        s.length = length;
        s.count = 0;
        s.first = nullptr;
        return i;
    }
    return -1;
}

void free_node(tagBPNODEREC* node) {
    // The handle is stored inside the block it names, so it is read before the block is unlocked.
    const win::HGLOBAL h = node->hNode;
    win::GlobalUnlock(h);
    win::GlobalFree(h);
}

void free_slot(tagBPSLOTREC& s) {
    if (s.hName) {
        win::GlobalUnlock(s.hName);
        win::GlobalFree(s.hName);
    }
    // Clearing the name is what makes the slot free again. Its nodes must have been freed before,
    // as the list head is lost here.
    s = tagBPSLOTREC{};
}

// The map entry of a line, or -1 when there is none.
int map_entry(win::WORD line) {
    win::WORD size = 0;
    const std::uint8_t* map = LineMapBytes(&size);
    if (!map || line * 2u >= size || line * 2u + 1 >= size) return -1;
    return map[2 * line] | (map[2 * line + 1] << 8);
}

// Sets or clears bit 0x80 of the first code byte and keeps the other seven: 0x05 becomes 0x85 and
// back.
void set_mark(bool on) {
    win::WORD length = 0;
    std::uint8_t* code = EngineBytes(LineMapCode(&length), length);
    if (!code || length == 0) return;
    code[0] = static_cast<std::uint8_t>(on ? code[0] | 0x80 : code[0] & 0x7F);
}

}  // namespace

const tagBPSLOTREC& BreakpointSlot(int slot) {
    return g_slots[slot];
}

// When the line is not found, predecessor receives the last node of the list, which is where
// AddBreakpointNode appends. When found, it receives the node before it, or null for the first. An
// unknown procedure gives slot -1.
tagBPNODEREC* FindBreakpoint(const char* name, win::WORD length, win::WORD line,
                             tagBPNODEREC** predecessor, std::int16_t* slot) {
    if (predecessor) *predecessor = nullptr;
    const int s = find_slot(name, length);
    if (slot) *slot = static_cast<std::int16_t>(s);
    if (s < 0) return nullptr;
    tagBPNODEREC* before = nullptr;
    for (tagBPNODEREC* n = g_slots[s].first; n; before = n, n = n->next) {
        if (n->line == line) {
            if (predecessor) *predecessor = before;
            return n;
        }
    }
    if (predecessor) *predecessor = before;
    return nullptr;
}

tagBPNODEREC* AddBreakpointNode(const char* name, win::WORD length, win::WORD line,
                                win::WORD enabled, win::WORD pass) {
    tagBPNODEREC* last = nullptr;
    std::int16_t slot = -1;
    // At most one node exists for a line: setting it again only replaces the flag and the pass
    // count.
    if (tagBPNODEREC* n = FindBreakpoint(name, length, line, &last, &slot)) {
        n->enabled = enabled;
        n->pass = pass;
        return n;
    }
    const win::HGLOBAL h = win::GlobalAlloc(win::GHND, sizeof(tagBPNODEREC));
    if (!h) return nullptr;
    auto* node = static_cast<tagBPNODEREC*>(win::GlobalLock(h));
    *node = tagBPNODEREC{nullptr, h, line, enabled, pass, 0};
    if (slot < 0) {
        // The node is allocated before the slot, so a failure here leaves no named slot with an
        // empty list.
        slot = static_cast<std::int16_t>(AllocBreakpointSlot(name, length));
        if (slot < 0) {
            free_node(node);
            return nullptr;
        }
        g_slots[slot].first = node;
    } else {
        // last is not null here, because a slot in use has at least one node; RemoveBreakpointNode
        // frees the slot with its last one.
        last->next = node;
    }
    node->slot = static_cast<win::WORD>(slot);
    ++g_slots[slot].count;
    ++g_total;
    return node;
}

// Returns 0 when there is no such breakpoint, 1 when others of the procedure remain, and 2 when
// the last one went and the slot was freed.
int RemoveBreakpointNode(const char* name, win::WORD length, win::WORD line) {
    tagBPNODEREC* before = nullptr;
    std::int16_t slot = -1;
    tagBPNODEREC* node = FindBreakpoint(name, length, line, &before, &slot);
    if (!node) return 0;
    tagBPSLOTREC& s = g_slots[slot];
    if (before)
        before->next = node->next;
    else
        s.first = node->next;
    free_node(node);
    if (g_total) --g_total;
    if (!s.first) {
        free_slot(s);
        return 2;
    }
    if (s.count) --s.count;
    return 1;
}

// Counts from 1 through the slots in order. With counts 2, 0 and 3, n = 4 passes the first two
// slots with before = 2, and k = 1 leads to the second node of the third slot. Zero and numbers
// past the end give null.
tagBPNODEREC* NthBreakpoint(win::WORD n) {
    if (n == 0) return nullptr;
    unsigned before = 0;
    for (int i = 0; i < kBreakpointSlots; ++i) {
        if (before + g_slots[i].count >= n) {
            tagBPNODEREC* node = g_slots[i].first;
            for (unsigned k = n - before - 1; node && k > 0; --k) node = node->next;
            return node;
        }
        before += g_slots[i].count;
    }
    return nullptr;
}

win::WORD BreakpointCount() {
    return g_total;
}

win::WORD IsBreakpointEnabled(const char* name, win::WORD length, win::WORD line) {
    const tagBPNODEREC* n = FindBreakpoint(name, length, line, nullptr, nullptr);
    return n ? n->enabled : 0;
}

int SetLineBreakpoint(const char* name, win::WORD length, win::WORD line, win::WORD enabled,
                      win::WORD pass) {
    // The patching calls take no procedure name and work on the cached line map, so this check for
    // the procedure has to come first.
    if (!HasLineMap(name, length)) return 0;
    if (line != 0 && LineCodeOffset(line) == -1) return 0;
    if (!PatchLine(line, OP_BREAKPOINT)) return 0;
    if (!AddBreakpointNode(name, length, line, enabled, pass)) {
        // Puts the line opcode back when no node could be made. An existing breakpoint never gets
        // here, since updating its node needs no memory.
        PatchLine(line, OP_LINE);
        return 0;
    }
    MarkBreakpoints();
    return 1;
}

int ClearLineBreakpoint(const char* name, win::WORD length, win::WORD line) {
    if (!HasLineMap(name, length)) return 0;
    if (!PatchLine(line, OP_LINE)) return 0;
    // The mark goes only with the procedure's last breakpoint; while others remain, the copy still
    // counts as patched.
    if (RemoveBreakpointNode(name, length, line) == 2) UnmarkBreakpoints();
    return 1;
}

void RecheckBreakpoints() {
    for (tagBPSLOTREC& s : g_slots) {
        if (!s.name) continue;
        win::WORD length = 0;
        const FARPTR code =
            GetProgramCode(reinterpret_cast<const std::uint8_t*>(s.name), s.length, &length);
        const std::uint8_t* c = EngineBytes(code, length);
        // Code that can't be read or that still has the mark keeps its breakpoints.
        if (!c || length == 0 || (c[0] & 0x80)) continue;
        // A fresh copy without patches: its breakpoints are gone.
        const std::string name(s.name, s.length);
        // Removes from the front until the result is 2, which means that the slot itself has been
        // freed.
        while (s.first && RemoveBreakpointNode(name.data(), static_cast<win::WORD>(name.size()),
                                               s.first->line) == 1) {
        }
    }
}

void FreeAllBreakpoints() {
    for (tagBPSLOTREC& s : g_slots) {
        for (tagBPNODEREC* n = s.first; n;) {
            tagBPNODEREC* next = n->next;
            free_node(n);
            n = next;
        }
        free_slot(s);
    }
    g_total = 0;
}

// Gives -1 both for a line outside the map and for an entry of 0xFFFF, which stands for a line
// without code.
int LineCodeOffset(win::WORD line) {
    return map_entry(line) == 0xFFFF ? -1 : map_entry(line);
}

int PatchLine(win::WORD line, std::uint8_t byte) {
    const int offset = map_entry(line);
    win::WORD length = 0;
    const FARPTR code = LineMapCode(&length);
    // This also refuses an entry of 0xFFFF, because length is a WORD and can't be greater than
    // that.
    if (offset < 0 || offset >= length) return 0;
    std::uint8_t* c = EngineBytes(code + static_cast<FARPTR>(offset), 1);
    if (!c) return 0;
    *c = byte;
    return 1;
}

void MarkBreakpoints() {
    set_mark(true);
}
void UnmarkBreakpoints() {
    set_mark(false);
}

// Returns 1 when the user is to see the stop, and 0 when execution goes on. It may change the run
// mode or ask for another step before it returns 0. Errors come first and stop in every mode.
int ShouldStop() {
    if (g_dbg.wStatus & (STOP_ERROR | STOP_FATAL)) return 1;
    const std::uint8_t op = GetLastOpcode();
    const win::WORD depth = GetStopDepth(), level = GetStopLevel();
    switch (g_dbg.nRunMode) {
        case RUN_GO:
        case RUN_CURSOR:
            return op == OP_BREAKPOINT ? BreakpointDecision() : 1;
        case RUN_TRACE:
            // More than one level below the start of the step, tracing turns into stepping over.
            // Started at depth 2, a stop at depth 4 does this, while depth 3 is still examined as
            // the called procedure.
            if (g_step_depth + 1u < depth) {
                g_dbg.nRunMode = RUN_STEP;
                ControlStepOver();
                return 0;
            }
            if (HasLineMap(g_dbg.lpProcName, g_dbg.cbProcName)) return 1;
            if (g_step_depth < depth) {
                ControlTrace();
                return 0;
            }
            // Back at or above the starting depth with no line map to show, the program runs on
            // freely.
            g_dbg.nRunMode = RUN_GO;
            return 0;
        case RUN_STEP:
            // At the same depth but a higher level than at the start, the step is not finished
            // yet.
            if (depth == g_step_depth && level > g_step_level) {
                ControlStepOver();
                return 0;
            }
            if (g_step_depth >= depth && HasLineMap(g_dbg.lpProcName, g_dbg.cbProcName)) return 1;
            if (g_step_depth >= depth) {
                g_dbg.nRunMode = RUN_GO;
                return 0;
            }
            ControlStepOver();
            return 0;
        default:
            return 1;
    }
}

int BreakpointDecision() {
    const std::int16_t line = GetCurrentLine();
    tagBPNODEREC* n = line < 0 ? nullptr
                               : FindBreakpoint(g_dbg.lpProcName, g_dbg.cbProcName,
                                                static_cast<win::WORD>(line), nullptr, nullptr);
    // A breakpoint opcode without a node in the table, or without a current line, stops anyway.
    if (!n) return 1;
    if (!n->enabled) return 0;
    if (n->pass > 0) {
        // The count is used up in the node itself: with pass 2 the first two hits go by, and the
        // third and later ones stop. Hits while disabled don't count.
        --n->pass;
        return 0;
    }
    return 1;
}

// Has to run when a step begins, or ShouldStop would compare with the depth of an earlier one.
void RememberStepDepth() {
    g_step_depth = GetStopDepth();
    SaveStepDepth();
}
void RememberStepLevel() {
    g_step_level = GetStopLevel();
    SaveStepLevel();
}

}  // namespace hlv
