// The one exception barrier of the libraries' exported functions: the body
// runs, and any exception it lets out ends the call with the failure answer of
// the function's contract (0, a null pointer, -1 or an error code). Nothing
// crosses an exported function, whoever the caller is.
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

namespace qv {

// The kind of the last exception stopped by a barrier in this process, for
// tests and for a library that reports its last error.
const char* last_barrier_failure() noexcept;

namespace detail {
void note_barrier_failure(std::exception_ptr failure) noexcept;
}

// Runs `body` and answers its result, or `failure` when it throws.
template <typename R, typename Body>
R guarded(R failure, Body&& body) noexcept {
    try {
        return static_cast<R>(std::forward<Body>(body)());
    } catch (...) {
        detail::note_barrier_failure(std::current_exception());
        return failure;
    }
}

// For exported functions that answer nothing.
template <typename Body>
void guarded(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
        detail::note_barrier_failure(std::current_exception());
    }
}

}  // namespace qv
