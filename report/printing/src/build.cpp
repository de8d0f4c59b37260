// The record loop and page building: records fetched and filtered, groups
// and aggregates, and the sections laid out into pages as display items.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "reporting/modules.h"
#include "reporting/short_bytes.h"
#include "run.h"
#include "tpl/exports.h"
#include "win/gdi.h"
#include "win/messages.h"

namespace lyt {
namespace {

using rpt::tagCALCFIELDREC;
using rpt::tagGROUPREC;
using rpt::tagINFOREC;

bool is_role(tagSECNODE* s, FARPTR which) {
    return s && which && s->record.v && at<tagSECNODE>(which) == s;
}

tagSECNODE* sec(FARPTR p) {
    return at<tagSECNODE>(p);
}

tagINFOREC* layout_of(tagJOBREC* job) {
    static tagINFOREC none{};
    return job->info ? job->info.get() : &none;
}

int columns_of(tagJOBREC* job) {
    const int c = layout_of(job)->columns;
    return c > 1 ? c : 1;
}

// ---- fetching ----

int fetch_node(tagJOBREC* job, RelTreeNode* node) {
    auto* t = at<rpt::tagTABLENODE>(node->tableNode);
    auto* conn = t && t->cursor ? at<rpt::tagCONNECTREC>(t->cursor->connection) : nullptr;
    if (!conn) return 1;
    return rpt::DQGETNEXTRECORD(job, reinterpret_cast<void*>(&CBLOADRECDATA), node, 0, conn);
}

RelTreeNode* first_child(RelTreeNode* n) {
    FARPTR* cell = at<FARPTR>(n->childCell);
    return cell ? at<RelTreeNode>(*cell) : nullptr;
}

// A table without a record for the current one of its parent shows nothing.
void unload_table(RelTreeNode* node) {
    auto* t = at<rpt::tagTABLENODE>(node->tableNode);
    rpt::tagTABLEREC* tr = t ? t->record.get() : nullptr;
    auto* objs = tr ? at<FARPTR>(tr->objects) : nullptr;
    const int count =
        objs ? std::min<int>(tr->objectCount, static_cast<int>(rpt::far_size(tr->objects) / 4)) : 0;
    for (int i = 0; i < count; ++i)
        if (auto* o = at<tagOBJNODE>(objs[i]); o && o->eval) o->eval->loaded = 0;
}

// Nodes whose records have ended below the current records of their
// parents: the data engine would start them again, so they are not asked
// until their parent moves on.
std::set<RelTreeNode*>& ended_nodes() {
    static std::set<RelTreeNode*> s;
    return s;
}

bool first_fetch_list(tagJOBREC* job, RelTreeNode* list) {
    bool any = false;
    for (RelTreeNode* n = list; n; n = at<RelTreeNode>(n->next)) {
        unload_table(n);
        ended_nodes().erase(n);
        if (fetch_node(job, n) == 0) {
            any = true;
            first_fetch_list(job, first_child(n));
        } else {
            ended_nodes().insert(n);
        }
    }
    return any;
}

bool next_list(tagJOBREC* job, RelTreeNode* list) {
    bool advanced = false;
    for (RelTreeNode* n = list; n; n = at<RelTreeNode>(n->next)) {
        RelTreeNode* kids = first_child(n);
        if (kids && next_list(job, kids)) {
            advanced = true;
        } else if ((n->mode == 2 || n->mode == 0) && !ended_nodes().count(n)) {
            if (fetch_node(job, n) == 0) {
                advanced = true;
                first_fetch_list(job, kids);
            } else {
                ended_nodes().insert(n);
            }
        }
    }
    return advanced;
}

// The run's job, looked up by its id, while one record is fetched. The
// record's columns are taken in turn only within it: nothing found for one
// record's columns is taken for another's.
class FetchJob {
  public:
    explicit FetchJob(PrintRun& r) : r_(r) {
        r_.fetchJob = run_job();
        r_.fetchColumns.inRecord = false;
    }
    ~FetchJob() {
        r_.fetchJob = nullptr;
        r_.fetchColumns.inRecord = false;
    }
    FetchJob(const FetchJob&) = delete;
    FetchJob& operator=(const FetchJob&) = delete;

  private:
    PrintRun& r_;
};

// Whether a record came.
bool fetch(tagJOBREC* job, int next) {
    PrintRun& r = run();
    if (r.dataEnded) return false;
    auto* root = at<RelTreeNode>(job->relationTree);
    bool came = false;
    if (job->tables && root) {
        if (const rpt::tagPRINTERREC* printer = job->printer.get();
            !printer || printer->separateFetch == 0) {
            // The data engine calls back once per column; the run's job is
            // the same for all of them.
            const FetchJob fetching(r);
            came = rpt::DQGETNEXTRECORD(job, reinterpret_cast<void*>(&CBLOADFLDDATA), root, 0,
                                        nullptr) == 0;
        } else
            came = next ? next_list(job, root) : first_fetch_list(job, root);
    }
    if (!came) {
        r.dataEnded = true;
        ended_nodes().clear();
    }
    return came;
}

inline rpt::tagCRITERIAREC* filter_of(tagJOBREC* job) {
    for (rpt::tagLISTELEM* e = job->criteria.get(); e; e = e->next.get()) {
        auto* c = at<rpt::tagCRITERIAREC>(e->record);
        if (c && c->kind == 0) return c->compiled ? c : nullptr;
    }
    return nullptr;
}

// ---- section placement ----

void place_section(tagJOBREC* job, DrawContext* dc, CPrintInfo* info, tagSECNODE* s,
                   bool skip_new_page_test = false);

// Puts the rectangles of the section's objects back where the design has them.
void restore_rects(SectionPlan& plan) {
    plan.refresh();
    for (const SectionPlan::Object& o : plan.objects)
        if (tagEVALREC* ev = o.eval) ev->rect = ev->designRect;
}

bool next_column(tagJOBREC* job) {
    PrintState* st = state_of(job);
    const tagINFOREC* layout = layout_of(job);
    if (!layout->downThenAcross || columns_of(job) <= 1) return false;
    if (st->column < columns_of(job) - 1) {
        ++st->column;
        run().y = st->pageHeaderHeight;
        st->rows = 0;
        return true;
    }
    st->column = 0;
    return false;
}

int measure_grown(tagJOBREC* job, DrawContext* dc, CPrintInfo* info, tagSECNODE* s) {
    int grown = 0;
    const auto objs = section_objects(s);
    PrintState* st = state_of(job);
    for (int i = 0; i < static_cast<int>(objs.size()); ++i) {
        tagOBJNODE* o = objs[i];
        if (!o || !o->record || !o->eval) continue;
        const DWORD kind = o->record->kind;
        if (kind != rpt::kKindCalcBox && kind != rpt::kKindDbBox) continue;
        tagOBJNODE* src = source_of(job, o);
        if (!src || !src->eval || !src->eval->text) continue;
        const std::string text(rpt::far_text(src->eval->text.v));
        win::RECT r{o->eval->rect.left, o->eval->rect.top, o->eval->rect.right,
                    o->eval->rect.bottom};
        const int dy = run().y + info->m_rectDraw.top;
        r.top += dy;
        r.bottom += dy;
        r.left += info->m_rectDraw.left;
        r.right += info->m_rectDraw.left;
        DSTEXTWRAP wrap{};
        DSRTFSTUFF rtf{};
        HVTCALCTEXTWRAP(job, dc, o, s, &r, st->bottomLimit + info->m_rectDraw.top, text.c_str(),
                        &wrap, &rtf);
        const int g = s->height + (r.top + wrap.totalHeight - r.bottom);
        if (g > grown) grown = g;
    }
    return grown;
}

// Whether a section that may grow is moved to a new page: when it does not
// fit below the current line even grown, and no column is left.
[[gnu::noinline]] bool grown_past_page(tagJOBREC* job, DrawContext* dc, CPrintInfo* info,
                                       tagSECNODE* s) {
    PrintState* st = state_of(job);
    s->grown = static_cast<SHORT>(measure_grown(job, dc, info, s));
    const int h = s->grown ? s->grown : s->height;
    bool yes = false;
    // The record stays pending: a group header or footer moved to the next
    // page is followed there by the detail of the record that started it.
    if (run().y + h > st->bottomLimit && !is_role(s, st->pageFooter) && !next_column(job)) {
        st->pageEnded = 1;
        yes = true;
    }
    if (!yes) s->grown = 0;
    return yes;
}

// Whether section `s`, whose record has the layout flags `layout`, starts on
// a new page.
bool new_page_before(tagJOBREC* job, DrawContext* dc, CPrintInfo* info, tagSECNODE* s,
                     WORD layout) {
    if (layout & 0x1) return true;
    if (!(layout & 0x8)) return false;
    return grown_past_page(job, dc, info, s);
}

// Whether section `s`, whose record has the layout flags `layout`, goes to a
// new page so as to stay with the sections after it.
bool keep_with_next(PrintState* st, tagSECNODE* s, WORD layout) {
    if (!(layout & 0x10)) return false;
    // On a page that holds nothing but its header a new page would not help.
    if (run().y <= st->pageHeaderHeight) return false;
    int sum = 0;
    tagSECNODE* n = s;
    while (n && n->record && (n->record->layout & 0x10)) {
        sum += n->height;
        n = n->next.get();
    }
    if (n) sum += n->height;
    return run().y + sum > st->bottomLimit;
}

// Whether an object with evaluation record `ev` fits below the current line;
// when not, the next column is taken or the page ends. `footer`: the section
// is the page footer, whose objects always fit.
bool object_fits(tagJOBREC* job, PrintState* st, const tagEVALREC* ev, bool footer) {
    if (run().y + ev->rect.bottom <= st->bottomLimit) return true;
    if (footer) return true;
    if (next_column(job)) return true;
    st->pageEnded = 1;
    return false;
}

bool is_text_kind(DWORD kind) {
    return kind == rpt::kKindCalcBox || kind == rpt::kKindDbBox || kind == rpt::kKindTextBlock;
}

// The section's background item; `addr` is the section's address in the job,
// `st` the job's print state.
DisplayItem* record_background(tagJOBREC* job, PrintState* st, CPrintInfo* info, tagSECNODE* s,
                               FARPTR addr) {
    const win::RECT r{0, 0, info->m_rectDraw.right - info->m_rectDraw.left, s->height};
    return record_item(job, st, kItemSection, addr, r);
}

// Lays object `o` with record `rec` of section `s` out; what is left of a
// text object for the next page.
int lay_out_object(tagJOBREC* job, DrawContext* dc, CPrintInfo* info, tagOBJNODE* o,
                   const tagTPLOBJREC* rec, tagSECNODE* s) {
    switch (rec->kind) {
        case rpt::kKindCalcBox:
        case rpt::kKindDbBox:
        case rpt::kKindTextBlock:
            return field_text(job, dc, info, o, s);
        case rpt::kKindText:
        case rpt::kKindShape:
        case rpt::kKindEmbedded:
        case rpt::kKindPicture: {
            const tagEVALREC* ev = o->eval.get();
            record_item(job, kItemObject, rec->node.v,
                        {ev->rect.left, ev->rect.top, ev->rect.right, ev->rect.bottom});
            return 0;
        }
        case rpt::kKindCrossTab:
            lay_out_cross_tab(job, dc, info, o);
            return 0;
        case rpt::kKindPageBreak:
            if (PrintState* st = state_of(job);
                !is_role(s, st->pageHeader) && !is_role(s, st->pageFooter))
                st->bottomLimit = static_cast<SHORT>(run().y + o->eval->rect.top);
            return 0;
        default:
            return 0;
    }
}

// What placing a section reads again for each of its objects.
struct Placing {
    tagJOBREC* job;
    DrawContext* dc;
    CPrintInfo* info;
    tagSECNODE* s;
    PrintState* st;
    bool footer;  // the section is the page footer
};

// Lays one object out; false when a text object left a part for the next
// page. Taken for every object of every record: kept inline.
[[gnu::always_inline]] inline bool try_object(const Placing& p, const SectionPlan::Object& o,
                                              bool force) {
    tagEVALREC* ev = o.eval;
    if (!force && !object_fits(p.job, p.st, ev, p.footer)) return false;
    ev->mark = 1;
    const int resume = ev->resume;
    if (is_text_kind(o.record->kind)) {
        const int rest = field_text(p.job, p.dc, p.info, o.node, p.s);
        if (rest > resume) {
            ev->mark = 0;
            ev->resume = 0;
            ev->remaining = static_cast<SHORT>(rest);
            return false;
        }
    } else {
        lay_out_object(p.job, p.dc, p.info, o.node, o.record, p.s);
    }
    ev->remaining = 0;
    return true;
}

// What did not fit of the section's objects, placed on new pages; an object
// that does not fit on a fresh page either is placed there anyway, so no page
// is opened twice for the same part of it. The pending record is left alone:
// only the record loop, once it has placed the detail, knows the record is
// done. Returns the section's background item on its last page.
[[gnu::noinline]] DisplayItem* place_missing(const Placing& p, SectionPlan& plan,
                                             DisplayItem* background) {
    tagSECNODE* s = p.s;
    bool missing = true;
    for (int pages = 0; missing && pages < 1000; ++pages) {
        if (s->grown > s->height && background) {
            background->rect.bottom += s->grown - s->height;
            s->grown = 0;
        }
        restore_rects(plan);
        close_page(p.job, p.dc, p.info);
        open_page(p.job, p.dc, p.info);
        background = record_background(p.job, p.st, p.info, s, plan.address);
        missing = false;
        for (std::size_t i = 0; const SectionPlan::Object* o = plan.object(i); ++i) {
            if (!o->record || o->eval->mark) continue;
            tagEVALREC* ev = o->eval;
            if (ev->remaining > 0) {
                ev->resume = ev->remaining;
                ev->remaining = 0;
            }
            if (!try_object(p, *o, true)) missing = true;
        }
    }
    return background;
}

// The objects of the section, placed; returns the section's background item
// on its last page.
DisplayItem* place_objects(const Placing& p, SectionPlan& plan, DisplayItem* background) {
    const std::size_t count = plan.count;
    bool missing = false;
    for (std::size_t i = 0; const SectionPlan::Object* o = plan.object(i); ++i) {
        if (!o->record) continue;
        tagEVALREC* ev = o->eval;
        ev->resume = 0;
        ev->remaining = 0;
        ev->mark = 0;
        ev->lastInSection = i == count - 1 ? 1 : 0;
        if (!try_object(p, *o, false)) missing = true;
    }
    return missing ? place_missing(p, plan, background) : background;
}

// The line below the section, for the job whose print state is `st`.
void advance_y(tagJOBREC* job, PrintState* st, const SectionPlan& plan) {
    if (st->printToFile) return;
    const tagSECNODE* s = plan.section;
    const int amount = s->grown ? s->grown : s->height;
    if (plan.is(st->pageFooter)) return;
    PrintRun& r = run();
    if (!plan.is(st->detail)) {
        r.y += amount;
        return;
    }
    if (!st->objectRecorded) return;
    const tagINFOREC* layout = layout_of(job);
    const int cols = layout->columns > 1 ? layout->columns : 1;
    if (cols == 1 || layout->downThenAcross) {
        ++st->rows;
        r.y += amount;
    } else if (st->column < cols - 1) {
        ++st->column;
    } else {
        ++st->rows;
        r.y += amount;
        st->column = 0;
    }
}

void place_section(tagJOBREC* job, DrawContext* dc, CPrintInfo* info, tagSECNODE* s,
                   bool skip_new_page_test) {
    // A section is not placed again while it is being placed, so its plan is
    // found again only between its placings.
    if (!s || s->printing) return;
    SectionPlan& plan = run().sectionPlans.of(job, s);
    const tagTPLSECREC* rec = plan.record;
    if (!rec || !rec->visible) return;
    PrintState* st = plan.state;
    s->printing = 1;
    const FARPTR saved_placing = st->placing;
    if (plan.address) st->placing = plan.address;
    restore_rects(plan);
    if (!skip_new_page_test && new_page_before(job, dc, info, s, rec->layout)) {
        close_page(job, dc, info);
        open_page(job, dc, info);
    }
    if (keep_with_next(st, s, rec->layout)) {
        close_page(job, dc, info);
        open_page(job, dc, info);
    }
    st->objectRecorded = 0;
    DisplayItem* bg = record_background(job, st, info, s, plan.address);
    bg = place_objects({job, dc, info, s, st, plan.is(st->pageFooter)}, plan, bg);
    if ((rec->layout & 0x4) && st->pageField)
        if (auto* pf = at<tagOBJNODE>(st->pageField); pf && pf->eval) pf->eval->value = 0;
    if ((rec->layout & 0x2) && !st->recordsEnded) {
        s->grown = 0;
        close_page(job, dc, info);
        open_page(job, dc, info);
        s->printing = 0;
        st->placing = saved_placing;
        return;
    }
    advance_y(job, st, plan);
    if (s->grown > s->height && bg) bg->rect.bottom += s->grown - s->height;
    s->grown = 0;
    s->printing = 0;
    st->placing = saved_placing;
}

tagGROUPREC* group_rec(tagJOBREC* job, int level) {
    auto* g = at<tagOBJNODE>(state_of(job)->group[level]);
    return g && g->record ? reinterpret_cast<tagGROUPREC*>(g->record.get()) : nullptr;
}

void reset_aggregates(tagJOBREC* job, tagSECNODE* s, int level) {
    tagGROUPREC* g = group_rec(job, level);
    tagOBJNODE* group_source = g ? object_by_id(job, g->fieldId) : nullptr;
    const auto objs = section_objects(s);
    for (int i = 0; i < static_cast<int>(objs.size()); ++i) {
        tagOBJNODE* o = objs[i];
        if (!o || !o->record || o->record->kind != rpt::kKindCalcBox) continue;
        tagOBJNODE* src = source_of(job, o);
        if (!src || !src->eval) continue;
        tagEVALREC* e = src->eval.get();
        if (e->aggKind == 1 ||
            (e->aggKind == 2 && group_source && e->condNode.get() == group_source)) {
            e->value = 0;
            e->work1 = 0;
            e->work2 = 0;
            e->counter = 0;
        }
    }
}

void place_group_footers(tagJOBREC* job, DrawContext* dc, CPrintInfo* info) {
    PrintState* st = state_of(job);
    for (int level = 9; level >= 0; --level) {
        tagGROUPREC* g = group_rec(job, level);
        if (!st->due[level][1] || !g || g->footerId == 0 || g->footerId == kNone) continue;
        tagSECNODE* s = sec(g->footerId);
        place_section(job, dc, info, s);
        st->due[level][1] = 0;
        reset_aggregates(job, s, level);
    }
}

void place_group_headers(tagJOBREC* job, DrawContext* dc, CPrintInfo* info) {
    PrintState* st = state_of(job);
    for (int level = 0; level < 10; ++level) {
        tagGROUPREC* g = group_rec(job, level);
        if (!st->due[level][0] || !g || g->headerId == 0 || g->headerId == kNone) continue;
        tagSECNODE* s = sec(g->headerId);
        place_section(job, dc, info, s);
        st->due[level][0] = 0;
        if (!st->firstRecord && run().pastFirstRecord) reset_aggregates(job, s, level);
    }
}

void close_report(tagJOBREC* job, DrawContext* dc, CPrintInfo* info) {
    PrintState* st = state_of(job);
    PrintRun& r = run();
    tagSECNODE* rf = sec(st->reportFooter);
    if (!r.reportFooterMoved) {
        for (auto& d : st->due) d[1] = 1;
        place_group_footers(job, dc, info);
    }
    st->recordsEnded = 1;
    if (rf && rf->record && rf->record->visible && !r.reportFooterMoved &&
        (new_page_before(job, dc, info, rf, rf->record->layout) ||
         (!(rf->record->layout & 0x8) && r.y + rf->height > st->bottomLimit &&
          r.y > st->pageHeaderHeight))) {
        // The report footer goes alone on one more page.
        st->recordsEnded = 0;
        r.reportFooterMoved = true;
        close_page(job, dc, info);
        return;
    }
    place_section(job, dc, info, rf, true);
    st->recordsEnded = 1;
    const int y = r.y;
    r.y = st->bottomLimit;
    place_section(job, dc, info,
                  sec(top_job(job) == job ? st->pageFooter : state_of(top_job(job))->pageFooter));
    r.y = y;
    if (PageEntry* p = current_page()) p->complete = 1;
}

}  // namespace

int layout_object_build(tagJOBREC* job, DrawContext* dc, CPrintInfo* info, tagOBJNODE* o,
                        tagSECNODE* s) {
    return lay_out_object(job, dc, info, o, o->record.get(), s);
}

void layout_object(tagJOBREC* job, DrawContext* dc, CPrintInfo* info, tagOBJNODE* node,
                   tagSECNODE* section, DisplayItem* item, const ClipTest* clip) {
    if (!node || !node->record) return;
    if (!run().drawingStoredPage || !item) {
        if (node->eval) layout_object_build(job, dc, info, node, section);
        return;
    }
    if (is_text_object(node->record->kind)) {
        draw_text_item(job, dc, item, clip);
        return;
    }
    switch (node->record->kind) {
        case rpt::kKindShape:
            draw_shape(job, dc, item);
            break;
        case rpt::kKindPicture:
            draw_picture(job, dc, item);
            break;
        case rpt::kKindEmbedded:
            draw_embedded_object(job, dc, item);
            break;
        default:
            break;
    }
}

void compute_margins(tagJOBREC* job, CPrintInfo* info) {
    PrintState* st = state_of(job);
    const tagINFOREC* layout = layout_of(job);
    const int rx = job->printer ? job->printer->logPixelsX : 0;
    const int ry = job->printer ? job->printer->logPixelsY : 0;
    const int left = static_cast<int>(layout->leftMargin * rx);
    const int right = static_cast<int>(layout->rightMargin * rx);
    const int top = static_cast<int>(layout->topMargin * ry);
    const int bottom = static_cast<int>(layout->bottomMargin * ry);
    win::RECT& d = info->m_rectDraw;
    d.left += left - st->offsetX;
    d.right -= right - st->offsetX;
    d.top += top - st->offsetY;
    d.bottom -= bottom - st->offsetY;
    int limit = d.bottom - d.top;
    tagSECNODE* pf = sec(st->pageFooter);
    if (pf && pf->record && pf->record->visible) limit -= pf->height;
    st->bottomLimit = static_cast<SHORT>(limit);
    run().bottomLimit = limit;
    st->top = static_cast<SHORT>(d.top);
    st->right = static_cast<SHORT>(d.right);
    st->bottom = static_cast<SHORT>(d.bottom);
    st->leftMargin = static_cast<SHORT>(left);
    st->spacing = layout->spacing * static_cast<float>(ry);
    st->gap = layout->gap * static_cast<float>(rx);
    st->columnWidth = layout->columnWidth * static_cast<float>(rx);
    st->fourth = layout->fourth * static_cast<float>(rx);
}

namespace {

// The field a group level tests, as object_by_id finds it, with its record
// and evaluation block; null when it has no evaluation block. The one found
// last for the level is taken again while the level has the same group, the
// group names the same field and the field still has the id.
[[gnu::always_inline]] inline RecordObjects::GroupField* group_field(tagJOBREC* job,
                                                                     const PrintState* st,
                                                                     RecordObjects& objects,
                                                                     int level) {
    const FARPTR group = st->group[level];
    RecordObjects::GroupField& kept = objects.groupFields[static_cast<std::size_t>(level)];
    if (kept.group == group && kept.record->fieldId == kept.fieldId &&
        kept.fieldRecord->id == kept.fieldId)
        return &kept;
    kept.group = 0;
    tagGROUPREC* g = group_rec(job, level);
    tagOBJNODE* src = g ? object_by_id(job, g->fieldId) : nullptr;
    if (!src || !src->eval) return nullptr;
    kept = {group, g, g->fieldId, src, src->record.get(), src->eval.get()};
    return &kept;
}

// Whether the field's text is the group's text while the blocks of both are
// as they were kept, and the group's block holds the text with its zero:
// the group has not changed and nothing is to be copied.
[[gnu::always_inline]] inline bool holds_kept_group_text(const RecordObjects::GroupField& kept,
                                                         const tagEVALREC* e) {
    const ResolvedBlock& text = kept.text;
    const ResolvedBlock& group = kept.groupText;
    return text.at && kept.groupFits && kept.changes == rpt::far_changes() &&
           e->text.v == text.block && e->groupText == group.block &&
           rpt::text_size_is(text.at, text.room, {group.at, kept.groupLength}) &&
           rpt::same_bytes(text.at, group.at, kept.groupLength);
}

// Keeps where the field's text and the group's text are, once the group's
// text was written.
void keep_group_text(RecordObjects::GroupField& kept, const tagEVALREC* e) {
    kept.changes = rpt::far_changes();
    kept.text = ResolvedBlock::of(e->text.v);
    kept.groupText = ResolvedBlock::of(e->groupText);
    kept.groupLength = rpt::far_text(e->groupText).size();
    kept.groupFits = kept.groupLength < kept.groupText.room && (e->groupText & 0xFFFF) == 0;
}

// Runs the scripts of calculated fields for the record, each into its
// field's evaluation block, which then holds a value.
void run_scripts(tagJOBREC* job, std::vector<RecordObjects::Calculated>& fields) {
    for (RecordObjects::Calculated& c : fields) {
        rpt::vkb_run_kept(job, c.record->code.v, c.node, c.kept);
        c.eval->loaded = 1;
    }
}

}  // namespace

namespace {

// What the steps of one record share: its job, the job's print state and the
// objects a record visits, found once for all of them. The objects are found
// again when the scripts changed since they were found, and at every step
// outside a run, where nothing is kept.
class RecordSteps {
  public:
    RecordSteps(tagJOBREC* job, PrintState* st) : job(job), st(st) {}
    explicit RecordSteps(tagJOBREC* job) : RecordSteps(job, state_of(job)) {}
    RecordSteps(const RecordSteps&) = delete;
    RecordSteps& operator=(const RecordSteps&) = delete;

    RecordObjects& objects() {
        if (!objects_ || !run().job || !objects_->current()) objects_ = &record_objects(job);
        return *objects_;
    }

    tagJOBREC* const job;
    PrintState* const st;

  private:
    RecordObjects* objects_ = nullptr;
};

// Tells the host's status window which record is taken.
[[gnu::noinline, gnu::cold]] void show_record_progress() {
    char text[64];
    std::snprintf(text, sizeof text, "Processing Record %i (<esc> to quit)", record_counter());
    send_status(text);
}

// The steps of a record are taken for every record: kept inline in the loops.
[[gnu::always_inline]] inline int record_step(RecordSteps& steps, int next) {
    tagJOBREC* job = steps.job;
    PrintState* st = steps.st;
    if (status_shown()) show_record_progress();
    ++record_counter();
    // One key message is taken off the queue; other messages stay for the
    // host's own loop.
    win::MSG m{};
    if (win::PeekMessage(&m, 0, win::WM_KEYDOWN, win::WM_KEYUP, win::PM_REMOVE) && m.wParam == 27)
        st->recordsEnded = 1;
    if (st->recordsEnded) {
        st->recordPending = 0;
        return 0;
    }
    const bool came = fetch(job, next);
    st->recordPending = came ? 1 : 0;
    if (!came) {
        st->recordsEnded = 1;
        return 0;
    }
    run_scripts(job, steps.objects().scripts);
    if (rpt::tagCRITERIAREC* f = filter_of(job)) {
        st->verdict = 0;
        rpt::VKBRUNSCRIPT(job, f->compiled.v, nullptr);
        if (st->verdict) st->recordPending = 0;
        return st->verdict;
    }
    return 0;
}

[[gnu::always_inline]] inline bool group_test(RecordSteps& steps) {
    tagJOBREC* job = steps.job;
    PrintState* st = steps.st;
    const bool first = st->firstRecord != 0;
    if (!first)
        for (auto& d : st->due) d[0] = d[1] = 0;
    bool changed = false;
    RecordObjects& objects = steps.objects();
    for (int level = 0; level < 10 && st->group[level]; ++level) {
        RecordObjects::GroupField* field = group_field(job, st, objects, level);
        if (!field) continue;
        tagEVALREC* e = field->eval;
        const SHORT type = data_type_of(field->field);
        if ((type >= 3 && type <= 9) || (type >= 11 && type <= 13)) {
            if (e->value != e->groupValue || first) {
                if (!first) {
                    st->due[level][0] = 1;
                    changed = true;
                }
                e->prevGroupValue = e->groupValue;
                e->groupValue = e->value;
            }
        } else if (type == 10 || type == 16) {
            if (holds_kept_group_text(*field, e)) continue;
            if (!e->groupText) {
                if (!first) {
                    st->due[level][0] = 1;
                    changed = true;
                }
            } else if (const std::string_view kept = rpt::far_text(e->groupText);
                       !rpt::block_holds(e->text.v, kept)) {
                st->due[level][0] = 1;
                changed = true;
                e->prevGroupText = copy_text_into(e->prevGroupText, kept);
            } else if (kept.size() < rpt::far_size(e->groupText) && (e->groupText & 0xFFFF) == 0) {
                // The block already holds the text and its zero: nothing to copy.
                keep_group_text(*field, e);
                continue;
            }
            e->groupText = copy_text_into(e->groupText, rpt::far_text(e->text.v));
            keep_group_text(*field, e);
        }
    }
    if (changed) {
        int lowest = -1;
        for (int level = 0; level < 10; ++level)
            if (st->due[level][0]) {
                lowest = level;
                break;
            }
        for (int level = lowest; lowest >= 0 && level < st->groupCount && level < 10; ++level)
            st->due[level][0] = 1;
        if (!first)
            for (auto& d : st->due) d[1] = d[0];
    }
    st->firstRecord = 0;
    run().pastFirstRecord = true;
    return changed;
}

// Runs the aggregates of the pass for the record: report-wide ones in the
// summary pass, the others in the printing pass.
[[gnu::always_inline]] inline void aggregates_step(RecordSteps& steps) {
    run_scripts(steps.job, steps.objects().aggregates(steps.st->summaryPass != 0));
}

}  // namespace

int record_step(tagJOBREC* job, int next) {
    RecordSteps steps(job);
    return record_step(steps, next);
}

bool group_test(tagJOBREC* job) {
    RecordSteps steps(job);
    return group_test(steps);
}

void aggregates_step(tagJOBREC* job) {
    RecordSteps steps(job);
    aggregates_step(steps);
}

void first_fetch(tagJOBREC* job) {
    PrintState* st = state_of(job);
    int verdict = record_step(job, 0);
    while (!st->recordsEnded && verdict) verdict = record_step(job, 1);
    st->firstFetched = 1;
    if (st->recordPending) {
        RecordSteps steps(job, st);
        group_test(steps);
        aggregates_step(steps);
    }
}

void summary_pass(tagJOBREC* job) {
    PrintState* st = state_of(job);
    setup_engine(job);
    run().dataEnded = false;
    int next = 0;
    while (!st->recordsEnded) {
        RecordSteps steps(job, st);
        record_step(steps, next);
        next = 1;
        if (st->recordPending) aggregates_step(steps);
    }
    end_relations(job);
    st->summaryPass = 0;
    st->recordsEnded = 0;
    st->recordPending = 0;
    record_counter() = 0;
    run().dataEnded = false;
}

void open_page(tagJOBREC* job, DrawContext* dc, CPrintInfo* info) {
    PrintState* st = state_of(job);
    PrintRun& r = run();
    append_page();
    st->bottomLimit = static_cast<SHORT>(r.bottomLimit);
    tagSECNODE* rh = sec(st->reportHeader);
    const bool in_report_header = rh && rh->printing;
    if (!in_report_header) {
        r.y = 0;
        st->rows = 0;
        st->column = 0;
        tagJOBREC* top = top_job(job);
        PrintState* tst = state_of(top);
        if (auto* pf = at<tagOBJNODE>(tst->pageField); pf && pf->eval) pf->eval->value += 1;
        const bool first_page = r.pages && r.pages->size() == 1;
        if (first_page) place_section(job, dc, info, rh);
        place_section(top, dc, info, sec(tst->pageHeader));
        if (first_page) place_group_headers(job, dc, info);
    }
    if (r.pages && info->m_nCurPage > r.pages->size())
        info->m_nCurPage = static_cast<unsigned>(r.pages->size());
}

void close_page(tagJOBREC* job, DrawContext* dc, CPrintInfo* info) {
    PrintState* st = state_of(job);
    PrintRun& r = run();
    st->pageEnded = 1;
    const int y = r.y;
    r.y = st->bottomLimit;
    tagJOBREC* top = top_job(job);
    place_section(top, dc, info, sec(state_of(top)->pageFooter));
    r.y = y;
    if (PageEntry* p = current_page()) p->complete = 1;
}

int BUILDPAGES(tagJOBREC* job, void* dcp, CPrintInfo* info) {
    if (!job || !dcp || !info) return 0;
    auto* dc = static_cast<DrawContext*>(dcp);
    PrintState* st = state_of(job);
    PrintRun& r = run();
    tagSECNODE* detail = sec(st->detail);
    if (!detail || detail->objectCount == 0) st->recordsEnded = 1;
    if (r.reportFooterMoved) {
        close_report(job, dc, info);
        return 1;
    }
    while (!st->pageEnded && !st->recordsEnded) {
        RecordSteps steps(job, st);
        if (st->recordPending) {
            place_section(job, dc, info, detail);
            save_previous_values(steps.objects());
            st->recordPending = 0;
            if (st->pageEnded) break;
        }
        record_step(steps, 1);
        if (!st->recordPending) continue;
        if (group_test(steps)) {
            place_group_footers(job, dc, info);
            place_group_headers(job, dc, info);
        }
        aggregates_step(steps);
        if (st->pageEnded) break;
    }
    if (!st->recordsEnded) return 0;
    if (st->pageEnded && st->recordPending) return 0;
    close_report(job, dc, info);
    return st->recordsEnded ? 1 : 0;
}

int CBLOADRECDATA(WORD, WORD, WORD, WORD, WORD, WORD, WORD, void* user) {
    if (!user) return 0;
    auto* node = static_cast<RelTreeNode*>(user);
    auto* t = at<rpt::tagTABLENODE>(node->tableNode);
    rpt::tagTABLEREC* tr = t ? t->record.get() : nullptr;
    auto* objs = tr ? at<FARPTR>(tr->objects) : nullptr;
    const int count =
        objs ? std::min<int>(tr->objectCount, static_cast<int>(rpt::far_size(tr->objects) / 4)) : 0;
    for (int i = 0; i < count; ++i)
        if (auto* o = at<tagOBJNODE>(objs[i]); o && o->eval) o->eval->loaded = 1;
    return 0;
}

namespace {

using Field = PrintRun::FetchColumns::Field;

// The column list of the run's job for the record's first column, or for a
// column out of turn; nullptr when the column is not in it.
const FARPTR* find_column_list(PrintRun& r, int index) {
    PrintRun::FetchColumns& found = r.fetchColumns;
    tagJOBREC* job = r.fetchJob ? r.fetchJob : run_job();
    rpt::tagTABLENODE* table = job ? job->tables.get() : nullptr;
    rpt::tagCURSORREC* cursor = table ? table->cursor.get() : nullptr;
    auto* conn = cursor ? at<rpt::tagCONNECTREC>(cursor->connection) : nullptr;
    // Only the columns the list holds are taken.
    const int count =
        conn ? std::min<int>(conn->columnCount, static_cast<int>(rpt::far_size(conn->columns) / 4))
             : 0;
    const FARPTR* list = count > 0 ? at<FARPTR>(conn->columns) : nullptr;
    // Outside a run's fetch nothing is kept.
    if (r.job && r.fetchJob && index == 0 && list) {
        if (job != found.job || list != found.list || count != found.count ||
            found.changes != rpt::far_changes()) {
            found = PrintRun::FetchColumns{};
            found.job = job;
            found.changes = rpt::far_changes();
            found.list = list;
            found.count = count;
        }
        found.table = table;
        found.cursor = cursor;
        found.conn = conn;
        found.tableAt = job->tables.v;
        found.cursorAt = table->cursor.v;
        found.connAt = cursor->connection;
        found.columnsAt = conn->columns;
        found.columnCount = conn->columnCount;
    } else {
        found.job = nullptr;
        found.inRecord = false;
    }
    return index < count ? list : nullptr;
}

// The field of a column's node, kept when the list is.
Field find_column_field(PrintRun::FetchColumns& found, int index, FARPTR node) {
    Field field;
    tagOBJNODE* o = at<tagOBJNODE>(node);
    const tagTPLOBJREC* orec = o ? o->record.get() : nullptr;
    tagEVALREC* ev = o ? o->eval.get() : nullptr;
    field.node = node;
    if (orec && ev && (orec->kind == rpt::kKindDbField || orec->kind == rpt::kKindCalcField)) {
        const SHORT type = data_type_of(o);
        field.ev = ev;
        // The data engine hands every value as a double.
        field.number = (type >= 3 && type <= 9) || type == 12;
    }
    if (found.job) {
        if (index >= static_cast<int>(found.fields.size())) {
            found.fields.resize(static_cast<std::size_t>(found.count));
            found.fieldCount = static_cast<unsigned>(found.fields.size());
        }
        found.fields[index] = field;
    }
    return field;
}

void load_field(const Field& field, const rpt::tagFETCHCOLREC* col) {
    if (!field.ev) return;
    if (field.number) field.ev->value = col->value;
    field.ev->loaded = 1;
}

// A column whose list or field is looked for.
__attribute__((noinline)) int load_column_found_again(PrintRun& r, const rpt::tagFETCHCOLREC* col) {
    PrintRun::FetchColumns& found = r.fetchColumns;
    const int index = col->index;
    found.inRecord = false;
    const FARPTR* list;
    if (r.job && r.fetchJob && r.fetchJob == found.job && found.changes == rpt::far_changes() &&
        index < found.count && (index > 0 ? index == found.next : found.same_way(r.fetchJob)))
        list = found.list;
    else if (!(list = find_column_list(r, index)))
        return 0;
    found.next = index + 1;
    found.inRecord = found.job != nullptr && index == 0;
    const FARPTR node = list[index];
    load_field(found.job && index < static_cast<int>(found.fields.size()) &&
                       found.fields[index].node == node
                   ? found.fields[index]
                   : find_column_field(found, index, node),
               col);
    return 0;
}

}  // namespace

int CBLOADFLDDATA(void* record) {
    auto* rec = static_cast<rpt::tagFETCHREC*>(record);
    const rpt::tagFETCHCOLREC* col = rec ? rec->column.get() : nullptr;
    if (!col) return 0;
    PrintRun& r = run();
    PrintRun::FetchColumns& found = r.fetchColumns;
    const unsigned index = col->index;
    // A column after the first in turn of the record whose first column found
    // the list as it was: nothing ran since but the data engine's hand-over
    // to here, which allocates and frees nothing and writes no list.
    if (found.inRecord && static_cast<int>(index) == found.next && index < found.fieldCount) {
        const Field& field = found.fields[index];
        if (field.node == found.list[index]) {
            found.next = static_cast<int>(index) + 1;
            load_field(field, col);
            return 0;
        }
    }
    // The record's first column, on the list found for the records before,
    // whose field was found before.
    if (index == 0 && found.fieldCount && found.job == r.fetchJob && found.job && r.job &&
        found.same_way(r.fetchJob)) {
        const Field& field = found.fields[0];
        if (field.node == found.list[0]) {
            found.next = 1;
            found.inRecord = true;
            load_field(field, col);
            return 0;
        }
    }
    return load_column_found_again(r, col);
}

}  // namespace lyt
