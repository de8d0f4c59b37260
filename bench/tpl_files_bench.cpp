// Report definitions: Report Template files written and read per second for a
// report of 200 objects, and values formatted per second for a mix of pictures.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tpl/tpl.h"

namespace {

// The directory is made once, on the first call, and later names land in the same one. mkdtemp
// fills in templ in place, and the returned string copies it before the array goes away. If it
// fails, files go straight into /tmp.
std::string scratch(const char* name) {
    static const std::string dir = [] {
        char templ[] = "/tmp/tplbenchXXXXXX";
        return std::string(::mkdtemp(templ) ? templ : "/tmp");
    }();
    return dir + "/" + name;
}

// A report with sections and 200 drawn objects: boxes of the built-in fields
// and text blocks.
tpl::DWORD build_report() {
    using namespace tpl;
    const DWORD job = TPLNEWREPORT(scratch("bench.rpt").c_str());
    tagTPLSECREC s{};
    s.id = 0xFFFFFFFFu;
    s.role = rpt::kRoleDetail;
    s.height = 0.25f;
    TPLPUTSECTION(job, &s);
    std::vector<DWORD> fields;
    // A lambda without captures can use a static pointer but not the local vector. It is set again
    // on each call because the previous vector is gone by then.
    static std::vector<DWORD>* sink;
    sink = &fields;
    TPLENUMRPTOBJECTS(
        job, [](tagTPLOBJREC* r, DWORD) { sink->push_back(r->id); }, 0, rpt::kKindBuiltIn);
    for (int i = 0; i < 200; ++i) {
        if (i % 2 == 0) {
            rpt::tagBOXREC b{};
            b.obj.kind = rpt::kKindCalcBox;
            // TPLPUTOBJECT receives only the address of obj, so size gives the length of the whole
            // box record, not just that member.
            b.obj.size = sizeof b;
            b.obj.id = 0xFFFFFFFFu;
            b.obj.section = s.id;
            b.obj.rect = {static_cast<rpt::SHORT>(i), 0, static_cast<rpt::SHORT>(i + 50), 20};
            // Since i is even here, i % 4 is 0 or 2 and the fonts alternate: box 0 gets Times New
            // Roman, box 2 Arial.
            std::strcpy(b.obj.faceName, i % 4 ? "Arial" : "Times New Roman");
            b.obj.fontSize = 10;
            std::strcpy(b.obj.picture, "#,##0.00");
            // Boxes count 0 to 99 through i / 2 and wrap around the field list; with 7 fields, i =
            // 16 takes fields[1]. The list must not be empty, or the remainder divides by zero.
            b.fieldId = fields[static_cast<std::size_t>(i / 2) % fields.size()];
            TPLPUTOBJECT(job, &b.obj);
        } else {
            tagTEXTBLOCKREC t{};
            t.obj.kind = rpt::kKindTextBlock;
            t.obj.size = sizeof t;
            t.obj.id = 0xFFFFFFFFu;
            t.obj.section = s.id;
            // This loop owns the copy and frees it once the put has returned.
            t.text.v = rpt::far_strdup("Text block " + std::to_string(i));
            TPLPUTOBJECT(job, &t.obj);
            rpt::far_free(t.text.v);
        }
    }
    return job;
}

void BM_WriteReport(benchmark::State& state) {
    const tpl::DWORD job = build_report();
    const std::string path = scratch("write.rpt");
    for (auto _ : state) benchmark::DoNotOptimize(tpl::TPLWRITEREPORT(job, path.c_str()));
    state.SetItemsProcessed(state.iterations());
    tpl::DOCLOSEREPORT(job, 0);
}
BENCHMARK(BM_WriteReport);

void BM_ReadReport(benchmark::State& state) {
    const tpl::DWORD job = build_report();
    const std::string path = scratch("read.rpt");
    tpl::TPLWRITEREPORT(job, path.c_str());
    tpl::DOCLOSEREPORT(job, 0);
    // Closing is timed along with opening, so each iteration leaves no job open.
    for (auto _ : state) {
        const tpl::DWORD j = tpl::DOOPENREPORT(path.c_str(), 0, 1, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(j);
        tpl::DOCLOSEREPORT(j, 0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadReport);

void BM_FormatValues(benchmark::State& state) {
    struct Value {
        const char* value;
        const char* picture;
        short type;
    };
    static const Value kMix[] = {
        {"1234567.891000000", "#,##0.00", 7},
        {"-5", "#,##0.00;(#,##0.00)", 3},
        {"0.125000000", "0.0%", 7},
        {"12345", "0.00E+00", 3},
        {"35000.500000000", "dd/mm/yy hh:mm", 12},
        {"35000", "dddd, mmmm d, yyyy", 12},
        {"Smith", "@s\\k\\g", 10},
        {"12.345678901", "", 7},
    };
    char out[100];
    for (auto _ : state)
        for (const Value& v : kMix)
            benchmark::DoNotOptimize(tpl::TPLFORMATDATA(v.value, v.picture, out, v.type));
    // One iteration formats all 8 entries, so 1000 iterations count as 8000 values.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(std::size(kMix)));
}
BENCHMARK(BM_FormatValues);

}  // namespace
