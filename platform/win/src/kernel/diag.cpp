// The registry of live-object counters, and the counter of global blocks.
#include "win/diag.h"

#include <cstdio>

#include "win/kernel.h"

namespace win::diag {
namespace {

// Keeps one list of named counters, filled through register_counter and read as a snapshot by
// counts. The list is a function-local static, built on first use, so a registration made during
// static initialisation finds it ready. A counter holds callbacks rather than numbers, so a
// snapshot asks for the live state at that moment.
std::vector<Counter>& registry() {
    static std::vector<Counter> counters;
    return counters;
}

std::string hex_handles(const std::vector<HGLOBAL>& handles) {
    std::string out;
    for (std::size_t i = 0; i < handles.size() && i < 16; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%s0x%04X", out.empty() ? "" : " ", handles[i]);
        out += buf;
    }
    if (handles.size() > 16) out += " ...";
    return out;
}

CounterRegistrar global_blocks{{"global blocks", [] { return live_global_blocks().size(); },
                                [] { return hex_handles(live_global_blocks()); }}};

}  // namespace

void register_counter(Counter counter) {
    // A second registration under a name takes over the first one's slot, so names stay unique and
    // the order of the snapshot does not change.
    for (Counter& c : registry()) {
        if (c.name == counter.name) {
            c = std::move(counter);
            return;
        }
    }
    registry().push_back(std::move(counter));
}

std::vector<Count> counts() {
    std::vector<Count> out;
    for (const Counter& c : registry())
        out.push_back({c.name, c.count ? c.count() : 0, c.describe ? c.describe() : std::string()});
    return out;
}

}  // namespace win::diag
