// Counts of live desktop objects, for the leak check that ends every test.
// Each part of the desktop registers a counter for its kind of object (global
// blocks, windows, atoms, timers ... and GDI objects), so the check reports
// every kind without knowing them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace win::diag {

struct Counter {
    std::string name;  // "global blocks", "windows", "GDI objects" ...
    std::function<std::size_t()> count;
    // Optional: a short description of what is alive (handles, names).
    std::function<std::string()> describe;
};

// Registers a counter; a second one with the same name replaces the first.
void register_counter(Counter counter);

// A registrar for use at namespace scope in the file that owns the objects:
//     static win::diag::CounterRegistrar registrar{{"GDI objects", [] { return ...; }}};
struct CounterRegistrar {
    explicit CounterRegistrar(Counter counter) { register_counter(std::move(counter)); }
};

struct Count {
    std::string name;
    std::size_t count;
    std::string description;
};
// Every counter's present value, in the order they were registered.
std::vector<Count> counts();

std::size_t live_windows();

}  // namespace win::diag
