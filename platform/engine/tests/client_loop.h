// A client loop over HLVCAPI for the tests: create, start, poll, answer each
// callback with the answer function, collect results and output, release.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/hlvcapi.h"

namespace enginetest {

// What one request produced, in order of arrival. If create or start fails, error alone is set and
// the rest stays empty.
struct Outcome {
    win::WORD error = 0;  // of create or start
    std::vector<win::WORD> statuses;
    std::vector<std::string> results;
    std::vector<std::string> outputs;
    std::vector<std::string> callbacks;
    // Stays 0 if polling fails or the poll limit runs out before status 3 or 4.
    win::WORD final_status = 0;
};

inline std::string result_value(HRQST r, win::WORD n) {
    const win::LONG len = HCAPIGETRESULTLENGTH(r, n);
    if (len <= 0) return {};
    // The buffer has one byte more than the reported length, and the resize below cuts it off
    // again.
    std::string buf(static_cast<std::size_t>(len) + 1, '\0');
    HCAPIGETRESULT(r, n, buf.data(), static_cast<win::DWORD>(buf.size()));
    buf.resize(static_cast<std::size_t>(len));
    return buf;
}

inline std::string output_text(HRQST r) {
    const win::LONG len = HCAPIGETOUTPUTLENGTH(r);
    if (len <= 0) return {};
    std::string buf(static_cast<std::size_t>(len) + 1, '\0');
    HCAPIGETOUTPUT(r, buf.data(), static_cast<win::WORD>(buf.size()), 9);
    buf.resize(static_cast<std::size_t>(len));
    return buf;
}

// Without an answer function each callback gets an empty reply. The pump, if given, runs before
// each poll, so window messages move while the request is under way.
inline Outcome run_request(HSESSION session, const std::string& text,
                           const std::function<std::string(const std::string&)>& answer = {},
                           win::WORD mode = 9, const std::function<void()>& pump = {}) {
    Outcome out;
    HRQST r = 0;
    out.error =
        HCAPICREATEREQUEST(session, text.data(), static_cast<win::DWORD>(text.size()), mode, 0, &r);
    if (out.error) return out;
    out.error = HCAPISTARTREQUEST(r);
    if (out.error) {
        // A request that was created must be released even though it never started; after a failed
        // create there is none to release.
        HCAPIRELEASEREQUEST(r);
        return out;
    }
    // The limit turns a request that never finishes into a test failure instead of a hang.
    for (int guard = 0; guard < 100000; ++guard) {
        if (pump) pump();
        RQSTSTATUS status = 0;
        if (HCAPIPOLLREQUEST(r, &status)) break;
        out.statuses.push_back(status);
        if (status == 2) {
            const int n = HCAPIGETRESULTCOUNT(r);
            // Results are numbered from 1.
            for (int i = 1; i <= n; ++i)
                out.results.push_back(result_value(r, static_cast<win::WORD>(i)));
        } else if (status == 5) {
            out.outputs.push_back(output_text(r));
        } else if (status == 10) {
            // The callback's text is read as result 1, and the reply must be sent before the next
            // poll.
            const std::string cb = result_value(r, 1);
            out.callbacks.push_back(cb);
            const std::string reply = answer ? answer(cb) : std::string();
            HCAPIREPLY(r, reply.data(), static_cast<win::DWORD>(reply.size()));
        } else if (status == 3 || status == 4) {
            out.final_status = status;
            // Any output still waiting is read at the end, as in monitor mode.
            if (status == 4 || HCAPIGETOUTPUTLENGTH(r) > 0) out.outputs.push_back(output_text(r));
            break;
        }
    }
    HCAPIRELEASEREQUEST(r);
    return out;
}

}  // namespace enginetest
