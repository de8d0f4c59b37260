// The print exports, called by the host's print view in its printing order:
// prepare printing, begin printing, for every page prepare the device
// context and print, end printing.
#include <cstring>

#include "print_to_file.h"
#include "reporting/modules.h"
#include "run.h"
#include "tpl/exports.h"
#include "win/gdi.h"
#include "win/messages.h"

namespace lyt {
namespace {

struct Progress {
    const WORD* ids = nullptr;
    WORD window = 0;
    int counter = 0;
};

Progress& progress() {
    static Progress p;
    return p;
}

// The job whose run holds the print run record.
tagJOBREC* current_job() {
    PrintRun& r = run();
    return r.jobId ? GETJOB(r.jobId) : nullptr;
}

void build_and_draw(tagJOBREC* job, DrawContext* dc, CPrintInfo* info) {
    send_status("Building Page...");
    BUILDPAGES(job, dc, info);
    send_status("Displaying Page...");
    if (look_up_page(info->m_nCurPage)) draw_stored_page(job, dc, info, current_page());
    send_status("");
}

}  // namespace

bool status_shown() {
    const Progress& p = progress();
    return p.window && p.ids;
}

void send_status(const char* text) {
    Progress& p = progress();
    if (!status_shown()) return;
    win::SendMessage(p.window, p.ids[0], 0, reinterpret_cast<win::LPARAM>(text));
}

void set_status_target(const WORD* ids, WORD window) {
    progress().ids = ids;
    progress().window = window;
}

int& record_counter() {
    return progress().counter;
}

int LYTONPREPAREPRINTING(DWORD id, CPrintInfo* info, tagPRINTREQREC* request) {
    tagJOBREC* job = GETJOB(id);
    if (!job) return 0;
    rpt::VKBSELECTJOB(job);
    REBUILDCALCFIELDS(job);
    set_status_target(TPLGETIPCMSGID(), request ? request->statusWindow : 0);
    send_status("Preview Initializing...");
    PrintState* st = state_of(job);
    // A run that was never ended leaves its output file to this one's start.
    close_output_file(job);
    std::memset(st, 0, sizeof *st);
    free_pages();
    run() = PrintRun{};
    rpt::vkb_keep_fields(true);
    record_counter() = 0;
    run().job = job;
    run().jobId = id;
    st->preparing = 1;
    st->firstRecord = 1;
    if (!info || !info->m_bPreview) {
        st->printToFile = request ? static_cast<SHORT>(request->printToFile) : SHORT{0};
        if (st->printToFile)
            open_output_file(
                job, std::string_view(request->path, strnlen(request->path, sizeof request->path)));
    }
    return 1;
}

int LYTONBEGINPRINTING(DWORD id, CDC* dc, CPrintInfo*) {
    tagJOBREC* job = GETJOB(id);
    if (!job) return 0;
    win::POINT offset{};
    if (dc) win::Escape(dc->m_hDC, win::GETPRINTINGOFFSET, 0, nullptr, &offset);
    PrintState* st = state_of(job);
    st->offsetX = static_cast<SHORT>(offset.x);
    st->offsetY = static_cast<SHORT>(offset.y);
    return 1;
}

int LYTONPREPAREDC(DWORD id, CDC*, CPrintInfo* info) {
    tagJOBREC* job = GETJOB(id);
    if (!job || !info) return -1;
    tagJOBREC* cur = current_job() ? current_job() : job;
    SHORT ended = 0;
    if (state_of(cur)->recordsEnded) {
        const std::size_t count = run().pages ? run().pages->size() : 0;
        info->m_bContinuePrinting = info->m_bPreview || count >= info->m_nCurPage;
        ended = 1;
    } else {
        info->m_bContinuePrinting = 1;
    }
    state_of(job)->pageEnded = ended;
    state_of(cur)->pageEnded = ended;
    return 1;
}

int LYTONPRINT(DWORD id, CDC* cdc, CPrintInfo* info) {
    tagJOBREC* job = GETJOB(id);
    if (!job || !cdc || !info) return -1;
    PrintRun& r = run();
    // The named job is the current job; a run of another job started
    // later takes the print run record over.
    r.job = job;
    r.jobId = id;
    r.info = info;
    r.fonts.clear();
    DrawContext dc{cdc->m_hDC, cdc->m_hAttribDC ? cdc->m_hAttribDC : cdc->m_hDC};
    PrintState* st = state_of(job);
    if (st->preparing) {
        prepare_job(job, &dc);
        if (st->summaryPass) summary_pass(job);
        if (st->crossTabPass) cross_tab_pass(job, &dc, info);
        setup_engine(job);
        st->preparing = 0;
    }
    // A page that a page break object already ended early keeps its limit.
    const bool continuing = look_up_page(info->m_nCurPage) && !current_page()->complete;
    const SHORT page_limit = st->bottomLimit;
    compute_margins(job, info);
    if (continuing) st->bottomLimit = page_limit;
    if (!st->firstFetched) first_fetch(job);
    if (look_up_page(info->m_nCurPage)) {
        PageEntry* page = current_page();
        if (page->complete)
            draw_stored_page(job, &dc, info, page);
        else
            build_and_draw(job, &dc, info);
    } else {
        open_page(job, &dc, info);
        build_and_draw(job, &dc, info);
    }
    if (st->recordsEnded && r.pages) info->SetMaxPage(static_cast<unsigned>(r.pages->size()));
    restore_page_resources(job, &dc);
    flush_output_file();
    r.info = nullptr;
    r.fonts.clear();
    return 1;
}

int LYTONENDPRINTING(DWORD id, CDC*, CPrintInfo*) {
    tagJOBREC* job = GETJOB(id);
    if (!job) return -1;
    end_run(job);
    // The texts of fields from the data engine's buffers are its own.
    run().job = nullptr;
    run().fetchColumns = {};
    run().objectsById.clear();
    run().recordObjects.clear();
    run().foundObjects = {};
    run().jobId = 0;
    rpt::vkb_keep_fields(false);
    return 1;
}

}  // namespace lyt
