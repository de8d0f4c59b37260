// The frame of every function a host calls back while a run waits on it (the
// extension and debugger exports): the run context must name a live run, and
// an error the service raises does not leave the exported function. It is
// kept as the run's pending host error and raised when the host's routine
// returns to the interpreter, as if the routine had raised it itself.
#pragma once

#include "qv/barrier.h"
#include "run.h"

namespace vekrun {

template <typename R, typename Body>
R host_call(tagRUNCONTEXT* ctx, R failure, Body&& body) noexcept {
    if (ctx == nullptr || ctx->run == nullptr) return failure;
    return qv::guarded<R>(failure, [&]() -> R {
        try {
            return body(*ctx);
        } catch (const RunError& e) {
            Run& run = run_of(*ctx);
            if (!run.host_error) run.host_error = e;
            return failure;
        }
    });
}

template <typename Body>
void host_call(tagRUNCONTEXT* ctx, Body&& body) noexcept {
    host_call<int>(ctx, 0, [&](tagRUNCONTEXT& c) {
        body(c);
        return 0;
    });
}

}  // namespace vekrun
