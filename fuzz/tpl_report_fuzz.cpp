// Report Template reader: any bytes are either refused or read into a job
// that can be written again and closed; the embedded objects it holds are
// drawn from the data read for them.
#include <cstring>

#include "reporting/ole_item.h"
#include "tpl_fuzz_input.h"
#include "win/gdi.h"

namespace {

// A small memory device context the embedded objects are drawn on.
win::HDC memory_dc() {
    static const win::HDC dc = [] {
        const win::HDC screen = win::CreateDC("DISPLAY", nullptr, nullptr, nullptr);
        const win::HDC memory = win::CreateCompatibleDC(0);
        win::SelectObject(memory, win::CreateCompatibleBitmap(screen, 64, 64));
        win::DeleteDC(screen);
        return memory;
    }();
    return dc;
}

void draw_embedded(rpt::tagTPLOBJREC* r, rpt::DWORD) {
    if (r->kind != rpt::kKindEmbedded || r->size <= rpt::kEmbeddedPathOffset) return;
    const char* at = reinterpret_cast<const char*>(r) + rpt::kEmbeddedPathOffset;
    rpt::OleClientItem item;
    item.load(std::string(at, strnlen(at, r->size - rpt::kEmbeddedPathOffset)));
    item.draw(memory_dc(), {0, 0, 64, 64});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in = tplfuzz::write_input(data, size, "in.rpt");
    const std::string out = tplfuzz::scratch("out.rpt");
    for (short mode : {short{0}, short{1}}) {
        const tpl::DWORD job = tpl::DOOPENREPORT(in.c_str(), 0, mode, nullptr, nullptr, 0);
        if (!job) continue;
        tpl::TPLENUMRPTOBJECTS(job, draw_embedded, 0, rpt::kKindEmbedded);
        tpl::TPLWRITEREPORT(job, out.c_str());
        tpl::TPLGETSQLQUERY(job);
        tpl::DOCLOSEREPORT(job, 0);
    }
    return 0;
}
