// The leak check: what is still alive of every counted kind of desktop object
// (global blocks, windows, atoms, timers, hooks, tasks, GDI objects ...) beyond
// a baseline taken when a test starts.
#pragma once

#include <string>
#include <vector>

#include "win/diag.h"

namespace qvtest {

struct Leak {
    std::string kind;
    std::size_t count;  // how many more than at the baseline
    std::string description;
};

struct Baseline {
    std::vector<win::diag::Count> counts;
    std::vector<unsigned short> global_blocks;  // the handles alive at the baseline
};
Baseline take_baseline();
std::vector<Leak> find_leaks(const Baseline& baseline);
// "2 global blocks (0x0003 0x0004), 1 windows (...)".
std::string describe(const std::vector<Leak>& leaks);

// Frees what a test left behind so the next test starts clean: destroys the
// desktop's windows, tasks, timers, hooks and atoms (win::desktop::reset) and
// frees the global blocks not in the baseline.
void clean_up(const Baseline& baseline);

}  // namespace qvtest
