// nbx's command line on any arguments (the input split at zero bytes): what
// it accepts, written back as arguments, is accepted again as the same call.
// The whole input is read as a file of debugger commands too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "debug_script.h"

namespace {

// Writes a call back in one fixed order: options, command word, file, then the rest. The arguments
// of run go last and unchanged, so nothing written after them could be mistaken for one of them.
std::vector<std::string> arguments_of(const nbx::Invocation& call) {
    std::vector<std::string> args;
    if (call.test_extension) args.emplace_back("--test-extension");
    // An empty debug value stands for no option, so it is left out.
    if (!call.debug.empty()) args.insert(args.end(), {"--debug", call.debug});
    switch (call.action) {
        case nbx::Invocation::Action::kRun:
            args.emplace_back("run");
            args.push_back(call.file);
            args.insert(args.end(), call.args.begin(), call.args.end());
            break;
        case nbx::Invocation::Action::kCompile:
            args.insert(args.end(), {"compile", call.file, "-o", call.output});
            break;
        case nbx::Invocation::Action::kDisassemble:
            args.insert(args.end(), {"dis", call.file});
            break;
    }
    return args;
}

// Compares each field that arguments_of writes; a new field needs adding to both, or its loss goes
// unnoticed.
bool same(const nbx::Invocation& a, const nbx::Invocation& b) {
    return a.test_extension == b.test_extension && a.debug == b.debug && a.action == b.action &&
           a.file == b.file && a.output == b.output && a.args == b.args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<nbx::DebugCommand> commands;
    std::string error;
    // A refused script must come with a message.
    if (!nbx::parse_debug_script(input, commands, error) && error.empty()) std::abort();
    std::vector<std::string_view> args;
    // The bound includes the end, so "run" and a final zero byte (size 4) give "run" and an empty
    // argument, and empty input gives one empty argument. Input past the 64th argument is dropped.
    for (std::size_t at = 0; at <= input.size() && args.size() < 64;) {
        const std::size_t end = std::min(input.find('\0', at), input.size());
        args.push_back(input.substr(at, end - at));
        at = end + 1;
    }
    const std::optional<nbx::Invocation> call = nbx::parse_command_line(args);
    if (!call) return 0;
    // arguments_of writes these fields for one action each and would drop them silently elsewhere.
    if (call->action != nbx::Invocation::Action::kRun && !call->args.empty()) std::abort();
    if (call->action != nbx::Invocation::Action::kCompile && !call->output.empty()) std::abort();
    const std::vector<std::string> written = arguments_of(*call);
    // These views point into written, which must outlive them.
    const std::vector<std::string_view> again_args(written.begin(), written.end());
    const std::optional<nbx::Invocation> again = nbx::parse_command_line(again_args);
    if (!again || !same(*again, *call)) std::abort();
    return 0;
}
