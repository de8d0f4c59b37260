// nbx, the BASIC host: compiles NBX source, runs its SUB main, writes and
// disassembles compiled modules.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "answer_script.h"
#include "basic/assembler.h"
#include "basic/module.h"
#include "command_line.h"
#include "console_text.h"
#include "debug_host.h"
#include "debug_script.h"
#include "file_io.h"
#include "module_file.h"
#include "test_extension.h"
#include "vekcom.h"
#include "vekrun/exports.h"
#include "vekrun/run_request.h"
#include "win/display.h"

namespace {

constexpr win::HWND kOwner = 1;

// The code 64 keeps wrong usage apart from the 1 and 2 that failing commands return.
int usage() {
    std::fputs(nbx::kUsage, stderr);
    return 64;
}

bool read_input(const std::string& path, std::vector<uint8_t>& bytes) {
    std::string error;
    if (nbx::read_file(path, bytes, error)) return true;
    std::fprintf(stderr, "nbx: cannot read %s: %s\n", path.c_str(), error.c_str());
    return false;
}

// Ends the report with a line feed when it has none, so that the next message starts on its own
// line.
void print_report(win::HWND, std::int16_t, win::LPCSTR text) {
    std::string t = nbx::to_utf8(text);
    std::fputs(t.c_str(), stderr);
    if (t.empty() || t.back() != '\n') std::fputc('\n', stderr);
}

// The program's PRINT text, its lines ending in CR LF, as lines of this system.
void print_to_stdout(void*, const char* text, std::size_t length) {
    std::string t = nbx::to_utf8(std::string(text, length));
    std::string out;
    // A CR is dropped only when an LF follows it in the same text: "a", CR, LF becomes "a", LF,
    // while a lone CR stays.
    for (std::size_t i = 0; i < t.size(); ++i)
        if (!(t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')) out += t[i];
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// Whoever receives this owns the module and must hand it to free_module, as there is no destructor
// to do it. The result stays -1 when the compiler was not called; 0 is success.
struct Compiled {
    int result = -1;
    basic::tagMODULEREC module{};
};

Compiled compile_source(const std::vector<uint8_t>& bytes, win::HINSTANCE module) {
    Compiled c;
    // The compiler takes a zero-terminated string, so a zero byte would silently end the source
    // there.
    if (std::find(bytes.begin(), bytes.end(), 0) != bytes.end()) {
        std::fputs("nbx: the source contains a zero byte\n", stderr);
        return c;
    }
    std::string text(bytes.begin(), bytes.end());
    c.result = vekcom::compile(module, kOwner, text.c_str(), &c.module, print_report);
    if (c.result < 0) std::fputs("nbx: the compile did not run to its end\n", stderr);
    return c;
}

// Compiles first, then sets up answers and debugger commands, and runs last. Each early return
// after the compile has to free the module itself.
int run(const nbx::Invocation& call, win::HINSTANCE module) {
    std::vector<uint8_t> bytes;
    if (!read_input(call.file, bytes)) return 1;
    Compiled c = compile_source(bytes, module);
    if (c.result != 0) {
        // A failed compile can still leave a code handle behind, and that must be freed as well.
        if (c.module.hCode) basic::free_module(c.module);
        return 1;
    }
    // Joins the words with one blank between them, so the arguments "a" and "b c" reach the
    // program as "a b c".
    std::string command;
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        if (i) command += ' ';
        command += call.args[i];
    }
    // Without a script of answers the program's windows are for a person: on
    // the X display when there is one, else headless.
    if (call.answers.empty()) win::display::open_from_environment();
    // Declared outside the block below because the window system keeps a pointer to it during
    // EXECUTE.
    nbx::AnswerScript answers;
    if (!call.answers.empty()) {
        std::string error;
        if (!answers.load(call.answers, error)) {
            std::fprintf(stderr, "nbx: %s\n", error.c_str());
            basic::free_module(c.module);
            return 1;
        }
        win::set_user_agent(&answers);
    }
    // Read and parsed in full before the program starts, so a wrong command stops the run before
    // it has any effect.
    if (!call.debug.empty()) {
        std::vector<uint8_t> script;
        std::vector<nbx::DebugCommand> commands;
        std::string error;
        if (!read_input(call.debug, script)) {
            basic::free_module(c.module);
            return 1;
        }
        if (!nbx::parse_debug_script(std::string(script.begin(), script.end()), commands, error)) {
            std::fprintf(stderr, "nbx: %s: %s\n", call.debug.c_str(), error.c_str());
            basic::free_module(c.module);
            return 1;
        }
        nbx::set_debug_commands(std::move(commands));
    }
    tagRUNREQUEST req{};
    req.cbSize = vekrun::kRunRequestSize;
    // The module handle is 0 without --test-extension, and then no extension procedure is offered.
    req.lpfnBuiltinExt = module ? nbx::test_extension_proc : nullptr;
    req.hwndParent = kOwner;
    req.iEntry = 0;
    req.module = c.module;
    req.lpfnError = print_report;
    if (!call.debug.empty()) req.lpfnBreakHook = nbx::debug_hook;
    // Points into command, which therefore has to stay alive and unchanged until EXECUTE returns.
    req.dwUser1 = command.c_str();
    // What PRINT writes goes to standard output, with or without a viewport.
    SETPRINTECHO(print_to_stdout, nullptr);
    int result = EXECUTE(&req);
    // The echo and the user agent are global settings, so they are taken back after the run;
    // answers goes away when this function returns.
    SETPRINTECHO(nullptr, nullptr);
    if (!call.answers.empty()) win::set_user_agent(nullptr);
    std::fflush(stdout);
    basic::free_module(c.module);
    // Result -1 gets its own message, but the exit code is 2 as for other failed runs. Code 1
    // means that the run never began.
    if (result == -1) {
        std::fprintf(stderr, "nbx: %s has no SUB main to run\n", call.file.c_str());
        return 2;
    }
    return result == 0 ? 0 : 2;
}

basic::ModuleImage image_of(const basic::tagMODULEREC& m) {
    std::optional<basic::ModuleImage> image = basic::read_module(m);
    return image ? *image : basic::ModuleImage{};
}

int compile_to_file(const nbx::Invocation& call, win::HINSTANCE module) {
    std::vector<uint8_t> bytes;
    if (!read_input(call.file, bytes)) return 1;
    Compiled c = compile_source(bytes, module);
    if (c.result != 0) {
        if (c.module.hCode) basic::free_module(c.module);
        return 1;
    }
    // The file's bytes are built from the module before it is freed, and the output is not touched
    // unless the compile succeeded.
    std::vector<uint8_t> file = nbx::module_file_bytes(image_of(c.module));
    basic::free_module(c.module);
    std::string error;
    if (!nbx::write_file(call.output, file, error)) {
        std::fprintf(stderr, "nbx: cannot write %s: %s\n", call.output.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

// Accepts a compiled module or source text and tells them apart by the content, not by the file
// name. Source is compiled in memory first, and nothing is written to disk.
int disassemble(const nbx::Invocation& call, win::HINSTANCE module) {
    std::vector<uint8_t> bytes;
    if (!read_input(call.file, bytes)) return 1;
    basic::ModuleImage image;
    const nbx::ModuleFile stored = nbx::read_module_file(bytes);
    if (stored.is_module_file) {
        std::string problem = stored.problem;
        if (stored.image) {
            // A stored module comes from outside, so its parts are checked before the disassembler
            // walks through them. A problem found while reading and one found by this check end in
            // the same message.
            basic::ModuleCheck check =
                basic::check_module(stored.image->code, stored.image->data, stored.image->debug);
            problem = check.problem;
        }
        if (!problem.empty()) {
            std::fprintf(stderr, "nbx: %s is not a valid module: %s\n", call.file.c_str(),
                         problem.c_str());
            return 1;
        }
        // Reached with no problem named, which has to mean that an image is present.
        image = *stored.image;
    } else {
        Compiled c = compile_source(bytes, module);
        if (c.result != 0) {
            if (c.module.hCode) basic::free_module(c.module);
            return 1;
        }
        image = image_of(c.module);
        basic::free_module(c.module);
    }
    std::fputs(nbx::to_utf8(basic::disassemble(image.code, image.data, image.debug)).c_str(),
               stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The first word is the program's name. With argc at 0 there is none to skip, and the range
    // stays empty.
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::optional<nbx::Invocation> call = nbx::parse_command_line(args);
    if (!call) return usage();
    // Stays 0 without the test extension; compile and run both receive it.
    win::HINSTANCE module = 0;
    if (call->test_extension) {
        std::vector<uint8_t> table = nbx::test_extension_table();
        // Must come before any compile, because compile_source passes the same handle on to the
        // compiler.
        if (vekcom::register_extension_table(nbx::kTestExtensionModule, table.data(),
                                             table.size()) != 0) {
            std::fputs("nbx: the test extension could not be registered\n", stderr);
            return 1;
        }
        module = nbx::kTestExtensionModule;
    }
    switch (call->action) {
        case nbx::Invocation::Action::kRun:
            return run(*call, module);
        case nbx::Invocation::Action::kCompile:
            return compile_to_file(*call, module);
        case nbx::Invocation::Action::kDisassemble:
            return disassemble(*call, module);
    }
    return usage();
}
