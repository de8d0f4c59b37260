// Formulas of the script store on any text: each is read, run into a field,
// run as an aggregate twice and run as a filter, on a job with one field of
// each kind of value. Nothing crashes; a formula the reader refuses runs as
// a failure, whatever it names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "reporting/modules.h"

namespace {

using namespace rpt;

// The job: a number field N, a text field T and a calculated field C.
struct Job {
    Job() {
        job = far_alloc(sizeof(tagJOBREC));
        get()->printState.v = far_alloc(kPrintStateSize);
        add(kKindDbField, "N", 7);
        add(kKindDbField, "T", 10)->eval->text.v = far_strdup("text");
        add(kKindCalcField, "C", 7);
    }
    tagJOBREC* get() const { return static_cast<tagJOBREC*>(far_resolve(job)); }
    tagOBJNODE* add(DWORD kind, const char* name, SHORT type) {
        const FARPTR r = far_alloc(sizeof(tagDBFIELDREC));
        auto* f = static_cast<tagDBFIELDREC*>(far_resolve(r));
        f->obj.kind = kind;
        f->name.v = far_strdup(name);
        f->dataType = type;
        const FARPTR n = far_alloc(sizeof(tagOBJNODE));
        auto* node = static_cast<tagOBJNODE*>(far_resolve(n));
        node->record.v = r;
        node->eval.v = far_alloc(sizeof(tagEVALREC));
        node->eval->value = 2.5;
        node->next.v = get()->objects.v;
        get()->objects.v = n;
        return node;
    }
    FARPTR job = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Job job;
    const std::size_t n = size > 0xFFFF ? 0xFFFF : size;
    const FARPTR code = far_alloc(6 + n);
    auto* b = static_cast<unsigned char*>(far_resolve(code));
    poke<WORD>(b, 4, static_cast<WORD>(n));
    if (n) std::memcpy(b + 6, data, n);
    const std::string text(reinterpret_cast<const char*>(data), n);
    std::string error;
    vkb_compile(job.get(), text, &error);

    tagOBJNODE target{};
    target.eval.v = far_alloc(sizeof(tagEVALREC));
    VKBRUNSCRIPT(job.get(), code, &target);
    target.eval->aggFlag = 0x8000;
    VKBRUNSCRIPT(job.get(), code, &target);
    VKBRUNSCRIPT(job.get(), code, &target);
    if (target.eval->counter > 2) std::abort();
    VKBRUNSCRIPT(job.get(), code, nullptr);
    far_free(target.eval->text.v);
    far_free(target.eval.v);
    far_free(code);
    return 0;
}
