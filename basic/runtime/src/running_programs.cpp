// The table of running programs: entries {key, context}; a free entry has a
// null context and its key word threads the free list (head -1 = none).
#include "running_programs.h"

#include <vector>

#include "desktop.h"

namespace vekrun {
namespace {

// Registers runs, finds them again by key or context, and raises their stop flags. Registration
// reuses the slot freed last and otherwise takes the next unused one; the other functions scan
// slots 0 to used - 1. Entries do not shift when one is freed, so a run keeps its index until it
// is unregistered.
constexpr int kGrowBy = 20;
constexpr WORD kNoEntry = 0xFFFF;

struct tagRUNENTRY {
    WORD key;
    tagRUNCONTEXT* context;
};

struct RunTable {
    std::vector<tagRUNENTRY> entries;  // capacity = entries.size()
    WORD used = 0;                     // slots ever used
    WORD free_head = kNoEntry;
};

RunTable g_table;

}  // namespace

void register_run(WORD key, tagRUNCONTEXT* context) {
    RunTable& t = g_table;
    if (t.free_head != kNoEntry) {
        tagRUNENTRY& e = t.entries[t.free_head];
        // The head must move on before the entry is overwritten, as this word is the only link to
        // the next free slot. After slots 2 and then 5 are freed, this takes 5 and leaves 2 as the
        // head.
        t.free_head = e.key;
        e = {key, context};
        return;
    }
    if (t.used == t.entries.size())
        t.entries.resize(t.entries.size() + kGrowBy, {kNoEntry, nullptr});
    t.entries[t.used++] = {key, context};
}

void unregister_run(WORD key) {
    RunTable& t = g_table;
    for (WORD i = 0; i < t.used; ++i) {
        tagRUNENTRY& e = t.entries[i];
        if (e.context != nullptr && e.key == key) {
            e.context = nullptr;
            e.key = t.free_head;
            t.free_head = i;
            return;
        }
    }
}

int abort_task(WORD key) {
    RunTable& t = g_table;
    for (WORD i = 0; i < t.used; ++i) {
        tagRUNENTRY& e = t.entries[i];
        // A free entry's key is a slot index that could equal a real key, so the context is tested
        // first.
        if (e.context == nullptr) continue;
        if (key == 0xFFFF || e.key == key) {
            e.context->wStopFlag = 1;
            if (key != 0xFFFF) break;
        }
    }
    Desktop& d = desktop();
    return d.send_to_top_level_windows(d.abort_message(), key, 0);
}

int running_count() {
    int n = 0;
    for (WORD i = 0; i < g_table.used; ++i)
        if (g_table.entries[i].context != nullptr) ++n;
    return n;
}

int run_slot(const tagRUNCONTEXT* context) {
    for (WORD i = 0; i < g_table.used; ++i)
        if (g_table.entries[i].context == context) return i;
    return -1;
}

}  // namespace vekrun
