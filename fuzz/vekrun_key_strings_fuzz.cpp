// Key strings of any bytes, read in every direction: the reader ends with 0,
// 347 or 348, never holds more than the queue's limit, queues key events only,
// and leaves no modifier held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "builtins/event_queue.h"
#include "win/messages.h"

using namespace vekrun::builtins;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view keys(reinterpret_cast<const char*>(data), size);
    for (const auto& [down, up] : {std::pair{true, true}, {true, false}, {false, true}}) {
        tagEVENTQUEUE q;
        const win::WORD e = queue_key_string(q, keys, down, up);
        if (e != 0 && e != 347 && e != 348) std::abort();
        if (q.count >= kQueueLimit || q.modifiers != 0) std::abort();
        for (win::WORD i = 0; i < q.count; ++i) {
            const win::EVENTMSG m = get_event_record(q.records + i * kEventRecordSize);
            if (m.message != win::WM_KEYDOWN && m.message != win::WM_KEYUP &&
                m.message != win::WM_SYSKEYDOWN && m.message != win::WM_SYSKEYUP)
                std::abort();
            const bool is_down = m.message == win::WM_KEYDOWN || m.message == win::WM_SYSKEYDOWN;
            if ((is_down && !down) || (!is_down && !up)) std::abort();
        }
        free_event_queue(q);
    }
    return 0;
}
