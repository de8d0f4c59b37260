// nbx, the BASIC host: compiles NBX source, runs its SUB main, writes and
// disassembles compiled modules.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "basic/assembler.h"
#include "basic/module.h"
#include "console_text.h"
#include "module_file.h"
#include "test_extension.h"
#include "vekcom.h"
#include "vekrun/exports.h"
#include "vekrun/run_request.h"

namespace {

constexpr win::HWND kOwner = 1;

int usage() {
    std::fputs(
        "usage: nbx [--test-extension] run FILE [ARGS...]\n"
        "       nbx [--test-extension] compile FILE -o OUT\n"
        "       nbx [--test-extension] dis FILE\n",
        stderr);
    return 64;
}

bool read_file(const char* path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

void print_report(win::HWND, std::int16_t, win::LPCSTR text) {
    std::string t = nbx::to_utf8(text);
    std::fputs(t.c_str(), stderr);
    if (t.empty() || t.back() != '\n') std::fputc('\n', stderr);
}

struct Compiled {
    int result = -1;
    basic::tagMODULEREC module{};
};

Compiled compile_source(const std::vector<uint8_t>& bytes, win::HINSTANCE module) {
    Compiled c;
    if (std::memchr(bytes.data(), 0, bytes.size())) {
        std::fputs("nbx: the source contains a zero byte\n", stderr);
        return c;
    }
    std::string text(bytes.begin(), bytes.end());
    c.result = vekcom::compile(module, kOwner, text.c_str(), &c.module, print_report);
    if (c.result < 0) std::fputs("nbx: the compile did not run to its end\n", stderr);
    return c;
}

int run(const char* path, int argc, char** argv, win::HINSTANCE module) {
    std::vector<uint8_t> bytes;
    if (!read_file(path, bytes)) {
        std::fprintf(stderr, "nbx: cannot read %s\n", path);
        return 1;
    }
    Compiled c = compile_source(bytes, module);
    if (c.result != 0) {
        if (c.module.hCode) basic::free_module(c.module);
        return 1;
    }
    std::string command;
    for (int i = 0; i < argc; ++i) {
        if (i) command += ' ';
        command += argv[i];
    }
    tagRUNREQUEST req{};
    req.cbSize = vekrun::kRunRequestSize;
    req.lpfnBuiltinExt = module ? nbx::test_extension_proc : nullptr;
    req.hwndParent = kOwner;
    req.iEntry = 0;
    req.module = c.module;
    req.lpfnError = print_report;
    req.dwUser1 = command.c_str();
    int result = EXECUTE(&req);
    std::fflush(stdout);
    basic::free_module(c.module);
    if (result == -1) {
        std::fprintf(stderr, "nbx: %s has no SUB main to run\n", path);
        return 2;
    }
    return result == 0 ? 0 : 2;
}

basic::ModuleImage image_of(const basic::tagMODULEREC& m) {
    std::optional<basic::ModuleImage> image = basic::read_module(m);
    return image ? *image : basic::ModuleImage{};
}

int compile_to_file(const char* path, const char* out_path, win::HINSTANCE module) {
    std::vector<uint8_t> bytes;
    if (!read_file(path, bytes)) {
        std::fprintf(stderr, "nbx: cannot read %s\n", path);
        return 1;
    }
    Compiled c = compile_source(bytes, module);
    if (c.result != 0) {
        if (c.module.hCode) basic::free_module(c.module);
        return 1;
    }
    std::vector<uint8_t> file = nbx::module_file_bytes(image_of(c.module));
    basic::free_module(c.module);
    std::ofstream out(out_path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    if (!out) {
        std::fprintf(stderr, "nbx: cannot write %s\n", out_path);
        return 1;
    }
    return 0;
}

int disassemble(const char* path, win::HINSTANCE module) {
    std::vector<uint8_t> bytes;
    if (!read_file(path, bytes)) {
        std::fprintf(stderr, "nbx: cannot read %s\n", path);
        return 1;
    }
    basic::ModuleImage image;
    if (std::optional<basic::ModuleImage> stored = nbx::parse_module_file(bytes)) {
        basic::ModuleCheck check = basic::check_module(stored->code, stored->data, stored->debug);
        if (!check.ok) {
            std::fprintf(stderr, "nbx: %s is not a valid module: %s\n", path,
                         check.problem.c_str());
            return 1;
        }
        image = *stored;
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
    int i = 1;
    win::HINSTANCE module = 0;
    if (i < argc && std::strcmp(argv[i], "--test-extension") == 0) {
        std::vector<uint8_t> table = nbx::test_extension_table();
        if (vekcom::register_extension_table(nbx::kTestExtensionModule, table.data(),
                                             table.size()) != 0) {
            std::fputs("nbx: the test extension could not be registered\n", stderr);
            return 1;
        }
        module = nbx::kTestExtensionModule;
        ++i;
    }
    if (i + 1 >= argc) return usage();
    std::string command = argv[i];
    const char* file = argv[i + 1];
    if (command == "run") return run(file, argc - i - 2, argv + i + 2, module);
    if (command == "compile") {
        if (i + 3 >= argc || std::strcmp(argv[i + 2], "-o") != 0 || i + 4 != argc) return usage();
        return compile_to_file(file, argv[i + 3], module);
    }
    if (command == "dis" && i + 2 == argc) return disassemble(file, module);
    return usage();
}
