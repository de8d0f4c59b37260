// What the exception barrier keeps of the failures it stopped.
#include "qv/barrier.h"

#include <new>
#include <stdexcept>
#include <string>

namespace qv {
namespace {
std::string g_last_failure;
}

const char* last_barrier_failure() noexcept {
    return g_last_failure.c_str();
}

namespace detail {
void note_barrier_failure(std::exception_ptr failure) noexcept {
    try {
        try {
            std::rethrow_exception(failure);
        } catch (const std::bad_alloc&) {
            g_last_failure = "out of memory";
        } catch (const std::exception& e) {
            g_last_failure = e.what();
        } catch (...) {
            g_last_failure = "unknown failure";
        }
    } catch (...) {
        // Keeping the text failed (no memory): the failure answer still stands.
    }
}
}  // namespace detail

}  // namespace qv
