#include "test_extension.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "basic/builtins_table.h"
#include "basic/module.h"
#include "console_text.h"
#include "win/global_lock.h"

namespace nbx {
namespace {

// The argument of a command, read from the run's call frame as any outside
// routine sees it: the evaluation stack is the block whose selector follows
// the REG_SP offset, the frame at that offset holds the count and then the
// stack offset of each parameter's slot; a string handle is the offset of its
// length word in the run's string heap (wHeapSel). Nothing is read outside
// the blocks.
class CommandArgument {
  public:
    explicit CommandArgument(const tagRUNCONTEXT& context)
        : context_(context),
          stack_(basic::get_word(context.registers + basic::REG_SP + 2)),
          heap_(context.wHeapSel) {}

    // The bytes of parameter 0's slot, when the frame holds them.
    template <typename T>
    std::optional<T> value() const {
        const win::DWORD sp = basic::get_word(context_.registers + basic::REG_SP);
        if (!stack_ || sp + 4 > stack_.size()) return std::nullopt;
        const win::DWORD slot = basic::get_word(stack_.get() + sp + 2);
        if (slot + sizeof(T) > stack_.size()) return std::nullopt;
        T v;
        std::memcpy(&v, stack_.get() + slot, sizeof v);
        return v;
    }

    std::optional<std::string> text() const {
        const std::optional<win::WORD> handle = value<win::WORD>();
        if (!handle) return std::nullopt;
        if (*handle == 0) return std::string();
        if (!heap_ || *handle + 2u > heap_.size()) return std::nullopt;
        const win::WORD length = basic::get_word(heap_.get() + *handle);
        if (*handle + 2u + length > heap_.size()) return std::nullopt;
        return std::string(reinterpret_cast<const char*>(heap_.get()) + *handle + 2, length);
    }

  private:
    const tagRUNCONTEXT& context_;
    win::GlobalLocked<win::BYTE> stack_;
    win::GlobalLocked<win::BYTE> heap_;
};

}  // namespace

std::vector<uint8_t> test_extension_table() {
    basic::BuiltinsTableWriter w;
    w.procedure(
        {.kind = basic::BPROC_COMMAND, .name = "probe", .routine = 300, .args = {basic::BT_LONG}});
    w.procedure({.kind = basic::BPROC_COMMAND,
                 .name = "probes",
                 .routine = 301,
                 .args = {basic::BT_STRING}});
    w.procedure({.kind = basic::BPROC_COMMAND,
                 .name = "probed",
                 .routine = 302,
                 .args = {basic::BT_DOUBLE}});
    return w.finish();
}

win::DWORD test_extension_proc(tagRUNCONTEXT* context, win::WORD number, void*) {
    const CommandArgument argument(*context);
    switch (number) {
        case 300:
            if (auto v = argument.value<std::int32_t>()) std::printf("%d\n", static_cast<int>(*v));
            break;
        case 301:
            if (auto text = argument.text()) std::printf("%s\n", to_utf8(*text).c_str());
            break;
        case 302:
            if (auto v = argument.value<double>()) std::printf("%.15g\n", *v);
            break;
        default:
            break;
    }
    return 0;
}

}  // namespace nbx
