// The leak check over every registered counter of live desktop objects.
#include "qvtest/leak_check.h"

#include <algorithm>

#include "win/desktop.h"
#include "win/kernel.h"

namespace qvtest {

// Compares desktop object counts and global memory blocks with a baseline taken before a test.
// find_leaks reports only counter growth, while clean_up resets the desktop and frees blocks the
// baseline did not hold, so leaks must be read first.
Baseline take_baseline() {
    return {win::diag::counts(), win::diag::live_global_blocks()};
}

std::vector<Leak> find_leaks(const Baseline& baseline) {
    std::vector<Leak> leaks;
    for (const win::diag::Count& now : win::diag::counts()) {
        // A counter missing from the baseline counts from zero. Growth from 2 to 5 is a leak of 3,
        // while a drop is ignored.
        std::size_t before = 0;
        for (const auto& b : baseline.counts)
            if (b.name == now.name) before = b.count;
        if (now.count > before) leaks.push_back({now.name, now.count - before, now.description});
    }
    return leaks;
}

std::string describe(const std::vector<Leak>& leaks) {
    std::string out;
    for (const Leak& l : leaks) {
        if (!out.empty()) out += ", ";
        out += std::to_string(l.count) + " " + l.kind;
        if (!l.description.empty()) out += " (" + l.description + ")";
    }
    return out;
}

void clean_up(const Baseline& baseline) {
    win::desktop::reset();
    // Listed after the reset, so blocks it released are not freed twice.
    for (win::HGLOBAL h : win::diag::live_global_blocks())
        if (std::find(baseline.global_blocks.begin(), baseline.global_blocks.end(), h) ==
            baseline.global_blocks.end())
            win::GlobalFree(h);
}

}  // namespace qvtest
